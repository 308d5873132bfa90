#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Math/RGBA.h"

#include <cstdint>
#include <string>
#include <vector>

// What the information popup shows. Texts win over their localisation ids. The icons become the
// popup's once it is opened.
struct SInfoBoxPopUpData : public IScreenData
{
    int32_t titleLocId = 0; // 0: none
    CRGBA titleColour{255, 222, 0, 255};  // for derived popups
    std::string fontName = "oetztype_44"; // for callers
    std::string closeButtonName = "Close";
    int32_t textLocId = 0;
    CRGBA textColour{255, 255, 255, 255};
    bool hasActionButton = false;
    std::string actionButtonText;
    // Hears the action button beside the popup; not owned.
    IButtonDelegate* buttonDelegate = nullptr;
    std::string actionButtonName;
    float actionButtonX = 0.0f;
    float actionButtonY = 0.0f;
    CBasePositionableObject* ExtraIcon = nullptr;
    std::vector<CBasePositionableObject*> vectorExtraIcons;
    // 0 keeps the popup's wrap width.
    uint32_t textWidth = 0;
    float textSize = 0.0f;
    float textOffsetX = 0.0f;
    float textOffsetY = 0.0f;
    int32_t textAlignment = SPRITE_ALIGN_CENTRE;
    std::string title;
    std::string text;
    // Sheets the popup keeps loaded for the icons.
    std::vector<std::string> textureSheets;
};

// The general information popup: a title, a wrapped body, the close button, optionally an action
// button and icons the caller built. It closes only on a button named "Close"; the action button
// reaches the caller, which decides whether to Dismiss the popup.
class CInfoBoxPopUp : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "InfoBoxPopUp";
    static constexpr const char* CloseName = "Close";

    explicit CInfoBoxPopUp(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    // Buttons that hid for a popup opened over this one come back once it has closed.
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    // Closes from code, the pending touches with it.
    void Dismiss();

    CSpriteButton* GetActionButton() const { return m_pActionButton; }

protected:
    // A popup built on this one, under its own screen name.
    CInfoBoxPopUp(const std::string& name, CGameSystemPointers* pointers);

private:
    void MakeActionButton(const SInfoBoxPopUpData& packet);
    void PlaceIcons(const SInfoBoxPopUpData& packet);

    CSpriteButton* m_pActionButton = nullptr;
};
