#pragma once

#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/Popups/PopupScreenBase.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CPlayerProfileV1;
class CTextObject;

// "GameModeAddonScreen": the last step before a game, opened by the game mode screen with the game
// chosen there. It shows that choice with its reward, switches Fast Track, Reverse and Classic on
// and off (selling the Fast Track unlock), takes the fee of an extreme track, asks before a saved
// game is replaced, and on "Play" completes the packet and opens the game behind the loading screen
// (the co-op host screen in co-op). The fee is taken only once the game screen has been made.
class CGameModeAddonScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "GameModeAddonScreen";
    static constexpr const char* CloseName = "GameModeAddOn_Close";
    static constexpr const char* GameScreenName = "GameScreen";
    static constexpr const char* CoopHostScreenName = "CoopHostPrivateGameScreen";
    static constexpr uint32_t FastTrackPrice = 3000;
    static constexpr uint32_t ExtremeFee = 50;
    static constexpr int32_t AddonRank = 10;

    // The three add-ons, in their row order.
    enum eAddon : int32_t
    {
        FastTrackAddon,
        ReverseAddon,
        ClassicAddon,
        AddonCount,
    };

    explicit CGameModeAddonScreen(CGameSystemPointers* pointers);
    ~CGameModeAddonScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    // The label is the text of the label's id when there is one, else the id itself; lockable
    // buttons also get the large cross in their third overlay slot.
    CMainButton* AddLockableButton(const std::string& name, const std::string& sprite,
                                   const std::string& icon, const std::string& label, float x,
                                   float y) override;
    CMainButton* AddAnimatedButton(const std::string& name, const std::string& sprite,
                                   const std::string& icon, const std::string& label, float x,
                                   float y) override;

    // The packet as it stands: the choice, then the add-ons once "Play" finalised it.
    const SGameScreenPacket& GetGamePacket() const { return m_GamePacket; }
    uint32_t GetReward() const { return m_Reward; }
    bool IsGameStarting() const { return m_bGameStarting; }
    CMainButton* GetAddonButton(eAddon addon) const { return m_Addons[addon].button; }
    CMainButton* GetPlayButton() const { return m_pPlayButton; }
    // The "on" lamp of an add-on's light shows.
    bool IsLampOn(eAddon addon) const;
    bool IsFastTrackAvailable() const;

private:
    struct SAddonRow
    {
        CMainButton* button = nullptr; // the scene's
        CSprite* light = nullptr;      // children of the button
        CSprite* onLamp = nullptr;
        CTextObject* lockText = nullptr;
    };

    CPlayerProfileV1& Profile() const;
    std::string Text(uint32_t id) const;
    std::string LabelText(const std::string& label) const;

    void ReadPacket(const IScreenData* data);
    void ComputeReward();
    void CreateModeButton();
    void CreateAddonRow();
    SAddonRow CreateAddonButton(const char* name, const char* icon, const char* label, float x);
    void AddExtremeNotice();
    void RefreshFastTrack();
    void RefreshRankAddon(SAddonRow& row, bool on);
    void ShowAddon(SAddonRow& row, bool on);

    void ToggleFastTrack();
    void ToggleRankAddon(eAddon addon);
    void PressPlay();
    void BuyFastTrack();
    // The fee, the packet's add-ons, then the game: a game that cannot be made costs nothing.
    void StartGame();
    bool TakeExtremeFee();
    void OpenShop();
    void OpenCoopHost();
    void OpenGameScreen(std::unique_ptr<CPuffetsBaseScreen> screen);
    // The buttons hidden (at once when they already are) and then the step.
    void HideButtonsThen(std::function<void()> step);
    void ShowButtonsAgain();

    SGameScreenPacket m_GamePacket;
    bool m_bExtreme = false;
    bool m_bCoop = false;
    bool m_bMastery = false;
    int32_t m_MasteryLevel = 0;
    uint32_t m_Reward = 0;
    CMainButton* m_pModeButton = nullptr; // the scene's
    CTextObject* m_pDescription = nullptr;
    std::array<SAddonRow, AddonCount> m_Addons{};
    CMainButton* m_pPlayButton = nullptr;
    CTextObject* m_pFastTrackPrice = nullptr; // children of the Fast Track button
    CSprite* m_pFastTrackPriceIcon = nullptr;
    bool m_bSaveExisted = false;
    bool m_bFastTrackPurchase = false; // a "BuyPopup" asks for the Fast Track unlock
    std::string m_WaitingButton;       // the button whose question is open
    bool m_bGameStarting = false;
    std::shared_ptr<CFont> m_pLabelFont;
    std::shared_ptr<CFont> m_pRewardFont;
    std::shared_ptr<CFont> m_pNoticeFont;
};
