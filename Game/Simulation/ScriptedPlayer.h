#pragma once

#include "Events/Observer.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Events/PlacementEvents.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Simulation/PlayerScript.h"
#include "Game/Simulation/ScriptedAnalyticsEcho.h"
#include "Game/Simulation/ScriptedInput.h"
#include "Game/Simulation/ScriptedRetap.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CFrameCapture;
class CGameScreen;
class CGameSystemPointers;

// Plays the game from a script, one step after another: from the launch (the splash, the menus,
// the games they start), or from the moment a game started with the launch runs. It starts
// rounds, sets the speed, places towers through the placement screen, taps, drags and presses keys
// as the platform's input does, captures drawn frames, waits for screens, rounds, the game's end or
// frames, and checks what it expects. It prints a line for each game's start ("GAME <map>
// <difficulty> <mode> type=<game type> files=<mode files>"), each round's start and end, each
// expectation and each failure, and at the end "RESULT <won|lost|none> round=R lives=L cash=C hash=H",
// in a co-op game followed by "shared=S", the state both sides keep equal;
// then the game quits, with status 0 only when every expectation held and no wait failed. The
// steps that play a game wait for one; a game that is gone (its map failed, nothing could be
// opened) ends the script with what was last seen, and so does the game quitting by itself. It only
// watches events, never consuming them. Main thread only.
class CScriptedPlayer : public IGameDriver,
                        public CObserver<CRoundStartedEvent>,
                        public CObserver<CRoundEndedEvent>,
                        public CObserver<CWonGameEvent>,
                        public CObserver<CLostGameEvent>,
                        public CObserver<CFastForwardUpdated>,
                        public CObserver<CTowerPlacementDone>
{
public:
    enum class eStart
    {
        Launch,    // the first step runs on the first frame
        GameStart, // the first step waits for the game started with the launch
    };

    explicit CScriptedPlayer(std::vector<SScriptStep> steps, eStart start = eStart::GameStart,
                             std::FILE* output = stdout);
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
        int32_t Towers = 0;
        int32_t Puffets = 0;
        double Cash = 0.0;
        uint64_t Hash = 0;
        // A co-op game's state that both sides keep equal.
        std::optional<uint64_t> Shared;
    };

    // The running game screen; null while loading or when there is none.
    CGameScreen* FindRunningGame(CSkyrallyGame& game);
    void Watch(CGameSystemPointers& registry);
    // A step of the other side of a co-op game, or of a co-op side outside one.
    bool IsOtherSidesStep(const SScriptStep& step) const;
    // Whether the step is over; a failed step ends the script. Steps that play a game wait for one.
    bool RunStep(const SScriptStep& step, CGameScreen* screen, CSkyrallyGame& game);
    bool RunGameStep(const SScriptStep& step, CGameScreen& screen);
    // Over once the game runs; fails once it is gone or has not come within the step's frames.
    bool IsGameThere(const SScriptStep& step, CGameScreen* screen, CSkyrallyGame& game);
    bool IsScreenOpen(const SScriptStep& step, CSkyrallyGame& game);
    // A game started with the launch: nothing runs before it, and once it is gone the script ends.
    bool FollowLaunchGame(CGameScreen* screen, CSkyrallyGame& game);
    bool IsInputDone(const SScriptStep& step, CSkyrallyGame& game);
    // A tap repeated until its popup stands; prints "POPUP <name> after <n> taps".
    bool IsRetapDone(const SScriptStep& step, CSkyrallyGame& game);
    // Asks for the next drawn frame on the step's first frame; over once the file is written.
    bool IsCaptured(const SScriptStep& step);
    // Prints "CODE <letters>" once the invite code service has made its code.
    bool IsCodePrinted(const SScriptStep& step, CSkyrallyGame& game);
    bool AreTilesDumped(const SScriptStep& step, CSkyrallyGame& game);
    // Opens the step's popup over the topmost open screen and prints "OPENED <name>".
    void OpenPopup(const SScriptStep& step, CSkyrallyGame& game);
    bool IsWaitOver(const SScriptStep& step);
    std::string StandingPopupsNote() const;
    // Starts the next round as the HUD's start button does: not while the button waits for the
    // partner.
    bool IsRoundStarted(const SScriptStep& step, CGameScreen& screen);
    // Opens the placement screen on the step's first frame; over once the tower is placed.
    bool IsPlaced(const SScriptStep& step, CGameScreen& screen);
    // The partner's message delivered; a co-op game hears it even while it loads.
    void DeliverPartnerMessage(const SScriptStep& step);
    // Over once the game has sent a matching co-op message.
    bool IsSent(const SScriptStep& step, const CGameScreen& screen);
    bool IsBuilt(const SScriptStep& step);
    void RunPartnerStepsWhileLoading();
    // A step's first frame: the cash it starts from, for the next step's cash change.
    void BeginStep();
    void CheckExpectation(const SScriptExpectation& expect);
    // The level the profile's experience gives the lab item; 0 without its definition.
    int32_t LabLevelOf(const std::string& type) const;
    // Adds to what is wrong each pointer whose value in the profile's JSON differs, with the value found.
    static void CheckProfileValues(const std::vector<std::pair<std::string, json_spirit::mValue>>& expected,
                                   const json_spirit::mValue& profile, std::string& wrong);
    // Adds to what is wrong when the screen is not open or lacks one of the texts.
    void CheckScreenShows(const std::string& name, const std::vector<std::string>& shows,
                          std::string& wrong) const;
    void Fail(const std::string& reason);
    void Finish(CSkyrallyGame& game);
    const char* Result() const;
    bool HasEnded() const { return m_Won || m_Lost; }
    void PrintRoundLine(const char* what, int32_t round);
    void PrintGameLine(const CGameScreen& screen);

    std::vector<SScriptStep> m_Steps;
    eStart m_Start;
    std::FILE* m_pOutput;
    CScriptedAnalyticsEcho m_AnalyticsEcho{m_pOutput};
    CGameSystemPointers* m_pRegistry = nullptr;
    size_t m_StepIndex = 0;
    // Sent co-op messages before this one have matched a step already.
    size_t m_SentCursor = 0;
    uint32_t m_StepFrames = 0;
    std::vector<SSeenEvent> m_Seen;
    // Waits look at the events from here on: each event ends one wait at most.
    size_t m_SeenCursor = 0;
    SGameView m_View;
    // The cash when the current step and the one before it began.
    double m_CashAtStepStart = 0.0;
    double m_CashAtPreviousStepStart = 0.0;
    bool m_SawGame = false;
    // The running game's line is printed: until a frame without a game to play.
    bool m_GamePrinted = false;
    // The control of the current tap "if_shown" has appeared.
    bool m_IfShownFound = false;
    // A loading screen covers the game, which will go on behind it.
    bool m_Covered = false;
    // The game's round when a loading screen first covered it.
    int32_t m_CoveredRound = 0;
    bool m_Won = false;
    bool m_Lost = false;
    bool m_FastForward = false;
    // The placement of the current place step: open, and what its end said.
    bool m_PlacementOpen = false;
    std::optional<bool> m_PlacementPlaced;
    CScriptedInput m_Input;
    CScriptedRetap m_Retap;
    // Watches the presented frames once a capture step asks for one.
    std::unique_ptr<CFrameCapture> m_pCapture;
    size_t m_CapturesBefore = 0;
    bool m_Failed = false;
    bool m_Finished = false;
};
