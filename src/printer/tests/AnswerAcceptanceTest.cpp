// What a command takes as its answer, in every generation: a whole frame (head, length, check
// byte and tail agreeing) carrying the command's own reply code. Garbled frames, noise and the
// answers of other commands (also those left waiting in the line) are no answer: the command
// goes its way for silence and never reads a value from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Clock.h"
#include "src/control/LastError.h"
#include "src/printer/V2/K6TPrinter/cK6tV2.h"
#include "src/printer/cPrinterV3.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "src/printer/tests/ScriptedPrinter.h"

using Bytes = std::vector<uint8_t>;
using Piece = ScriptedPrinter::Piece;

namespace {

Bytes frame(uint8_t code, const Bytes& data) { return ScriptedPrinter::frame(code, data); }

// A printer of one generation on a scripted line: the handshake is answered with the generation,
// every other frame by the test's handler.
class Line {
public:
    using Handler = std::function<std::vector<Piece>(const Bytes& frame)>;

    explicit Line(uint8_t generation) {
        m_printer.setScript([this, generation](const Bytes& f) -> std::vector<Piece> {
            if (f[2] == 0xC1) return {{frame(0xC2, {generation})}};
            std::lock_guard<std::mutex> lk(m_lock);
            return m_handler ? m_handler(f) : std::vector<Piece>{};
        });
    }
    void answer(Handler h) {
        std::lock_guard<std::mutex> lk(m_lock);
        m_handler = std::move(h);
    }
    // The frames the printer received, in order.
    std::vector<Bytes> frames() { return m_printer.frames(); }
    // Puts bytes in the line before the next command goes out.
    void leaveWaiting(const Bytes& bytes) {
        m_printer.sendNow(bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

private:
    std::mutex m_lock;
    Handler m_handler;
    ScriptedPrinter m_printer;
};

struct Generation {
    const char* name;
    uint8_t handshake;
    std::function<std::unique_ptr<cPrinter>()> make;
};

const Generation kGenerations[] = {
    {"first generation", 1, [] { return std::make_unique<CqvPrinter>(); }},
    {"second generation", 2, [] { return std::make_unique<cK6tV2>(); }},
    {"third generation", 3, [] { return std::make_unique<cPrinterV3>(); }},
};

class AnswerAcceptance : public ::testing::Test {
protected:
    void SetUp() override { platform::Clock::setTimeScale(0.1); }
    void TearDown() override {
        platform::Clock::setTimeScale(1.0);
        cPrinterV3::resetFamilyFlags();
    }
    std::unique_ptr<cPrinter> connect(Line& line, const Generation& g) {
        (void)line;
        auto p = g.make();
        LastError::set(true, 0, "no error!");
        EXPECT_TRUE(p->connectPrinter("", ScriptedPrinter::kPort)) << g.name;
        LastError::set(true, 0, "no error!");
        return p;
    }
};

// One command of a generation: what it is called, how it is asked, its own reply code and the
// code of another command's answer.
struct Command {
    const char* name;
    std::function<bool(cPrinter&, int* value)> run;
    uint8_t ownCode;
    uint8_t otherCode;
    int noAnswerCode;  // the record the command leaves when nothing answers it
    const char* noAnswerText;
};

struct GenerationCommands {
    const Generation* generation;
    Command getter, setter;
};

const GenerationCommands kCommands[] = {
    {&kGenerations[0],
     {"getPrinterLanguageType", [](cPrinter& p, int* v) { return p.getPrinterLanguageType(v); }, 0x46, 0x41, -1,
      "timeout!"},
     {"setPrintDensity", [](cPrinter& p, int*) { return p.setPrintDensity(3); }, 0x22, 0x24, -1,
      "printer command timeout!"}},
    {&kGenerations[1],
     {"getPower", [](cPrinter& p, int* v) { return p.getPower(v); }, 0x4A, 0x41, -1, "timeout!"},
     {"setPrintDensity", [](cPrinter& p, int*) { return p.setPrintDensity(3); }, 0x31, 0x33, -1,
      "printer command timeout!"}},
    {&kGenerations[2],
     {"getPrinterLanguageType", [](cPrinter& p, int* v) { return p.getPrinterLanguageType(v); }, 0x46, 0x41, -1,
      "timeout!"},
     {"setPrintDensity", [](cPrinter& p, int*) { return p.setPrintDensity(3); }, 0x31, 0x32, -1,
      "printer command timeout!"}},
};

// The garbled answers a noisy or failing line brings, built around the command's own code and a
// plausible data byte (1: a language the printer holds, a yes to a setting).
struct Garble {
    const char* name;
    Bytes (*make)(uint8_t ownCode, uint8_t otherCode);
};

const Garble kGarbles[] = {
    {"wrong check byte",
     [](uint8_t own, uint8_t) {
         Bytes f = frame(own, {0x01});
         f[5] ^= 0x5A;
         return f;
     }},
    {"length past the frame", [](uint8_t own, uint8_t) { return Bytes{0x55, 0x55, own, 0x20, 0x01, own, 0xAA, 0xAA}; }},
    {"cut frame", [](uint8_t own, uint8_t) { return Bytes{0x55, 0x55, own, 0x01, 0x01}; }},
    {"0x55 flood", [](uint8_t, uint8_t) { return Bytes(64, 0x55); }},
    {"another command's answer", [](uint8_t, uint8_t other) { return frame(other, {0x01}); }},
};

}  // namespace

// Every try of a getter and a setter of each generation is answered with one kind of garbage:
// each call ends as for silence (its no-answer record) and no value is written.
TEST_F(AnswerAcceptance, GarbledAnswersAreNoAnswer) {
    for (const GenerationCommands& gc : kCommands) {
        Line line(gc.generation->handshake);
        auto p = connect(line, *gc.generation);
        for (const Command* c : {&gc.getter, &gc.setter}) {
            for (const Garble& g : kGarbles) {
                SCOPED_TRACE(std::string(gc.generation->name) + ", " + c->name + ", " + g.name);
                const Bytes garbage = g.make(c->ownCode, c->otherCode);
                line.answer([garbage](const Bytes&) { return std::vector<Piece>{{garbage}}; });
                LastError::set(true, 0, "no error!");
                int value = -7;
                EXPECT_FALSE(c->run(*p, &value));
                EXPECT_EQ(value, -7);
                EXPECT_EQ(LastError::code(), c->noAnswerCode);
                EXPECT_EQ(LastError::text(), c->noAnswerText);
            }
            // The same command answered properly still works on the same line.
            line.answer([c](const Bytes&) { return std::vector<Piece>{{frame(c->ownCode, {0x01})}}; });
            LastError::set(true, 0, "no error!");
            int value = -7;
            EXPECT_TRUE(c->run(*p, &value)) << gc.generation->name << ", " << c->name;
        }
        p->closePrinterConnect();
    }
}

// Another command's answer left waiting in the line before each kind of command (a getter, a
// setting, a page command, a status query, a service command) is never taken as its answer.
TEST_F(AnswerAcceptance, AStrayFrameBeforeEachKindOfCommand) {
    struct Kind {
        const char* name;
        int generation;  // index into kGenerations
        std::function<bool(cPrinter&)> run;
        Bytes stray;
        std::function<std::vector<Piece>(const Bytes&)> printer;  // what the printer says itself
    };
    const auto silent = [](const Bytes&) { return std::vector<Piece>{}; };
    const auto refuses = [](uint8_t code) {
        return [code](const Bytes&) { return std::vector<Piece>{{frame(code, {0x00})}}; };
    };
    const auto language = [](cPrinter& p) {
        int v = -7;
        const bool ok = p.getPrinterLanguageType(&v);
        return ok || v != -7;
    };
    const auto power = [](cPrinter& p) {
        int v = -7;
        const bool ok = p.getPower(&v);
        return ok || v != -7;
    };
    const auto status = [](cPrinter& p) {
        std::string json;
        return p.getPrinterHighLevelInfo(&json);
    };
    const Kind kinds[] = {
        {"getter", 0, language, frame(0x41, {0x09}), silent},
        {"setting", 0, [](cPrinter& p) { return p.setPrintDensity(3); }, frame(0x04, {0x01}), refuses(0x22)},
        {"page command", 0, [](cPrinter& p) { return static_cast<CqvPrinter&>(p).qvSetPagePrint(); },
         frame(0xF4, {0x01}), silent},
        {"status query", 0, status, frame(0x41, {0x01}), silent},
        {"getter", 1, power, frame(0x41, {0x09}), silent},
        {"setting", 1, [](cPrinter& p) { return p.setPrintDensity(3); }, frame(0x04, {0x01}), refuses(0x31)},
        {"page command", 1, [](cPrinter& p) { return static_cast<cK6tV2&>(p).qvSetPageTerminal(); },
         frame(0x04, {0x01}), silent},
        {"service command", 1, [](cPrinter& p) { return static_cast<cK6tV2&>(p).qvSetMotorDrive(); },
         frame(0x04, {0x01}), silent},
        {"getter", 2, language, frame(0x41, {0x09}), silent},
        {"setting", 2, [](cPrinter& p) { return p.setPrintDensity(3); }, frame(0xA7, {0x01}), refuses(0x31)},
        // Seen with a printer that had answered a resume after the host stopped listening.
        {"page command", 2, [](cPrinter& p) { return static_cast<cPrinterV3&>(p).qvSetPageTerminal(); },
         frame(0xA7, {0x01}), silent},
        {"service command", 2, [](cPrinter& p) { return static_cast<cPrinterV3&>(p).qvSetMotorDrive(); },
         frame(0x04, {0x01}), silent},
    };
    for (int gi = 0; gi < 3; ++gi) {
        Line line(kGenerations[gi].handshake);
        auto p = connect(line, kGenerations[gi]);
        for (const Kind& k : kinds) {
            if (k.generation != gi) continue;
            SCOPED_TRACE(std::string(kGenerations[gi].name) + ", " + k.name);
            line.answer(k.printer);
            LastError::set(true, 0, "no error!");
            line.leaveWaiting(k.stray);
            EXPECT_FALSE(k.run(*p));
        }
        p->closePrinterConnect();
    }
}

// A third-generation printer's error frame left over from before a command is drained with the
// rest; in the first generation it still reaches the next command, which reports it.
TEST_F(AnswerAcceptance, AWaitingErrorFrameOnlyReachesTheEarlierGenerations) {
    for (int gi : {0, 2}) {
        Line line(kGenerations[gi].handshake);
        auto p = connect(line, kGenerations[gi]);
        const uint8_t ownCode = gi == 0 ? 0x22 : 0x31;
        line.answer([ownCode](const Bytes&) { return std::vector<Piece>{{frame(ownCode, {0x01})}}; });
        line.leaveWaiting(frame(0xDB, {0x02}));
        const bool ok = p->setPrintDensity(3);
        if (gi == 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(LastError::code(), -1);  // the setting's own record replaces "No paper"
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(LastError::code(), 0);
        }
        p->closePrinterConnect();
    }
}

// resumePrint reads its own answer, so the answer does not wait in the line for the command after
// it: a printer that answers the resume late and refuses the density has its refusal heard.
TEST_F(AnswerAcceptance, ResumeReadsItsOwnAnswer) {
    Line line(3);
    auto p = connect(line, kGenerations[2]);
    line.answer([](const Bytes& f) -> std::vector<Piece> {
        if (f[2] == 0xA6) return {{frame(0xA7, {0x01}), 10}};
        if (f[2] == 0x21) return {{frame(0x31, {0x00})}};
        return {};
    });
    EXPECT_TRUE(p->resumePrint());
    EXPECT_FALSE(p->setPrintDensity(3));
    EXPECT_EQ(LastError::code(), -2);
    EXPECT_EQ(LastError::text(), "printer command busy!");

    // Its answer is read, not judged: a refused resume still stands, and records nothing.
    line.answer([](const Bytes& f) -> std::vector<Piece> {
        if (f[2] == 0xA6) return {{frame(0xA7, {0x00})}};
        return {};
    });
    LastError::set(true, 0, "no error!");
    EXPECT_TRUE(p->resumePrint());
    EXPECT_EQ(LastError::code(), 0);
    EXPECT_EQ(LastError::text(), "no error!");
    p->closePrinterConnect();
}

// The printer's word where a block of 200 rows ends is judged by the same rule: a garbled "go on"
// is no word (the first generation asks the pause question), and a garbled "send again from row
// 5" never moves the page back.
TEST_F(AnswerAcceptance, AGarbledWordAtTheRowMarkIsNoWord) {
    const auto garbled = [](const Bytes& data) {
        Bytes f = frame(0xD3, data);
        f[f.size() - 3] ^= 0x5A;
        return f;
    };
    {
        Line line(1);
        auto p = connect(line, kGenerations[0]);
        line.answer([&](const Bytes& f) -> std::vector<Piece> {
            if (f[2] == 0x84) return {{garbled({0x00, 0xC7, 0x01})}};
            if (f[2] == 0x86) return {{frame(0xD3, {0x00, 0xC7, 0x01})}};
            return {};
        });
        EXPECT_TRUE(static_cast<CqvPrinter&>(*p).qvSetBlankRow(0, 200));
        const auto frames = line.frames();
        EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const Bytes& f) { return f[2] == 0x86; }));
        p->closePrinterConnect();
    }
    for (int gi : {1, 2}) {
        SCOPED_TRACE(kGenerations[gi].name);
        Line line(kGenerations[gi].handshake);
        auto p = connect(line, kGenerations[gi]);
        line.answer([&](const Bytes& f) -> std::vector<Piece> {
            if (f[2] == 0x84) return {{garbled({0x00, 0x05, 0x02})}};
            return {};
        });
        int resendRow = -1;
        const bool ok = gi == 1 ? static_cast<cK6tV2&>(*p).qvSetBlankRow(0, 200, &resendRow, false)
                                : static_cast<cPrinterV3&>(*p).qvSetBlankRow(0, 200, &resendRow, false);
        EXPECT_FALSE(ok);
        EXPECT_EQ(resendRow, -1);
        p->closePrinterConnect();
    }
}

// An answer of more than 255 data bytes carries two length bytes, so its data begin a byte later.
// A well-formed long answer to a getter that reads one value byte is none (the getter ends as for
// silence): the value is never taken from a length byte.
TEST_F(AnswerAcceptance, ALongAnswerNeverGivesALengthByteAsValue) {
    struct Getter {
        const char* name;
        uint8_t infoType;
        std::function<bool(cPrinter&, int*)> get;
    } const getters[] = {
        {"getPower", 10, [](cPrinter& p, int* v) { return p.getPower(v); }},
        {"getPrinterAutoShutDownTime", 7, [](cPrinter& p, int* v) { return p.getPrinterAutoShutDownTime(v); }},
        {"getPrintDensity", 1, [](cPrinter& p, int* v) { return p.getPrintDensity(v); }},
        {"getPrinterLanguageType", 6, [](cPrinter& p, int* v) { return p.getPrinterLanguageType(v); }},
    };
    // 420 data bytes (length 01 A4), the value 3 first: read at the length's place it is 164.
    const auto longAnswer = [](uint8_t code) {
        Bytes data(420, 0x00);
        data[0] = 3;
        Bytes f;
        const uint16_t word = code;
        return cPrinter::buildPacket(f, &word, data.data(), static_cast<int>(data.size()));
    };
    for (const Generation& g : kGenerations) {
        Line line(g.handshake);
        auto p = connect(line, g);
        for (const Getter& get : getters) {
            SCOPED_TRACE(std::string(g.name) + ", " + get.name);
            const Bytes answer = longAnswer(static_cast<uint8_t>(0x40 + get.infoType));
            ASSERT_EQ(answer[3], 0x01);
            ASSERT_EQ(answer[4], 0xA4);
            line.answer([answer](const Bytes& f) -> std::vector<Piece> {
                if (f[2] == 0x40) return {{answer}};
                return {};
            });
            LastError::set(true, 0, "no error!");
            int value = -7;
            EXPECT_FALSE(get.get(*p, &value));
            EXPECT_EQ(value, -7);
        }
        p->closePrinterConnect();
    }
}
