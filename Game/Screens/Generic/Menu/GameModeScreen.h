#pragma once

#include "Game/Screens/NewGamePacket.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Math/RandomNumberGenerator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CCompoundSprite;
class CPlayerProfileV1;
class CTextObject;
struct SGameModeButtonEntry;
struct SGameModeScreenPacket;

// "GameModeScreen": the popup over the track selection screen once a playable track is tapped.
// It offers the four difficulties with what a win pays, and on ordinary tracks of one player the
// three game modes; it locks them by rank, sells the Sandbox unlock, and hands the game-start
// packet of the choice to "GameModeAddonScreen", where the add-ons are chosen and the game starts.
class CGameModeScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "GameModeScreen";
    static constexpr const char* AddonScreenName = "GameModeAddonScreen";
    static constexpr const char* CloseName = "GameMode_Close";
    static constexpr uint32_t SandboxPrice = 1500;
    static constexpr int32_t DifficultyCount = 4;

    explicit CGameModeScreen(CGameSystemPointers* pointers);
    ~CGameModeScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void SetPopupState(int32_t state) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    // The label is the text of the label's id when there is one, else the id itself.
    CMainButton* AddLockableButton(const std::string& name, const std::string& sprite,
                                   const std::string& icon, const std::string& label, float x,
                                   float y) override;

    // A new packet of the difficulty and game mode on this popup's track, with its events.
    std::unique_ptr<SGameScreenPacket> BuildGamePacket(int32_t difficulty, int32_t gameMode);

    uint32_t GetReward(int32_t difficulty) const { return m_Rewards.at(static_cast<size_t>(difficulty)); }
    uint32_t GetCollectibleAmount(int32_t difficulty) const
    {
        return m_Collectibles.at(static_cast<size_t>(difficulty));
    }
    // Null for a button the popup does not offer.
    CMainButton* GetModeButton(const std::string& name) const;
    // The button whose padlock opens when the popup stands still; null when none does.
    CMainButton* GetUnlockAnimationButton() const { return m_pUnlockButton; }
    CTextObject* GetSandboxPrice() const { return m_pSandboxPrice; }

private:
    CPlayerProfileV1& Profile() const;
    std::string Text(uint32_t id) const;
    // The rank, or the developer switch that lifts every rank lock.
    bool MayPlayAtRank(int32_t rank) const;
    SNewGameChoice Choice(int32_t difficulty, int32_t gameMode) const;

    void ReadPacket(const SGameModeScreenPacket& packet);
    void ReadOfferOnMap();
    void ComputeRewards();
    void ComputeCollectibleAmounts();
    void ApplyReplayFactor();
    void CreateModeButtons();
    CMainButton* CreateButtonForGameMode(const SGameModeButtonEntry& entry, bool showReward, uint32_t reward,
                                         uint32_t collectibles);
    void AddSandboxPrice();
    void AddExtremeNotice();
    void ApplyRankLocks();
    void RefreshSandboxButton();
    void PlayUnlockAnimation(CMainButton& button);
    void StartUnlockAnimation();
    void AddHuntRound(SGameScreenPacket& packet);
    CRandomNumberGenerator& Random();
    void AddCollectibleEvent(SGameScreenPacket& packet) const;

    void PressModeButton(const SGameModeButtonEntry& entry);
    void OpenSandboxPurchase();
    void BuySandbox();
    void OpenAddonScreen(int32_t difficulty, int32_t gameMode);

    std::string m_MapName;
    bool m_bExtreme = false;
    bool m_bCoop = false;
    bool m_bMastery = false;
    int32_t m_MasteryLevel = 0;
    // At most one event tie-in: preferred zedezo, else zedezo team.
    std::string m_PreferredZedezoEventID;
    int32_t m_PreferredZedezoCycle = -1;
    std::string m_ZedezoTeamEventID;
    int32_t m_ZedezoTeamCycle = -1;
    std::array<uint32_t, DifficultyCount> m_Rewards{};
    std::array<uint32_t, DifficultyCount> m_Collectibles{};
    std::array<CMainButton*, 7> m_ModeButtons{}; // the scene's; null for a mode not offered
    CSprite* m_pSandboxPriceIcon = nullptr;      // the scene's
    CTextObject* m_pSandboxPrice = nullptr;      // the scene's
    CCompoundSprite* m_pUnlockFlare = nullptr;   // children of the animated button
    CCompoundSprite* m_pUnlocking = nullptr;
    CMainButton* m_pUnlockButton = nullptr;
    bool m_bUnlockPending = false;
    std::shared_ptr<CFont> m_pRewardFont;
    std::shared_ptr<CFont> m_pLabelFont;
    std::shared_ptr<CFont> m_pNoticeFont;
    // Draws the hunt's round; seeded from the game's generator.
    CRandomNumberGenerator m_Random{1};
};
