#pragma once

#include "Game/Screens/Hints/HintsData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Math/Transitions/Transitions.h"
#include "Math/Vec2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CColouredQuad;
class CCompoundSprite;
class CSprite;
class CTextObject;

// "TipsPopup": a modal card that explains a feature the first time the player meets it, chosen
// from the tip bits of its packet and the profile's "TipsSeen". Any tap on the standing card
// acknowledges it. The tower-button tip points an arrow and a spotlight at the control that
// opens the tower panel; the present tip hands over a new tower as a wrapped parcel that opens in
// an animated sequence and unlocks the tower at its flash.
class CTipsScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "TipsPopup";
    static constexpr int32_t TipCount = 20;
    static constexpr int32_t TowerButtonTip = 12;
    static constexpr int32_t PresentTip = 16;
    // Shown, never recorded as seen.
    static constexpr int32_t UnrecordedTip = 17;
    // The present's tower, "VuduzuVod".
    static constexpr uint64_t PresentTower = 0x800000;
    // The opening's flash fires once its animation has run this long.
    static constexpr float PresentFlashTime = 1.199999f;
    // What a scripted tap names to acknowledge the card; there only while a tap would.
    static constexpr const char* TouchTargetName = "Tip";

    // Where the present is in its opening: each stage waits for its animation to end.
    enum class ePresentStage
    {
        Wrapped,
        ParcelOpening,
        Unwrapping,
        Flash,
        Reveal,
        Title,
        Description,
        Opened,
    };

    explicit CTipsScreen(CGameSystemPointers* pointers);
    ~CTipsScreen() override;

    // The lowest tip the flags ask for that has not been seen; tips 11, 16 and 18 show however
    // often they have been. -1 when none qualifies.
    static int32_t PickTip(uint32_t flags, uint32_t seen);
    // Whether a tip event of these flags has something to show the player: never in a mastery
    // game, else when one of its tips is unseen.
    static bool ShouldShowTip(const CGameSystemPointers* pointers, uint32_t flags);

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    // Closed, it lets the game go on.
    void SetPopupState(int32_t state) override;
    void ButtonPressed(CBaseButton*, SButtonCB&) override {}
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    int32_t GetTip() const { return m_iTip; }
    uint64_t GetTowerType() const { return m_uTowerType; }
    bool IsBusy() const { return m_bBusy; }
    ePresentStage GetPresentStage() const { return m_PresentStage; }
    CBasePositionableObject* GetImage() const { return m_pImage; }
    CTextObject* GetTipText() const { return m_pText; }
    CSprite* GetArrow() const { return m_pArrow.get(); }
    CVec2 GetArrowBase() const { return m_ArrowBase; }
    CVec2 GetArrowDirection() const { return m_ArrowDirection; }
    CTextObject* GetDescription() const { return m_pDescription; }

    // Where the tips' texts and images come from.
    const CHintsData* m_pHintsData = CHintsData::GetInstance();

private:
    // Texts, title and image of every tip but the present.
    void CreateCard();
    void CreatePresent();
    // Where the arrow points and the spotlight shines for the tower-button tip, in screen points.
    void PlaceTowerButtonArrow();
    void PlaceArrow(CVec2 base, CVec2 direction, CVec2 spotlight);
    void AcknowledgeTip();
    void ProcessPresent();
    void StartFlash();
    bool CanAcknowledge() const;
    TRANS_ID MakePausedTransition();

    int32_t m_iTip = -1;
    uint64_t m_uTowerType = 1;
    CBasePositionableObject* m_pImage = nullptr;
    CTextObject* m_pText = nullptr;
    std::unique_ptr<CSprite> m_pArrow;
    TRANS_ID m_ArrowTransition = InvalidTransition;
    CVec2 m_ArrowBase;
    CVec2 m_ArrowDirection;
    bool m_bBusy = false;

    // The present's opening.
    ePresentStage m_PresentStage = ePresentStage::Wrapped;
    CBasePositionableObject* m_pOpenedLayer = nullptr;
    CCompoundSprite* m_pOpening = nullptr;
    // The left and right upgrade pictures and the avatar group pop in one after another.
    std::array<CBasePositionableObject*, 3> m_Reveals{};
    CColouredQuad* m_pFlash = nullptr;
    CTextObject* m_pDescription = nullptr;
    TRANS_ID m_FlashTransition = InvalidTransition;
    std::array<TRANS_ID, 3> m_RevealTransitions{InvalidTransition, InvalidTransition, InvalidTransition};
    TRANS_ID m_DescriptionTransition = InvalidTransition;
};
