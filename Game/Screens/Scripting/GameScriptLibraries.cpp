/*
 * Gives Lua scripts the game's functions for the profile, popups, sounds, special events,
 * interface objects and screen borders. Each function reads its arguments from the Lua stack,
 * pushes its results and returns how many there are. The Check helpers find the game, profile or
 * popup behind the state and raise a Lua error when it is not there, so code after them can use
 * the result directly. RegisterGameScriptLibraries puts the functions in place through the tables
 * at the end, whose text names are the ones scripts call.
 */
#include "Game/Screens/Scripting/GameScriptLibraries.h"

#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/ScissorObject.h"
#include "Game/Profile/GameRewardData.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/InGameBorders.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/TrackSelect/TrackSelectionScreen.h"
#include "Scripting/ScriptArguments.h"
#include "Scripting/ScriptLibraries.h"
#include "Scripting/ScriptingSystem.h"

#include <lua.hpp>

#include <limits>

using namespace ScriptArguments;

namespace
{
constexpr uint32_t ZedezoMoneyMultiplierSpecial = 101;

// The cast goes through a pointer so that a context of another kind gives null and a Lua error
// instead of a C++ exception. luaL_error does not return, so the reference below is never made
// from null.
CGameSystemPointers& CheckGame(lua_State* state)
{
    auto* game = dynamic_cast<CGameSystemPointers*>(&CheckContext(state));
    if (!game)
        luaL_error(state, "scene is not set");
    return *game;
}

CPlayerProfileV1& CheckProfile(lua_State* state)
{
    CPlayerProfileV1* profile = CheckGame(state).m_pPlayerProfile;
    if (!profile)
        luaL_error(state, "scene is not set");
    return *profile;
}

// A currency amount: an integer of 0 or more that fits the profile's value.
int32_t CheckAmount(lua_State* state, int position)
{
    // The full Lua integer is checked before it is narrowed, so 2147483648 is refused instead of
    // turning into a negative amount.
    const lua_Integer amount = luaL_checkinteger(state, position);
    if (amount < 0 || amount > std::numeric_limits<int32_t>::max())
        RaiseArgumentError(state, position, "amount must be between 0 and 2147483647");
    return static_cast<int32_t>(amount);
}

// The scripted popup of the active scene.
GameActiveUiScene& CheckPopupScene(lua_State* state)
{
    // Called for its check alone; the result is not used.
    CheckContext(state);
    auto* scene = dynamic_cast<GameActiveUiScene*>(&ScriptingSystem::FromState(state).GetActiveScene());
    if (!scene || !scene->buttonDelegate || !scene->popup)
        luaL_error(state, "scene is not set");
    return *scene;
}

// profile

int GetZedezoMoneyMultiplier(lua_State* state)
{
    lua_pushnumber(state, CSpecialsManager::GetInstance()->GetModifier(ZedezoMoneyMultiplierSpecial));
    return 1;
}

int GetCollectibleCurrency(lua_State* state)
{
    lua_pushinteger(state, CheckProfile(state).CollectibleEvent.currency);
    return 1;
}

int GetCollectibleRewardIndex(lua_State* state)
{
    // Scripts count rewards from 1 and the profile from 0, so a stored 0 is read as 1. Widening
    // before the addition keeps the largest stored index from overflowing.
    lua_pushinteger(state, static_cast<lua_Integer>(CheckProfile(state).CollectibleEvent.reward_idx) + 1);
    return 1;
}

int GiveCollectibleCurrency(lua_State* state)
{
    CPlayerProfileV1& profile = CheckProfile(state);
    const int32_t amount = CheckAmount(state, 1);
    int32_t& currency = profile.CollectibleEvent.currency;
    // The sum stops at the largest value instead of overflowing, and the test subtracts so that it
    // cannot overflow either. With 2147483600 held and 100 given, 2147483647 - 100 = 2147483547 is
    // below the balance, so the result is 2147483647.
    currency = currency > std::numeric_limits<int32_t>::max() - amount ? std::numeric_limits<int32_t>::max()
                                                                       : currency + amount;
    return 0;
}

int SaveProfile(lua_State* state)
{
    CPlayerProfileV1& profile = CheckProfile(state);
    profile.InternalSave(CheckGame(state).m_pFileIO, true, true);
    return 0;
}

int SetCollectibleRewardIndex(lua_State* state)
{
    CGameSystemPointers& game = CheckGame(state);
    CPlayerProfileV1& profile = CheckProfile(state);
    const lua_Integer index = luaL_checkinteger(state, 1);
    if (index < 1 || index > std::numeric_limits<int32_t>::max())
        RaiseArgumentError(state, 1, "invalid reward index");
    // Stored before the event goes out, so a listener that reads the profile finds the new index.
    // Without an event manager the index is still set.
    profile.CollectibleEvent.reward_idx = static_cast<int32_t>(index - 1);
    if (game.m_pEventManager)
    {
        CollectibleRewardIndexUpdated updated;
        game.m_pEventManager->SendEvent(updated);
    }
    return 0;
}

int TrySpendCollectibleCurrency(lua_State* state)
{
    CPlayerProfileV1& profile = CheckProfile(state);
    const int32_t amount = CheckAmount(state, 1);
    int32_t& currency = profile.CollectibleEvent.currency;
    // An amount of 0 succeeds whatever the balance. Asking for 50 with 30 held pushes false and
    // leaves the 30 alone; too little currency is a result for the script, not an error.
    const bool spent = amount == 0 || currency >= amount;
    if (spent)
        currency -= amount;
    lua_pushboolean(state, spent);
    return 1;
}

// screen

int KillScreen(lua_State* state)
{
    CheckPopupScene(state).popup->ClosePopup();
    return 0;
}

// sfx

int PlaySound(lua_State* state)
{
    const char* name = luaL_checkstring(state, 1);
    C_GameSFXManager* sounds = C_GameSFXManager::GetInstance();
    // The script gets the index back, or -1 when there is no sound manager, in which case nothing
    // is played.
    const int32_t index = sounds ? sounds->GetSoundIndex(name) : -1;
    if (sounds)
        sounds->Play(index);
    lua_pushinteger(state, index);
    return 1;
}

// special_events

const CZLT5SpecialEvents::CollectibleEvent* CheckCollectibleEvent(lua_State* state, int position)
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    if (!events)
        luaL_error(state, "no special events");
    // An unknown ID and an event of another kind both end as null here and give the script the
    // same error.
    const auto* event = dynamic_cast<const CZLT5SpecialEvents::CollectibleEvent*>(
        events->FindEventByID(luaL_checkstring(state, position)));
    if (!event)
        RaiseArgumentError(state, position, "event doesn't exist");
    return event;
}

int GiveCollectibleReward(lua_State* state)
{
    // Checks the first argument before the second, so a wrong ID type is reported first;
    // CheckCollectibleEvent reads the text itself later.
    luaL_checkstring(state, 1);
    const lua_Integer number = luaL_checkinteger(state, 2);
    CGameSystemPointers& game = CheckGame(state);
    CPlayerProfileV1& profile = CheckProfile(state);
    const CZLT5SpecialEvents::CollectibleEvent* event = CheckCollectibleEvent(state, 1);
    // With three rewards, 1 to 3 pass and 3 reads the element at 2; an event with no rewards
    // refuses every number. The size is cast to the signed type so that both sides compare as
    // signed.
    if (number < 1 || number > static_cast<lua_Integer>(event->rewards.size()))
        RaiseArgumentError(state, 2, "invalid reward index");
    CGameRewardData::ReadFromJSON(event->rewards[static_cast<size_t>(number - 1)], &game, true)
        .AwardToProfile(&profile, &game);
    return 0;
}

int ShowCollectiblePopup(lua_State* state)
{
    // Limits the call to scripts running in a popup scene; the scene is not used further.
    CheckPopupScene(state);
    CGameSystemPointers& game = CheckGame(state);
    // The event's information box opens over the track selection screen alone; over any other
    // screen nothing happens.
    CBaseScreen* root = game.m_pScreenManager;
    if (auto* tracks = dynamic_cast<CTrackSelectionScreen*>(
            root ? root->FindChildScreen(CTrackSelectionScreen::ScreenName) : nullptr))
        tracks->ShowCollectibleEventInfo(0);
    return 0;
}

// ui

int MakeScissor(lua_State* state)
{
    CheckContext(state);
    ActiveUiScene& scene = CheckSceneRoot(state);
    // Both vectors are read before the object is created, because a bad argument raises an error
    // and would leave the new object without an owner.
    const CVec2 xy = CheckVec2(state, 1);
    const CVec2 wh = CheckVec2(state, 2);
    auto* scissor = new ZLT5::CScissorObject();
    scissor->SetXY(xy);
    scissor->SetWH(wh.x, wh.y);
    // Joined to the scene before the script gets its handle, so the object is already in the tree
    // if making the handle fails.
    scene.root->AddChild(scissor);
    PushHandle(state, scissor);
    return 1;
}

int SetScissorEnabled(lua_State* state)
{
    auto* scissor = CheckObjectOf<ZLT5::CScissorObject>(state, 1, "not a CScissorObject");
    scissor->m_ClipEnabled = CheckBoolean(state, 2);
    return 0;
}

int GetAgentAvatarIcon(lua_State* state)
{
    CGameSystemPointers& game = CheckGame(state);
    const char* name = luaL_checkstring(state, 1);
    CTowerFactory* towers = game.m_pTowerFactory;
    // A type of 0 stands for no tower found, whether the name is unknown or there is no factory,
    // and skips the lookup of the info.
    const uint64_t type = towers ? towers->GetFlagFromString(0, name) : 0;
    const STowerInfo* info = type ? towers->GetTowerInfo(type) : nullptr;
    // With nothing pushed, returning 1 hands back the top of the stack. That is the name only
    // while it is the sole argument.
    if (!info)
        return 1; // the name itself
    lua_pushstring(state, info->FE_Avatar.c_str());
    return 1;
}

int GetTowerAvatarIcon(lua_State* state)
{
    // Only builds the text, without checking that such a tower exists: "abc" gives "abc_avatar".
    lua_pushfstring(state, "%s_avatar", luaL_checkstring(state, 1));
    return 1;
}

// window

int HasBorders(lua_State* state)
{
    CScreenManager* screens = CheckGame(state).m_pScreenManager;
    // A missing screen manager or borders screen ends as null and is reported as false, not as an
    // error.
    const auto* borders =
        screens ? dynamic_cast<const CInGameBorders*>(screens->FindScreen(CInGameBorders::ScreenName))
                : nullptr;
    lua_pushboolean(state, borders && borders->IsShown());
    return 1;
}

// These arrays have no closing null entry, which luaL_setfuncs needs, so they cannot be passed to
// it as they are.
constexpr luaL_Reg ProfileFunctions[] = {
    {"get_zedezomoney_multiplier", GetZedezoMoneyMultiplier},
    {"get_collectible_currency", GetCollectibleCurrency},
    {"get_collectible_reward_index", GetCollectibleRewardIndex},
    {"give_collectible_currency", GiveCollectibleCurrency},
    {"save", SaveProfile},
    {"set_collectible_reward_index", SetCollectibleRewardIndex},
    {"try_spend_collectible_currency", TrySpendCollectibleCurrency},
};
constexpr luaL_Reg ScreenFunctions[] = {{"kill", KillScreen}};
constexpr luaL_Reg SfxFunctions[] = {{"play", PlaySound}};
constexpr luaL_Reg SpecialEventFunctions[] = {
    {"give_collectible_reward", GiveCollectibleReward},
    {"show_collectible_popup", ShowCollectiblePopup},
};
constexpr luaL_Reg UiFunctions[] = {
    {"make_scissor", MakeScissor},
    {"set_scissor_enabled", SetScissorEnabled},
    {"get_agent_avatar_icon", GetAgentAvatarIcon},
    {"get_tower_avatar_icon", GetTowerAvatarIcon},
};
constexpr luaL_Reg WindowFunctions[] = {{"has_borders", HasBorders}};

// The new libraries first, then the engine's that the game adds to.
const SScriptLibrary GameLibraries[] = {
    {"profile", ProfileFunctions}, {"screen", ScreenFunctions},
    {"sfx", SfxFunctions},         {"special_events", SpecialEventFunctions},
    {"ui", UiFunctions},           {"window", WindowFunctions},
};
} // namespace

void RegisterGameScriptLibraries(lua_State* state)
{
    if (!state)
        return;
    // Forgotten first, so that requiring them opens them again: the game's functions join the
    // engine's tables, which stay the globals.
    luaL_getsubtable(state, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    for (const SScriptLibrary& library : GameLibraries)
    {
        // setfield pops the nil again, so the table of loaded modules is back on top for the next
        // name.
        lua_pushnil(state);
        lua_setfield(state, -2, library.name);
    }
    // Takes the table of loaded modules off, leaving the stack as it was found.
    lua_pop(state, 1);
    RequireScriptLibraries(state, GameLibraries,
                           [](lua_State* s)
                           {
                               const char* name = luaL_checkstring(s, 1);
                               // One opener serves all the libraries by looking its name up. The
                               // result is used without a test, so it must run only for names in
                               // GameLibraries.
                               return ExtendScriptLibrary(s, name,
                                                          FindScriptLibrary(GameLibraries, name)->functions);
                           });
}
