// Reports that a printer sends on its own (a counting GvrZ printer's report after each label),
// set aside from what the queries read: the quiet wait before a question does not drop them and
// no answer takes them in, while the answer keeps every byte of its own. The printer sends a
// report whole, between answers, just ahead of an answer or right behind it, never inside one.
// Their reader takes them in the order they came. Kept reports belong to one link (one
// connection to one printer, Connection::link): every call names the link its bytes came on, and
// what was kept of another link goes unread. Thread-safe: one lock held for each call, never
// across a read of the printer.
#pragma once
#include <cstddef>
#include <cstdint>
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

    // Input that answers no question (read for the reports themselves): every whole report is
    // moved out, the rest closing up; the new length. A partial report stays where it is.
    unsigned int setAside(unsigned char* bytes, unsigned int length, uint64_t link);
    // The start of a reply while its answer has not begun: the whole reports at its front are
    // moved out; the new length. *begun is raised once a byte that begins no report stands at
    // the front: the answer's first.
    unsigned int setAsideLeading(unsigned char* bytes, unsigned int length, uint64_t link, bool* begun);
    // A reply read whole: the whole reports that follow one another from answerEnd (the length
    // of its answer) are moved out, the rest closing up; without answerEnd (an answer whose
    // shape tells no end), those that end the reply. The new length.
    unsigned int setAsideTrailing(unsigned char* bytes, unsigned int length, std::optional<unsigned int> answerEnd,
                                  uint64_t link);
    // For input being dropped, piece by piece: its whole reports are set aside (their bytes are
    // returned), the tail that may begin one is carried to the next piece; endDropped forgets
    // that tail.
    unsigned int setAsideDropped(const unsigned char* bytes, unsigned int length, uint64_t link);
    void endDropped();
    // The oldest report set aside on link, or nothing.
    std::optional<std::string> take(uint64_t link);

    // Reports kept at most; beyond it the oldest goes (a printer nobody reads for).
    static constexpr size_t kMaxKept = 256;

private:
    // The whole reports that follow one another from bytes + from: where they end.
    unsigned int reportsFrom(const unsigned char* bytes, unsigned int length, unsigned int from) const;
    // Keeps the reports of bytes [from, to) and closes up; the new length.
    unsigned int moveOut(unsigned char* bytes, unsigned int length, unsigned int from, unsigned int to, uint64_t link);
    void keep(std::string report, uint64_t link);
    // Under m_lock: the kept reports of another link are dropped.
    void onLink(uint64_t link);

    Recognise m_recognise;
    std::mutex m_lock;  // the kept reports and their link
    std::deque<std::string> m_kept;
    uint64_t m_link = 0;
    std::mutex m_carryLock;
    std::string m_carry;
};
