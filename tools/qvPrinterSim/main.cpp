// qvPrinterSim: a simulated first-generation label printer on a pseudo-terminal.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "tools/qvPrinterSim/PrinterSim.h"
#include "tools/qvPrinterSim/SimAnswerCodes.h"
#include "tools/qvPrinterSim/SimCopyReports.h"
#include "tools/qvPrinterSim/SimControl.h"
#include "tools/qvPrinterSim/SimDialect.h"

namespace {

void usage() {
    std::printf(
        "usage: qvPrinterSim [--com N] [--model NAME] [--protocol N] [--sub-type N] [--firmware X.YY] [--copy-ms N]\n"
        "                    [--port-map FILE] [--pages DIR] [--fault FAULT]... [--copy-interval MS]\n"
        "                    [--reports FORM] [--head-mode N] [--answer-codes WAY] [--answer-seed N]\n"
        "                    [--no-support WAY]\n"
        "  --com N         register the terminal as COM<N> in the port map (default 7)\n"
        "  --model NAME    printer profile (default K40); --models lists them with the family each speaks\n"
        "  --protocol N    protocol generation of the connect answer (default 1)\n"
        "  --sub-type N    sub-type byte of the device type answer (none: the model's)\n"
        "  --firmware X.YY firmware version (default 4.01)\n"
        "  --copy-ms N     time a copy takes to print (printers that count copies; default 120)\n"
        "  --head-mode N   head mode of the generation-2 K40's connection information (default 0)\n"
        "  --crc-blocks    below firmware 2, CRC-checked update blocks without the file CRC\n"
        "                  (the generation-2 K6T's old update path; default XOR-checked blocks)\n"
        "  --port-map FILE port map file (default: QV_PORT_MAP or ~/.config/qvPrinter/ports)\n"
        "  --pages DIR     write every printed page as page-<n>.png and page-<n>.pbm\n"
        "  --fault FAULT   KIND[:COMMAND[:TIMES[:ARG]]], kinds error nosupport refuse silence late split stale\n"
        "                  answer; or tag-no-epc (the page size answered with status 0x0D);\n"
        "                  resend:ROW[:TIMES] and counter-stuck for generation 2\n"
        "  --copy-interval MS  pause between two copy reports (families that report copies; default 100)\n"
        "  --reports FORM  how copy reports travel: single pair split noise repeat reset error none\n"
        "  --answer-codes WAY  codes of the answers the protocol leaves open: today (default), echo\n"
        "                  (the command's own), next (+1), tenth (+0x10) or mixed (one of the three per\n"
        "                  command)\n"
        "  --answer-seed N the draw of mixed (default 1)\n"
        "  --no-support WAY  data byte of the no-support frame: command (its code, default), zero,\n"
        "                  or mixed (one of the two per command, drawn as --answer-seed says)\n"
        "standard input takes control lines: set FIELD VALUE, fault FAULT, clear-faults\n");
}

// Applies the complete control lines waiting on standard input; false once it has closed.
bool readControl(qvsim::PrinterSim& sim, std::string& pending) {
    // The zero timeout makes poll return at once, so the main loop is not held up when no input
    // waits.
    pollfd p{STDIN_FILENO, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
        char buf[256];
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        // Zero means end of input and a negative value an error; both end control input. A last
        // line without its newline is then left unapplied.
        if (n <= 0) return false;
        pending.append(buf, static_cast<size_t>(n));
        // Handles each complete line and then cuts it off. If "clear-faults\nset" has arrived, the
        // first line is applied and "set" stays in pending until the rest comes in a later read.
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            // Each control line gets one line of output, flushed at once so that a program driving
            // the simulator through a pipe can wait for it.
            std::printf("%s\n", qvsim::SimControl::apply(sim, pending.substr(0, end)).c_str());
            std::fflush(stdout);
        }
    }
    return true;
}

// Writes one file of a page under a passing name and then gives it its own: a test lists the
// pages by their names while later ones are still being written, and reads only whole files.
bool writeWhole(const qvsim::SimPage& page, bool (qvsim::SimPage::*write)(const std::string&) const,
                const std::string& path) {
    // The passing name lies in the same directory, so the rename stays within one file system and
    // the final name appears in one step.
    const std::string part = path + ".part";
    // The rename is tried only after a full write. If either step fails, the partial file is
    // removed and the final name is not created by this call.
    if ((page.*write)(part) && std::rename(part.c_str(), path.c_str()) == 0) return true;
    std::remove(part.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int com = 7;
    std::string model = "K40", portMap, pagesDir;
    std::vector<qvsim::SimFault> faults;
    // Options are queued rather than applied, because --model may come after them. They run in
    // command-line order, so when an option is repeated the later one wins.
    std::vector<std::function<void(qvsim::SimProfile&)>> changes;  // applied to the model's profile
    // With the default base 0, strtol also reads 0x1F as hexadecimal and a leading zero as octal,
    // so "010" means 8. A bad value ends the program here, so callers get a number they can use
    // directly.
    auto byteValue = [](const std::string& text, const char* what, int base = 0) {
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, base);
        // An empty text has to be tested separately, since strtol leaves end on the terminating
        // zero there too. A number too large for long comes back as the largest long and fails the
        // upper limit.
        if (text.empty() || *end != '\0' || v < 0 || v > 255) {
            std::fprintf(stderr, "qvPrinterSim: %s must be 0 to 255\n", what);
            std::exit(2);
        }
        return static_cast<uint8_t>(v);
    };
    // Tries the setting on a scratch profile first, so a wrong name stops the program while
    // options are being read. The queued change holds its own copy of the text, because the
    // parameter is gone by the time it runs.
    const auto answerCodes = [&changes](const std::string& way) {
        qvsim::SimProfile check;
        if (!qvsim::setAnswerCodes(check, way)) {
            std::fprintf(stderr, "qvPrinterSim: --answer-codes takes one of %s (mixed:SEED too)\n",
                         qvsim::answerCodesNames());
            std::exit(2);
        }
        changes.push_back([way](qvsim::SimProfile& p) { qvsim::setAnswerCodes(p, way); });
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the option's value, which keeps the loop from reading that value as an
        // option. Each branch must therefore call it exactly once.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "qvPrinterSim: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--com") {
            // atoi turns text that is not a number into 0, which the range check after the loop
            // refuses.
            com = std::atoi(value().c_str());
        } else if (a == "--model") {
            model = value();
        } else if (a == "--protocol") {
            const uint8_t v = byteValue(value(), "--protocol");
            changes.push_back([v](qvsim::SimProfile& p) { p.protocol = v; });
        } else if (a == "--sub-type") {
            const uint8_t v = byteValue(value(), "--sub-type");
            changes.push_back([v](qvsim::SimProfile& p) { p.subType = v; });
        } else if (a == "--firmware") {
            const std::string text = value();
            const auto dot = text.find('.');
            if (dot == std::string::npos) {
                std::fprintf(stderr, "qvPrinterSim: --firmware takes MAJOR.MINOR\n");
                return 2;
            }
            // "2.05" is the two bytes 2 and 5 of the version answer, both decimal.
            const uint8_t major = byteValue(text.substr(0, dot), "--firmware", 10);
            // Base 10 is needed for minor versions with a leading zero: under base 0 "08" would be
            // read as octal and refused. The parts are plain numbers, so "4.1" gives minor 1 and
            // "4.10" gives 10.
            const uint8_t minor = byteValue(text.substr(dot + 1), "--firmware", 10);
            changes.push_back([major, minor](qvsim::SimProfile& p) {
                p.firmware[0] = major;
                p.firmware[1] = minor;
            });
        } else if (a == "--copy-ms") {
            const std::string text = value();
            char* end = nullptr;
            const long ms = std::strtol(text.c_str(), &end, 10);
            // At least 1 ms is required; the upper limit is ten minutes, which fits easily in the
            // 32-bit field.
            if (text.empty() || *end != '\0' || ms < 1 || ms > 600000) {
                std::fprintf(stderr, "qvPrinterSim: --copy-ms must be 1 to 600000\n");
                return 2;
            }
            changes.push_back([ms](qvsim::SimProfile& p) { p.copyMs = static_cast<uint32_t>(ms); });
        } else if (a == "--head-mode") {
            const uint8_t v = byteValue(value(), "--head-mode");
            changes.push_back([v](qvsim::SimProfile& p) { p.headMode = v; });
        } else if (a == "--crc-blocks") {
            changes.push_back([](qvsim::SimProfile& p) { p.crcBlocksBeforeFirmware2 = true; });
        } else if (a == "--copy-interval") {
            const std::string text = value();
            char* end = nullptr;
            const long ms = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || ms < 1 || ms > 600000) {
                std::fprintf(stderr, "qvPrinterSim: --copy-interval must be 1 to 600000\n");
                return 2;
            }
            changes.push_back([ms](qvsim::SimProfile& p) { p.copyIntervalMs = static_cast<uint32_t>(ms); });
        } else if (a == "--reports") {
            const std::string form = value();
            // The form is parsed only to check it. The profile stores the name, and it is parsed
            // again where reports are made.
            if (!qvsim::SimCopyReports::parseForm(form)) {
                std::fprintf(stderr, "qvPrinterSim: --reports takes one of %s\n", qvsim::SimCopyReports::formNames());
                return 2;
            }
            changes.push_back([form](qvsim::SimProfile& p) { p.reportForm = form; });
        } else if (a == "--answer-codes") {
            answerCodes(value());
        } else if (a == "--answer-seed") {
            const std::string text = value();
            char* end = nullptr;
            const unsigned long seed = std::strtoul(text.c_str(), &end, 10);
            // The limit is what the 32-bit seed field can hold, so the cast below loses nothing.
            if (text.empty() || *end != '\0' || seed > 0xFFFFFFFFul) {
                std::fprintf(stderr, "qvPrinterSim: --answer-seed must be 0 to 4294967295\n");
                return 2;
            }
            changes.push_back([seed](qvsim::SimProfile& p) { p.answerSeed = static_cast<uint32_t>(seed); });
        } else if (a == "--no-support") {
            const std::string way = value();
            // The same trial on a scratch profile as for the answer codes: the name is checked now
            // and applied to the real profile later.
            qvsim::SimProfile check;
            if (!qvsim::setNoSupportData(check, way)) {
                std::fprintf(stderr, "qvPrinterSim: --no-support takes one of %s\n", qvsim::noSupportDataNames());
                return 2;
            }
            changes.push_back([way](qvsim::SimProfile& p) { qvsim::setNoSupportData(p, way); });
        } else if (a == "--port-map") {
            portMap = value();
        } else if (a == "--pages") {
            pagesDir = value();
        } else if (a == "--fault") {
            std::string text = value();
            // Parsed at once so a bad fault is reported with its own text, but kept aside until
            // the simulator exists.
            auto f = qvsim::SimFault::parse(text);
            if (!f) {
                std::fprintf(stderr, "qvPrinterSim: bad fault %s\n", text.c_str());
                return 2;
            }
            faults.push_back(*f);
        } else if (a == "--models") {
            // Each profile with the protocol family it speaks under the options given before.
            for (const auto& m : qvsim::SimProfile::models()) {
                auto p = *qvsim::SimProfile::find(m);
                // Each model gets its own copy of the profile, so the changes made for one don't
                // reach the next. Options after --models have no effect, as the program ends here.
                for (const auto& change : changes) change(p);
                std::printf("%s\t%s\n", m.c_str(), qvsim::dialectName(p).c_str());
            }
            return 0;
        } else {
            usage();
            // Asking for help is a success; an unknown option prints the same text but returns 2,
            // like the other command-line errors.
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }
    // Looked up after the loop, so --model can stand anywhere on the command line.
    auto profile = qvsim::SimProfile::find(model);
    if (!profile) {
        std::fprintf(stderr, "qvPrinterSim: unknown model %s\n", model.c_str());
        return 2;
    }
    if (com < 1 || com > 256) {
        std::fprintf(stderr, "qvPrinterSim: --com must be 1 to 256\n");
        return 2;
    }

    // The signals are taken by sigtimedwait below, on this thread only; a shell that started us in
    // the background may have set them to be ignored, which would drop them before the wait.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    // Blocked signals stay pending until sigtimedwait collects them, instead of ending the process
    // before sim.stop() runs. A new thread inherits this mask from its creator, so the block has
    // to come before sim.start().
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The simulator is built from the profile, so the queued options have to be applied first.
    for (const auto& change : changes) change(*profile);
    qvsim::PrinterSim sim(*profile);
    // Faults go in before the start, so they are in place when the first host frame arrives.
    for (const auto& f : faults) sim.inject(f);
    if (!sim.start(com, portMap)) {
        std::fprintf(stderr, "qvPrinterSim: cannot open a pseudo-terminal or write the port map: %s\n",
                     std::strerror(errno));
        // A failed start returns 1, which callers can tell from the 2 used for command-line
        // errors.
        return 1;
    }
    // Flushed straight away, because a script reading through a pipe needs the terminal's path
    // before it can talk to the simulator.
    std::printf("%s %s on %s\n", sim.comName().c_str(), model.c_str(), sim.slavePath().c_str());
    std::fflush(stdout);

    // Count the pages and problems already printed. Each round fetches both lists whole and goes
    // on from these indexes, so the lists must only grow at their ends.
    size_t written = 0, told = 0;
    bool control = true;
    std::string pending;
    // The second field is in nanoseconds: 50 * 1000 * 1000 is 50 ms.
    timespec tick{0, 50 * 1000 * 1000};
    // A timeout returns -1 and runs one round, so pages and control lines are picked up about 50
    // ms late at most while idle. A stop signal returns its positive number and ends the loop.
    while (sigtimedwait(&stopSignals, nullptr, &tick) < 0) {
        // Once standard input has closed it is not polled again, as a closed input would report
        // ready each round. The simulator keeps running without it.
        if (control) control = readControl(sim, pending);
        // A test that sees a page's files reads the output: the page's line and every host
        // problem met up to it are out before the files appear.
        auto pages = sim.pages();
        // Fetched after the pages: a problem recorded before one of those pages is then already in
        // this list. The other way round, a page could be announced ahead of its problem.
        auto problems = sim.problems();
        for (; told < problems.size(); ++told) std::printf("host problem: %s\n", problems[told].c_str());
        for (; written < pages.size(); ++written) {
            const qvsim::SimPage& page = pages[written];
            // A byte holds eight dots, so 48 bytes per row print as 384. Page numbers start at 1,
            // both here and in the file names.
            std::printf("page %zu: %d x %d dots", written + 1, page.bytesPerRow * 8, page.rows);
            if (page.copies != 1) std::printf(", %d copies", page.copies);
            if (!page.epc.empty()) std::printf(", EPC %s", page.epc.c_str());
            std::printf("\n");
            std::fflush(stdout);
            // The loop header still advances written, so the page counts as reported even when no
            // files are wanted.
            if (pagesDir.empty()) continue;
            std::string base = pagesDir + "/page-" + std::to_string(written + 1);
            // If the PNG fails, the PBM is not tried. The failure is reported once and the page is
            // not written again in a later round, so one bad write does not hold up those after
            // it.
            if (!writeWhole(page, &qvsim::SimPage::writePng, base + ".png") ||
                !writeWhole(page, &qvsim::SimPage::writePbm, base + ".pbm"))
                std::fprintf(stderr, "qvPrinterSim: cannot write %s\n", base.c_str());
        }
        // Covers rounds that printed problems but no page, which the flush inside the page loop
        // would miss.
        std::fflush(stdout);
    }
    // Reached only through a stop signal, so an ordinary interrupt or termination request still
    // shuts the simulator down in order and returns 0.
    sim.stop();
    return 0;
}
