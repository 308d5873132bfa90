#pragma once

#include "BaseApplication/BaseScreen.h"

#include <memory>
#include <string>

class CDesktopWebViewHost;
class WebPopupDelegate;

// An engine demo scene for the launcher's --demo webpopup URL: the web popup over a plain game
// view, its page open in the browser and its frame, with the close button, drawn over the game
// until the button is pressed.
class CWebPopupDemoScreen : public CBaseScreen
{
public:
    static constexpr const char* Name = "WebPopupDemo";
    // The popup's colours: a light page with a dark blue border.
    static constexpr float BackColour[3] = {0.93f, 0.94f, 0.96f};
    static constexpr float BorderColour[3] = {0.16f, 0.22f, 0.35f};
    static constexpr float BorderWidth = 3.0f;

    explicit CWebPopupDemoScreen(std::string url);
    ~CWebPopupDemoScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void ProcessInput(const GameTime& time) override;
    void Process(const GameTime& time) override;
    void Draw() override;

    const WebPopupDelegate* GetPopup() const { return m_pPopup.get(); }

private:
    std::string m_URL;
    std::unique_ptr<CDesktopWebViewHost> m_pHost;
    std::unique_ptr<WebPopupDelegate> m_pPopup;
};
