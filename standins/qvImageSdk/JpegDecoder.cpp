/*
 * Decodes a JPEG held in memory to grey pixels. decode owns the pixel vector and lends it to
 * decodeInto through a plain context; decodeInto checks the header and then reads the rows
 * straight into it. A libjpeg error arrives by a jump and a refusal by a normal return, but both
 * reach decode as false and become an ImageError there.
 */
#include "JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "ImageError.h"

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; it jumps back to
// decodeInto. No C++ object lives between the setjmp and the jump, only this plain context.
struct JpegContext {
    // Must stay the first member: onError casts the error manager's address to the whole context.
    jpeg_error_mgr errors;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int width;
    int height;
    std::vector<uint8_t>* pixels;
    // Stays null on a libjpeg error; decode tests it first to choose between the two texts.
    const char* refusal;  // our own reason to stop, when not libjpeg's
};

// The text is formatted before the jump, because decodeInto destroys info as soon as the jump
// lands.
void onError(j_common_ptr info) {
    auto* context = reinterpret_cast<JpegContext*>(info->err);
    (*info->err->format_message)(info, context->message);
    std::longjmp(context->jump, 1);
}

void onMessage(j_common_ptr) {}  // warnings are not worth a line on the console

// Returns false with context.message or context.refusal set.
bool decodeInto(JpegContext& context, const uint8_t* data, size_t size) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&context.errors);
    context.errors.error_exit = onError;
    context.errors.output_message = onMessage;
    // Set before the first libjpeg call that can fail. It gives 0 on the first pass and 1 when
    // onError jumps back, and the decompressor is then released here.
    if (setjmp(context.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        context.refusal = "CMYK JPEG pictures are not served";
        jpeg_destroy_decompress(&info);
        return false;
    }
    // One byte per pixel in the output is what makes a row exactly width bytes, as the row
    // addresses below assume.
    info.out_color_space = JCS_GRAYSCALE;
    // The header already gives the size, so an oversized picture is refused before any row memory
    // is set aside.
    if (info.image_width > GreyImage::kMaxSide || info.image_height > GreyImage::kMaxSide ||
        int64_t{info.image_width} * info.image_height > GreyImage::kMaxPixels) {
        context.refusal = "JPEG picture is beyond the size limit";
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    context.width = static_cast<int>(info.output_width);
    context.height = static_cast<int>(info.output_height);
    context.pixels->resize(static_cast<size_t>(context.width) * context.height);
    // jpeg_read_scanlines advances output_scanline itself, which both moves the row address and
    // ends the loop.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = context.pixels->data() + static_cast<size_t>(info.output_scanline) * context.width;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

// The size test comes first so that short data is not read past its end. FF D8 is the JPEG start
// marker, and the next FF opens the marker after it.
bool JpegDecoder::matches(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

GreyImage JpegDecoder::decode(const uint8_t* data, size_t size) {
    std::vector<uint8_t> pixels;
    JpegContext context{};
    context.pixels = &pixels;
    if (!decodeInto(context, data, size)) {
        if (context.refusal) throw ImageError(ImageCode::BadPicture, context.refusal);
        throw ImageError(ImageCode::BadPicture, std::string("JPEG picture cannot be read: ") + context.message);
    }
    return GreyImage::fromPixels(pixels.data(), context.width, context.height);
}
