/*
 * Loads fonts and pictures from files and passes them to the command builder for storing in the
 * printer. A download first asks refuseIf whether the language has the operation, then checks its
 * texts and gets the data through readFile, or through CImage for a general picture. The builder
 * call runs last, inside store, which turns its answer into success or an error code. The data
 * stays in local buffers that outlive the builder call.
 */
#include "printer/ImageAndFontLanguage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/SdkLog.h"
#include "printer/PictureFile.h"
#include "platform/RegularFile.h"
#include "valdric/CImage.h"
#include "valdric/ExceptionSDK.h"
#include "core/MallocBuffer.h"

namespace {
// Files larger than this are not read into memory.
constexpr int64_t kMaxFile = int64_t(1) << 31;
}  // namespace

ImageAndFontLanguage::ImageAndFontLanguage(Printer* printer, PrinterLanguage language, const char* className,
                                           const ImageFontTraits& traits, PartBinding::Trace trace)
    : ImageAndFont(printer, language), m_binding(className, printer, language, trace), m_traits(traits) {}

// Called before the in line and before the arguments are looked at, so a refused operation gives
// the same code whatever it was passed.
void ImageAndFontLanguage::refuseIf(uint32_t operation, const char* op) const {
    if (m_traits.refused & operation) m_binding.refuse(op);
}

// The names are passed in so that the messages speak of the caller's own argument. The path is
// checked before the storage name, so with both missing the code is 6.
std::vector<unsigned char> ImageAndFontLanguage::readFile(const char* op, const FileArguments& names, const char* path,
                                                          const char* name) const {
    // The checks rely on fail not returning: the next line already reads through the pointer.
    if (!path) m_binding.fail(op, (std::string(names.pathName) + " is NULL.").c_str(), 6);
    if (!*path) m_binding.fail(op, (std::string(names.pathName) + " is invalid.").c_str(), 6);
    if (!name) m_binding.fail(op, (std::string(names.nameName) + " is NULL.").c_str(), 2);
    if (!*name) m_binding.fail(op, (std::string(names.nameName) + " is invalid.").c_str(), 2);
    std::vector<unsigned char> data;
    // Only a regular file is opened: a folder, FIFO or device is refused without blocking.
    switch (platform::RegularFile::read(path, kMaxFile, data)) {
    case platform::RegularFile::Result::Ok: break;
    // The failing cases need no break, as fail leaves by exception.
    case platform::RegularFile::Result::Missing: m_binding.fail(op, "INVALID_FILE_PATH.", 6);
    case platform::RegularFile::Result::NotRegular:
    case platform::RegularFile::Result::Unreadable: m_binding.fail(op, "CREATE_FILE_ERROR.", 5);
    case platform::RegularFile::Result::TooLarge: m_binding.fail(op, "GetFileSize failed.", 7);
    case platform::RegularFile::Result::ReadFailed: m_binding.fail(op, "ReadFile failed.", 7);
    }
    return data;
}

// The call is a callable that takes the builder and returns its int answer; 2 and 3 are the
// answers treated as refusals here.
template <class Call>
void ImageAndFontLanguage::store(const char* op, const char* failure, Call call) {
    int result = 0;
    try {
        // Fetching the builder also happens inside the try, so a failure there gets the same error
        // line.
        result = call(getCommandMethord());
    } catch (ExceptionSDK*) {
        m_binding.error(op, failure);
        throw;
    }
    // Refusals of the builder carry no error line of the part.
    if (result == 3) bsdk::raise(2);
    // The out line below is written just for a download that was accepted.
    if (result == 2) bsdk::raise(11);
    m_binding.out(op);
}

void ImageAndFontLanguage::downloadTTF(const char* file_path, const char* font_name) {
    const char* op = "downloadTTF";
    refuseIf(ImageFontTraits::TTF, op);
    m_binding.in(op);
    const std::vector<unsigned char> data = readFile(op, {"file_path", "font_name"}, file_path, font_name);
    const std::string name(font_name);
    store(op, "downloadTTF failed.", [&](CommandMethord* b) {
        // The cast keeps the size whole: readFile lets through at most 2147483648 bytes, which
        // fits 32 unsigned bits.
        return b->cmdDownloadTTF(data.data(), static_cast<unsigned int>(data.size()), name.c_str());
    });
}

void ImageAndFontLanguage::downloadBMP(const char* image_path, const char* name_for_stored, int mode, int threshold) {
    const char* op = "downloadBMP";
    refuseIf(ImageFontTraits::BMP, op);
    m_binding.in(op);
    const std::vector<unsigned char> data = readFile(op, {"image_path", "name_for_stored"}, image_path, name_for_stored);
    const std::string name(name_for_stored);
    store(op, "downloadBMP failed.", [&](CommandMethord* b) {
        // The file's bytes go to the builder as read; mode and threshold are passed on unchecked
        // by this part.
        return b->cmdDownloadBMP(data.data(), static_cast<unsigned int>(data.size()), name.c_str(), mode, threshold);
    });
}

void ImageAndFontLanguage::downloadPCX(const char* image_path, const char* name_for_stored) {
    const char* op = "downloadPCX";
    // A language sets this bit to refuse PCX, as GvrZ does; the file is then not opened.
    refuseIf(ImageFontTraits::PCX, op);
    m_binding.in(op);
    const std::vector<unsigned char> data = readFile(op, {"image_path", "name_for_stored"}, image_path, name_for_stored);
    const std::string name(name_for_stored);
    store(op, "downloadPCX failed.", [&](CommandMethord* b) {
        return b->cmdDownloadPCX(data.data(), static_cast<unsigned int>(data.size()), name.c_str());
    });
}

// Takes a picture that CImage can load and sends it as a BMP, so it ends in the same builder call
// as downloadBMP.
void ImageAndFontLanguage::downloadImage(const char* image_path, const char* name_for_stored, int mode,
                                         int threshold) {
    const char* op = "downloadImage";
    refuseIf(ImageFontTraits::Image, op);
    m_binding.in(op);
    if (!image_path) m_binding.fail(op, "image_path is NULL.", 6);
    if (!*image_path) m_binding.fail(op, "image_path is invlaid.", 6);
    if (!name_for_stored) m_binding.fail(op, "name_for_stored is NULL.", 2);
    if (!*name_for_stored) m_binding.fail(op, "name_for_stored is invlaid.", 2);
    CImage picture;
    if (picture.Load(image_path) != 0) m_binding.fail(op, "Load image failed.", 5);
    CommandMethord::BmpImage bmp{};
    // The picture is packed as a BMP file in memory. The true differs from label printing, which
    // passes false to keep the rows from top to bottom.
    switch (bsdk::pictureFile(picture, true, &bmp)) {
    case 0: break;
    case 5: m_binding.fail(op, "MEMORY_OPERATE_ERROR.", 8);
    default: m_binding.fail(op, "INVALID_PARAMETER.", 2);
    }
    // Takes over the packed file, so it is freed on return and also when store raises.
    bsdk::MallocBuffer file(bmp.file);
    const std::string name(name_for_stored);
    // The failure line names downloadBMP because that is the builder command in use.
    store(op, "downloadBMP failed.", [&](CommandMethord* b) {
        return b->cmdDownloadBMP(bmp.file, bmp.fileSize(), name.c_str(), mode, threshold);
    });
}
