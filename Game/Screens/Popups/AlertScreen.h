#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"

#include <string>

// A note with only the close button; the caller may add a scene object of its own.
struct SAlertScreenData : public IScreenData
{
    IButtonDelegate* delegate = nullptr; // hears the close button; not owned, may be null
    std::string text;
    // No title when empty.
    std::string title;
    // The popup puts it into its main layer and owns it from then on.
    CBasePositionableObject* extraObject = nullptr;
    // A sheet the popup keeps loaded for the object.
    std::string textureSheet;
};

class CAlertScreen : public CAnsweringPopup
{
public:
    static constexpr const char* ScreenName = "AlertScreen";

    explicit CAlertScreen(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;

protected:
    CBaseButton* GetBackAnswer() const override { return m_pCloseButton; }
    bool TakesBackNow() const override { return !m_bButtonsHidden; }
};
