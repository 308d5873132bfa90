#pragma once

#include "Game/Screens/ScreenFactory.h"

#include <cstdint>
#include <span>
#include <string>

class CBaseScreen;
class CLoc;
class CMainButton;
class CPopupScreenBase;
class CGameScreen;
class CGameSystemPointers;
class IButtonDelegate;
class IScreenData;
class ITransitionLoader;

// The popup an end-of-game popup opened and whose answers alone it takes: the store's notice
// answers with the same names as a quit question.
enum class eAskedPopup : int32_t
{
    None,
    QuitQuestion,
    RestartQuestion,
    Purchase,
    Store,
    StoreNotice,
};

// The game being played; null outside a game.
CGameScreen* FindRunningGameScreen(const CGameSystemPointers* pointers);

// The game goes on once a popup that held it has closed. Called as the popup reaches its closed
// state, not when it is deleted: the game's next popup may open in between and hold the game
// again.
void ResumeGameAfterPopup(const CGameSystemPointers* pointers);

// Adds a popup made from the table over the parent (priority -1, no flags); false, logged, when
// the table cannot make it.
bool OpenInGamePopup(CBaseScreen* parent, std::span<const SScreenEntry> table, const std::string& name,
                     CGameSystemPointers* pointers, const IScreenData* data);

// The zedezo-money shop over the screen, or the notice that the store is closed; what opened (None
// when neither could).
eAskedPopup OpenZedezoMoneyStore(CPuffetsBaseScreen& screen, IButtonDelegate* caller);

// A loading screen over everything that lets the loader work behind it and, unless told to keep
// them, kills the other screens; with no loader it only covers and goes. False, logged, when none
// could be made.
bool StartLoadingScreen(CGameSystemPointers* pointers, ITransitionLoader* loader, float priority,
                        bool killOthers = true);

// The name of the profile's control scheme (0 off, 1 touch, 2 mouse) that the pause and settings
// popups show on their control button.
std::string ControlSchemeText(const CLoc* loc, int32_t scheme);

// The player profile written now (or as soon as its one write a second allows).
void SavePlayerProfileOf(const CGameSystemPointers* pointers);

// A running screen recording stops and the game's music, which recording silences, comes back;
// nothing happens when no recording runs.
void StopRunningRecording(const CGameSystemPointers* pointers);

// "Replay" of an end-of-game popup, in its main layer at the top left corner and outside its row of
// buttons, when recording is available and the game's rules allow it: active while there is a
// recording to show. Null otherwise.
CMainButton* AddReplayButton(CPopupScreenBase& popup, const CGameSystemPointers* pointers);
// The button takes the active look as soon as a recording exists.
void RefreshReplayButton(CMainButton* replay, const CGameSystemPointers* pointers);

// Logged once a process for each name: a button left out because its popup cannot be made yet.
void LogPopupNotMade(const std::string& popupName, const char* button);
