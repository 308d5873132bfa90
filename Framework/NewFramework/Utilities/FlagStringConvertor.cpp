/*
 * Translates between flag values and names, using tables registered per category. AddCategory
 * fills a table, and both lookups fetch it through GetCategoryPtr, which asserts on an unknown
 * index. The category's kind decides whether a name's position is the value itself or a bit
 * number.
 */
#include "Utilities/FlagStringConvertor.h"

#include "Utilities/Assert.h"
#include "Utilities/StringHelper.h"

#include <bit>

void CFlagStringConvertor::AddCategory(uint32_t index, const char* const* names, uint32_t count, int32_t kind)
{
    if (kind == CATEGORY_BITS && count > MaxBitNames)
        SKY_ASSERT(false, StringHelper::Format("Bit category %u holds more than 64 names", index).c_str());
    tCategory& category = Categories[index];
    category.Kind = kind;
    category.Names.assign(names, names + count);
}

const CFlagStringConvertor::tCategory* CFlagStringConvertor::GetCategoryPtr(uint32_t index) const
{
    const auto found = Categories.find(index);
    if (found != Categories.end())
        return &found->second;
    SKY_ASSERT(
        false,
        StringHelper::Format("CFlagStringConvertor: No category of index %x has been loaded", index).c_str());
    return nullptr;
}

std::string CFlagStringConvertor::FlagToString(uint32_t category, uint64_t value) const
{
    const tCategory* found = GetCategoryPtr(category);
    if (!found)
        return {};
    // Stays -1, and so reads as InvalidName, for a zero value in a bit category. There, 6 (binary
    // 110) has 61 leading zeros, so 63 - 61 picks the name at index 2.
    int64_t index = -1;
    // Only the low 32 bits count, read as signed: 0xFFFFFFFF becomes -1 and has no name.
    if (found->Kind == CATEGORY_INDEX)
        index = static_cast<int32_t>(static_cast<uint32_t>(value));
    else if (found->Kind == CATEGORY_BITS && value != 0)
        index = 63 - std::countl_zero(value);
    if (index < 0 || index >= static_cast<int64_t>(found->Names.size()))
        return InvalidName;
    return found->Names[static_cast<size_t>(index)];
}

uint64_t CFlagStringConvertor::GetFlagFromString(uint32_t category, const std::string& name) const
{
    const tCategory* found = GetCategoryPtr(category);
    if (!found)
        return 0;
    for (size_t i = 0; i < found->Names.size(); ++i)
    {
        if (found->Names[i] != name)
            continue;
        // The first name of an index category also gives 0, the same result as an unknown name.
        if (found->Kind != CATEGORY_BITS)
            return i;
        return uint64_t(1) << (i % MaxBitNames);
    }
    return 0;
}

bool CFlagStringConvertor::ValidateState() const
{
    bool valid = true;
    for (const auto& [index, category] : Categories)
    {
        // The loop goes on after an empty category, so one call reports them all.
        if (!category.Names.empty())
            continue;
        SKY_ASSERT(false, StringHelper::Format("Empty category %u", index).c_str());
        valid = false;
    }
    return valid;
}
