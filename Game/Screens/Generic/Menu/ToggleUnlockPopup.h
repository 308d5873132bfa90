#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Math/RGBA.h"

#include <string>

class CSprite;
struct SSpriteInfo;

// "ToggleUnlockPopup": a feature the player switches on or off.
struct SToggleUnlockPopupData : public IScreenData
{
    IButtonDelegate* delegate = nullptr; // hears every press; not owned, may be null
    std::string title;                   // shown as it stands
    bool toggled = false;
    bool locked = false; // the toggle shows its state but cannot be pressed
    std::string body;    // used only without a picture
    SSpriteInfo* picture = nullptr;
    std::string caption;
    CRGBA captionColour{255, 255, 255, 255};
    std::string note;
};

// A small popup that presents a switchable feature: a title, a picture with a caption and a note
// (or a plain text), an on/off toggle and the close button. It keeps the toggle's state and hands
// every press on to the packet's delegate, which decides what the toggle switches.
class CToggleUnlockPopup : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "ToggleUnlockPopup";
    static constexpr const char* ToggleName = "Toggle";
    static constexpr uint32_t OnText = 162;
    static constexpr uint32_t OffText = 163;

    explicit CToggleUnlockPopup(CGameSystemPointers* pointers);

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void SetToggled(bool toggled);

    bool IsToggled() const { return m_bToggled; }
    CSpriteButton* GetToggleButton() const { return m_pToggleButton; }
    CSprite* GetStateIcon() const { return m_pStateIcon; }
    CTextObject* GetStateLabel() const { return m_pStateLabel; }
    CSprite* GetPicture() const { return m_pPicture; }
    CTextObject* GetBody() const { return m_pBody; }

private:
    void CreatePicture(const SToggleUnlockPopupData& packet);
    void CreateToggleButton();

    IButtonDelegate* m_pDelegate = nullptr;
    bool m_bToggled = false;
    CSpriteButton* m_pToggleButton = nullptr;
    CSprite* m_pStateIcon = nullptr;     // child of the toggle button
    CTextObject* m_pStateLabel = nullptr; // child of the toggle button
    CSprite* m_pPicture = nullptr;
    CTextObject* m_pBody = nullptr;
};
