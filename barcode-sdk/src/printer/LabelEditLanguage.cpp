/*
 * Turns label drawing calls for texts, pictures, shapes and barcodes into calls on the language's
 * command builder, repeated for label columns lying side by side. A drawing operation checks its
 * arguments, prepares its data once, then has forColumns run the builder call with a shift added
 * to x. The columns rest on columnCount, columnGap and labelWidth, so setColumn comes first and
 * setLabelSize next, before anything is drawn. Pictures and drawn text pass through
 * toLanguageRaster, which gives them the language's ink polarity. The traits tell which operations
 * are refused and which log lines are left out.
 */
#include "valdric/LabelEditLanguage.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/SdkLog.h"
#include "printer/PictureFile.h"
#include "platform/TextCodec.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/TextRaster.h"
#include "valdric/CImage.h"
#include "core/MallocBuffer.h"

namespace {


// Bits of ink or of light into the language's polarity, spare bits past width included.
void toLanguageRaster(std::vector<unsigned char>& bits, int bytesPerRow, int rows, int width, bool setBitIsInk,
                      bool inkIsOne) {
    // The bits are flipped when source and language disagree on what a set bit means. This has to
    // come before the padding is set, or the flip would turn the padding into ink.
    if (setBitIsInk != inkIsOne)
        for (auto& b : bits) b = static_cast<unsigned char>(~b);
    for (int y = 0; y < rows; ++y) {
        unsigned char* row = bits.data() + size_t(y) * bytesPerRow;
        // Makes the bits past the width light, so no dark strip prints at the right edge. For
        // width 10 and 4 bytes in a row these are bits 10 to 31; bit 10 is mask 0x20 of the second
        // byte. Light is 0 where ink is 1, and 1 otherwise.
        for (int p = width; p < bytesPerRow * 8; ++p) {
            const auto mask = static_cast<unsigned char>(0x80 >> (p % 8));
            if (inkIsOne)
                row[p / 8] &= static_cast<unsigned char>(~mask);
            else
                row[p / 8] |= mask;
        }
    }
}

// A text from a caller: UTF-8 as it is, else read as GBK, the code page of the printers' texts.
std::string utf8Of(const char* text) {
    // UTF-8 is tried first because plain ASCII passes it unchanged, and GBK bytes seldom form
    // valid UTF-8. If the GBK reading fails too, the bytes are kept as they came.
    std::string t = text;
    if (platform::TextCodec::isValidUtf8(t)) return t;
    return platform::TextCodec::gbkToUtf8(t).value_or(t);
}

}  // namespace

LabelEditLanguage::LabelEditLanguage(Printer* printer, PrinterLanguage language, const char* className,
                                     const LabelEditTraits& traits)
    : LabelEdit(printer, language), m_binding(className, printer, language), m_traits(traits) {}

namespace {
// x moved right by shift, with the 32-bit wrap of the printer's own arithmetic (no overflow).
int shifted(int x, unsigned int shift) { return static_cast<int>(static_cast<unsigned int>(x) + shift); }
}  // namespace

// Calls send with the x shift of one column after another, from left to right. An exception from
// send ends the loop, with the columns before it already sent.
template <class Send>
void LabelEditLanguage::forColumns(Send send) const {
    // Counts 0 and 1 both mean a single label, sent once without a shift.
    if (columnCount <= 1) {
        send(0u);
        return;
    }
    // One column is a label and the gap after it: width 400 and gap 20 give shifts 0, 420 and 840
    // for three columns. Unsigned arithmetic makes an overflow wrap instead of being undefined.
    const unsigned int step = static_cast<unsigned int>(columnGap) + static_cast<unsigned int>(labelWidth);
    for (int i = 0; i < columnCount; ++i) send(static_cast<unsigned int>(i) * step);
}

void LabelEditLanguage::refuseIf(uint32_t operation, const char* op) const {
    // The operation is one bit of the traits' refused mask; a language sets the bits of what it
    // lacks.
    if (m_traits.refused & operation) m_binding.refuse(op);
}

// Only stores the values and sends nothing. setLabelSize reads them for the media width, so a
// change made after it needs setLabelSize again.
void LabelEditLanguage::setColumn(int count, int gap) {
    m_binding.in("setColumn");
    // A negative count would repeat every element some four thousand million times.
    if (count < 0) m_binding.fail("setColumn", "count is invalid.", 2);
    columnCount = count;
    columnGap = gap;
    m_binding.out("setColumn");
}

void LabelEditLanguage::setLabelSize(int width, int height) {
    m_binding.in("setLabelSize");
    // Some languages need their format opened before the size; the height is passed to both
    // commands.
    if (m_traits.startFormatBeforeLabelSize) getCommandMethord()->cmdStartFormat(0, 200, 200, height, 1);
    if (columnCount <= 1) {
        getCommandMethord()->cmdSetLabelSize(width, height);
    } else {
        // The media width of all columns with the gaps between them (32-bit wrap, as the printer's).
        const unsigned int count = static_cast<unsigned int>(columnCount);
        // There is one gap less than there are columns: three labels of 400 with gap 20 make 3 *
        // 400 + 2 * 20 = 1240. The height is that of one label, as columns lie side by side.
        getCommandMethord()->cmdSetLabelSize(
            static_cast<int>(static_cast<unsigned int>(width) * count + (count - 1) * static_cast<unsigned int>(columnGap)),
            height);
    }
    // Keeps the width of a single label, not the media width, because forColumns adds the gap
    // itself. It is set after the builder call, so an exception leaves the earlier width in force.
    labelWidth = width;
    m_binding.out("setLabelSize");
}

void LabelEditLanguage::printText(int x, int y, const char* font_name, const char* text, int text_length, int rotation,
                                  int width, int height, int reverse) {
    const char* op = "printText";
    m_binding.in(op);
    if (!font_name) m_binding.fail(op, "font_name is NULL.", 2);
    if (!*font_name) m_binding.fail(op, "font_name is invalid.", 2);
    if (!text) m_binding.fail(op, "text is NULL.", 2);
    if (!*text) m_binding.fail(op, "text is invalid.", 2);
    // The builder sends text_length bytes of the text: never more than the text has.
    if (text_length < 0 || static_cast<size_t>(text_length) > std::strlen(text))
        m_binding.fail(op, "text_length is invalid.", 2);
    // Copied once, ahead of the loop, so the columns use the same bytes.
    const std::string font(font_name), data(text);
    try {
        forColumns([&](unsigned int shift) {
            const int cx = shifted(x, shift);
            // The builder takes height before width, the reverse of this method's own order.
            getCommandMethord()->cmdPrintText(cx, y, font.c_str(), data.c_str(), text_length, rotation, height, width,
                                              reverse);
        });
    } catch (ExceptionSDK*) {
        m_binding.error(op, "printText failed.");
        throw;
    }
    m_binding.out(op);
}

// Draws the text on the host with a font of the system and sends it as a picture, so the printer
// needs no such font.
void LabelEditLanguage::printTextUseTTF(int x, int y, const char* font_name, int width, int height, const char* text,
                                        int rotation, int underline, int bold, int italic) {
    const char* op = "printTextUseTTF";
    m_binding.in(op);
    if (!font_name) m_binding.fail(op, "font_name is NULL.", 2);
    if (!*font_name) m_binding.fail(op, "font_name is invalid.", 2);
    if (!text) m_binding.fail(op, "text is NULL.", 2);
    if (!*text) m_binding.fail(op, "text is invalid.", 2);
    platform::graphics::MonoBitmap picture;
    // Only the four upright turns are drawn; any other rotation gives an empty picture.
    if (rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270) {
        platform::graphics::CellFont font;
        font.face = font_name;
        font.height = height;
        font.width = width;
        font.bold = bold != 0;
        // Italic and underline go by the low byte, so 256 leaves them off, while bold goes by the
        // whole int and 256 turns it on.
        font.italic = (italic & 0xFF) != 0;
        font.underline = (underline & 0xFF) != 0;
        try {
            // The division gives the number of quarter turns: 270 becomes 3.
            picture = platform::graphics::TextRaster::draw(utf8Of(text), font, rotation / 90);
        } catch (const platform::graphics::GraphicsError&) {
            // A drawing failure is a GraphicsError, not an ExceptionSDK, so it is turned into code
            // 3 here.
            m_binding.fail(op, "PrintImage failed.", 3);
        }
        // The first true says that a set bit in the drawn picture is ink, the opposite of the
        // converted BMP in rasterOf.
        toLanguageRaster(picture.bits, picture.bytesPerRow, picture.height, picture.width, true, m_traits.inkIsOne);
    }
    try {
        forColumns([&](unsigned int shift) {
            const int cx = shifted(x, shift);
            // A picture without bits goes out as a null pointer, so the builder is still called
            // for a rotation that was not drawn.
            getCommandMethord()->cmdPrintImage(cx, y, picture.bytesPerRow, picture.height,
                                               picture.bits.empty() ? nullptr : picture.bits.data());
        });
    } catch (ExceptionSDK*) {
        m_binding.error(op, "PrintImage failed.");
        throw;
    }
    m_binding.out(op);
}

// Shared by the barcode operations. An empty content with length 0 passes; it is up to the builder
// to take or refuse it.
void LabelEditLanguage::checkContent(const char* op, const char* content, int content_length) const {
    if (!content) m_binding.fail(op, "content is NULL.", 2);
    // A negative length is no field at all: refused before the first byte, in every language.
    if (content_length < 0) m_binding.fail(op, "content_length is invalid.", 2);
}

void LabelEditLanguage::printBarcode1D(int x, int y, int type, int rotation, const char* content, int content_length,
                                       int height, int readable, int narrow_width, int wide_width) {
    const char* op = "printBarcode1D";
    // The trait drops just the in line; the out line at the end is written in either case.
    if (!m_traits.quietBarcodeAndEndFormat) m_binding.in(op);
    checkContent(op, content, content_length);
    // There is no catch around the loop, so a builder exception passes through without a failure
    // line of this part.
    forColumns([&](unsigned int shift) {
            const int cx = shifted(x, shift);
        getCommandMethord()->cmdPrintBarcode1D(cx, y, type, rotation, content, content_length, height, readable,
                                               narrow_width, wide_width);
    });
    m_binding.out(op);
}

void LabelEditLanguage::printStoredImage(int x, int y, const char* image_name) {
    const char* op = "printStoredImage";
    m_binding.in(op);
    if (!image_name) m_binding.fail(op, "image_name is NULL.", 2);
    if (!*image_name) {
        // In these languages an empty name gives the same code 2, but without the error message.
        if (m_traits.quietEmptyStoredImageName) bsdk::raise(2);
        m_binding.fail(op, "image_name is invalid.", 2);
    }
    const std::string name(image_name);
    try {
        forColumns([&](unsigned int shift) {
            getCommandMethord()->cmdPrintStoredImage(shifted(x, shift), y, name.c_str());
        });
    } catch (ExceptionSDK*) {
        m_binding.error(op, "printStoredImage failed.");
        throw;
    }
    m_binding.out(op);
}

// Turns a loaded picture into the one-bit rows the printer gets: packs it as a BMP, has that
// converted to one bit a pixel, and copies the pixels out in the language's polarity.
LabelEditLanguage::Raster LabelEditLanguage::rasterOf(const char* op, CImage* image) const {
    const int width = image->GetWidth(), height = image->GetHeight(), bits = image->GetBPP();
    const auto* top = static_cast<const unsigned char*>(image->GetBits());
    // Just depths of 1, 8 and 24 bits go on; a picture without size or pixels is refused here,
    // before the row arithmetic below uses its width.
    if ((bits != 1 && bits != 8 && bits != 24) || width <= 0 || height <= 0 || !top)
        m_binding.fail(op, "image is invalid.", 2);
    // The rows stay in the picture's top-to-bottom order: the raster is read back in that order.
    CommandMethord::BmpImage bmp{};
    if (bsdk::pictureFile(*image, false, &bmp) != 0) m_binding.fail(op, "image is invalid.", 2);
    // The guard frees the packed file on every way out, including the exceptions of fail below.
    bsdk::MallocBuffer file(bmp.file);
    unsigned char* monoFile = nullptr;
    unsigned int monoSize = 0;
    if (CommandMethord::convertBmpForPrinter(bmp.file, bmp.fileSize(), &monoFile, &monoSize, 2, 0) != 0)
        m_binding.fail(op, "image is invalid.", 2);
    // Holds the converted file until the pixels have been copied into the raster; freeing it
    // earlier would leave that copy reading released memory.
    bsdk::MallocBuffer mono(monoFile);
    CommandMethord::BmpImage monoBmp{};
    CommandMethord::readBmpHeader(&monoBmp, monoFile, monoSize);
    Raster raster;
    // BMP rows are padded to 4 bytes. Width 100 gives (100 + 31) / 32 = 4 groups, so 16 bytes or
    // 128 bits, of which the last 28 are padding.
    raster.bytesPerRow = ((width + 31) / 32) * 4;
    raster.rows = height;
    raster.bits.assign(monoBmp.pixels, monoBmp.pixels + size_t(raster.bytesPerRow) * height);
    // The false says that a set bit of the converted BMP is light, so it is flipped for languages
    // where ink is 1. The padding is set light in the same call.
    toLanguageRaster(raster.bits, raster.bytesPerRow, height, width, false, m_traits.inkIsOne);
    return raster;
}

void LabelEditLanguage::sendImage(const char* op, int x, int y, CImage* image, bool storedGraphic) {
    m_binding.in(op);
    if (!image) m_binding.fail(op, m_traits.nullImageReason, 2);
    // Converted once before the loop: the raster does not depend on the column, and a picture that
    // cannot be used fails before anything is sent.
    const Raster raster = rasterOf(op, image);
    try {
        forColumns([&](unsigned int shift) {
            const int cx = shifted(x, shift);
            // The same raster serves both commands; the flag picks the stored graphic that GvrZ
            // uses or the plain image.
            if (storedGraphic)
                getCommandMethord()->cmdPrintStoredGraphic(cx, y, raster.bytesPerRow, raster.rows, raster.bits.data());
            else
                getCommandMethord()->cmdPrintImage(cx, y, raster.bytesPerRow, raster.rows, raster.bits.data());
        });
    } catch (ExceptionSDK*) {
        m_binding.error(op, "PrintImage failed.");
        throw;
    }
    m_binding.out(op);
}

void LabelEditLanguage::printImage(int x, int y, CImage* image) { sendImage("printImage", x, y, image, false); }

void LabelEditLanguage::printImage(int x, int y, const char* image_name) {
    const char* op = "printImage";
    m_binding.in(op);
    if (!image_name) m_binding.fail(op, "image_name is NULL.", 2);
    if (!*image_name) m_binding.fail(op, "image_name is invalid.", 2);
    CImage image;
    if (image.Load(image_name) != 0) m_binding.fail(op, "Load image failed.", 5);
    // The overload for a loaded image does the rest and writes the out line. It also writes its
    // own in line, so a print from a file logs two.
    printImage(x, y, &image);
}

// Stored graphics are refused by default; GvrZ replaces this with its own version.
void LabelEditLanguage::printImage(int, int, StoredGraphicFile) {
    m_binding.refuse("printImage");
}

void LabelEditLanguage::endFormat() {
    const char* op = "endFormat";
    // Checked before the in line and before the builder is fetched, so a refusal sends nothing.
    refuseIf(LabelEditTraits::EndFormat, op);
    if (!m_traits.quietBarcodeAndEndFormat) m_binding.in(op);
    try {
        getCommandMethord()->cmdEndFormat();
    } catch (ExceptionSDK*) {
        m_binding.error(op, "endFormat failed.");
        throw;
    }
    m_binding.out(op);
}

void LabelEditLanguage::printRectangle(int x, int y, int width, int height, int thickness) {
    m_binding.in("printRectangle");
    forColumns([&](unsigned int shift) {
        // Only x moves with the column; y and the sizes stay the same.
        getCommandMethord()->cmdPrintRectangle(shifted(x, shift), y, width, height, thickness);
    });
    m_binding.out("printRectangle");
}

void LabelEditLanguage::printEllipse(int x, int y, int width, int height, int thickness) {
    refuseIf(LabelEditTraits::Ellipse, "printEllipse");
    m_binding.in("printEllipse");
    forColumns([&](unsigned int shift) {
        getCommandMethord()->cmdPrintEllipse(shifted(x, shift), y, width, height, thickness);
    });
    m_binding.out("printEllipse");
}

void LabelEditLanguage::printLine(int x1, int y1, int x2, int y2, int thickness) {
    m_binding.in("printLine");
    forColumns([&](unsigned int shift) {
        // Both ends move by the same shift, so the line keeps its length and slope in each column.
        getCommandMethord()->cmdPrintLine(shifted(x1, shift), y1, shifted(x2, shift), y2, thickness);
    });
    m_binding.out("printLine");
}

void LabelEditLanguage::printTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int thickness) {
    m_binding.in("printTriangle");
    forColumns([&](unsigned int shift) {
        // The three corners take the same shift, which keeps the triangle's shape.
        getCommandMethord()->cmdPrintTriangle(shifted(x1, shift), y1, shifted(x2, shift), y2, shifted(x3, shift), y3,
                                              thickness);
    });
    m_binding.out("printTriangle");
}

void LabelEditLanguage::clearPrintBuffer() {
    refuseIf(LabelEditTraits::ClearPrintBuffer, "clearPrintBuffer");
    m_binding.in("clearPrintBuffer");
    // Called once and not for each column, as the buffer is the whole printer's.
    getCommandMethord()->cmdClearPrintBuffer();
    m_binding.out("clearPrintBuffer");
}

namespace {
// GvrA's two-dimensional codes: a value its builder refuses is the caller's error.
void checkResult(int result, bool refusedIsError) {
    // Raises code 2 for the builder's 3, but only where the traits ask for it; in other languages
    // the operation then ends normally. Raising inside forColumns also keeps the remaining columns
    // from being sent.
    if (refusedIsError && result == 3) bsdk::raise(2);
}
}  // namespace

void LabelEditLanguage::printBarcodePDF417(int x, int y, int rotation, const char* content, int content_length,
                                           int security_level, int module_width, int row_height, int rows,
                                           int columns) {
    const char* op = "printBarcodePDF417";
    m_binding.in(op);
    checkContent(op, content, content_length);
    forColumns([&](unsigned int shift) {
            const int cx = shifted(x, shift);
        // The builder takes row_height before module_width, the other way round from this method.
        // Both are ints, so a mix-up would compile without a word.
        checkResult(getCommandMethord()->cmdPrintBarcodePDF417(cx, y, rotation, content, content_length, security_level,
                                                               row_height, module_width, rows, columns),
                    m_traits.refusedCodeIsError);
    });
    m_binding.out(op);
}

void LabelEditLanguage::printBarcodeQR(int x, int y, int rotation, const char* content, int content_length,
                                       int error_correction, int magnification, int model) {
    const char* op = "printBarcodeQR";
    m_binding.in(op);
    checkContent(op, content, content_length);
    forColumns([&](unsigned int shift) {
            const int cx = shifted(x, shift);
        // The answer is checked after each column, so a refusal already shows at the first one.
        checkResult(getCommandMethord()->cmdPrintBarcodeQR(cx, y, rotation, content, content_length, error_correction,
                                                           magnification, model),
                    m_traits.refusedCodeIsError);
    });
    m_binding.out(op);
}

void LabelEditLanguage::printBarcodeMAXICODE(int x, int y, const char* content, int content_length, int mode) {
    const char* op = "printBarcodeMAXICODE";
    // The language's refusal comes before the content check, so a null content still gives the
    // refusal's code there.
    refuseIf(LabelEditTraits::MaxiCode, op);
    m_binding.in(op);
    checkContent(op, content, content_length);
    forColumns([&](unsigned int shift) {
            const int cx = shifted(x, shift);
        checkResult(getCommandMethord()->cmdPrintBarcodeMAXICODE(cx, y, content, content_length, mode),
                    m_traits.refusedCodeIsError);
    });
    m_binding.out(op);
}

void LabelEditLanguage::printBarcodeDMATRIX(int x, int y, int rotation, const char* content, int content_length,
                                            int rows, int columns, int module_size) {
    const char* op = "printBarcodeDMATRIX";
    refuseIf(LabelEditTraits::DataMatrix, op);
    m_binding.in(op);
    checkContent(op, content, content_length);
    forColumns([&](unsigned int shift) {
            const int cx = shifted(x, shift);
        // Rows and columns are those of the code's own matrix, not of the label columns that
        // forColumns goes through.
        checkResult(getCommandMethord()->cmdPrintBarcodeDMATRIX(cx, y, rotation, content, content_length, rows, columns,
                                                                module_size),
                    m_traits.refusedCodeIsError);
    });
    m_binding.out(op);
}

void LabelEditLanguage::selectPrinterCodepage(unsigned int code_page) {
    refuseIf(LabelEditTraits::CodePage, "selectPrinterCodepage");
    m_binding.in("selectPrinterCodepage");
    // Sent once, since it is a setting and has no place on the label. The cast leaves usual
    // numbers such as 65001 as they are.
    getCommandMethord()->cmdSelectPrinterCodepage(static_cast<int>(code_page));
    m_binding.out("selectPrinterCodepage");
}

void LabelEditLanguage::SetEnglishFontName(const char* Enfont_name, int value) {
    const char* op = "SetEnglishFontName";
    refuseIf(LabelEditTraits::EnglishFont, op);
    m_binding.in(op);
    if (!Enfont_name) m_binding.fail(op, "Enfont_name is NULL.", 2);
    if (!*Enfont_name) m_binding.fail(op, "Enfont_name is invalid.", 2);
    const std::string name(Enfont_name);
    try {
        // The builder gets the local copy of the name, which lives until this method returns.
        getCommandMethord()->cmdSetEnglishFontName(name.c_str(), value);
    } catch (ExceptionSDK*) {
        m_binding.error(op, "SetEnglishFont failed.");
        throw;
    }
    m_binding.out(op);
}

// RFID operations are refused here for languages that do not have them, whatever the arguments.
// GvrZ replaces them with versions that send commands; another language with RFID would do the
// same.
void LabelEditLanguage::rfidLogData(char*, unsigned int*) { m_binding.refuse("rfidLogData"); }
void LabelEditLanguage::rfidCalibrateTransponderPosition(const char*, const char*, const char*, const char*, int) {
    m_binding.refuse("rfidCalibrateTransponderPosition");
}
void LabelEditLanguage::rfidWriteFormat(int, int, int, int, const char*, int) { m_binding.refuse("rfidWriteFormat"); }
void LabelEditLanguage::rfidReadFormat(int, int, int, int, char*, unsigned int*) { m_binding.refuse("rfidReadFormat"); }
void LabelEditLanguage::rfidRetriesNum(int) { m_binding.refuse("rfidRetriesNum"); }
void LabelEditLanguage::rfidReadAndWritePowerLevel(int, int) { m_binding.refuse("rfidReadAndWritePowerLevel"); }
void LabelEditLanguage::rfidVerifyEncoding(int) { m_binding.refuse("rfidVerifyEncoding"); }
void LabelEditLanguage::rfidLockOrUnlockTagMemory(int, int, int, int) { m_binding.refuse("rfidLockOrUnlockTagMemory"); }
void LabelEditLanguage::rfidLockMemorySectionPermanently(int, int) {
    m_binding.refuse("rfidLockMemorySectionPermanently");
}
// A refusal, like those above, leaves the printer untouched: no builder is fetched and no argument
// is read.
void LabelEditLanguage::rfidSetUpParameters(int, const char*, int, int, int, int, int) {
    m_binding.refuse("rfidSetUpParameters");
}
