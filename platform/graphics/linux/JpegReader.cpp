// JPEG through libjpeg, read as RGB. CMYK pictures are refused.

#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics/linux/Readers.h"

namespace platform::graphics::readers {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; it jumps back to
// decodeInto. No C++ object lives between the setjmp and the jump, only this plain context.
struct JpegContext {
    jpeg_error_mgr errors;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int width;
    int height;
    int components;
    std::vector<uint8_t>* pixels;
    const char* refusal;  // our own reason to stop, when not libjpeg's
    bool tooLarge;        // the announced size is beyond the limits (width and height hold it)
};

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
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > Picture::kMaxSide ||
        info.image_height > Picture::kMaxSide || int64_t{info.image_width} * info.image_height > Picture::kMaxPixels) {
        context.tooLarge = true;
        context.width = static_cast<int>(std::min<JDIMENSION>(info.image_width, 1u << 30));
        context.height = static_cast<int>(std::min<JDIMENSION>(info.image_height, 1u << 30));
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    context.width = static_cast<int>(info.output_width);
    context.height = static_cast<int>(info.output_height);
    context.components = info.output_components;
    context.pixels->resize(static_cast<size_t>(context.width) * context.height * context.components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = context.pixels->data() +
                       static_cast<size_t>(info.output_scanline) * context.width * context.components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

Picture readJpeg(const uint8_t* data, size_t size) {
    std::vector<uint8_t> pixels;
    JpegContext context{};
    context.pixels = &pixels;
    if (!decodeInto(context, data, size)) {
        if (context.tooLarge) checkPictureSize("JPEG", context.width, context.height);
        if (context.refusal) refuse("JPEG", context.refusal);
        refuse("JPEG", context.message);
    }
    Picture picture;
    picture.width = context.width;
    picture.height = context.height;
    picture.sourceBits = 8 * context.components;
    picture.argb.resize(static_cast<size_t>(context.width) * context.height);
    for (size_t i = 0; i < picture.argb.size(); ++i) {
        const uint8_t* p = pixels.data() + i * context.components;
        const uint32_t r = p[0], g = context.components == 3 ? p[1] : p[0], b = context.components == 3 ? p[2] : p[0];
        picture.argb[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    return picture;
}

}  // namespace platform::graphics::readers
