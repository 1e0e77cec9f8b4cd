#pragma once
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeJobSdk.h"
#include "platform/Clock.h"
#include "server/ApiReply.h"
#include "server/DispatchTable.h"
#include "server/RequestDispatcher.h"
#include "server/cQvPrinterService.h"

// A service with the scripted library, the real dispatch table and a client that records every
// text sent to it. Waits are shortened with the time scale.
class PrintJobFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::setTimeScale(0.01);
        FakeJobSdk::reset();
        m_service = std::make_unique<cQvPrinterService>();
        m_service->sdk() = FakeJobSdk::make();
        m_service->setReplyPath(&capture, this);
        m_service->printerSelected = true;
        m_dispatcher = std::make_unique<RequestDispatcher>(*m_service, DispatchTable::rows());
    }
    void TearDown() override {
        FakeJobSdk::hold(false);
        for (auto& t : m_threads) t.join();
        m_dispatcher.reset();
        m_service.reset();
        platform::Clock::setTimeScale(1.0);
    }

    static void capture(void* self, const char* text, int length) {
        auto* f = static_cast<PrintJobFixture*>(self);
        std::lock_guard<std::mutex> lk(f->m_lock);
        f->m_sent.emplace_back(text, static_cast<size_t>(length));
    }

    static std::string job(const std::string& apiName, const std::string& parameter = "{}") {
        return "{\"apiName\":\"" + apiName + "\",\"parameter\":" + parameter + "}";
    }
    static std::string page(int quantity, const std::string& data = "\"label\"") {
        return job("commitJob", "{\"printData\":" + data + ",\"printerImageProcessingInfo\":{\"printQuantity\":" +
                                    std::to_string(quantity) + ",\"width\":40}}");
    }
    // Runs a request to its end on this thread; its reply (if any) goes to the recorded texts.
    void send(const std::string& text) { m_dispatcher->callPrintApi(text, this); }
    // Runs a request on a thread of its own, joined at the end of the test.
    void sendAsync(const std::string& text) {
        m_threads.emplace_back([this, text] { m_dispatcher->callPrintApi(text, this); });
    }

    std::vector<Json::Value> sent() {
        std::lock_guard<std::mutex> lk(m_lock);
        std::vector<Json::Value> out;
        for (const std::string& t : m_sent) {
            Json::Value v;
            ApiReply::parse(t, v);
            out.push_back(v);
        }
        return out;
    }
    // Texts whose apiName is `api`, optionally only notices (with onPrintPageCompleted) or replies.
public:
    enum class Kind { Any, Reply, Notice };

protected:
    std::vector<Json::Value> sent(const std::string& api, Kind kind = Kind::Any) {
        std::vector<Json::Value> out;
        for (const Json::Value& v : sent()) {
            if (v["apiName"].asString() != api) continue;
            const bool notice = v["resultAck"].isMember("onPrintPageCompleted");
            if (kind == Kind::Reply && notice) continue;
            if (kind == Kind::Notice && !notice) continue;
            out.push_back(v);
        }
        return out;
    }
    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool waitForCount(const std::string& api, Kind kind, size_t n, int timeoutMs = 5000) {
        return waitFor([&] { return sent(api, kind).size() >= n; }, timeoutMs);
    }
    // The worker has printed everything it holds and waits for the next page.
    bool waitIdleWorker(int timeoutMs = 5000) {
        return waitFor([&] { return m_service->printQueue.pending() == 0 && m_service->workerWaitingForTask; },
                       timeoutMs);
    }
    static int result(const Json::Value& v) { return v["resultAck"]["result"].asInt(); }
    static int code(const Json::Value& v) { return v["resultAck"]["errorCode"].asInt(); }
    static std::string info(const Json::Value& v) { return v["resultAck"]["info"].asString(); }

    std::unique_ptr<cQvPrinterService> m_service;
    std::unique_ptr<RequestDispatcher> m_dispatcher;
    std::mutex m_lock;
    std::vector<std::string> m_sent;
    std::vector<std::thread> m_threads;
};
