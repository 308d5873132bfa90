#pragma once

#include "Events/Event.h"
#include "Scripting/ActiveUiScene.h"

struct lua_State;
class CPopupScreenBase;

// A script moved the collectible reward index on.
class CollectibleRewardIndexUpdated : public IEvent
{
};

// The scene of a scripted popup: the popup that owns it.
class GameActiveUiScene : public ActiveUiScene
{
public:
    CPopupScreenBase* popup = nullptr;
};

// Adds the game's libraries (profile, screen, sfx) and the game's functions of special_events,
// ui and window to the state, once, after the scripting system is made.
void RegisterGameScriptLibraries(lua_State* state);
