#include "Networking/WMAPI/WMError.h"

#include "Utilities/StringHelper.h"

WMError::WMError(int32_t code, std::string reason, std::string type, std::string fix, int32_t httpStatus)
    : code(code), type(std::move(type)), reason(std::move(reason)), fix(std::move(fix)),
      httpStatus(httpStatus)
{
}

std::string WMError::ToString() const
{
    return StringHelper::Format("Code: %d\nType: %s\nReason: %s\nFix: %s", code, type, reason, fix);
}
