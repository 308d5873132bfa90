#pragma once

#include "Game/Objects/Puffets/Abilities/PuffetAbility.h"

#include <cstdint>
#include <vector>

// Releases puffets as the boss's health falls through its sections: nothing at the first
// boundary below full health, then the spawn list's next type at each further one.
class CSpawnPuffetAbility : public CPuffetAbility
{
public:
    CSpawnPuffetAbility(CGameSystemPointers* systemPointers, CPuffet* owner, int32_t type, int32_t sections,
                        std::vector<uint32_t> spawnList);

    void Process(const GameTime& time) override;
    void DrawEffects() override {}

    int32_t GetSectionsLeft() const { return m_SectionsLeft; }
    // The types released so far, in order.
    const std::vector<uint32_t>& GetReleased() const { return m_Released; }

private:
    void SpawnPuffet();

    float m_StartHealth;
    float m_FullHealth;
    int32_t m_Sections;
    int32_t m_SectionsLeft;
    std::vector<uint32_t> m_SpawnList;
    std::vector<uint32_t> m_Released;
};
