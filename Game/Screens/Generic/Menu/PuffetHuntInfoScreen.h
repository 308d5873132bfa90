#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"

#include <string>
#include <vector>

class CToggleButton;

// "PuffetHuntInfoScreen": the puffet hunt explained at the start of a hunt game: the hunted
// puffet in its glow, the rounds in which it comes and what popping it earns. A check box, on at
// first, keeps the popup from opening again once it closes; only the close button closes it.
class CPuffetHuntInfoScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "PuffetHuntInfoScreen";
    // The profile's viewed-help id that keeps the popup from opening.
    static constexpr const char* HelpId = "PuffetHuntInfoScreen_Golden";
    static constexpr const char* ToggleName = "ShowAgainToggle";

    explicit CPuffetHuntInfoScreen(CGameSystemPointers* pointers);
    ~CPuffetHuntInfoScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override {}
    void SetPopupState(int32_t state) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    CToggleButton* GetShowAgainToggle() const { return m_pShowAgainToggle; }
    // The bullet lines' texts, in order; empty without a running hunt event.
    const std::vector<std::string>& GetBulletTexts() const { return m_BulletTexts; }

private:
    void CreateHeader();
    // The hunted puffet and the hunt's rules, when a hunt event runs.
    void CreateEventParts();

    CToggleButton* m_pShowAgainToggle = nullptr;
    std::vector<std::string> m_BulletTexts;
};
