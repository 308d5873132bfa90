#pragma once

#include "AdServer/LocalMediationSdk.h"
#include "Game/Screens/PuffetsBaseScreen.h"

#include <functional>
#include <memory>
#include <string>

class CColouredQuad;
class CGameSystemPointers;
class CTextObject;

// What the ads of this machine show in place of a video: "Advertisement" over the whole screen,
// dimmed, with the seconds the ad has left. When the game's clock has counted them down, it ends
// the ad (the SDK then pays and closes) and closes itself.
class CPlaceholderAdScreen : public CPuffetsBaseScreen
{
public:
    static constexpr const char* ScreenName = "PlaceholderAdScreen";
    static constexpr const char* TitleText = "Advertisement";
    static constexpr const char* CountdownText = "%d";
    // Over every screen, the loading screens included.
    static constexpr float Priority = -30.0f;

    CPlaceholderAdScreen(CGameSystemPointers* pointers, float seconds, std::function<void()> finished);
    ~CPlaceholderAdScreen() override;

    void Init(const IScreenData* data) override;
    void Process(const GameTime& time) override;
    void Draw() override;

    float GetSecondsLeft() const { return m_SecondsLeft; }
    const CTextObject& GetCountdown() const { return *m_pCountdown; }

private:
    void Place();

    float m_SecondsLeft;
    std::function<void()> m_Finished;
    std::unique_ptr<CColouredQuad> m_pDim;
    std::unique_ptr<CTextObject> m_pTitle;
    std::unique_ptr<CTextObject> m_pCountdown;
};

// The game's view controller for ads: each ad opens a placeholder screen over the screen tree.
class CPlaceholderAdPresenter : public IAdViewController
{
public:
    explicit CPlaceholderAdPresenter(CGameSystemPointers* pointers) : m_pPointers(pointers) {}
    void PresentAd(eAdFormat format, const std::string& placement, float seconds,
                   std::function<void()> finished) override;

private:
    CGameSystemPointers* m_pPointers;
};
