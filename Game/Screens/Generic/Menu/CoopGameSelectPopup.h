#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"

#include <functional>
#include <memory>
#include <string>

// The entry of co-op play: quick match, the co-op medals list, hosting a private match (the
// track selection in its co-op form first) and joining one. The three online choices need the
// network; without it they give an alert. A sash on "PrivateMatch" counts the co-op tracks not
// yet beaten. Main thread only.
class CCoopGameSelectPopup : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "CoopGameSelectScreen";
    static constexpr const char* QuickMatchName = "QuickMatch";
    static constexpr const char* MedalsName = "Medals";
    static constexpr const char* PrivateMatchName = "PrivateMatch";
    static constexpr const char* JoinMatchName = "JoinMatch";

    explicit CCoopGameSelectPopup(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    CMainButton* GetPrivateMatchButton() const { return m_pPrivateMatchButton; }

private:
    bool IsOnline() const;
    // Hides the buttons, then opens the child with the data made then (none without a maker).
    void HideAndOpen(const std::string& name, std::function<std::unique_ptr<IScreenData>()> data);
    void HostPrivateMatch();

    CMainButton* m_pPrivateMatchButton = nullptr;
};
