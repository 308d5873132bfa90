/*
 * Plays a list of script steps against the running game, reports their outcomes as text lines, and
 * quits the game with an exit status. BeforeFrame hands over the input planned a frame earlier;
 * AfterFrame refreshes m_View, then runs steps until one has to wait, and that step is tried again
 * next frame. The event handlers subscribed in Watch add to m_Seen, and wait steps consume it in
 * order through m_SeenCursor. A failure sets m_Failed, and Finish then prints the RESULT line and
 * asks the game to quit.
 */
#include "Game/Simulation/ScriptedPlayer.h"

#include "BaseApplication/ScreenManager.h"
#include "Game/Events/CoopMessageFields.h"
#include "Game/Factories/LabFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Maps/PropManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Game/Screens/Hud/TowerSelectionButtons.h"
#include "Game/Screens/Hud/TowerSelectionScreen_Base.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/ShownRoot.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Game/Screens/TrackSelect/TrackSelectionScreen.h"
#include "Game/Simulation/GameStateHash.h"
#include "Game/Simulation/ScriptedPopups.h"
#include "Networking/PrivateGame/InviteCodeInterface.h"
#include "Graphics/FrameCapture.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderSystem.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/UTCClock.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <sstream>

namespace
{
// IsWaitOver indexes this by the numeric value of eScriptWait, so the labels must keep the enum's
// order.
constexpr const char* ScriptWaitLabels[] = {"round start", "round end",      "win",       "loss",
                                            "frames",      "standing popup", "gone popup"};
// Frames from a capture's request to the frame by which its picture is surely written.
constexpr uint32_t ScriptCaptureFrames = 2;

// The shortest text that reads back as the same amount.
// Numbers are the same whether written whole or with a fraction; anything else as JSON text.
bool IsSameScriptValue(const json_spirit::mValue& found, const json_spirit::mValue& expected)
{
    const auto isNumber = [](const json_spirit::mValue& value)
    { return value.type() == json_spirit::int_type || value.type() == json_spirit::real_type; };
    // Two integers are compared as 64-bit values, since a double would take 9007199254740993 and
    // 9007199254740992 for equal. A mix such as 5 and 5.0 is compared as doubles and is the same.
    if (found.type() == json_spirit::int_type && expected.type() == json_spirit::int_type)
        return found.get_int64() == expected.get_int64();
    if (isNumber(found) && isNumber(expected))
        return found.get_real() == expected.get_real();
    return json_spirit::write(found) == json_spirit::write(expected);
}

std::string ScriptAmountText(double amount)
{
    // Without a precision std::to_chars writes the shortest form, 650 for 650.0 and 0.1 for 0.1; a
    // double needs at most 24 characters. Two amounts with the same text are the same number,
    // which lets CheckExpectation compare cash as text.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, amount).ptr;
    return std::string(text, end);
}

// The rectangles (min x, max x, min y, max y) the in-game panel's buttons keep free of towers:
// the wide layout's on the default 568 x 320 window, the narrow one's on any other.
std::vector<SPlacementZone> PanelNoDropZones(const CScreenInfo& screen)
{
    if (screen.width == 568 && screen.height == 320)
        return {
            {0, 60, 270, 320}, {416, 476, 270, 320}, {476, 616, 0, 320}, {421, 476, 0, 80}, {0, 50, 0, 60}};
    return {{0, 60, 270, 320}, {420, 480, 270, 320}, {425, 480, 0, 80}, {0, 50, 0, 60}};
}
// A screen that is killed or stopped but still in the tree counts as gone for the searches below.
bool IsOpen(const CBaseScreen& screen)
{
    return screen.GetState() != CBaseScreen::STATE_KILLED && screen.GetState() != CBaseScreen::STATE_STOPPED;
}

// The first open screen of the name in the tree, with the test it must pass.
template <typename Test>
const CBaseScreen* FindOpenScreen(const CBaseScreen& screen, const std::string& name, Test test)
{
    // Depth first, a child before its own children; the root itself is not tested. The search goes
    // on below a child that is closed or fails the test.
    for (const CBaseScreen* child : screen.GetChildren())
    {
        if (child->GetName() == name && IsOpen(*child) && test(*child))
            return child;
        if (const CBaseScreen* found = FindOpenScreen(*child, name, test))
            return found;
    }
    return nullptr;
}

bool IsStandingPopup(const CBaseScreen& screen)
{
    const auto* popup = dynamic_cast<const CPopupScreenBase*>(&screen);
    return popup && popup->GetPopupState() == CPopupScreenBase::POPUP_STATIC;
}

// The names of the popups standing open in the tree, which hold the game until they are closed.
void CollectStandingPopups(const CBaseScreen& screen, std::string& names)
{
    for (const CBaseScreen* child : screen.GetChildren())
    {
        if (IsOpen(*child) && IsStandingPopup(*child))
            names += (names.empty() ? "" : ", ") + child->GetName();
        CollectStandingPopups(*child, names);
    }
}

// The texts of the object and of its shown descendants.
void CollectShownTexts(const CBasePositionableObject& object, std::vector<std::string>& texts)
{
    // A hidden object hides its whole branch, so a text that is visible itself is left out when a
    // parent is hidden.
    if (!object.IsVisible())
        return;
    if (const auto* text = dynamic_cast<const CTextObject*>(&object))
        texts.push_back(text->GetText());
    for (const CBasePositionableObject& child : object.GetChildren())
        CollectShownTexts(child, texts);
}
} // namespace

// Takes over the steps but not the stream, which is not closed here. The game's events are not
// heard until AfterFrame finds the registry and calls Watch.
CScriptedPlayer::CScriptedPlayer(std::vector<SScriptStep> steps, eStart start, std::FILE* output)
    : m_Steps(std::move(steps)), m_Start(start), m_pOutput(output)
{
}

CScriptedPlayer::~CScriptedPlayer()
{
    // The render system holds the raw pointer given in IsCaptured, so it must let go before
    // m_pCapture frees the observer.
    if (m_pCapture)
        RenderSystem::RemoveFrameObserver(m_pCapture.get());
}

namespace
{
// On the synthetic clock the launcher holds frames while assets load: they move no time. The
// script sits them out, so that its frames are the game's however slowly the machine loads.
bool IsFrameHeld()
{
    return CApp::GetGameTime().deltaSeconds == 0.0f;
}
} // namespace

void CScriptedPlayer::BeforeFrame(CSkyrallyGame& game)
{
    // Has to run before the frame's screens do. On a held frame the event stays pending, and it
    // goes out on the next frame that moves time.
    if (game.m_pScreenManager && !IsFrameHeld())
        m_Input.Deliver(*game.m_pScreenManager);
}

void CScriptedPlayer::AfterFrame(CSkyrallyGame& game)
{
    // A quit request is let through even on a held frame, so that the check below for steps left
    // undone can still run.
    if (m_Finished || (IsFrameHeld() && !game.GetQuitRequest()))
        return;
    if (!m_pRegistry && game.GetSystemPointers())
        Watch(*game.GetSystemPointers());
    CGameScreen* screen = FindRunningGame(game);
    if (screen && !m_GamePrinted)
    {
        PrintGameLine(*screen);
        // A game the menus start after another has ended has no result yet; one back from
        // behind a loading screen is settled below.
        if (!m_Covered)
            m_Won = m_Lost = false;
    }
    // Follows whether a game was in play this frame, so the GAME line is printed again when one
    // comes back or a new one starts.
    m_GamePrinted = screen != nullptr;
    // Returning here also keeps m_StepFrames still, so with a GameStart script the loading time
    // does not count against a step's MaxFrames.
    if (m_Start == eStart::GameStart && !FollowLaunchGame(screen, game))
        return;
    if (screen)
    {
        if (m_Covered)
        {
            // Out from behind the loading screen an ended game plays on if it was restarted (its
            // round went back) or continued after its loss (no longer finished); a game only
            // covered, as by a recording's preview, keeps its result.
            m_Covered = false;
            const CGameProfile* record = m_pRegistry->m_pGameProfile;
            // m_View is already fresh here. Covered in round 12 and back in round 1 means a
            // restart, so both results are cleared; back in round 12 with the record unfinished
            // means a continue, so the loss alone is.
            if (m_View.Round < m_CoveredRound)
                m_Won = m_Lost = false;
            else if (record && !record->m_Finished)
                m_Lost = false;
        }
        m_SawGame = true;
    }
    // Steps that finish at once run one after another in the same frame, while m_View was read
    // once before the loop: an expect right after such a step sees the state from before it. The
    // loop does not look at m_Failed, so after a failed expect the following steps still run until
    // one has to wait.
    while (m_StepIndex < m_Steps.size() && !m_Finished)
    {
        if (m_StepFrames == 0)
            BeginStep();
        if (IsOtherSidesStep(m_Steps[m_StepIndex]))
            std::fprintf(m_pOutput, "SKIPPED step %zu: side %d\n", m_StepIndex + 1,
                         *m_Steps[m_StepIndex].Side);
        else if (!RunStep(m_Steps[m_StepIndex], screen, game))
            break;
        ++m_StepIndex;
        m_StepFrames = 0;
        m_IfShownFound = false;
    }
    // Counts the frames since the step's first try. A wait of 3 frames is tried at 0, 1, 2 and 3
    // and ends on the last, three frames after it began.
    ++m_StepFrames;
    if (m_StepIndex < m_Steps.size() && !m_Failed && game.GetQuitRequest())
        Fail("the game quit before the step ended");
    if (m_StepIndex == m_Steps.size() || m_Failed)
        Finish(game);
}

// Tells AfterFrame whether the game is in play. While IsLinkingPartner holds, or a first game is
// still loading, it waits without a limit; a game seen before that sits behind a loading screen is
// noted as covered; in the remaining cases the run fails and is finished here.
bool CScriptedPlayer::FollowLaunchGame(CGameScreen* screen, CSkyrallyGame& game)
{
    if (screen)
        return true;
    if (game.IsLinkingPartner())
        return false;
    const bool loading = game.m_pScreenManager->FindChildScreen(CTransitionScreen::ScreenName) != nullptr;
    // A game restarted or continued behind a loading screen keeps its screen.
    const bool gameWaits =
        loading && game.m_pScreenManager->FindChildScreen(CGameScreen::ScreenName) != nullptr;
    if (loading)
        RunPartnerStepsWhileLoading();
    if (gameWaits && m_SawGame)
    {
        // Kept from the first covered frame: FindRunningGame goes on refreshing m_View behind the
        // loading screen, and a restart there would replace the old round.
        if (!m_Covered)
            m_CoveredRound = m_View.Round;
        m_Covered = true;
    }
    else if (m_SawGame || !loading)
    {
        Fail("the game is gone");
        Finish(game);
    }
    return false;
}

// Besides finding the game this refreshes m_View, even when a loading screen makes it return null.
// With no game m_View keeps its last values, so a result or expect after the game has gone still
// reports the final state seen.
CGameScreen* CScriptedPlayer::FindRunningGame(CSkyrallyGame& game)
{
    if (!m_pRegistry)
        return nullptr;
    auto* screen =
        dynamic_cast<CGameScreen*>(game.m_pScreenManager->FindChildScreen(CGameScreen::ScreenName));
    const CGameProfile* record = m_pRegistry->m_pGameProfile;
    // A game without its map or record never started: its screen is on its way out.
    if (!screen || !record || !m_pRegistry->m_pMap)
        return nullptr;
    // The "sent" steps read what the game sends from here on, behind its loading screen too.
    screen->KeepSentRecords();
    const int32_t towers = m_pRegistry->m_pTowerManager
                               ? static_cast<int32_t>(m_pRegistry->m_pTowerManager->CountPlacedTowers())
                               : 0;
    const int32_t puffets = m_pRegistry->m_pPuffetManager
                                ? static_cast<int32_t>(m_pRegistry->m_pPuffetManager->GetObjects().size())
                                : 0;
    m_View = {record->m_CurrentRound,
              record->m_Health,
              towers,
              puffets,
              record->m_Cash,
              GameStateHash(*m_pRegistry, *record),
              screen->GetPacket().isCoop ? std::optional<uint64_t>(CoopSharedHash(*m_pRegistry, *record))
                                         : std::nullopt};
    // The game is played from behind nothing but its own popups.
    if (game.m_pScreenManager->FindChildScreen(CTransitionScreen::ScreenName))
        return nullptr;
    return screen;
}

void CScriptedPlayer::PrintGameLine(const CGameScreen& screen)
{
    const SGameScreenPacket& packet = screen.GetPacket();
    // Passing a null pointer to %s is undefined, so a kind without a name prints as "?". With two
    // mode files and a hunt the line ends in "files=a,b hunt=5".
    const auto name = [](const char* text) { return text ? text : "?"; };
    std::string files;
    for (const std::string& file : packet.modeFiles)
        files += (files.empty() ? "" : ",") + file;
    // A hunt game says in which round its special puffet comes.
    const std::string hunt = packet.HasPuffetHunt() ? " hunt=" + std::to_string(packet.puffetHuntRound) : "";
    std::fprintf(m_pOutput, "GAME %s %s %s type=%s files=%s%s\n", packet.mapName.c_str(),
                 name(GameKindName(GameDifficultyNames, packet.difficulty)),
                 name(GameKindName(GameModeNames, packet.gameMode)),
                 name(GameKindName(GameTypeNames, packet.gameType)), files.c_str(), hunt.c_str());
}

void CScriptedPlayer::Watch(CGameSystemPointers& registry)
{
    // m_pRegistry doubles as the mark that this has run: AfterFrame calls it while the pointer is
    // null, so the handlers are subscribed once.
    m_pRegistry = &registry;
    CEventManager* events = registry.m_pEventManager;
    CObserver<CRoundStartedEvent>::Subscribe(events);
    CObserver<CRoundEndedEvent>::Subscribe(events);
    CObserver<CWonGameEvent>::Subscribe(events);
    CObserver<CLostGameEvent>::Subscribe(events);
    CObserver<CFastForwardUpdated>::Subscribe(events);
    CObserver<CTowerPlacementDone>::Subscribe(events);
}

bool CScriptedPlayer::IsOtherSidesStep(const SScriptStep& step) const
{
    // A step without a side is for everyone. One with a side counts as another's when there is no
    // co-op game, so a step for side 1 is skipped by player 0 and in a game that is not co-op. The
    // game is taken from the registry, not from AfterFrame's screen, so the test works behind a
    // loading screen too.
    const CGameScreen* game = m_pRegistry ? m_pRegistry->m_pGameScreen : nullptr;
    return step.Side &&
           (!game || !game->GetPacket().isCoop || game->GetPacket().localPlayerIndex != *step.Side);
}

// True means the step is over and the next may run in the same frame; false means try again next
// frame. It does not tell success: a failed step may return either, and m_Failed is what ends the
// run.
bool CScriptedPlayer::RunStep(const SScriptStep& step, CGameScreen* screen, CSkyrallyGame& game)
{
    switch (step.Action)
    {
    case SScriptStep::eAction::StartRound:
    case SScriptStep::eAction::FastForward:
    case SScriptStep::eAction::Place:
    case SScriptStep::eAction::Partner:
    case SScriptStep::eAction::Sent:
    case SScriptStep::eAction::Built:
        // IsGameThere must come first, since it is what ensures that screen is not null.
        return IsGameThere(step, screen, game) && RunGameStep(step, *screen);
    case SScriptStep::eAction::Wait:
        return IsWaitOver(step);
    case SScriptStep::eAction::WaitScreen:
        return IsScreenOpen(step, game);
    case SScriptStep::eAction::Expect:
        CheckExpectation(step.Expectation);
        return true;
    case SScriptStep::eAction::Setting:
        if (!m_pRegistry || !m_pRegistry->m_pPlayerProfile ||
            !SetProfileSetting(*m_pRegistry->m_pPlayerProfile, step.SettingName, step.SettingValue))
            Fail("no profile to set " + step.SettingName + " in");
        return true;
    case SScriptStep::eAction::Tap:
    case SScriptStep::eAction::Drag:
    case SScriptStep::eAction::DragTo:
    case SScriptStep::eAction::Hover:
    case SScriptStep::eAction::Key:
    case SScriptStep::eAction::Type:
        return IsInputDone(step, game);
    case SScriptStep::eAction::PrintCode:
        return IsCodePrinted(step, game);
    case SScriptStep::eAction::Capture:
        return IsCaptured(step);
    case SScriptStep::eAction::DumpTiles:
        return AreTilesDumped(step, game);
    case SScriptStep::eAction::SetClock:
        game.TravelTo(step.ClockMS);
        return true;
    case SScriptStep::eAction::AdvanceClock:
        // The step's ClockMS is an offset here, in milliseconds: 60000 is one minute on from now.
        // In SetClock it is the time itself.
        game.TravelTo(GetUTCTimeMS() + step.ClockMS);
        return true;
    case SScriptStep::eAction::OpenPopup:
        OpenPopup(step, game);
        return true;
    case SScriptStep::eAction::SaveToCloud:
        if (!m_pRegistry || !m_pRegistry->m_pPlayerProfile)
            Fail("no profile to save to the cloud");
        else
        {
            // A refusal is printed and does not fail the step.
            const bool handed = m_pRegistry->m_pPlayerProfile->SaveToCloud();
            std::fprintf(m_pOutput, "CLOUD %s\n", handed ? "handed over" : "not usable");
            std::fflush(m_pOutput);
        }
        return true;
    }
    return true;
}

bool CScriptedPlayer::RunGameStep(const SScriptStep& step, CGameScreen& screen)
{
    switch (step.Action)
    {
    case SScriptStep::eAction::StartRound:
        return IsRoundStarted(step, screen);
    case SScriptStep::eAction::FastForward:
        // Without a wanted state the step toggles. With one it toggles when the state differs, and
        // m_FastForward is set by the CFastForwardUpdated event rather than here, so it follows
        // what the game announces.
        if (!step.FastForwardOn || *step.FastForwardOn != m_FastForward)
            screen.ToggleFastForward();
        return true;
    case SScriptStep::eAction::Place:
        return IsPlaced(step, screen);
    case SScriptStep::eAction::Partner:
        DeliverPartnerMessage(step);
        return true;
    case SScriptStep::eAction::Sent:
        return IsSent(step, screen);
    case SScriptStep::eAction::Built:
        return IsBuilt(step);
    default:
        return true;
    }
}

bool CScriptedPlayer::IsGameThere(const SScriptStep& step, CGameScreen* screen, CSkyrallyGame& game)
{
    if (screen)
        return true;
    // A game that has been seen and is neither in play nor loading is not waited for. Otherwise
    // the step waits up to MaxFrames, through a loading screen or until a first game starts.
    const bool loading = game.m_pScreenManager->FindChildScreen(CTransitionScreen::ScreenName) != nullptr;
    if (m_SawGame && !loading)
        Fail("the game is gone");
    else if (m_StepFrames >= step.MaxFrames)
        Fail("no game within " + std::to_string(step.MaxFrames) + " frames");
    return false;
}

bool CScriptedPlayer::IsScreenOpen(const SScriptStep& step, CSkyrallyGame& game)
{
    if (game.m_pScreenManager && game.m_pScreenManager->FindScreen(step.ScreenName))
    {
        std::fprintf(m_pOutput, "SCREEN %s\n", step.ScreenName.c_str());
        std::fflush(m_pOutput);
        return true;
    }
    if (m_StepFrames >= step.MaxFrames)
        Fail("no screen " + step.ScreenName + " within " + std::to_string(step.MaxFrames) + " frames");
    return false;
}

bool CScriptedPlayer::IsCodePrinted(const SScriptStep& step, CSkyrallyGame& game)
{
    const auto service = game.m_PrivateGameInterfaces.find(InviteCodeInterface::Type);
    // A missing interface, a null one and an empty code all mean not ready yet, and are asked for
    // again next frame.
    const std::string code =
        service != game.m_PrivateGameInterfaces.end() && service->second ? service->second->GetInviteCode() : "";
    if (!code.empty())
    {
        std::fprintf(m_pOutput, "CODE %s\n", code.c_str());
        std::fflush(m_pOutput);
        return true;
    }
    if (m_StepFrames >= step.MaxFrames)
        Fail("no invite code within " + std::to_string(step.MaxFrames) + " frames");
    return false;
}

bool CScriptedPlayer::AreTilesDumped(const SScriptStep& step, CSkyrallyGame& game)
{
    const auto* screen = game.m_pScreenManager
                             ? dynamic_cast<const CTrackSelectionScreen*>(
                                   game.m_pScreenManager->FindScreen(CTrackSelectionScreen::ScreenName))
                             : nullptr;
    // Its tiles are there once it has run a frame.
    if (screen && screen->GetState() == CBaseScreen::STATE_RUNNING && screen->GetScroller())
    {
        std::ostringstream lines;
        screen->DumpTiles(lines);
        std::fputs(lines.str().c_str(), m_pOutput);
        std::fflush(m_pOutput);
        return true;
    }
    if (m_StepFrames >= step.MaxFrames)
        Fail("no track selection screen within " + std::to_string(step.MaxFrames) + " frames");
    return false;
}

void CScriptedPlayer::OpenPopup(const SScriptStep& step, CSkyrallyGame& game)
{
    std::string error = "no screens to open " + step.ScreenName + " over";
    if (!game.m_pScreenManager ||
        !OpenScriptPopup(*game.m_pScreenManager, game.GetSystemPointers(), step.ScreenName, step.PopupData, error))
    {
        Fail(error);
        return;
    }
    std::fprintf(m_pOutput, "OPENED %s\n", step.ScreenName.c_str());
    std::fflush(m_pOutput);
}

bool CScriptedPlayer::IsRetapDone(const SScriptStep& step, CSkyrallyGame& game)
{
    std::string error;
    switch (m_Retap.Advance(step, *game.m_pScreenManager, m_Input, error))
    {
    case CScriptedRetap::eProgress::Done:
        std::fprintf(m_pOutput, "POPUP %s after %d taps\n", step.ScreenName.c_str(), m_Retap.GetTaps());
        std::fflush(m_pOutput);
        // A fresh object clears the tap count and progress for the next such step; the frame limit
        // is kept here, by m_StepFrames.
        m_Retap = CScriptedRetap();
        return true;
    case CScriptedRetap::eProgress::Failed:
        Fail(error);
        return false;
    case CScriptedRetap::eProgress::Running:
        break;
    }
    if (m_StepFrames >= step.MaxFrames)
        Fail("no " + step.ScreenName + " standing after " + std::to_string(m_Retap.GetTaps()) + " taps within " +
             std::to_string(step.MaxFrames) + " frames");
    return false;
}

bool CScriptedPlayer::IsInputDone(const SScriptStep& step, CSkyrallyGame& game)
{
    if (!step.ClosingName.empty())
        return IsRetapDone(step, game);
    std::string error;
    // An optional step waits for its control until MaxFrames and is then skipped as done. Once
    // found, m_IfShownFound stays set until the step ends, because the press itself may make the
    // control vanish, and looking again would then stall a tap halfway and skip its release.
    if (step.IfShown && !m_IfShownFound)
    {
        CScreenManager& screens = *game.m_pScreenManager;
        if (!FindScriptTouchTarget(step.TargetName, *screens.m_pInput, screens, error, step.TargetIndex))
        {
            if (m_StepFrames < step.MaxFrames)
                return false;
            std::fprintf(m_pOutput, "SKIPPED step %zu: no %s\n", m_StepIndex + 1, step.TargetName.c_str());
            return true;
        }
        m_IfShownFound = true;
    }
    switch (m_Input.Advance(step, *game.m_pScreenManager, error))
    {
    case CScriptedInput::eProgress::Running:
        return false;
    case CScriptedInput::eProgress::Done:
        return true;
    case CScriptedInput::eProgress::Failed:
        Fail(error);
        return false;
    }
    return false;
}

bool CScriptedPlayer::IsCaptured(const SScriptStep& step)
{
    if (m_StepFrames == 0)
    {
        if (!m_pCapture)
        {
            m_pCapture = std::make_unique<CFrameCapture>();
            RenderSystem::AddFrameObserver(m_pCapture.get());
        }
        m_CapturesBefore = m_pCapture->GetWritten().size();
        // Queued now, the request reaches the render thread before it draws this frame.
        RenderSystem::RunOnRenderThread([capture = m_pCapture.get(), file = step.File]
                                        { capture->RequestNext(file); });
        return false;
    }
    // The render thread presents this frame while the next one is processed, so the picture is
    // written by the second frame after the request at the latest. Waiting for that frame whatever
    // the machine's pace keeps the frames a script plays the same from run to run.
    if (m_StepFrames >= ScriptCaptureFrames && m_pCapture->GetWritten().size() > m_CapturesBefore)
    {
        std::fprintf(m_pOutput, "CAPTURED %s\n", step.File.c_str());
        std::fflush(m_pOutput);
        return true;
    }
    if (m_StepFrames >= step.MaxFrames)
        Fail(step.File + " was not written within " + std::to_string(step.MaxFrames) + " frames");
    return false;
}

void CScriptedPlayer::RunPartnerStepsWhileLoading()
{
    // Hands over partner messages at the head of the script while the game loads, and stops at the
    // first step of another kind, so the script's order holds. BeginStep is not called, so these
    // steps leave the cash marks alone. The registry's game screen is needed because
    // IsOtherSidesStep reads the player's side from it.
    while (m_pRegistry && m_pRegistry->m_pGameScreen && m_StepIndex < m_Steps.size() &&
           m_Steps[m_StepIndex].Action == SScriptStep::eAction::Partner)
    {
        if (IsOtherSidesStep(m_Steps[m_StepIndex]))
            std::fprintf(m_pOutput, "SKIPPED step %zu: side %d\n", m_StepIndex + 1,
                         *m_Steps[m_StepIndex].Side);
        else
            DeliverPartnerMessage(m_Steps[m_StepIndex]);
        ++m_StepIndex;
        m_StepFrames = 0;
    }
}

void CScriptedPlayer::DeliverPartnerMessage(const SScriptStep& step)
{
    CNetworkMessage message;
    std::string error;
    if (!WriteCoopMessageFromFields(step.MessageNumber, step.MessageFields, message, error))
    {
        Fail(error);
        return;
    }
    // Printed before the message is handed on, so this line comes ahead of whatever the game
    // prints in answer.
    std::fprintf(m_pOutput, "PARTNER %d\n", step.MessageNumber);
    NetworkMessageTranslator(m_pRegistry->m_pEventManager, GameEventMessageOf(message));
}

bool CScriptedPlayer::IsSent(const SScriptStep& step, const CGameScreen& screen)
{
    const std::vector<CNetworkMessage>* log = screen.m_pSentNetworkMessages;
    // Searches from just past the last match, so sent steps must follow the order of sending;
    // messages in between are passed over. With 5, 9, 5 sent, a step for 9 moves the cursor to 2,
    // and a step for 5 then finds the third message, not the first. A miss leaves the cursor where
    // it is.
    for (size_t i = m_SentCursor; log && i < log->size(); ++i)
        if (CoopMessageMatchesFields((*log)[i], step.MessageNumber, step.MessageFields))
        {
            m_SentCursor = i + 1;
            std::fprintf(m_pOutput, "SENT %d\n", step.MessageNumber);
            return true;
        }
    if (m_StepFrames >= step.MaxFrames)
        Fail("no co-op message " + std::to_string(step.MessageNumber) + " sent within " +
             std::to_string(step.MaxFrames) + " frames");
    return false;
}

bool CScriptedPlayer::IsBuilt(const SScriptStep& step)
{
    // Asks for the tower itself and not for an event, so one that was built before the step began
    // satisfies it at once.
    if (m_pRegistry->m_pTowerManager && m_pRegistry->m_pTowerManager->FindTowerById(step.TowerId))
    {
        std::fprintf(m_pOutput, "BUILT %d\n", step.TowerId);
        std::fflush(m_pOutput);
        return true;
    }
    if (m_StepFrames >= step.MaxFrames)
        Fail("tower " + std::to_string(step.TowerId) + " was not built within " +
             std::to_string(step.MaxFrames) + " frames");
    return false;
}

bool CScriptedPlayer::IsRoundStarted(const SScriptStep& step, CGameScreen& screen)
{
    const auto* hud = dynamic_cast<const CGameHudScreen_Base*>(screen.GetHud());
    // A HUD that is missing or of another kind counts as not waiting, and the round is started.
    // The step is over with the call; a wait step is what confirms that the round began.
    if (!hud || !hud->IsStartRoundWaiting())
    {
        screen.StartNextRound(false);
        return true;
    }
    if (m_StepFrames >= step.MaxFrames)
        Fail("the start button still waited for the partner after " + std::to_string(step.MaxFrames) +
             " frames");
    return false;
}

bool CScriptedPlayer::IsWaitOver(const SScriptStep& step)
{
    const char* label = ScriptWaitLabels[static_cast<size_t>(step.Wait)];
    if (step.Wait == eScriptWait::Frames)
        return m_StepFrames >= step.Frames;
    // The popup is looked for before the limit is tested, so one that stands on the last frame
    // still counts. With IfShown a popup that does not come is a skipped step, not a failure.
    if (step.Wait == eScriptWait::PopupStanding)
    {
        if (FindOpenScreen(*m_pRegistry->m_pScreenManager, step.ScreenName, IsStandingPopup))
            return true;
        if (m_StepFrames >= step.MaxFrames && step.IfShown)
        {
            std::fprintf(m_pOutput, "SKIPPED step %zu: no %s\n", m_StepIndex + 1, step.ScreenName.c_str());
            return true;
        }
        if (m_StepFrames >= step.MaxFrames)
            Fail("no " + step.ScreenName + " standing within " + std::to_string(step.MaxFrames) + " frames");
        return false;
    }
    if (step.Wait == eScriptWait::PopupGone)
    {
        // Any open screen of the name keeps the wait going, standing or not, and a popup that was
        // never opened counts as gone at once.
        if (!FindOpenScreen(*m_pRegistry->m_pScreenManager, step.ScreenName,
                            [](const CBaseScreen&) { return true; }))
            return true;
        if (m_StepFrames >= step.MaxFrames)
            Fail(step.ScreenName + " still open after " + std::to_string(step.MaxFrames) + " frames");
        return false;
    }
    // Takes the first matching event past the cursor and drops those before it. After started 1,
    // ended 1, started 2, a wait for round end moves the cursor to 2, and a wait for round start
    // then gives round 2. Events that came before this step began still count if no earlier wait
    // passed them.
    for (size_t i = m_SeenCursor; i < m_Seen.size(); ++i)
        if (m_Seen[i].Kind == step.Wait && (!step.Round || *step.Round == m_Seen[i].Round))
        {
            m_SeenCursor = i + 1;
            return true;
        }
    // Reached when no seen event fits, so a wait for the loss itself has been met above before
    // m_Lost can fail it.
    const std::string what =
        step.Round ? std::string(label) + " of round " + std::to_string(*step.Round) : label;
    // A won game may play on in freeplay, whose rounds can still come; a lost one has ended.
    if (m_Lost)
        Fail("the game ended (" + std::string(Result()) + ") before the " + what);
    else if (m_StepFrames >= step.MaxFrames)
        Fail("no " + what + " within " + std::to_string(step.MaxFrames) + " frames" + StandingPopupsNote());
    return false;
}

// A round that does not come is most often held by a popup the script left open: the failure names it.
std::string CScriptedPlayer::StandingPopupsNote() const
{
    std::string names;
    if (m_pRegistry && m_pRegistry->m_pScreenManager)
        CollectStandingPopups(*m_pRegistry->m_pScreenManager, names);
    return names.empty() ? std::string() : " (standing: " + names + ")";
}

bool CScriptedPlayer::IsPlaced(const SScriptStep& step, CGameScreen& screen)
{
    const std::string what =
        step.TowerType + " at (" + ScriptAmountText(step.X) + ", " + ScriptAmountText(step.Y) + ")";
    if (!m_PlacementOpen)
    {
        // Set before the screen is added, since the handler for CTowerPlacementDone ignores the
        // event while this is false. Clearing m_PlacementPlaced drops the answer of an earlier
        // step; from here empty means no answer yet and false means refused.
        m_PlacementOpen = true;
        m_PlacementPlaced.reset();
        CPuffetsBaseScreen* made =
            GetScreenForParadigm(CTowerPlacementScreen::ScreenName, CurrentParadigm(), m_pRegistry);
        auto* placement = dynamic_cast<CTowerPlacementScreen*>(made);
        if (!placement)
        {
            // No parent has taken it over yet, so a screen of the wrong type has to be freed here;
            // deleting null does nothing.
            delete made;
            Fail("no placement screen for " + what);
            return false;
        }
        for (const SPlacementZone& zone : PanelNoDropZones(*CScreenInfo::GetInstance()))
            placement->AddNoPlacementZone(zone.MinX, zone.MaxX, zone.MinY, zone.MaxY);
        STowerPlacementData data;
        data.TowerType = step.TowerType;
        data.StartX = step.X;
        data.StartY = step.Y;
        screen.AddChildScreen(placement, &data, 0, -1.0f);
    }
    if (m_PlacementPlaced)
    {
        m_PlacementOpen = false;
        if (*m_PlacementPlaced)
        {
            // A copy waiting to be placed next is thrown away: the script places one tower a step.
            if (CBaseScreen* placement = screen.FindChildScreen(CTowerPlacementScreen::ScreenName))
                placement->BackButtonPressed();
            const CGameProfile* record = m_pRegistry->m_pGameProfile;
            std::fprintf(m_pOutput, "PLACED %s cash=%s\n", what.c_str(),
                         ScriptAmountText(record ? record->m_Cash : 0.0).c_str());
            std::fflush(m_pOutput);
            return true;
        }
        Fail(what + " was not placed");
        return false;
    }
    if (m_StepFrames >= step.MaxFrames)
    {
        // Back throws the waiting tower away.
        if (CBaseScreen* placement = screen.FindChildScreen(CTowerPlacementScreen::ScreenName))
            placement->BackButtonPressed();
        m_PlacementOpen = false;
        Fail("no place for " + what + " within " + std::to_string(step.MaxFrames) + " frames");
    }
    return false;
}

void CScriptedPlayer::BeginStep()
{
    // Cash change is measured from the start of the step before the expect. With 650 when a place
    // step begins and a tower for 200, the expect's own BeginStep moves 650 into the previous mark
    // and 450 into the current one, giving 450 - 650 = -200. A second expect in a row compares
    // with 450 and no longer sees the price.
    m_CashAtPreviousStepStart = m_StepIndex == 0 ? m_View.Cash : m_CashAtStepStart;
    m_CashAtStepStart = m_View.Cash;
}

namespace
{
// The list names of the towers whose buttons on the open tower panel show the preferred mark, top
// row then bottom row; none without a panel.
std::string PreferredMarkedTowers(const CGameSystemPointers& registry)
{
    const auto* panel =
        registry.m_pGameScreen
            ? dynamic_cast<const CTowerSelectionScreen_Base*>(
                  registry.m_pGameScreen->FindChildScreen(CTowerSelectionScreen_Base::ScreenName))
            : nullptr;
    std::string marked;
    // Walks the two rows in order, skipping one that is null, so the names form one
    // comma-separated text that CheckGameObjects compares whole: the same towers in another order
    // differ.
    for (const CDynamicScroller* row :
         {panel ? panel->GetTopRow() : nullptr, panel ? panel->GetBottomRow() : nullptr})
        for (int32_t i = 0; row && i < row->GetItemCount(); ++i)
            if (const CTowerSelectionButtons* button = CTowerSelectionScreen_Base::ButtonAt(row, i);
                button && button->IsPreferredMarkShowing())
            {
                const char* name = NameOfBit(TowerType::Names, button->GetTowerType());
                marked += (marked.empty() ? "" : ",") + std::string(name ? name : "?");
            }
    return marked;
}

// The map's props, the game's dummy tower and the panel's preferred marks as the expectation has
// them, with what differs added to wrong.
void CheckGameObjects(const SScriptExpectation& expect, const CGameSystemPointers& registry, std::string& wrong)
{
    const auto differs = [&wrong](const std::string& what) { wrong += (wrong.empty() ? "" : ", ") + what; };
    if (expect.PreferredMarks)
    {
        std::string wanted;
        for (const std::string& tower : *expect.PreferredMarks)
            wanted += (wanted.empty() ? "" : ",") + tower;
        if (const std::string marked = PreferredMarkedTowers(registry); marked != wanted)
            differs("preferred marks [" + marked + "] (expected [" + wanted + "])");
    }
    for (const auto& [name, shown] : expect.PropsShown)
    {
        CCompoundSprite* prop = registry.m_pMap ? registry.m_pMap->GetProps().FindProp(name) : nullptr;
        if (!prop)
            differs("prop " + name + " missing");
        else if (prop->IsVisible() != shown)
            differs("prop " + name + (shown ? " hidden" : " shown"));
    }
    // A missing dummy tower is an error when the expectation asks something of it, so leave first
    // when it does not.
    if (expect.DummyFired.empty() && !expect.DummyAim)
        return;
    const CBaseTower* dummy = registry.m_pGameScreen ? registry.m_pGameScreen->GetDummyTower() : nullptr;
    if (!dummy)
    {
        differs("no dummy tower");
        return;
    }
    for (const std::string& type : expect.DummyFired)
    {
        bool fired = false;
        for (size_t i = 0; i < dummy->GetWeaponSlotCount(); ++i)
        {
            const CWeapon* weapon = dummy->GetWeaponSlot(i) ? dummy->GetWeaponSlot(i)->GetWeapon() : nullptr;
            // Fired means that a weapon of the type is cooling down now, so the check holds from
            // the shot until the cooldown ends. The type is tested against Count before it indexes
            // Names.
            fired = fired || (weapon && weapon->Settings.WeaponType < WeaponType::Count &&
                              type == WeaponType::Names[weapon->Settings.WeaponType] &&
                              weapon->GetState() == CWeapon::STATE_COOLDOWN);
        }
        if (!fired)
            differs("dummy weapon " + type + " not fired");
    }
    if (expect.DummyAim && (dummy->m_TargetPosition.x != expect.DummyAim->first ||
                            dummy->m_TargetPosition.y != expect.DummyAim->second))
        differs("dummy aims at (" + ScriptAmountText(dummy->m_TargetPosition.x) + ", " +
                ScriptAmountText(dummy->m_TargetPosition.y) + ")");
}
} // namespace

void CScriptedPlayer::CheckExpectation(const SScriptExpectation& expect)
{
    // Gathers the differences in one text instead of stopping at the first, so a single EXPECT
    // line names them together.
    std::string wrong;
    auto check = [&wrong](const std::string& name, const std::string& expected, const std::string& seen)
    {
        if (expected != seen)
            wrong +=
                std::string(wrong.empty() ? "" : ", ") + name + " " + seen + " (expected " + expected + ")";
    };
    if (expect.Result)
        check("result", *expect.Result, Result());
    if (expect.Round)
        check("round", std::to_string(*expect.Round), std::to_string(m_View.Round));
    if (expect.Lives)
        check("lives", std::to_string(*expect.Lives), std::to_string(m_View.Lives));
    if (expect.Towers)
        check("towers", std::to_string(*expect.Towers), std::to_string(m_View.Towers));
    if (expect.Puffets)
        check("puffets", std::to_string(*expect.Puffets), std::to_string(m_View.Puffets));
    if (expect.Cash)
        check("cash", ScriptAmountText(*expect.Cash), ScriptAmountText(m_View.Cash));
    if (expect.CashChange)
        check("cash change", ScriptAmountText(*expect.CashChange),
              ScriptAmountText(m_View.Cash - m_CashAtPreviousStepStart));
    if (const CPlayerProfileV1* profile = m_pRegistry->m_pPlayerProfile)
    {
        if (expect.ZedezoMoney)
            check("zedezo money", std::to_string(*expect.ZedezoMoney), std::to_string(profile->ZedezoMoney));
        if (expect.Tokens)
            check("tokens", std::to_string(*expect.Tokens), std::to_string(profile->Tokens));
        for (const auto& [type, count] : expect.Inventory)
            check((type + " agents").c_str(), std::to_string(count),
                  std::to_string(profile->GetTowerInventoryCount(BitOfName(TowerType::Names, type))));
        for (const auto& [id, held] : expect.Premium)
            check("premium " + id, held ? "held" : "not held",
                  profile->HasPremiumUpgrade(id) ? "held" : "not held");
        for (const auto& [type, count] : expect.LevelUps)
        {
            // Counts the unlocked level-ups over two paths of four levels, so 0 to 8: two on path
            // 0 and one on path 1 give 3.
            int32_t held = 0;
            for (uint32_t path = 0; path < 2; ++path)
                for (uint32_t level = 0; level < 4; ++level)
                    held += profile->IsTowerLevelUpUnlocked(type, path, level) ? 1 : 0;
            check(std::string("level-ups of ") + NameOfBit(TowerType::Names, type), std::to_string(count),
                  std::to_string(held));
        }
        for (const auto& [type, level] : expect.LabLevels)
            check("lab level of " + type, std::to_string(level), std::to_string(LabLevelOf(type)));
        for (const auto& [building, level] : expect.SpecialtyLevels)
            check("specialty level of " + building, std::to_string(level),
                  std::to_string(profile->GetSpecialtyLevel(building)));
        if (!expect.Profile.empty())
            CheckProfileValues(expect.Profile, json_spirit::mValue(profile->ToJSON()), wrong);
    }
    CheckGameObjects(expect, *m_pRegistry, wrong);
    if (expect.Screen)
        CheckScreenShows(*expect.Screen, expect.Shows, wrong);
    const size_t step = m_StepIndex + 1;
    if (wrong.empty())
        std::fprintf(m_pOutput, "EXPECT step %zu held\n", step);
    else
    {
        std::fprintf(m_pOutput, "EXPECT step %zu failed: %s\n", step, wrong.c_str());
        m_Failed = true;
    }
    std::fflush(m_pOutput);
}

int32_t CScriptedPlayer::LabLevelOf(const std::string& type) const
{
    const CPlayerProfileV1* profile = m_pRegistry->m_pPlayerProfile;
    CLabFactory* labs = m_pRegistry->m_pLabFactory;
    const SLabInfo* info = labs ? labs->GetInfo(type + CLabFactory::Extension) : nullptr;
    if (!profile || !info)
        return 0;
    // Read without making an entry: checking must not change the next save.
    const auto experience = profile->LabXP.find(type);
    // A negative float cannot be converted to an unsigned integer, so it is raised to 0; fractions
    // are cut, 99.9 counting as 99. A type without an entry has 0 experience.
    const float xp = experience == profile->LabXP.end() ? 0.0f : std::max(0.0f, experience->second);
    return static_cast<int32_t>(info->GetLevel(static_cast<uint32_t>(xp)));
}

void CScriptedPlayer::CheckProfileValues(
    const std::vector<std::pair<std::string, json_spirit::mValue>>& expected,
    const json_spirit::mValue& profile, std::string& wrong)
{
    for (const auto& [pointer, value] : expected)
    {
        const json_spirit::mValue* found = FindAtJSONPointer(profile, pointer);
        if (found && IsSameScriptValue(*found, value))
            continue;
        wrong += (wrong.empty() ? "" : ", ") + std::string("profile ") + pointer + " " +
                 (found ? json_spirit::write(*found) : std::string("missing")) + " (expected " +
                 json_spirit::write(value) + ")";
    }
}

void CScriptedPlayer::CheckScreenShows(const std::string& name, const std::vector<std::string>& shows,
                                       std::string& wrong) const
{
    const CBaseScreen* screen =
        FindOpenScreen(*m_pRegistry->m_pScreenManager, name, [](const CBaseScreen&) { return true; });
    const std::string separator = wrong.empty() ? "" : ", ";
    if (!screen)
    {
        wrong += separator + name + " not open";
        return;
    }
    std::vector<std::string> texts;
    // Texts come from a popup's two layers, from the root an IShownRoot gives, or from both. A
    // screen that is neither yields none, so a text expected on it is reported as not shown.
    if (const auto* popup = dynamic_cast<const CPopupScreenBase*>(screen))
        for (const CBasePositionableObject* layer : {popup->GetMainLayer(), popup->GetForegroundLayer()})
            if (layer)
                CollectShownTexts(*layer, texts);
    if (const auto* shown = dynamic_cast<const IShownRoot*>(screen); shown && shown->GetShownRoot())
        CollectShownTexts(*shown->GetShownRoot(), texts);
    // A part of a text is enough and case matters: "Round 1" is also found in "Round 12". With an
    // empty list the check is only that the screen is open.
    for (const std::string& shown : shows)
        if (std::none_of(texts.begin(), texts.end(),
                         [&](const std::string& text) { return text.find(shown) != std::string::npos; }))
            wrong += (wrong.empty() ? "" : ", ") + name + " does not show \"" + shown + "\"";
}

void CScriptedPlayer::Fail(const std::string& reason)
{
    std::fprintf(m_pOutput, "FAILED step %zu: %s\n", m_StepIndex + 1, reason.c_str());
    std::fflush(m_pOutput);
    // Marks the run and returns: callers must still leave the step themselves, and AfterFrame
    // calls Finish once it gets to its end.
    m_Failed = true;
}

void CScriptedPlayer::Finish(CSkyrallyGame& game)
{
    // AfterFrame returns at its top from now on, so the RESULT line is printed once and quitting
    // is asked for once.
    m_Finished = true;
    // The RESULT line is the run's last.
    m_AnalyticsEcho.Stop();
    // The hash is padded to 16 hex digits, 255 printing as 00000000000000ff, so lines of two runs
    // can be compared as text. The shared hash follows for a co-op game alone.
    std::fprintf(m_pOutput, "RESULT %s round=%d lives=%d cash=%s hash=%016" PRIx64, Result(), m_View.Round,
                 m_View.Lives, ScriptAmountText(m_View.Cash).c_str(), m_View.Hash);
    if (m_View.Shared)
        std::fprintf(m_pOutput, " shared=%016" PRIx64, *m_View.Shared);
    std::fputc('\n', m_pOutput);
    std::fflush(m_pOutput);
    game.RequestQuit(GetExitStatus());
}

const char* CScriptedPlayer::Result() const
{
    // A win outranks a loss: a game won and then lost in freeplay stays won.
    return m_Won ? "won" : m_Lost ? "lost" : "none";
}

void CScriptedPlayer::PrintRoundLine(const char* what, int32_t round)
{
    // Read from the record, since m_View is refreshed once a frame and an event can come between
    // two readings.
    const CGameProfile* record = m_pRegistry ? m_pRegistry->m_pGameProfile : nullptr;
    if (record)
        std::fprintf(m_pOutput, "ROUND %d %s lives=%d cash=%s\n", round, what, record->m_Health,
                     ScriptAmountText(record->m_Cash).c_str());
    else
        std::fprintf(m_pOutput, "ROUND %d %s\n", round, what);
    std::fflush(m_pOutput);
}

void CScriptedPlayer::HandleEvent(CRoundStartedEvent* event)
{
    m_Seen.push_back({eScriptWait::RoundStarted, event->Round});
    PrintRoundLine("started", event->Round);
}

void CScriptedPlayer::HandleEvent(CRoundEndedEvent* event)
{
    m_Seen.push_back({eScriptWait::RoundEnded, event->Round});
    PrintRoundLine("ended", event->Round);
}

void CScriptedPlayer::HandleEvent(CWonGameEvent*)
{
    m_Won = true;
    // The event is used without a round, so the round comes from m_View, as last read by
    // FindRunningGame.
    m_Seen.push_back({eScriptWait::Won, m_View.Round});
}

void CScriptedPlayer::HandleEvent(CLostGameEvent*)
{
    m_Lost = true;
    m_Seen.push_back({eScriptWait::Lost, m_View.Round});
}

void CScriptedPlayer::HandleEvent(CFastForwardUpdated* event)
{
    m_FastForward = event->On;
}

void CScriptedPlayer::HandleEvent(CTowerPlacementDone* event)
{
    // A placement that no place step opened, such as one made by taps, is not an answer to one.
    if (m_PlacementOpen)
        m_PlacementPlaced = event->Placed;
}
