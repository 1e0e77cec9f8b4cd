// The one way the barcode printer library reports a failure: it throws a pointer to a new
// ExceptionSDK; the caller catches it, reads the code and deletes the object.
#pragma once
#include <cstdint>

#include "valdric/SdkExport.h"

class VALDRIC_API ExceptionSDK {
public:
    enum tagExceptionCommunicationValue : uint32_t {
        INVALID_HANDLE = 1,
        INVALID_PARAMETER = 2,
        COMMUNICATION_ERROR = 3,
        LOAD_DLL_ERROR = 4,
        CREATE_FILE_ERROR = 5,
        INVALID_FILE_PATH = 6,
        FILE_OPERATE_ERROR = 7,
        MEMORY_OPERATE_ERROR = 8,
        INVALID_BUFFER = 9,
        INSUFFICIENT_BUFFER = 10,
        UNSUPPORTED_OPERATION = 11,
        NO_PRINTER_FOUND = 12,
        PRINTER_NOT_INITIALIZED = 13,
        SDK_NOT_INITIALIZED = 14,
        SDK_VERSION_NOT_MATCH = 15,
        OBJECT_ALREADY_EXISTS = 16,
        INVALID_RETURN_DATA = 17,
    };

    explicit ExceptionSDK(tagExceptionCommunicationValue code);
    ~ExceptionSDK();
    ExceptionSDK(const ExceptionSDK& other) = default;
    ExceptionSDK& operator=(const ExceptionSDK& other);

    // The code exactly as constructed, also outside 1 to 17 (the RFID reads throw 18).
    unsigned int GetErrorCode();
    // The fixed English message of the code; "Other errors" outside 1 to 17. Never null.
    const char* what() const;

private:
    tagExceptionCommunicationValue m_code;
};

static_assert(sizeof(ExceptionSDK) == 4, "ExceptionSDK is one 32-bit code");
