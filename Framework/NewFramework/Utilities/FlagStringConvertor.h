#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Turns a flag name of a category into its value: 1 << index in a bit category, the index in
// an index category, 0 for a name the category lacks. The JSON property reader reads flag
// names through it.
class IFlagStringConvertor
{
public:
    virtual ~IFlagStringConvertor() = default;
    virtual uint64_t GetFlagFromString(uint32_t category, const std::string& name) const = 0;
};

// Named categories of flags, registered once by their owner (a definition factory, a loader)
// and only read afterwards, so several threads may read one convertor. Names are compared
// exactly. A value without a name reads as "INVALID", which definition files are named after
// when a type flag is looked up by name.
class CFlagStringConvertor : public IFlagStringConvertor
{
public:
    enum eCategoryKind : int32_t
    {
        CATEGORY_BITS = 0,  // the name at index i stands for 1 << i
        CATEGORY_INDEX = 1, // the name at index i stands for i
    };

    struct tCategory
    {
        int32_t Kind = CATEGORY_BITS;
        std::vector<std::string> Names;
    };
    using tCategories = std::map<uint32_t, tCategory>;

    static constexpr uint32_t MaxBitNames = 64;
    static constexpr const char* InvalidName = "INVALID";

    ~CFlagStringConvertor() override = default;

    // Creates the category, or replaces its kind and all its names.
    void AddCategory(uint32_t index, const char* const* names, uint32_t count, int32_t kind);
    // Null (and an assertion) when the category was never registered.
    const tCategory* GetCategoryPtr(uint32_t index) const;

    // The name of a value: in a bit category the highest set bit names it. Empty when the
    // category is missing, "INVALID" when the value has no name.
    std::string FlagToString(uint32_t category, uint64_t value) const;
    // The first name that matches wins; an unknown name (and a missing category) gives 0.
    uint64_t GetFlagFromString(uint32_t category, const std::string& name) const override;

    // False, with an assertion per empty category, when any category holds no names.
    virtual bool ValidateState() const;

protected:
    tCategories Categories;
};
