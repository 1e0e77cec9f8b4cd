// Reports that a printer sends on its own (a counting GvrZ printer's report after each label),
// set aside from what the queries read: the quiet wait before a question does not drop them and
// no answer takes them in. Their reader takes them in the order they came. Thread-safe: one lock
// held for each call, never across a read of the printer.
#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

class UnaskedReports {
public:
    // What starts at bytes (length of them there): the length of a whole report; kNone when no
    // report starts there; kPartial when one may start there but has not come whole.
    static constexpr long kNone = 0;
    static constexpr long kPartial = -1;
    using Recognise = long (*)(const unsigned char* bytes, size_t length);

    explicit UnaskedReports(Recognise recognise) : m_recognise(recognise) {}

    // Moves every whole report out of bytes, the rest closing up; the new length. A partial
    // report stays where it is (the next read may complete it).
    unsigned int setAside(unsigned char* bytes, unsigned int length);
    // For input being dropped, piece by piece: its whole reports are set aside (their bytes are
    // returned), the tail that may begin one is carried to the next piece; endDropped forgets
    // that tail.
    unsigned int setAsideDropped(const unsigned char* bytes, unsigned int length);
    void endDropped();
    // The oldest report set aside, or nothing.
    std::optional<std::string> take();

    // Reports kept at most; beyond it the oldest goes (a printer nobody reads for).
    static constexpr size_t kMaxKept = 256;

private:
    void keep(std::string report);

    Recognise m_recognise;
    std::mutex m_lock;  // the kept reports
    std::deque<std::string> m_kept;
    std::mutex m_carryLock;
    std::string m_carry;
};
