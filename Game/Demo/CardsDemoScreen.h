#pragma once

#include "Game/Screens/Popups/TextInputScreen.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"

#include <cstdint>
#include <memory>

class CCardUpgrades;
class CDeck;
class CMainButton;
class CRewardItem;
class CTowerInfoItem;

// The launcher's --demo cards: a deck of the four first towers' information cards (Pin Tosser
// partly levelled, Spur Wheel centred with two new tiers that pop in, Longsight locked, Boom
// Barrel with every tier), a two-sided card beside it that the demo turns over at frame 150, and
// a reward item with its glow. At frame 200 the demo presses its "Rename" button itself (a click
// does the same): a text input screen opens over them, and the accepted text renames the centred
// tower card. The cards read a profile of the demo's own, never the player's.
class CCardsDemoScreen : public CPuffetsBaseScreen,
                         public IButtonDelegate,
                         public CDynamicScrollerDelegate,
                         public ITextInputScreenDelegate
{
public:
    static constexpr const char* Name = "CardsDemo";
    static constexpr const char* DemoName = "cards";
    static constexpr const char* RenameName = "Rename";
    static constexpr int32_t PopFrame = 20;
    static constexpr int32_t FlipFrame = 150;
    static constexpr int32_t RenameFrame = 200;
    static constexpr int32_t CentredTower = 1;
    // The text input screen stands over the screen that opens it.
    static constexpr float PopupPriority = -1.0f;

    CCardsDemoScreen();
    ~CCardsDemoScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void CentredItemChanged(CDynamicScroller* scroller, int32_t index) override;
    void TextAccepted(const std::string& text) override;

private:
    void BuildProfile();
    void BuildTowerDeck();
    void BuildTwoSidedCard();
    void BuildRewardItem();
    void BuildRenameButton();
    void RunScript();
    void OpenTextInput();
    // A tap at the button's place, heard in the next frame's input pass.
    void Tap(CBasePositionableObject& at);

    CBasePositionableObject m_Scene;
    // The cards' own registry: a demo profile and tower factory beside the game's services.
    std::unique_ptr<CGameSystemPointers> m_pDemoRegistry;
    CDeck* m_pTowerDeck = nullptr;
    CDeck* m_pSideDeck = nullptr;
    CCardUpgrades* m_pTwoSidedCard = nullptr;
    CRewardItem* m_pReward = nullptr;
    CMainButton* m_pRenameButton = nullptr;
    int32_t m_Frame = 0;
};
