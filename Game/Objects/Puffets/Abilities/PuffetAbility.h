#pragma once

#include <cstdint>

class CGameSystemPointers;
class CPuffet;
struct GameTime;

// Something a boss puffet does besides travelling: owned and run by the registry's ability
// manager, deleted with its puffet.
class CPuffetAbility
{
public:
    CPuffetAbility(CGameSystemPointers* systemPointers, CPuffet* owner, int32_t type)
        : Owner(owner), SystemPointers(systemPointers), Type(type)
    {
    }
    virtual ~CPuffetAbility() = default;
    CPuffetAbility(const CPuffetAbility&) = delete;
    CPuffetAbility& operator=(const CPuffetAbility&) = delete;

    virtual void Process(const GameTime& time) = 0;
    // The first draw pass, right after the map's props of layer 8.
    virtual void DrawEffects() = 0;
    // The second draw pass, a little later in the frame.
    virtual void Draw() {}

    CPuffet* GetOwner() const { return Owner; }
    int32_t GetType() const { return Type; }

    // Sections of the boss's health lost: trunc(sections − max(health, 0) / full × sections), kept
    // within 0 .. sections − 1 so that it always indexes the per-section tables. A full health of 0
    // loses none.
    static int32_t SectionsLost(float health, float fullHealth, int32_t sections);

protected:
    CPuffet* Owner;
    CGameSystemPointers* SystemPointers;
    int32_t Type;
};
