#pragma once

#include "Utilities/BlockPool.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

// One rule of a targeting filter. In a flag rule, Flag 0 includes and 1 excludes; an exact rule
// with Flag 1 rejects an exact match.
struct STargetingRule
{
    int32_t Category = 0;
    uint64_t Value = 0;
    int32_t Flag = 0;

    bool operator==(const STargetingRule&) const = default;
};

// Decides whether an object may be chosen by comparing flags read from it against rules;
// subclasses say how flags are read for a category.
class CTargetingFilter
{
public:
    static constexpr int32_t EXACT_RULES = 0;
    static constexpr int32_t FLAG_RULES = 1;

    // Every shot's task copies its filters: their rules live in the thread's block pool.
    using tRules = std::vector<STargetingRule, TBlockPoolAllocator<STargetingRule>>;

    CTargetingFilter();
    virtual ~CTargetingFilter() = default;
    CTargetingFilter(const CTargetingFilter&) = default;
    CTargetingFilter& operator=(const CTargetingFilter&) = default;

    virtual uint64_t GetFlags(const void* object, int32_t category) const = 0;

    bool Passes(const void* object) const;
    void AddRule(int32_t list, const STargetingRule& rule);
    // Removes the first equal rule of that list.
    void RemoveRule(int32_t list, const STargetingRule& rule);
    void Clear();
    const tRules& GetRules(int32_t list) const
    {
        return list == EXACT_RULES ? ExactRules : FlagRules;
    }

protected:
    // The test of Passes with the flags read by flagsOf (category). The merged flag exclusions
    // and the first exact exclusions reject most objects a filter rejects in a read or two; the
    // rules one by one are walked only when some rule is of neither kind.
    template <typename FlagsOf> bool PassesWith(FlagsOf flagsOf) const
    {
        for (uint32_t left = ExcludingCategories; left != 0; left &= left - 1)
        {
            const int bit = std::countr_zero(left);
            if ((flagsOf(int32_t(1) << bit) & ExcludedFlags[static_cast<size_t>(bit)]) != 0)
                return false;
        }
        for (uint32_t i = 0; i < ExactExclusionCount; ++i)
            if (flagsOf(ExactExclusions[i].Category) == ExactExclusions[i].Value)
                return false;
        return !NeedsEveryRule || PassesEveryRuleWith(flagsOf);
    }

private:
    // Categories 1 << k for k below this have their exclusions merged.
    static constexpr size_t MergedCategories = 8;
    // Exact exclusions held apart, as a weapon's two for what lies hidden.
    static constexpr uint32_t HeldExactExclusions = 2;

    template <typename FlagsOf> bool PassesEveryRuleWith(FlagsOf flagsOf) const
    {
        for (const STargetingRule& rule : ExactRules)
            if (rule.Flag == 1 && flagsOf(rule.Category) == rule.Value)
                return false;
        for (const STargetingRule& rule : FlagRules)
        {
            const bool shares = (flagsOf(rule.Category) & rule.Value) != 0;
            if (shares != (rule.Flag == 0))
                return false;
        }
        return true;
    }

    tRules& Rules(int32_t list) { return list == EXACT_RULES ? ExactRules : FlagRules; }
    // Merges the exclusions again from the rules.
    void SummariseRules();

    tRules ExactRules;
    tRules FlagRules;
    // The flag rules that exclude, OR-ed by category; bit k of ExcludingCategories is set while
    // category 1 << k excludes any flag. NeedsEveryRule: a rule of another kind is held.
    std::array<uint64_t, MergedCategories> ExcludedFlags{};
    struct SExactExclusion
    {
        int32_t Category;
        uint64_t Value;
    };
    std::array<SExactExclusion, HeldExactExclusions> ExactExclusions{};
    uint32_t ExactExclusionCount = 0;
    uint32_t ExcludingCategories = 0;
    bool NeedsEveryRule = false;
};

// Over puffets (the object is a CPuffet*).
class CPuffetTargetingFilter final : public CTargetingFilter
{
public:
    enum eCategory : int32_t
    {
        TYPE = 1,
        STATUS_EFFECTS = 2,
        STATUS_IMMUNITY = 4,
        DAMAGE_IMMUNITY = 8,
        IDENTITY = 16,
        SERIAL = 32,
        UNDERGROUND = 64,
        COVERED = 128,
    };
    uint64_t GetFlags(const void* object, int32_t category) const override;
    // Passes without a virtual call per rule: target queries ask it of hundreds of puffets.
    bool PassesPuffet(const void* puffet) const;
};

// Over towers (the object is a CBaseTower*): category 1 is the tower type.
class CTowerTargetingFilter : public CTargetingFilter
{
public:
    uint64_t GetFlags(const void* object, int32_t category) const override;
};

// Over child tasks (the object is the child index, below 64): category 1 is 1 << index.
class CEnabledSubtaskFilter : public CTargetingFilter
{
public:
    uint64_t GetFlags(const void* object, int32_t category) const override;
    static const void* IndexObject(uint32_t index) { return reinterpret_cast<const void*>(uintptr_t(index)); }
    // The rule that switches child index off; indices 64 apart share a bit.
    static STargetingRule Exclusion(uint32_t index) { return {1, uint64_t(1) << (index % 64), 1}; }
};
