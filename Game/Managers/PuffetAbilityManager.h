#pragma once

#include <cstdint>
#include <vector>

class CPuffet;
class CPuffetAbility;
struct GameTime;

// Owns and runs the abilities of the bosses in play, in the order they were added. Main thread
// only.
class CPuffetAbilityManager
{
public:
    CPuffetAbilityManager() = default;
    ~CPuffetAbilityManager();
    CPuffetAbilityManager(const CPuffetAbilityManager&) = delete;
    CPuffetAbilityManager& operator=(const CPuffetAbilityManager&) = delete;

    void Add(CPuffetAbility* ability);
    void Process(const GameTime& time);
    void DrawEffects();
    void Draw();
    // Deletes the puffet's abilities, keeping the others in order; the puffet's destructor calls it.
    void RemoveAbilitiesOf(const CPuffet* puffet);
    std::vector<CPuffetAbility*> GetAbilitiesOfType(int32_t type) const;
    const std::vector<CPuffetAbility*>& GetAbilities() const { return m_Abilities; }
    void Clear();

private:
    std::vector<CPuffetAbility*> m_Abilities;
};
