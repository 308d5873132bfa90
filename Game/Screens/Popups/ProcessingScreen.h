#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Graphics/Objects/ButtonDelegate.h"

#include <memory>

class CSprite;
struct SSpriteInfo;

// The frame the processing overlay turns; it belongs to the texture manager.
struct SProcessingScreenData : public IScreenData
{
    explicit SProcessingScreenData(SSpriteInfo* frame) : frame(frame) {}

    SSpriteInfo* frame;
};

// A busy indicator: one sprite turning once a second at the centre of the screen while the
// screens beneath get no input. It stays until its opener kills it.
class CProcessingScreen : public CPuffetsBaseScreen, public IButtonDelegate
{
public:
    static constexpr const char* ScreenName = "ProcessingScreen";
    static constexpr float DegreesPerSecond = 360.0f;

    explicit CProcessingScreen(CGameSystemPointers* pointers);
    ~CProcessingScreen() override;

    void Init(const IScreenData* data) override;
    void Process(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton*, SButtonCB&) override {}

    CSprite* GetSpinner() const { return m_pSpinner.get(); }

private:
    std::unique_ptr<CSprite> m_pSpinner;
};
