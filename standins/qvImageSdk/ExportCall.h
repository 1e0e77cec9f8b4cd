#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <new>
#include <string>

#include "GreyImage.h"
#include "ImageError.h"
#include "standins/qvImageSdk/qvImageSdkApi.h"

// The frame every export runs its work in: no exception crosses the C interface; a failure
// becomes a status code and text for the caller, and a failure value as the result.
class ExportCall {
public:
    using Report = std::function<void(int32_t code, const std::string& text)>;

    template <class Result, class Body>
    static Result run(const Report& report, Result failure, Body body) {
        try {
            Result result = body();
            report(0, "No error!");
            return result;
        } catch (const ImageError& e) {
            fail(report, static_cast<int32_t>(e.code()), e.what());
        } catch (const std::bad_alloc&) {
            fail(report, static_cast<int32_t>(ImageCode::TooLarge), "out of memory");
        } catch (const std::exception& e) {
            fail(report, static_cast<int32_t>(ImageCode::BadArgument), e.what());
        }
        return failure;
    }

    // Reports into a caller's status record (which may be null); the text is cut to fit.
    static Report toStatus(ImageSdkStatus* status);
    // Reports the code only, into an int the caller owns (which may be null).
    static Report toCode(int* code);

    // Buffers handed to the caller, released with freeImageData.
    static unsigned char* copyPixels(const GreyImage& image, int* width, int* height);
    static char* copyText(const std::string& text, int* length = nullptr);
    // The picture as a Base64 PNG text.
    static char* copyPngText(const GreyImage& image);

    // Checks a pixel buffer argument; throws BadArgument.
    static GreyImage pixelsArgument(const unsigned char* grey, int width, int height);
    static std::string textArgument(const char* text, const char* what);

    // isLogInfo: failures are also written to standard error.
    static std::atomic<bool> logFailures;

private:
    static void fail(const Report& report, int32_t code, const std::string& text);
};
