#pragma once
// A third-generation printer object over a pseudo-terminal to a printer played by a script:
// the connect handshake is answered with generation 3, every other frame by the test's handler.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/V3/tests/TestV3.h"
#include "src/printer/cPrinterV3.h"
#include "src/printer/tests/ScriptedPrinter.h"

class ScriptedV3 : public ::testing::Test {
protected:
    using Bytes = std::vector<uint8_t>;
    using Piece = ScriptedPrinter::Piece;
    using Handler = std::function<std::vector<Piece>(const Bytes& frame)>;

    void SetUp() override {
        platform::Clock::setTimeScale(0.2);
        cPrinterV3::resetFamilyFlags();
        m_previousSink = platform::Console::setSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lk(m_lock);
            m_console.push_back(line);
        });
        m_printer.setScript([this](const Bytes& f) -> std::vector<Piece> {
            if (f[2] == 0xC1) return {{ScriptedPrinter::frame(0xC2, {3})}};
            Handler h;
            std::vector<Piece> pieces;
            {
                std::lock_guard<std::mutex> lk(m_lock);
                h = m_handler;
                if (!m_firstAnswer.empty()) pieces.push_back({std::move(m_firstAnswer)});
                m_firstAnswer.clear();
            }
            if (h) {
                const auto more = h(f);
                pieces.insert(pieces.end(), more.begin(), more.end());
            }
            return pieces;
        });
        LastError::set(true, 0, "no error!");
        ASSERT_TRUE(p.connectPrinter("", ScriptedPrinter::kPort));
        LastError::set(true, 0, "no error!");
        m_connectFrames = m_printer.frameCount();
    }
    void TearDown() override {
        p.closePrinterConnect();
        platform::Console::setSink(m_previousSink);
        platform::Clock::setTimeScale(1.0);
        cPrinterV3::resetFamilyFlags();
    }
    void answer(Handler h) {
        std::lock_guard<std::mutex> lk(m_lock);
        m_handler = std::move(h);
    }
    // Every frame answered with command + 1 and the status byte.
    void acknowledgeAll(uint8_t status = 1) {
        answer([status](const Bytes& f) {
            return std::vector<Piece>{{ScriptedPrinter::frame(static_cast<uint8_t>(f[2] + 1), {status})}};
        });
    }
    // An answer to the next frame only, sent the moment it arrives and ahead of the handler's:
    // the first try is judged by it, later tries hear only the handler. (Bytes left waiting
    // before a command are thrown away by this generation.)
    void preload(const Bytes& answer) {
        std::lock_guard<std::mutex> lk(m_lock);
        m_firstAnswer = answer;
    }
    // The frames after the connect handshake (and after the last clearFrames), once the printer
    // has taken in all the calls before wrote (ScriptedPrinter::frames).
    std::vector<Bytes> sent() {
        auto all = m_printer.frames();
        return std::vector<Bytes>(all.begin() + static_cast<long>(m_connectFrames), all.end());
    }
    std::vector<Bytes> sent(uint8_t command) {
        std::vector<Bytes> out;
        for (auto& f : sent())
            if (f[2] == command) out.push_back(f);
        return out;
    }
    void clearFrames() {
        m_connectFrames = m_printer.frameCount();
        std::lock_guard<std::mutex> lk(m_lock);
        m_firstAnswer.clear();
    }
    std::vector<std::string> console() {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_console;
    }
    bool consoleHas(const std::string& line) {
        for (const auto& l : console())
            if (l == line + "\n") return true;
        return false;
    }
    static void expectRecord(bool success, int code, const std::string& text, const std::string& where = "") {
        EXPECT_EQ(LastError::success(), success) << where;
        EXPECT_EQ(LastError::code(), code) << where;
        EXPECT_EQ(LastError::text(), text) << where;
    }
    // A frame with a one-byte length and its check byte.
    static Bytes frame(uint8_t command, const Bytes& data) { return ScriptedPrinter::frame(command, data); }

private:
    // Before the printer: its thread runs the script, which reads these, until it is destroyed.
    std::mutex m_lock;
    Handler m_handler;
    Bytes m_firstAnswer;  // under m_lock
    std::vector<std::string> m_console;
    platform::Console::Sink m_previousSink;
    size_t m_connectFrames = 0;

protected:
    ScriptedPrinter m_printer;
    TestV3 p;
};
