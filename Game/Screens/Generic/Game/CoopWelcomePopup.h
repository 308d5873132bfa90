#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"

#include <cstdint>
#include <string>

class CMainButton;
struct SGameScreenPacket;

// Shown over the HUD once a co-op game has loaded: the map, the difficulty, the two players
// side by side (the host on the left on both devices) and the zedezo money a win pays. "OK" or
// back closes it; it changes nothing.
class CCoopWelcomePopup : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "CoopWelcomePopup";
    static constexpr const char* OkName = "OK";
    // A co-op medal already won on the map pays this share of the reward again.
    static constexpr float WonAgainShare = 0.4f;

    explicit CCoopWelcomePopup(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;
    void BackButtonPressed() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    // The reward the popup shows for the game: the mode's reward, a share of it when the map's
    // co-op record holds the medal of the game's difficulty.
    uint32_t GetShownReward(const SGameScreenPacket& packet) const;
    // "$" and the reward with the language's thousands separator, in text 219.
    std::string GetRewardText(uint32_t reward) const;
    CMainButton* GetOkButton() const { return m_pOkButton; }

private:
    void AddPlayer(const std::string& name, float x, bool mirrored);
    std::string Text(uint32_t id) const;

    CMainButton* m_pOkButton = nullptr;
};
