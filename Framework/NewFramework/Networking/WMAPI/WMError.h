#pragma once

#include <cstdint>
#include <string>

enum eWMErrorCode : int32_t
{
    kWMErrorNone = 0,
    kWMErrorRequest = 1,
    kWMErrorHttp = 2,
    kWMErrorServer = 3,
    kWMErrorData = 4,
    kWMErrorSignature = 5,
    kWMErrorConflictUnresolved = 6,
    kWMErrorNoConflictCallback = 7,
    kWMErrorInvalidPayload = 8,
    kWMErrorFileWrite = 10,
};

// The failure of a web-API operation, handed to its callback (a null record means success).
// Filled from a reply's error object or by the side that detected the failure.
class WMError
{
public:
    // No error, no HTTP status.
    WMError() = default;
    WMError(int32_t code, std::string reason, std::string type, std::string fix, int32_t httpStatus);

    // "Code: %d\nType: %s\nReason: %s\nFix: %s"
    std::string ToString() const;

    int32_t code = kWMErrorNone;
    std::string type;
    std::string reason;
    std::string fix;
    // The status of the HTTP answer that caused the error; -1 when there was none.
    int32_t httpStatus = -1;
};

// The "WMNetworkingError" analytics event (channel "framework", also logged) of a failed web
// request: its kind (one of the "HTTP:..." types), what went wrong and the address concerned.
void SendWMNetworkingError(const char* type, const std::string& info, const std::string& url);
