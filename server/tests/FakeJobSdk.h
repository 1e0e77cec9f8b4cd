#pragma once
#include <optional>
#include <string>
#include <vector>

#include "server/SdkApi.h"

// A scripted printer library for the print queue tests: StubSdk plus job exports that record
// every page commit, print as many copies as the script says, leave the script's error in the
// last-error record and report the printed copies to the page poller as a first-generation
// printer does (page number, copy counter 1, 2, ...; counter 0 when none was printed).
struct FakeJobSdk {
    struct Outcome {
        int copies = -1;  // copies printed by this send; -1: all asked for
        int code = 0;
        std::string text = "no error!";
    };
    struct Send {
        std::string printData;
        std::string jobText;
        int page = 0;
        int quantity = 0;
    };
    struct Calls {
        int startJob = 0, endJob = 0, pausePrint = 0, stopPrint = 0, resetPrinterStuts = 0;
        int lastPageCounter = 0, lastPagesLeft = 0;
    };

    // What the consumable check of a drawing-board job reads: the printer text (nullopt: none),
    // RFID support, and the record texts of successive reads (nullopt: no record).
    struct Consumable {
        std::optional<std::string> printer = std::string("{\"name\":\"K6T_1\",\"port\":7}");
        bool rfid = false;
        std::vector<std::optional<std::string>> records;
    };

    static SdkApi make();
    static void consumable(Consumable c);
    // Firmware-update progress values for the next poll.
    static void firmwareProgress(std::vector<int> values);
    static void reset();
    // Outcomes of the next sends, in order; later sends print every copy.
    static void script(std::vector<Outcome> outcomes);
    // Every later outcome (after the script): for printers that never confirm.
    static void always(Outcome outcome);
    // While held, each commit waits inside the library until released one by one.
    static void hold(bool on);
    static void releaseOne();
    // True once `count` commits have entered the library.
    static bool waitForCommits(int count, int timeoutMs);
    // The next call of one export waits inside the library until let go: where the print worker
    // talks to the printer about a failed page (its error record read, its print end).
    enum class Call { EndJob, LastError };
    static void holdNext(Call call);
    // True once the held call has entered the library.
    static bool waitHeld(int timeoutMs);
    static void letGo();
    // The next stop is refused, with this error record (code 0: the printer had nothing to stop).
    static void refuseNextStop(int code, const std::string& text);
    static std::vector<Send> sends();
    static Calls calls();
};
