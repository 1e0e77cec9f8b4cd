/*
 * Plays a printer library in memory for tests that run print jobs on other threads. A commit
 * records what it was sent, may wait for the test, then takes its outcome from the script and
 * queues the printed copies, which the page poll later collects in one go. The control functions
 * and the library functions share the state below under one mutex and signal through one condition
 * variable. Since that state is global, a test has to call reset() before it relies on counts or
 * outcomes.
 */
#include "FakeJobSdk.h"

#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

#include "StubSdk.h"

namespace {

std::mutex g_lock;
// One variable serves the waiting commits, the held call and the waiting test, so each signal must
// wake all of them to recheck their own condition.
std::condition_variable g_changed;
std::deque<FakeJobSdk::Outcome> g_script;
std::optional<FakeJobSdk::Outcome> g_always;
std::vector<FakeJobSdk::Send> g_sends;
FakeJobSdk::Calls g_calls;
// Parallel lists: entry i of both describes one printed copy, its page number and its copy
// counter.
std::vector<int> g_pages, g_copies;
bool g_hold = false;
// Permits for held commits, each used up by one commit.
int g_releases = 0;
int g_entered = 0;
std::optional<FakeJobSdk::Call> g_holdNext;
bool g_held = false, g_letGo = false;
std::optional<FakeJobSdk::Outcome> g_stopRefusal;
PrintLastError g_record{true, 0, nullptr};
FakeJobSdk::Consumable g_consumable;
size_t g_recordReads = 0;
std::vector<int> g_progress;
// Owns the characters g_record.text points to.
std::string g_recordText;

// The text is stored first, as the record keeps only a pointer into it. The caller holds the lock.
void setRecord(bool ok, int code, const std::string& text) {
    g_recordText = text;
    g_record = {ok, code, g_recordText.data()};
}

// Waits here while the call is the one to hold (the lock held).
void holdIf(std::unique_lock<std::mutex>& lk, FakeJobSdk::Call call) {
    // An empty g_holdNext differs from every call, so nothing waits unless holdNext() asked for
    // it.
    if (g_holdNext != call) return;
    // Cleared before waiting, so only this one call is held and later ones pass. The wait gives up
    // the lock, which lets letGo() in.
    g_holdNext.reset();
    g_held = true;
    g_changed.notify_all();
    g_changed.wait(lk, [] { return g_letGo; });
}

// Builds the library's array form, whose first entry is the total length including itself: {7, 9}
// becomes {3, 7, 9}. It is allocated with calloc() because the receiver releases it with free().
int* counted(const std::vector<int>& v) {
    int* a = static_cast<int*>(std::calloc(v.size() + 1, sizeof(int)));
    a[0] = static_cast<int>(v.size()) + 1;
    for (size_t i = 0; i < v.size(); ++i) a[i + 1] = v[i];
    return a;
}

int fakeCommitJob(const char* printData, const char* jobText, ImageSdkStatus*) {
    std::unique_lock<std::mutex> lk(g_lock);
    Json::Value job;
    Json::Reader().parse(jobText, job);
    const Json::Value& info = job["printerImageProcessingInfo"];
    FakeJobSdk::Send send{printData, jobText, info["printPage"].asInt(), info["printQuantity"].asInt()};
    g_sends.push_back(send);
    // Counted before the wait, so waitForCommits() can return while the commit is still held
    // inside.
    ++g_entered;
    g_changed.notify_all();
    g_changed.wait(lk, [] { return !g_hold || g_releases > 0; });
    // Uses up a permit only while holding; a commit freed by hold(false) leaves the permits as
    // they are.
    if (g_hold) --g_releases;
    FakeJobSdk::Outcome outcome;
    // The script goes first, then the standing outcome; with neither, the default prints all
    // copies without an error.
    if (!g_script.empty()) {
        outcome = g_script.front();
        g_script.pop_front();
    } else if (g_always) {
        outcome = *g_always;
    }
    const int copies = outcome.copies < 0 ? send.quantity : outcome.copies;
    // Three copies of page 2 are queued as pages 2, 2, 2 with counters 1, 2, 3; a send that
    // printed nothing gets a single entry with counter 0.
    for (int c = 1; c <= copies; ++c) {
        g_pages.push_back(send.page);
        g_copies.push_back(c);
    }
    if (copies == 0) {
        g_pages.push_back(send.page);
        g_copies.push_back(0);
    }
    // Set after the wait, so the record shows this send's outcome and not that of a call made
    // meanwhile.
    setRecord(outcome.code == 0, outcome.code, outcome.text);
    return copies;
}

bool fakeOnPrintPageCompleted(int** pages, int** copies, double**, char***) {
    std::lock_guard<std::mutex> lk(g_lock);
    // With nothing printed since the last poll the output pointers stay untouched.
    if (g_pages.empty()) return false;
    *pages = counted(g_pages);
    *copies = counted(g_copies);
    g_pages.clear();
    g_copies.clear();
    return true;
}

}  // namespace

SdkApi FakeJobSdk::make() {
    SdkApi api = StubSdk::make();
    api.commitJob = &fakeCommitJob;
    api.onPrintPageCompleted = &fakeOnPrintPageCompleted;
    // The record as it stands at the call, kept for the calling thread: calls of other threads
    // meanwhile (a held call's wait) do not change what it reads.
    api.getPrintLastError = [] {
        // The returned pointer stays good after the lock is released and until the same thread
        // reads again.
        thread_local PrintLastError record;
        thread_local std::string text;
        std::unique_lock<std::mutex> lk(g_lock);
        text = g_recordText;
        record = g_record;
        // Points the copy at this thread's own text; the copied pointer still leads into the
        // shared string, which the next setRecord() changes.
        record.text = text.data();
        holdIf(lk, Call::LastError);
        return &record;
    };
    api.freeDatas = [](void** list, int count) {
        // A null list skips the loop, and free() accepts null.
        for (int i = 0; list && i < count; ++i) std::free(list[i]);
        std::free(list);
    };
    api.onUpdateFirmwareCompleted = []() -> int* {
        std::lock_guard<std::mutex> lk(g_lock);
        if (g_progress.empty()) return nullptr;
        int* a = counted(g_progress);
        g_progress.clear();
        return a;
    };
    api.startJob = [](int, int, int, int counter, int left, StartJobCallback, void*) {
        std::lock_guard<std::mutex> lk(g_lock);
        ++g_calls.startJob;
        g_calls.lastPageCounter = counter;
        g_calls.lastPagesLeft = left;
        setRecord(true, 0, "no error!");
        return left > 0;
    };
    api.endJob = [] {
        std::unique_lock<std::mutex> lk(g_lock);
        ++g_calls.endJob;
        // The call is counted before it waits, so a test sees it in calls() while it is held.
        holdIf(lk, Call::EndJob);
        return true;
    };
    api.pausePrint = [] {
        std::lock_guard<std::mutex> lk(g_lock);
        ++g_calls.pausePrint;
        return true;
    };
    api.stopPrint = [] {
        std::lock_guard<std::mutex> lk(g_lock);
        ++g_calls.stopPrint;
        if (!g_stopRefusal) return true;
        // The refusal is used once: its text is copied into the record before reset() destroys it,
        // and the next stop succeeds.
        setRecord(false, g_stopRefusal->code, g_stopRefusal->text);
        g_stopRefusal.reset();
        return false;
    };
    api.resetPrinterStuts = [] {
        std::lock_guard<std::mutex> lk(g_lock);
        ++g_calls.resetPrinterStuts;
    };
    api.updatePrintCount = [] { return true; };
    api.isSupportRfid = [] {
        std::lock_guard<std::mutex> lk(g_lock);
        return g_consumable.rfid;
    };
    api.getConnectPrinter = []() -> char* {
        std::lock_guard<std::mutex> lk(g_lock);
        if (!g_consumable.printer) {
            setRecord(false, 23, "select printer connect first!");
            return nullptr;
        }
        return strdup(g_consumable.printer->c_str());
    };
    api.getRfidPara = []() -> char* {
        std::lock_guard<std::mutex> lk(g_lock);
        // Each read moves on by one record, also over an entry that stands for no record; past the
        // end the answer is null.
        if (g_recordReads >= g_consumable.records.size()) return nullptr;
        const auto& r = g_consumable.records[g_recordReads++];
        return r ? strdup(r->c_str()) : nullptr;
    };
    return api;
}

void FakeJobSdk::reset() {
    std::lock_guard<std::mutex> lk(g_lock);
    g_script.clear();
    g_always.reset();
    g_sends.clear();
    g_calls = {};
    g_pages.clear();
    g_copies.clear();
    g_hold = false;
    g_releases = 0;
    g_entered = 0;
    g_holdNext.reset();
    g_held = g_letGo = false;
    g_stopRefusal.reset();
    g_consumable = {};
    g_recordReads = 0;
    g_progress.clear();
    setRecord(true, 0, "no error!");
    // Wakes commits still waiting, which go on because holding is now off.
    g_changed.notify_all();
}

void FakeJobSdk::consumable(Consumable c) {
    std::lock_guard<std::mutex> lk(g_lock);
    g_consumable = std::move(c);
    g_recordReads = 0;
}

void FakeJobSdk::firmwareProgress(std::vector<int> values) {
    std::lock_guard<std::mutex> lk(g_lock);
    g_progress = std::move(values);
}

void FakeJobSdk::script(std::vector<Outcome> outcomes) {
    std::lock_guard<std::mutex> lk(g_lock);
    // Replaces what is left of an earlier script rather than adding to it.
    g_script.assign(outcomes.begin(), outcomes.end());
}

void FakeJobSdk::always(Outcome outcome) {
    std::lock_guard<std::mutex> lk(g_lock);
    g_always = outcome;
}

void FakeJobSdk::hold(bool on) {
    std::lock_guard<std::mutex> lk(g_lock);
    g_hold = on;
    g_changed.notify_all();
}

void FakeJobSdk::releaseOne() {
    std::lock_guard<std::mutex> lk(g_lock);
    // A permit given before the commit arrives is kept for it.
    ++g_releases;
    g_changed.notify_all();
}

bool FakeJobSdk::waitForCommits(int count, int timeoutMs) {
    std::unique_lock<std::mutex> lk(g_lock);
    // Counts commits since reset(), not since this call, and gives false on timeout.
    return g_changed.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return g_entered >= count; });
}

void FakeJobSdk::refuseNextStop(int code, const std::string& text) {
    std::lock_guard<std::mutex> lk(g_lock);
    g_stopRefusal = Outcome{0, code, text};
}

void FakeJobSdk::holdNext(Call call) {
    std::lock_guard<std::mutex> lk(g_lock);
    g_holdNext = call;
    // Clears the marks of an earlier hold; otherwise the next held call would pass straight
    // through.
    g_held = g_letGo = false;
}

bool FakeJobSdk::waitHeld(int timeoutMs) {
    std::unique_lock<std::mutex> lk(g_lock);
    return g_changed.wait_for(lk, std::chrono::milliseconds(timeoutMs), [] { return g_held; });
}

void FakeJobSdk::letGo() {
    std::lock_guard<std::mutex> lk(g_lock);
    g_letGo = true;
    g_changed.notify_all();
}

std::vector<FakeJobSdk::Send> FakeJobSdk::sends() {
    std::lock_guard<std::mutex> lk(g_lock);
    // The copy is made while the lock is held, so the caller can go through it while commits
    // continue.
    return g_sends;
}

FakeJobSdk::Calls FakeJobSdk::calls() {
    std::lock_guard<std::mutex> lk(g_lock);
    return g_calls;
}
