/*
 * Turns a map's JSON modifier objects into objects that choose the spawn node for the next puffet.
 * The factory finds a creator by the object's "type"; the creator checks the JSON and moves the
 * resulting list into the modifier, so the event methods work on plain int32 lists. A patterned
 * modifier picks a round's first node when the round before ends, then steps on after a spawn,
 * both through one shared cursor. A randomised one acts only after a spawn.
 */
#include "Game/Objects/Maps/Paths/PathModifiers.h"

#include "Game/Managers/PathManager.h"
#include "Utilities/Logger.h"

#include <bit>
#include <limits>

namespace
{
// A spawn index as the file gives it: a JSON integer within int32 (a larger one cannot name a
// spawn node and would wrap round to one).
bool ReadModifierSpawnIndex(const json_spirit::mValue& value, int32_t& index)
{
    // On failure the index keeps its old value, so callers must test the result before using it.
    // Negative numbers within int32 pass.
    if (value.type() != json_spirit::int_type || value.is_uint64())
        return false;
    const int64_t number = value.get_int64();
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
        return false;
    index = static_cast<int32_t>(number);
    return true;
}

// The result points into the object, so it is valid only while the object lives unchanged; the
// creators copy what they need before returning.
const json_spirit::mValue* ModifierMember(const json_spirit::mObject& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}
} // namespace

const std::vector<int32_t>& CPatternedPathModifier::EntryOf(int32_t round) const
{
    // The pattern repeats; a negative round counts back from the end.
    const auto count = static_cast<int64_t>(m_Pattern.size());
    // In C++ the remainder of a negative number is negative or zero, hence the added count: with 3
    // entries, round -1 gives -1, then 2, the last entry. The pattern must not be empty, or this
    // divides by zero; both callers check first.
    const int64_t position = ((static_cast<int64_t>(round) % count) + count) % count;
    return m_Pattern[static_cast<size_t>(position)];
}

void CPatternedPathModifier::OnPuffetSpawned(CPathManager& manager, const int32_t round)
{
    if (m_Pattern.empty())
        return;
    const std::vector<int32_t>& entry = EntryOf(round);
    if (entry.size() < 2)
        return;
    // The node set here serves the next puffet, not the one just spawned. With entry [0, 1],
    // OnRoundEnd sets node 0, the first spawn moves the cursor to 1 and sets node 1, and the
    // second returns to 0. An entry of one index needs no step, as OnRoundEnd has already set it.
    m_Cursor = static_cast<int32_t>((static_cast<size_t>(m_Cursor) + 1) % entry.size());
    manager.SetSpawnNode(entry[static_cast<size_t>(m_Cursor)]);
}

void CPatternedPathModifier::OnRoundEnd(CPathManager& manager, const int32_t round)
{
    if (m_Pattern.empty())
    {
        SKY_LOG("Path modifier has no spawn pattern");
        return;
    }
    // The entry is that of the coming round, hence the 1, added in 64 bits so that the largest
    // int32 round does not overflow. An empty entry leaves both the cursor and the spawn node as
    // they were.
    const std::vector<int32_t>& entry = EntryOf(static_cast<int32_t>(static_cast<int64_t>(round) + 1));
    if (entry.empty())
        return;
    m_Cursor = 0;
    manager.SetSpawnNode(entry.front());
}

uint32_t CRandomisedPathModifier::DrawBelow(std::mt19937& engine, uint32_t count)
{
    if (count <= 1)
        return 0;
    const int bits = std::bit_width(count - 1);
    // A shift by 32 would be undefined, so the full mask is a case of its own. For a count of 5
    // the mask is 7, and draws of 5, 6 and 7 are thrown away; a remainder instead would favour the
    // low values.
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    uint32_t value = static_cast<uint32_t>(engine()) & mask;
    while (value >= count)
        value = static_cast<uint32_t>(engine()) & mask;
    return value;
}

void CRandomisedPathModifier::OnPuffetSpawned(CPathManager& manager, const int32_t)
{
    if (m_Pattern.empty())
        return;
    const uint32_t choice = DrawBelow(m_Engine, static_cast<uint32_t>(m_Pattern.size()));
    manager.SetSpawnNode(m_Pattern[choice]);
}

CPathModifierFactory::CPathModifierFactory(uint32_t seed)
{
    m_Creators["pattern"] = CreatePatternedPathModifier;
    // The seed is captured by value, as the creator outlives the constructor. Each randomised
    // modifier starts its own generator from it, so two with equally long lists pick the same
    // positions.
    m_Creators["random"] = [seed](const json_spirit::mObject& object, bool)
    { return CreateRandomisedPathModifier(object, seed); };
}

std::unique_ptr<IPathModifier> CPathModifierFactory::Create(const json_spirit::mObject& object,
                                                            bool reverse) const
{
    const json_spirit::mValue* type = ModifierMember(object, "type");
    if (!type)
    {
        SKY_LOG("Given object has no type for factory to use");
        return nullptr;
    }
    if (type->type() != json_spirit::str_type)
    {
        SKY_LOG("Object type element is not a string");
        return nullptr;
    }
    const auto creator = m_Creators.find(type->get_str());
    if (creator == m_Creators.end())
        return nullptr;
    return creator->second(object, reverse);
}

std::unique_ptr<IPathModifier>
CPathModifierFactory::CreatePatternedPathModifier(const json_spirit::mObject& object, bool reverse)
{
    // Only a missing "reversePattern" falls back to "pattern"; one that is there but is not an
    // array makes the creation fail below.
    const json_spirit::mValue* source = reverse ? ModifierMember(object, "reversePattern") : nullptr;
    if (!source)
        source = ModifierMember(object, "pattern");
    if (!source)
    {
        SKY_LOG("Patterned path modifier JSON object has no element named \"pattern\"");
        return nullptr;
    }
    if (source->type() != json_spirit::array_type)
    {
        SKY_LOG("Patterned path modifier pattern element is not of type array");
        return nullptr;
    }
    std::vector<std::vector<int32_t>> pattern;
    const json_spirit::mArray& elements = source->get_array();
    for (size_t i = 0; i < elements.size(); ++i)
    {
        // The entry is added before its element is read, so a bad element leaves an empty entry
        // and later rounds keep their places: [[0, 1], "x", 2] still gives the third round node 2.
        std::vector<int32_t>& entry = pattern.emplace_back();
        int32_t index = 0;
        if (elements[i].type() == json_spirit::array_type)
        {
            const json_spirit::mArray& indices = elements[i].get_array();
            for (size_t j = 0; j < indices.size(); ++j)
            {
                if (ReadModifierSpawnIndex(indices[j], index))
                    entry.push_back(index);
                else
                    SKY_LOG(
                        "Patterned path modifier pattern array element [%d, %d] contains invalid data type",
                        static_cast<int>(i), static_cast<int>(j));
            }
        }
        else if (ReadModifierSpawnIndex(elements[i], index))
            entry.push_back(index);
        else
            SKY_LOG("Patterned path modifier pattern array element %d contains invalid data type",
                    static_cast<int>(i));
    }
    return std::make_unique<CPatternedPathModifier>(std::move(pattern));
}

std::unique_ptr<IPathModifier>
CPathModifierFactory::CreateRandomisedPathModifier(const json_spirit::mObject& object, uint32_t seed)
{
    const json_spirit::mValue* source = ModifierMember(object, "pattern");
    if (!source)
    {
        SKY_LOG("Randomised path modifier JSON object has no element named \"pattern\"");
        return nullptr;
    }
    if (source->type() != json_spirit::array_type)
    {
        SKY_LOG("Randomised path modifier pattern element is not of type array");
        return nullptr;
    }
    std::vector<int32_t> pattern;
    const json_spirit::mArray& elements = source->get_array();
    for (size_t i = 0; i < elements.size(); ++i)
    {
        int32_t index = 0;
        // Bad elements shrink this list, as positions carry no meaning here. A repeated index is
        // drawn more often: [0, 0, 1] gives node 0 two times in three.
        if (ReadModifierSpawnIndex(elements[i], index))
            pattern.push_back(index);
        else
            SKY_LOG("Randomised path modifier pattern array element %d contains invalid data type",
                    static_cast<int>(i));
    }
    return std::make_unique<CRandomisedPathModifier>(std::move(pattern), seed);
}
