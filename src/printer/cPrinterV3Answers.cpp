// What a third-generation printer takes as the answer to each command it sends. The page and
// pacing commands judge their answer's status byte (or length) and leave its code open, usually
// answered with the next code; the settings and service commands leave it open too, usually
// answered + 0x10. Named: the label type's 0x33, the paper's 0x8F, and the shared handshake,
// row word and tag-record end.
#include "src/printer/cPrinterV3.h"

namespace {

const AnswerBook::Rows& commandRows() {
    static const AnswerBook::Rows rows = {
        // --- the print road's other commands (its page commands are the shared rows) ---
        {.command = 0xA3, .accepts = Accepts::open(Usual::Next)},  // page status: only its length counts
        // Hardware information: two hardware bytes, the page's row limit and the ready level.
        {.command = 0xA5, .accepts = Accepts::open(Usual::Next), .reads = 6},
        // The serial number: five bytes in every class of the generation.
        {.command = 0x40, .form = 11, .accepts = Accepts::named(0x4B), .reads = 5},
        {.command = 0xA6, .accepts = Accepts::open(Usual::Next)},  // resume
        // --- settings ---
        AnswerRows::setting(0x21, Accepts::open(Usual::Tenth)),  // density
        // Speed: any answer with status 1 takes it; only its usual 0x32 marks a refusal.
        AnswerRows::setting(0x22, Accepts::open(Usual::Tenth)),
        AnswerRows::setting(0x23, Accepts::named(0x33)),  // label type: counted only in 0x33
        AnswerRows::setting(0x27, Accepts::open(Usual::Tenth)),  // power-off time
        AnswerRows::setting(0x28, Accepts::open(Usual::Tenth)),  // factory reset
        AnswerRows::setting(0x8E, Accepts::named(0x8F)),  // paper: counted only in 0x8F
        // --- service commands: a status byte, not 0 for yes ---
        AnswerRows::setting(0x15, Accepts::open(Usual::Tenth)),  // print count
        AnswerRows::setting(0x1C, Accepts::open(Usual::Tenth)),  // encode key
        AnswerRows::setting(0x24, Accepts::open(Usual::Tenth)),  // motor drive
        AnswerRows::setting(0x25, Accepts::open(Usual::Tenth)),  // paper feed
        AnswerRows::setting(0x29, Accepts::open(Usual::Tenth)),  // hardware version
        AnswerRows::setting(0x2A, Accepts::open(Usual::Tenth)),  // serial number
        AnswerRows::setting(0x2B, Accepts::open(Usual::Tenth)),  // sensor limits
        // Photocell: the whole answer is handed on as text, however long.
        {.command = 0x50, .accepts = Accepts::open(Usual::Tenth), .longAnswers = true},
        AnswerRows::setting(0x80, Accepts::open(Usual::Tenth)),  // test page
        AnswerRows::setting(0x83, Accepts::open(Usual::Tenth)),  // rows by position
        AnswerRows::setting(0xA0, Accepts::open(Usual::Tenth)),  // Wi-Fi name
        AnswerRows::setting(0xA1, Accepts::open(Usual::Tenth)),  // Wi-Fi password
        AnswerRows::setting(0xDA, Accepts::open(Usual::Tenth)),  // cancel
        AnswerRows::setting(0xFE, Accepts::open(Usual::Tenth)),  // disconnect
    };
    return rows;
}

// The language setting and its reading, which the K40 has not. The reading takes the value from
// any answer that names nothing else, its usual code being the basic information's 0x46.
const AnswerBook::Rows& languageRows() {
    static const AnswerBook::Rows rows = {
        AnswerRows::setting(0x26, Accepts::open(Usual::Tenth)),
        {.command = 0x40, .form = 6, .accepts = Accepts::openAnswer(0x46), .reads = 1},
    };
    return rows;
}

}  // namespace

AnswerBook cPrinterV3::makeAnswerBook(bool withLanguage, const StatusReport::Bytes& status) {
    static const AnswerBook::Rows none;
    // Unasked: the firmware update's go-ahead, block requests and verdict.
    return AnswerBook({AnswerRows::handshake(), AnswerRows::rowWords(), AnswerRows::consumables(), AnswerRows::printRoad(), commandRows(),
                       withLanguage ? languageRows() : none, AnswerRows::status(status.dataBytes())},
                      {0x90, 0x9A, 0x9D});
}

const AnswerBook& cPrinterV3::answerBook() const {
    static const AnswerBook book = makeAnswerBook(true);
    return book;
}
