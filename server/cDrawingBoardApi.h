#pragma once
#include <json/json.h>

#include <string>

class cQvPrinterService;

// The drawing-board requests: a label built item by item on the image library's one board, and
// its preview. Offered every request after the RFID box bridge and before the main dispatcher,
// so drawing works with or without a selected printer; it never touches the printer. Handlers
// run on the request thread of their message and take no lock of their own (the library's board
// is whole per call; the board's job parameters sit under the service's lock).
class cDrawingBoardApi {
public:
    explicit cDrawingBoardApi(cQvPrinterService& service) : m_service(service) {}

    // The reply to a drawing request; empty when the text is not one (no strict JSON, or no
    // drawing name in its "apiName": the first of the names, as a case-sensitive part, wins).
    std::string dispatchDrawingApi(const std::string& request);
    // The board's label JSON as the library returns it; empty while the library is not bound.
    std::string GenerateLableJsonApi();

    // The board's job parameters as "InitDrawingBoard" and the picture print write them:
    // {"printerImageProcessingInfo": {width, height, orientation 0, no margins, one copy, the
    // offsets, no EPC}}.
    static Json::Value boardJobInfo(const Json::Value& width, const Json::Value& height, int horizontalOffset,
                                    int verticalOffset);

    // The parameter readers. Null or missing: false, out unchanged. The right type: stored, true.
    // Any other type: false and -2.0, -2 or the one-byte text "\xFE" stored (callers ignore the
    // result, so a wrong type reaches the library as that value).
    static bool drawJsonToDouble(const Json::Value& value, double* out);
    static bool drawJsonToInt(const Json::Value& value, int* out);
    static bool drawJsonToString(const Json::Value& value, std::string* out);

private:
    std::string InitDrawingBoardApi(const std::string& request);
    std::string DrawLableTextApi(const std::string& request);
    std::string DrawLableBarCodeApi(const std::string& request);
    std::string DrawLableQrCodeApi(const std::string& request);
    std::string DrawLableLineApi(const std::string& request);
    std::string DrawLableGraphApi(const std::string& request);
    std::string DrawLableImageApi(const std::string& request);
    std::string generateImagePreviewImageApi(const std::string& request, float printerDpi);

    cQvPrinterService& m_service;
};
