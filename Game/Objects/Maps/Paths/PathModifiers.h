#pragma once

#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

class CPathManager;

// Decides from which spawn node puffets enter a map with several entrances, only ever through
// CPathManager::SetSpawnNode. The path manager calls it after every spawned puffet (with the
// current round) and at every round end or round set (with the event's round).
class IPathModifier
{
public:
    virtual ~IPathModifier() = default;
    virtual void OnPuffetSpawned(CPathManager& manager, const int32_t round) = 0;
    virtual void OnRoundEnd(CPathManager& manager, const int32_t round) = 0;
};

// A fixed list of spawn indices per round, repeating every pattern-length rounds. A round's
// first puffet takes its entry's first index (chosen when the round before ended), every
// further puffet the next index of the entry, cycling.
class CPatternedPathModifier : public IPathModifier
{
public:
    explicit CPatternedPathModifier(std::vector<std::vector<int32_t>> pattern) : m_Pattern(std::move(pattern))
    {
    }

    void OnPuffetSpawned(CPathManager& manager, const int32_t round) override;
    void OnRoundEnd(CPathManager& manager, const int32_t round) override;

private:
    const std::vector<int32_t>& EntryOf(int32_t round) const;

    std::vector<std::vector<int32_t>> m_Pattern;
    int32_t m_Cursor = 0; // position in the current entry of the index last chosen
};

// A spawn index drawn at random from its list for every puffet. The generator is seeded once,
// by whoever makes the modifier, so that a game replays with its seed.
class CRandomisedPathModifier : public IPathModifier
{
public:
    CRandomisedPathModifier(std::vector<int32_t> pattern, uint32_t seed)
        : m_Engine(seed), m_Pattern(std::move(pattern))
    {
    }

    void OnPuffetSpawned(CPathManager& manager, const int32_t round) override;
    // The first puffet of a round keeps the node chosen after the last one of the round before.
    void OnRoundEnd(CPathManager&, const int32_t) override {}

    // A uniform integer in 0 .. count - 1: no draw for a count of 1; otherwise the lowest
    // ceil(log2 count) bits of each 32-bit draw, drawn again while the value is count or more.
    static uint32_t DrawBelow(std::mt19937& engine, uint32_t count);

private:
    std::mt19937 m_Engine;
    std::vector<int32_t> m_Pattern;
};

// Makes modifiers from the elements of a map file's "Modifiers" array:
// {"type": "pattern", "pattern": [[0, 1], 2], "reversePattern": [...]} or
// {"type": "random", "pattern": [0, 1, 2]}. A pattern element is a JSON integer or a list of
// them; anything else is logged and left out. The seed goes to every randomised modifier made.
class CPathModifierFactory
{
public:
    using tCreator = std::function<std::unique_ptr<IPathModifier>(const json_spirit::mObject&, bool)>;

    explicit CPathModifierFactory(uint32_t seed);

    // Null for an object without a string "type" (logged) and for a type not known here (not
    // logged: a map may carry modifiers of other builds).
    std::unique_ptr<IPathModifier> Create(const json_spirit::mObject& object, bool reverse) const;

    // "reversePattern" instead of "pattern" when reverse is set and it is there. Null, logged,
    // without a pattern array.
    static std::unique_ptr<IPathModifier> CreatePatternedPathModifier(const json_spirit::mObject& object,
                                                                      bool reverse);
    // Null, logged, without a pattern array; an empty pattern still makes a modifier (that never
    // acts).
    static std::unique_ptr<IPathModifier> CreateRandomisedPathModifier(const json_spirit::mObject& object,
                                                                       uint32_t seed);

private:
    std::map<std::string, tCreator> m_Creators;
};
