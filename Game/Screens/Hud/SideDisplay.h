#pragma once

#include "Events/Observer.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Graphics/Objects/BasePositionableObject.h"

class CGameSystemPointers;

// The co-op hint at the start of a co-operative game: a translucent green panel over the local
// player's half of the map with a caption. The first round, the local player's first tower or
// the partner leaving hides it for the rest of the game. The HUD makes, places, steps and draws
// it; its two children are its own.
class CSideDisplay : public CBasePositionableObject,
                     public CObserver<CRoundStartedEvent>,
                     public CObserver<CTowerSpawnedEvent>,
                     public CObserver<CDisconnectGameEvent>
{
public:
    static constexpr uint32_t CaptionText = 270;
    static constexpr const char* CaptionFont = "oetztype_30_black_stroke";
    static constexpr float CaptionWrap = 0.8f;

    explicit CSideDisplay(CGameSystemPointers* pointers);
    ~CSideDisplay() override;
    CSideDisplay(const CSideDisplay&) = delete;
    CSideDisplay& operator=(const CSideDisplay&) = delete;

    void Process(const GameTime& /*time*/) override {}
    // The rounded centre of the local half: where the HUD puts the display.
    CVec2 GetHomePosition() const;

    void HandleEvent(CRoundStartedEvent* event) override;
    void HandleEvent(CTowerSpawnedEvent* event) override;
    void HandleEvent(CDisconnectGameEvent* event) override;

private:
    CGameSystemPointers* m_pSystemPointers; // not owned
    CVec2 m_Home;
};
