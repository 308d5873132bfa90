#pragma once

#include <cstdint>
#include <string>

class CBaseScreen;
class CScreenManager;
class CScriptedInput;
struct SScriptStep;

// A scripted tap repeated until a popup of the step's name stands: for a control that opens one
// of several popups by what it shows at the moment, such as the village's rotating news. A tap
// that opens another popup is followed, once that popup stands, by a tap on the step's closing
// control and, once it is gone, by the next tap; a tap that opens nothing within a second is
// repeated. The caller bounds the whole step by its frames. Main thread only.
class CScriptedRetap
{
public:
    enum class eProgress
    {
        Running,
        Done,
        Failed,
    };
    // Frames a tap is given to start opening a popup before it is repeated.
    static constexpr uint32_t SettleFrames = 20;

    // Called once a frame while the step runs, with the input that plays its touches.
    eProgress Advance(const SScriptStep& step, CScreenManager& screens, CScriptedInput& input, std::string& error);
    int32_t GetTaps() const { return m_Taps; }

private:
    enum class ePhase
    {
        Tapping,
        Watching,
        Closing,
        Closed,
    };

    void Watch(const SScriptStep& step, const CBaseScreen& root, bool& done);

    ePhase m_Phase = ePhase::Tapping;
    uint32_t m_WatchedFrames = 0;
    int32_t m_Taps = 0;
    // The other popup the last tap opened, while it is closed.
    std::string m_Other;
};
