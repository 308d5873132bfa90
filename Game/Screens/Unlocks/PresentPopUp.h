#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Math/Transitions/Transitions.h"

#include <array>
#include <cstdint>
#include <memory>

class CColouredQuad;
class CCompoundSprite;
class CTextObject;

// The parcel that holds the Deep Diver ("VuduzuVod"): until the player's pops toward it reach the
// tower's "PopsToUnlock" a tag says how many remain; then opening it plays the parcel's opening,
// unlocks the tower (saved, announced and reported once, as the opening passes 1.2), flashes, and
// presents two upgrade pictures, the tower's avatar with its name and its description. It takes
// no input from the opening until the description has appeared.
class CPresentPopUp : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "PresentPopUp";
    static constexpr uint64_t Tower = 0x800000; // VuduzuVod
    static constexpr float RevealAt = 1.199999f;

    explicit CPresentPopUp(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void SetPopupState(int32_t state) override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void BackButtonPressed() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    bool CanOpen() const { return m_bCanOpen; }
    bool IsBusy() const { return m_bBusy; }
    CTextObject* GetTagText() const { return m_pTagText; }
    CCompoundSprite* GetOpening() const { return m_pOpening; }
    CTextObject* GetDescription() const { return m_pDescription; }
    CBasePositionableObject* GetAvatarGroup() const { return m_pAvatarGroup; }

private:
    void CreateTag(uint32_t remaining);
    void CreateOpening();
    void CreateTransitions();
    void Reveal();
    void ProcessStatic();

    bool m_bCanOpen = false;
    bool m_bBusy = false;
    CTextObject* m_pTagText = nullptr;            // the tag's
    CCompoundSprite* m_pOpening = nullptr;         // the popup's
    std::array<CBasePositionableObject*, 3> m_Items{}; // two upgrade pictures, the avatar group
    CBasePositionableObject* m_pAvatarGroup = nullptr;
    CTextObject* m_pDescription = nullptr;
    CColouredQuad* m_pFlash = nullptr;
    TRANS_ID m_FlashTransition = InvalidTransition;
    std::array<TRANS_ID, 3> m_ItemTransitions{InvalidTransition, InvalidTransition, InvalidTransition};
    TRANS_ID m_DescriptionTransition = InvalidTransition;
};
