/*
 * Answers JSON requests for the box by calling functions bound by name from a shared library. The
 * constructor loads the library and starts its service. dispatchTagwellApi then filters a request
 * by product, finds its row in operations() and passes it to serve, which runs the row's member
 * function and turns the Outcome into a reply. Rows that need the library are refused while
 * m_loaded is false. A request that is not recognised gives an empty string, whereas a failed
 * operation gives a reply with code -1.
 */
#include "Tagwell/cTagwellBridge.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>

#include "platform/Console.h"
#include "platform/TextCodec.h"
#include "server/ApiReply.h"
#include "server/RequestFields.h"
#include "unit/bind/BindByName.h"
#include "unit/log/Log.h"

namespace {

constexpr int kFailed = -1;
constexpr const char* kNotLoaded = "Tagwell not loaded!";
// "This interface has a problem and is not enabled yet."
constexpr const char* kReadRefused = "\xE6\xAD\xA4\xE6\x8E\xA5\xE5\x8F\xA3\xE6\x9C\x89\xE9\x97\xAE\xE9\xA2\x98\xEF\xBC\x8C"
                                     "\xE6\x9A\x82\xE6\x9C\xAA\xE5\x90\xAF\xE7\x94\xA8";

// Tells serve when to write the closing log line. OnSuccess leaves it out after a failure.
enum class EndLine { OnSuccess, Always, Never };

}  // namespace

// One row of the box's operations, its fields in the order of their table.
struct cTagwellBridge::Operation {
    const char* apiName;  // looked for in the request's "apiName", and the reply's
    const char* handler;  // its name in the log lines
    bool readsParameter;
    // Gets null when the request has no parameter object, so an operation that reads it must test
    // the pointer first.
    Outcome (cTagwellBridge::*run)(const Json::Value* parameter);  // the library call and its success info
    const char* failure;  // the failure reply's info
    // False lets the operation answer its own failure text even when the library is not loaded.
    bool needsLibrary;
    EndLine endLine;
};

const std::vector<cTagwellBridge::Operation>& cTagwellBridge::operations() {
    using B = cTagwellBridge;
    // Built at the first call and shared afterwards. The order counts, because dispatchTagwellApi
    // takes the first row whose name occurs in the request.
    static const std::vector<Operation> rows = {
        {.apiName = "getAllTagwell",
         .handler = "getAllTagwellApi",
         .readsParameter = false,
         .run = &B::getAllTagwellApi,
         .failure = "",
         .needsLibrary = true,
         .endLine = EndLine::Never},
        {.apiName = "OpenComPort",
         .handler = "OpenComPortApi",
         .readsParameter = true,
         .run = &B::OpenComPortApi,
         .failure = "open port error!",
         .needsLibrary = true,
         .endLine = EndLine::OnSuccess},
        // A failed close has always answered with the open's text.
        {.apiName = "CloseComPort",
         .handler = "CloseComPortApi",
         .readsParameter = false,
         .run = &B::CloseComPortApi,
         .failure = "open port error!",
         .needsLibrary = true,
         .endLine = EndLine::OnSuccess},
        {.apiName = "SetPowerDbm",
         .handler = "SetPowerDbmApi",
         .readsParameter = true,
         .run = &B::SetPowerDbmApi,
         .failure = "set power error!",
         .needsLibrary = true,
         .endLine = EndLine::OnSuccess},
        {.apiName = "GetPowerDbm",
         .handler = "GetPowerDbmApi",
         .readsParameter = false,
         .run = &B::GetPowerDbmApi,
         .failure = "get power error!",
         .needsLibrary = true,
         .endLine = EndLine::OnSuccess},
        {.apiName = "ReadEpcData",
         .handler = "ReadEpcDataApi",
         .readsParameter = false,
         .run = &B::ReadEpcDataApi,
         .failure = kReadRefused,
         .needsLibrary = false,
         .endLine = EndLine::Always},
        {.apiName = "WriteEpcData",
         .handler = "WriteEpcDataApi",
         .readsParameter = true,
         .run = &B::WriteEpcDataApi,
         .failure = "write data error!",
         .needsLibrary = true,
         .endLine = EndLine::OnSuccess},
        {.apiName = "InventoryEpcCard",
         .handler = "InventoryEpcCardApi",
         .readsParameter = false,
         .run = &B::InventoryEpcCardApi,
         .failure = "read data error!",
         .needsLibrary = true,
         .endLine = EndLine::OnSuccess},
    };
    return rows;
}

// Writes two lower-case digits per byte, so 0x0a 0xff becomes "0aff". Each step also writes a
// terminator that the next one overwrites, so out needs 2 * count + 1 bytes. A count of 0 writes
// nothing, not even the terminator.
void bytesToHexText(char* out, const unsigned char* bytes, int count) {
    for (int i = 0; i < count; ++i) std::snprintf(out + 2 * i, 3, "%02x", bytes[i]);
}

// A failed load does not throw. The object stays usable, and serve answers kNotLoaded for the
// operations that need the library.
cTagwellBridge::cTagwellBridge(const std::string& libraryName) {
    if (!loadTagwellDll(libraryName)) {
        QV_LOG_INFO << "loadTagwellDll error!";
        return;
    }
    m_fn.initTagwellService();  // without the reader the box operations fail one by one
}

bool cTagwellBridge::loadTagwellDll(const std::string& libraryName) {
    // Cleared first, so that a number left by an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    if (!m_library.load(libraryName)) {
        // Saved at once, because the output calls that follow may change errno.
        const int number = errno;
        platform::Console::line("init Tagwell.dll error:" + std::to_string(number));
        QV_LOG_INFO << "load " << libraryName << ":" << m_library.error();
        return false;
    }
    auto bind = [this](const char* name, auto& slot) { return qvbind::bindByName(m_library, name, slot); };
    TagwellFunctions& f = m_fn;
    // The chain stops at the first name that cannot be bound and leaves the later slots untouched.
    // That is why m_loaded covers the whole set and no function is called on a partial binding.
    m_loaded = bind("initTagwellService", f.initTagwellService) &&
               bind("Tagwell_getAllTagwell", f.Tagwell_getAllTagwell) &&
               bind("Tagwell_OpenComPort", f.Tagwell_OpenComPort) &&
               bind("Tagwell_CloseComPort", f.Tagwell_CloseComPort) &&
               bind("Tagwell_SetPowerDbm", f.Tagwell_SetPowerDbm) &&
               bind("Tagwell_GetPowerDbm", f.Tagwell_GetPowerDbm) &&
               bind("Tagwell_ReadCard_G2", f.Tagwell_ReadCard_G2) &&
               bind("Tagwell_Inventory_G2", f.Tagwell_Inventory_G2) &&
               bind("Tagwell_WriteCard_G2", f.Tagwell_WriteCard_G2) && bind("freeData", f.freeData);
    return m_loaded;
}

std::string cTagwellBridge::dispatchTagwellApi(const std::string& request) {
    try {
        Json::Value root;
        // Text that does not parse, or whose root is not an object, gets the empty answer. The
        // object test must come before the lookups by key.
        if (!ApiReply::parse(request, root) || !root.isObject()) return {};
        const std::optional<std::string> product = RequestFields::textOf(root["product"]);
        if (!product || product->find(kProductMarker) == std::string::npos) return {};
        const std::optional<std::string> apiName = RequestFields::textOf(root["apiName"]);
        if (!apiName) return {};
        for (const Operation& op : operations()) {
            // The row's name only has to occur within the request's, so "OpenComPortApi" also
            // finds OpenComPort. The reply carries the row's name, not the text that was sent.
            if (apiName->find(op.apiName) != std::string::npos) return serve(op, root);
        }
        return {};
    } catch (const std::exception& e) {
        // Exceptions end here, so the caller gets an empty string and the reason is only in the
        // log.
        QV_LOG_INFO << "dispatchTagwellApi: " << e.what();
        return {};
    }
}

std::string cTagwellBridge::serve(const Operation& op, const Json::Value& request) {
    QV_LOG_INFO << op.handler << " begin";
    // Returns before the parameter is looked at, and without a closing log line.
    if (op.needsLibrary && !m_loaded) return ApiReply::makeResult(op.apiName, kFailed, kNotLoaded, kFailed);
    const Json::Value& parameter = request["parameter"];
    // Starts as a failure, so skipping the run below is enough to produce the row's failure reply.
    Outcome outcome;
    // A missing or null parameter is allowed and the operation runs on its defaults. Another type,
    // such as a number or an array, fails without a library call.
    if (op.readsParameter && !parameter.isNull() && !parameter.isObject()) {
        QV_LOG_INFO << op.handler << ": parameter is not an object";
    } else {
        outcome = (this->*op.run)(parameter.isObject() ? &parameter : nullptr);
    }
    if (op.endLine == EndLine::Always || (outcome.ok && op.endLine == EndLine::OnSuccess))
        QV_LOG_INFO << op.handler << " end";
    return outcome.ok ? ApiReply::makeResult(op.apiName, 0, outcome.info, 0)
                      : ApiReply::makeResult(op.apiName, kFailed, op.failure, kFailed);
}

cTagwellBridge::Outcome cTagwellBridge::getAllTagwellApi(const Json::Value*) {
    // The list belongs to the library. It is copied into the outcome before freeData releases it,
    // and a null list is answered as "{}" and still counts as success.
    char* list = m_fn.Tagwell_getAllTagwell();
    Outcome out{true, list ? list : "{}"};
    if (list) m_fn.freeData(list);
    return out;
}

cTagwellBridge::Outcome cTagwellBridge::OpenComPortApi(const Json::Value* parameter) {
    // Without a parameter object the library is asked to open port 0.
    int port = 0;
    if (parameter) ApiReply::jsonToInt((*parameter)["port"], &port);
    // The success text is set in either case, but serve uses it only when the call reports
    // success. Otherwise the row's failure text is sent.
    return {m_fn.Tagwell_OpenComPort(port), "open port success!"};
}

cTagwellBridge::Outcome cTagwellBridge::CloseComPortApi(const Json::Value*) {
    return {m_fn.Tagwell_CloseComPort(), "close port success!"};
}

cTagwellBridge::Outcome cTagwellBridge::SetPowerDbmApi(const Json::Value* parameter) {
    int power = 0;
    if (parameter) ApiReply::jsonToInt((*parameter)["power"], &power);
    return {m_fn.Tagwell_SetPowerDbm(power), "set power success!"};
}

cTagwellBridge::Outcome cTagwellBridge::GetPowerDbmApi(const Json::Value*) {
    unsigned char power = 0;
    if (!m_fn.Tagwell_GetPowerDbm(&power)) return {};
    // The byte is converted as a number, so a power of 30 is sent as the text "30" and not as a
    // character.
    return {true, std::to_string(power)};
}

// Makes no library call. The default outcome is a failure, so serve answers with kReadRefused.
cTagwellBridge::Outcome cTagwellBridge::ReadEpcDataApi(const Json::Value*) { return {}; }

cTagwellBridge::Outcome cTagwellBridge::WriteEpcDataApi(const Json::Value* parameter) {
    std::string epc, data;
    if (parameter) {
        ApiReply::jsonToString((*parameter)["EPC"], &epc);
        ApiReply::jsonToString((*parameter)["Data"], &data);
    }
    // Texts beyond the buffers, and an EPC that is not hex, never reach the library.
    if (epc.size() > kMaxEpcHexChars || data.size() > kMaxDataHexChars) {
        QV_LOG_INFO << "WriteEpcDataApi: EPC or Data too long";
        return {};
    }
    unsigned char epcBytes[kMaxEpcHexChars / 2] = {};
    // "ABC" gives a length of 1, and only "AB" is converted.
    const int epcLength = static_cast<int>(epc.size() / 2);  // an odd last digit is dropped
    if (!platform::TextCodec::hexToBytes(epc.data(), static_cast<size_t>(epcLength) * 2, epcBytes)) {
        QV_LOG_INFO << "WriteEpcDataApi: EPC is not hex text";
        return {};
    }
    // Data goes on as text with its length in characters, unlike the EPC, which is passed as
    // bytes. The length is a variable because the library takes its address.
    int dataLength = static_cast<int>(data.size());
    return {m_fn.Tagwell_WriteCard_G2(epcBytes, epcLength, data.c_str(), &dataLength), "write data success!"};
}

cTagwellBridge::Outcome cTagwellBridge::InventoryEpcCardApi(const Json::Value*) {
    std::vector<unsigned char> data(kInventoryBytes, 0);
    long count = 0, length = 0;
    if (!m_fn.Tagwell_Inventory_G2(&count, data.data(), &length)) return {};
    // The length reported by the library is brought into the range of the buffer, so -1 becomes 0
    // and a value that is too large becomes kInventoryBytes. The loop that follows therefore stays
    // inside data.
    const int bytes = static_cast<int>(std::clamp(length, 0L, static_cast<long>(kInventoryBytes)));
    // One character more than the digits, for the terminator that bytesToHexText writes. The
    // resize below drops it again: 12 bytes need 25 characters and leave 24.
    std::string hex(2 * static_cast<size_t>(bytes) + 1, '\0');
    bytesToHexText(hex.data(), data.data(), bytes);
    hex.resize(2 * static_cast<size_t>(bytes));
    Json::Value card;
    // The cast picks one constructor of Json::Value, as a plain long can be ambiguous between its
    // integer types.
    card["CardNum"] = static_cast<Json::Int64>(count);
    card["EPC"] = hex;
    return {true, ApiReply::styled(card)};
}
