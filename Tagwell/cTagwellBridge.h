#pragma once
#include <json/json.h>

#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "rfid/Tagwell.h"

// The RFID box library as the server binds it: one pointer per bound name. Written while the
// bridge is constructed, read without locks afterwards.
struct TagwellFunctions {
    decltype(&::initTagwellService) initTagwellService = nullptr;
    decltype(&::Tagwell_getAllTagwell) Tagwell_getAllTagwell = nullptr;
    decltype(&::Tagwell_OpenComPort) Tagwell_OpenComPort = nullptr;
    decltype(&::Tagwell_CloseComPort) Tagwell_CloseComPort = nullptr;
    decltype(&::Tagwell_SetPowerDbm) Tagwell_SetPowerDbm = nullptr;
    decltype(&::Tagwell_GetPowerDbm) Tagwell_GetPowerDbm = nullptr;
    decltype(&::Tagwell_ReadCard_G2) Tagwell_ReadCard_G2 = nullptr;
    decltype(&::Tagwell_Inventory_G2) Tagwell_Inventory_G2 = nullptr;
    decltype(&::Tagwell_WriteCard_G2) Tagwell_WriteCard_G2 = nullptr;
    decltype(&::freeData) freeData = nullptr;
};

// Each byte as two lower-case hex digits, then a terminating zero; a count of 0 or less writes
// nothing. out must hold 2 * count + 1 characters.
void bytesToHexText(char* out, const unsigned char* bytes, int count);

// The server's bridge to the RFID box: requests whose "product" holds "TAGWELL" and whose
// "apiName" names one of its eight operations are answered here, before any other dispatch and
// whether or not a printer is selected; everything else is declined. Keeps no state between
// requests (the box's session is the library's). Runs on the request threads, several at once.
class cTagwellBridge {
public:
    static constexpr const char* kLibraryName = "Tagwell.dll";
    static constexpr const char* kProductMarker = "TAGWELL";
    // Longest client texts the buffers take: 3000 EPC bytes, and the library's 5000 data bytes.
    static constexpr size_t kMaxEpcHexChars = 6000;
    static constexpr size_t kMaxDataHexChars = 10000;
    // The inventory data buffer: more than the library ever copies.
    static constexpr int kInventoryBytes = 5000;

    // Loads and binds the library (console lines and the log line "loadTagwellDll error!" when
    // that fails) and, when every name is bound, calls initTagwellService once. Runs once, while
    // the service object is constructed.
    explicit cTagwellBridge(const std::string& libraryName = kLibraryName);
    cTagwellBridge(const cTagwellBridge&) = delete;
    cTagwellBridge& operator=(const cTagwellBridge&) = delete;

    // The reply to a request the bridge serves; an empty text when it declines. Never throws.
    std::string dispatchTagwellApi(const std::string& request);
    // True when the library and all ten names are bound.
    bool loaded() const { return m_loaded; }

    // What an operation gives: success or failure, and the success's info.
    struct Outcome {
        bool ok = false;
        std::string info;
    };
    struct Operation;

private:
    // The eight operations, in the order their names are looked for in "apiName".
    static const std::vector<Operation>& operations();
    // Loads the library and binds the names in order, stopping at the first missing one with its
    // console line.
    bool loadTagwellDll(const std::string& libraryName);
    // Runs one operation of the parsed request in the frame all of them share: the library check,
    // the "parameter" check, the log lines and the reply.
    std::string serve(const Operation& op, const Json::Value& request);

    // The operations. parameter: the request's "parameter" object, or null when absent.
    Outcome getAllTagwellApi(const Json::Value* parameter);
    Outcome OpenComPortApi(const Json::Value* parameter);
    Outcome CloseComPortApi(const Json::Value* parameter);
    Outcome SetPowerDbmApi(const Json::Value* parameter);
    Outcome GetPowerDbmApi(const Json::Value* parameter);
    Outcome ReadEpcDataApi(const Json::Value* parameter);
    Outcome WriteEpcDataApi(const Json::Value* parameter);
    Outcome InventoryEpcCardApi(const Json::Value* parameter);

    platform::DynamicLibrary m_library;
    TagwellFunctions m_fn;
    bool m_loaded = false;
};
