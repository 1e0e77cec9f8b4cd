#pragma once
#include <json/json.h>

#include "standins/qvImageSdk/qvImageSdkApi.h"

// The job parameters of a page: the member "printerImageProcessingInfo" of the job text.
// parseJobParameters checks label size, orientation and margins against the selected printer,
// chooses the printer family by the printer's name, rewrites "printMultiple", "imageCrop",
// "margin" and "printDataType" for that family and has the page rendered. Every other member
// passes through to the image library unchanged. Runs on the committing thread.
class JobParameters {
public:
    // job: the parsed job text, modified in place (on a refusal it may hold some rewritten
    // members; the caller discards it). printData and status go to page rendering unread.
    // The result of rendering; true without rendering for the spooler-only family; false with
    // the reason in the last-error record on every refusal.
    static bool parseJobParameters(const char* printData, Json::Value& job, ImageSdkStatus* status);

    // Readers of the job text's members: an integer in int32 range (a real number without a
    // fraction counts), else `wrongType`; `missing` when absent or null.
    static int readInt(const Json::Value& object, const char* key, int missing, int wrongType);
};
