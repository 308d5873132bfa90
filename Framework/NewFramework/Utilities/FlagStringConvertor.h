#pragma once

#include <cstdint>
#include <string>

// Turns a flag name of a category into its value: 1 << index in a bit category, the index in
// an index category, 0 for a name the category lacks. The JSON property reader reads flag
// names through it.
class IFlagStringConvertor
{
public:
    virtual ~IFlagStringConvertor() = default;
    virtual uint64_t GetFlagFromString(uint32_t category, const std::string& name) const = 0;
};
