#pragma once

#include "Events/Observer.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Events/PlacementEvents.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Simulation/PlayerScript.h"
#include "Game/Simulation/ScriptedInput.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CFrameCapture;
class CGameScreen;
class CGameSystemPointers;

// Plays the game screen's game from a script, one step after another once the game runs: starts
// rounds, sets the speed, places towers through the placement screen, taps, drags and presses keys
// as the platform's input does, captures drawn frames, waits for rounds, the game's end or frames,
// and checks what it expects. It prints a line for each round's start and end, each expectation and
// each failure, and at the end "RESULT <won|lost|none> round=R lives=L cash=C hash=H"; then the game quits,
// with status 0 only when every expectation held and no wait failed. A game that is gone (its map failed,
// nothing could be opened) ends the script with what was last seen. It only watches events,
// never consuming them. Main thread only.
class CScriptedPlayer : public IGameDriver,
                        public CObserver<CRoundStartedEvent>,
                        public CObserver<CRoundEndedEvent>,
                        public CObserver<CWonGameEvent>,
                        public CObserver<CLostGameEvent>,
                        public CObserver<CFastForwardUpdated>,
                        public CObserver<CTowerPlacementDone>
{
public:
    explicit CScriptedPlayer(std::vector<SScriptStep> steps, std::FILE* output = stdout);
    ~CScriptedPlayer() override;

    void BeforeFrame(CSkyrallyGame& game) override;
    void AfterFrame(CSkyrallyGame& game) override;

    void HandleEvent(CRoundStartedEvent* event) override;
    void HandleEvent(CRoundEndedEvent* event) override;
    void HandleEvent(CWonGameEvent* event) override;
    void HandleEvent(CLostGameEvent* event) override;
    void HandleEvent(CFastForwardUpdated* event) override;
    void HandleEvent(CTowerPlacementDone* event) override;

    bool IsFinished() const { return m_Finished; }
    // 0 when every expectation held and no wait failed.
    int32_t GetExitStatus() const { return m_Failed ? 1 : 0; }

private:
    struct SSeenEvent
    {
        eScriptWait Kind;
        int32_t Round;
    };
    // What the game showed when last seen.
    struct SGameView
    {
        int32_t Round = 0;
        int32_t Lives = 0;
        double Cash = 0.0;
        uint64_t Hash = 0;
    };

    // The running game screen; null while loading or when there is none.
    CGameScreen* FindRunningGame(CSkyrallyGame& game);
    void Watch(CGameSystemPointers& registry);
    // Whether the step is over; a failed step ends the script.
    bool RunStep(const SScriptStep& step, CGameScreen& screen, CSkyrallyGame& game);
    bool IsInputDone(const SScriptStep& step, CSkyrallyGame& game);
    // Asks for the next drawn frame on the step's first frame; over once the file is written.
    bool IsCaptured(const SScriptStep& step);
    bool IsWaitOver(const SScriptStep& step);
    // Opens the placement screen on the step's first frame; over once the tower is placed.
    bool IsPlaced(const SScriptStep& step, CGameScreen& screen);
    // The partner's message delivered; a co-op game hears it even while it loads.
    void DeliverPartnerMessage(const SScriptStep& step);
    // Over once the game has sent a matching co-op message.
    bool IsSent(const SScriptStep& step, const CGameScreen& screen);
    void RunPartnerStepsWhileLoading();
    void CheckExpectation(const SScriptExpectation& expect);
    // Adds to what is wrong when the screen is not open or lacks one of the texts.
    void CheckScreenShows(const std::string& name, const std::vector<std::string>& shows,
                          std::string& wrong) const;
    void Fail(const std::string& reason);
    void Finish(CSkyrallyGame& game);
    const char* Result() const;
    bool HasEnded() const { return m_Won || m_Lost; }
    void PrintRoundLine(const char* what, int32_t round);

    std::vector<SScriptStep> m_Steps;
    std::FILE* m_pOutput;
    CGameSystemPointers* m_pRegistry = nullptr;
    size_t m_StepIndex = 0;
    // Sent co-op messages before this one have matched a step already.
    size_t m_SentCursor = 0;
    uint32_t m_StepFrames = 0;
    std::vector<SSeenEvent> m_Seen;
    // Waits look at the events from here on: each event ends one wait at most.
    size_t m_SeenCursor = 0;
    SGameView m_View;
    bool m_SawGame = false;
    // The control of the current tap "if_shown" has appeared.
    bool m_IfShownFound = false;
    // A loading screen covers the game, which will go on behind it.
    bool m_Covered = false;
    bool m_Won = false;
    bool m_Lost = false;
    bool m_FastForward = false;
    // The placement of the current place step: open, and what its end said.
    bool m_PlacementOpen = false;
    std::optional<bool> m_PlacementPlaced;
    CScriptedInput m_Input;
    // Watches the presented frames once a capture step asks for one.
    std::unique_ptr<CFrameCapture> m_pCapture;
    size_t m_CapturesBefore = 0;
    bool m_Failed = false;
    bool m_Finished = false;
};
