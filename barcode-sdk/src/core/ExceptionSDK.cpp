/*
 * Carries an SDK error code and translates it to an English message. The code is set on
 * construction, can be replaced by assignment, and is looked up when what is called. The helpers
 * in SdkLog.cpp throw these objects by pointer, so handlers catch ExceptionSDK*.
 */
#include "valdric/ExceptionSDK.h"

ExceptionSDK::ExceptionSDK(tagExceptionCommunicationValue code) : m_code(code) {}

ExceptionSDK::~ExceptionSDK() = default;

ExceptionSDK& ExceptionSDK::operator=(const ExceptionSDK& other) {
    m_code = other.m_code;
    return *this;
}

unsigned int ExceptionSDK::GetErrorCode() { return m_code; }

const char* ExceptionSDK::what() const {
    // The position in the table is the code, so the order must stay in step with codeName in
    // SdkLog.cpp; code 12, for example, is "No available printer is found".
    static const char* const kMessages[] = {"Other errors",
                                            "Invalid handle",
                                            "Invalid parameter",
                                            "Communication error",
                                            "Fail to load DLL",
                                            "Fail to open or create file",
                                            "Invalid path.",
                                            "File operating error",
                                            "Internal memory operating error",
                                            "Invalid buffer",
                                            "Insufficient buffer",
                                            "Not supported request or operation",
                                            "No available printer is found",
                                            "The device or printer is not initialize",
                                            "The SDK is not initialized",
                                            "The version of SDK does not match",
                                            "The object has already existed",
                                            "Return invalid data"};
    // Code 0 and codes above 17 get the general text, which keeps the index inside the table. The
    // strings are static, so the caller doesn't free them.
    return m_code >= 1 && m_code <= 17 ? kMessages[m_code] : kMessages[0];
}
