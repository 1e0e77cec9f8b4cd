// What a second-generation printer takes as the answer to each command it sends. The protocol
// names the code of a few answers (connect, basic information, status, the row word, label type,
// paper); every other command is judged by its status byte or data alone, so its code is open:
// the echo and the generation's usual code (the page commands and the page counter's neighbour
// + 1, the settings and service commands + 0x10) first, else any code that names nothing else.
#include "src/printer/V2/cPrinterV2.h"

const AnswerBook::Rows& cPrinterV2::generationRows() {
    static const AnswerBook::Rows rows = {
        // The command set; each is accepted on its status byte, whatever the answer's code.
        {.command = 0x15, .accepts = Accepts::open(Usual::Tenth)},  // copy count
        {.command = 0x1C, .accepts = Accepts::open(Usual::Tenth)},  // encryption key
        {.command = 0x24, .accepts = Accepts::open(Usual::Tenth)},  // motor drive
        {.command = 0x25, .accepts = Accepts::open(Usual::Tenth)},  // automatic paper delivery
        {.command = 0x29, .accepts = Accepts::open(Usual::Tenth)},  // hardware version
        {.command = 0x2A, .accepts = Accepts::open(Usual::Tenth)},  // serial number
        {.command = 0x2B, .accepts = Accepts::open(Usual::Tenth)},  // sensor limits
        {.command = 0x50, .accepts = Accepts::open(Usual::Tenth)},  // photocell data
        {.command = 0x80, .accepts = Accepts::open(Usual::Tenth)},  // test page
        {.command = 0x83, .accepts = Accepts::open(Usual::Tenth)},  // dot-position rows
        {.command = 0xA0, .accepts = Accepts::open(Usual::Tenth)},  // network name
        {.command = 0xA1, .accepts = Accepts::open(Usual::Tenth)},  // network password
        {.command = 0xDA, .accepts = Accepts::open(Usual::Tenth)},  // cancel
        {.command = 0xFE, .accepts = Accepts::open(Usual::Tenth)},  // disconnect
        // The page counter: any answer with four data bytes.
        {.command = 0xA3, .accepts = Accepts::open(Usual::Tenth)},
        // The settings. The speed's refusal counts only in 0x32 (its setting row says so); its
        // acceptance in any code.
        AnswerRows::setting(0x21, Accepts::open(Usual::Tenth)),  // density
        AnswerRows::setting(0x22, Accepts::open(Usual::Tenth)),  // speed
        AnswerRows::setting(0x23, Accepts::named(0x33)),         // label type: the printer answers 0x33
        AnswerRows::setting(0x26, Accepts::open(Usual::Tenth)),  // language
        AnswerRows::setting(0x27, Accepts::open(Usual::Tenth)),  // power-off time
        AnswerRows::setting(0x28, Accepts::open(Usual::Tenth)),  // factory settings
        AnswerRows::setting(0x8E, Accepts::named(0x8F)),         // paper: the printer answers 0x8F
        // The connection information: the versions (data bytes 0 to 3) and the head mode (7).
        {.command = 0xDC, .form = 3, .accepts = Accepts::named(0xDE), .reads = 8},
    };
    return rows;
}

// After an update's announcement the printer speaks unasked: ready for the CRC (0x90), block
// requests (0x9A) and its verdict (0x9D).
const AnswerBook& cPrinterV2::answerBook() const {
    static const AnswerBook book({AnswerRows::handshake(), AnswerRows::rowWords(), AnswerRows::consumables(),
                                  AnswerRows::printRoad(), generationRows(), AnswerRows::status(kStatusBytes.dataBytes())},
                                 {0x90, 0x9A, 0x9D});
    return book;
}
