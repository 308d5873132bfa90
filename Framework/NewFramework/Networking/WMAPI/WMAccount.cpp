/*
 * Finds a provider's index by scanning the name table, whose order must therefore match the enum's
 * values.
 */
#include "Networking/WMAPI/WMAccount.h"

#include <iterator>

int32_t WMAccount::GetProviderIndex(const std::string& name)
{
    for (int32_t index = 0; index < static_cast<int32_t>(std::size(kWMAccountProviderNames)); ++index)
        if (name == kWMAccountProviderNames[index])
            return index;
    return kWMAccountProviderUnknown;
}
