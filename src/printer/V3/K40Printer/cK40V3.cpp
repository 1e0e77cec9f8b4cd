/*
 * Refuses both language calls without sending a frame, leaving a -3 record.
 */
#include "src/printer/V3/K40Printer/cK40V3.h"

#include "unit/log/Log.h"

bool cK40V3::setPrinterLanguageType(int) {
    QV_LOG_ERROR << "不支持设置打印机语言!";
    setPrintLastError(false, -3, "no support!");
    return false;
}

bool cK40V3::getPrinterLanguageType(int*) {
    QV_LOG_ERROR << "不支持读取打印机语言!";
    setPrintLastError(false, -3, "no support!");
    return false;
}

// False leaves out the language commands, so paper feed (0x25) may take 0x26 as its answer.
const AnswerBook& cK40V3::answerBook() const {
    static const AnswerBook book = makeAnswerBook(false);
    return book;
}
