#pragma once

#include "AdServer/AdListener.h"
#include "BaseApplication/BaseScreen.h"

// The root of the screen tree. Once a frame it advances the value transitions and runs the
// input, processing and drawing passes, then deletes the screens that have stopped.
class CScreenManager : public CBaseScreen, public IAdListener
{
public:
    explicit CScreenManager(const IBasePointers& services);

    void ProcessFrame(const GameTime& time);
    // Hands the back button to the screens (in input order when the engine switch asks for it).
    void BroadcastBackButton();

    virtual void SuspendDrawing() { m_drawingSuspended = true; }
    virtual void ResumeDrawing() { m_drawingSuspended = false; }
    bool IsDrawingSuspended() const { return m_drawingSuspended; }

    // Nothing is drawn while an advertisement plays.
    void AdStarted() override { m_drawingSuspended = true; }

private:
    bool m_drawingSuspended = false;
};
