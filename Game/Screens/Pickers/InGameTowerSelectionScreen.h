#pragma once

#include "Game/Screens/PartnerHalfOverlay.h"
#include "Game/Screens/Pickers/PickerScreens.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBaseTower;
class CCompoundSprite;
class CDebugCircle;
class CFont;
class CGameScreen;
class CMap;
class CTextObject;
class CWeapon;

// "InGameTowerSelectionScreen", the redeploy's picker: the player touches one of their own marked
// towers, drags it over a soft shadow (red where it may not stand) and lets go; the aircraft then
// carries it there and the co-op partner hears of it. A drop where the tower may not stand puts
// the pick back. Every way out without a drop gives the weapon its cooldown back; an aircraft
// that goes away takes its weapon with it and closes the picker unchanged. Opened with an
// SInGameTowerSelectionData.
class CInGameTowerSelectionScreen : public CPickerScreen
{
public:
    static constexpr const char* ScreenName = "InGameTowerSelectionScreen";
    static constexpr uint32_t HintText = 229;

    explicit CInGameTowerSelectionScreen(CGameSystemPointers* pointers);
    ~CInGameTowerSelectionScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;

    using CPickerScreen::HandleEvent;
    void HandleEvent(CTowerRemovedEvent* event) override;

    // The local player's towers that may be carried: within the radius of the point when it is
    // positive, else all of them.
    std::vector<CBaseTower*> GetSelectableTowers(CVec2 point, float radius) const;
    // Ends the picker; a refund makes the weapon ready again.
    void Close(bool refund);

    int32_t GetStage() const { return m_Stage; }
    CBaseTower* GetPickedTower() const { return m_pPickedTower; }
    bool IsDropValid() const { return m_bValid; }
    const CPartnerHalfOverlay& GetPartnerHalf() const { return m_PartnerHalf; }

private:
    // Every cancel gives the weapon back.
    void Cancel() override { Close(true); }
    bool KeepsOpenAtRoundEnd() const override;
    void Pick(CVec2 point);
    void Drag(CVec2 point, float seconds);
    void Drop();
    void DrawShadow();

    CBaseTower* m_pAircraft = nullptr;    // not owned
    CBaseTower* m_pOwner = nullptr;       // the tower that launched the aircraft; not owned
    CWeapon* m_pWeapon = nullptr;         // not owned
    CBaseTower* m_pPickedTower = nullptr; // not owned
    std::unique_ptr<CCompoundSprite> m_pReticule;
    bool m_bValid = false;
    CVec2 m_DropPoint;
    CMap* m_pMap = nullptr; // not owned
    float m_fHintX = 0.0f;
    std::unique_ptr<CTextObject> m_pHint;
    int32_t m_Stage = 0;
    CGameScreen* m_pGameScreen = nullptr; // not owned
    CPartnerHalfOverlay m_PartnerHalf;
    std::unique_ptr<CDebugCircle> m_pShadow;
};
