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

// A service with the scripted library, the real dispatch table and clients whose texts are
// recorded: the fixture itself is the client of its requests, and any other address the tests
// send from is another. Waits are shortened with the time scale.
class PrintJobFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::setTimeScale(0.01);
        FakeJobSdk::reset();
        s_fixture = this;
        m_service = std::make_unique<cQvPrinterService>();
        m_service->sdk() = FakeJobSdk::make();
        m_service->setReplyPath(&capture, this);
        m_service->printerSelected = true;
        m_dispatcher = std::make_unique<RequestDispatcher>(*m_service, DispatchTable::rows());
    }
    void TearDown() override {
        FakeJobSdk::hold(false);
        FakeJobSdk::letGo();
        for (auto& t : m_threads) t.join();
        m_dispatcher.reset();
        m_service.reset();
        s_fixture = nullptr;
        platform::Clock::setTimeScale(1.0);
    }

    static void capture(void* connection, const char* text, int length) {
        PrintJobFixture* f = s_fixture;
        if (!f) return;
        std::lock_guard<std::mutex> lk(f->m_lock);
        f->m_sent.emplace_back(text, static_cast<size_t>(length));
        f->m_to.push_back(connection);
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
    // Runs a request on a thread of its own (of the client `from`), joined at the end of the test.
    void sendAsync(const std::string& text, void* from = nullptr) {
        m_threads.emplace_back([this, text, from] { m_dispatcher->callPrintApi(text, from ? from : this); });
    }

    // Every text sent, or those sent to one client.
    std::vector<Json::Value> sent() { return sentTo(nullptr); }
    std::vector<Json::Value> sentTo(void* client) {
        std::lock_guard<std::mutex> lk(m_lock);
        std::vector<Json::Value> out;
        for (size_t i = 0; i < m_sent.size(); ++i) {
            if (client && m_to[i] != client) continue;
            Json::Value v;
            ApiReply::parse(m_sent[i], v);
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
    static inline PrintJobFixture* s_fixture = nullptr;  // the running test's, for the reply sink
    std::mutex m_lock;
    std::vector<std::string> m_sent;
    std::vector<void*> m_to;  // the client of each text
    std::vector<std::thread> m_threads;
};
