#pragma once

#include "Events/Event.h"
#include "Math/RGBA.h"
#include "Networking/WMAPI/SpecialEvents.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CBaseFileIO;
class CEventManager;
class CGameSystemPointers;

// The specials were rebuilt from the special events.
class CSpecialsLoadedEvent : public IEvent
{
};

// One special in force: a currency multiplier, an offer or a menu tile, under its type code.
struct SSpecial
{
    int32_t uid = 0;
    int32_t type = 0;
    float modifier = 1.0f;
    std::string icon; // sprite or layout file of the tile
    std::string text; // LOC id or text of the tile
    CRGBA colour{72, 185, 255, 255};
    std::string extraText;
    bool hasTimer = false;
    uint64_t endTime = 0; // UTC ms
    std::vector<std::string> ids;
};

// The specials in force right now, one per type code. Prices and rewards ask it for their
// multipliers: zedezo money by ZedezoMoneyModify, tokens by TokensModify; offers are on while
// their modifier is not 0. Holds the specials added by code, the one the player's booster
// subscription and reward multiplier give, and those of the server's active events, read from the
// event list whenever the remote settings are handled. One per process.
class CSpecialsManager
{
public:
    static constexpr int32_t ZedezoMoneyModify = 101;
    static constexpr int32_t TokensModify = 111;
    static constexpr const char* BoosterSubscription = "zlt5zedezomoneybooster_sub";
    static constexpr const char* MultiplierIcon = "mm_multiplier_icon.json";

    // A rebuild that waits longer than this for the settings' refresh comes from the loaded list.
    static constexpr int64_t ReloadWaitMS = 30'000;

    static CSpecialsManager* GetInstance();

    // The registry whose profile the subscription specials come from, its file IO and event
    // manager, and the game's id (null pointers let go of them).
    void Init(CGameSystemPointers* pointers, const std::string& gameID);

    // The code of a metadata "type" ("ZedezoMoneyModify" 101, ...); 0 for any other text.
    static int32_t GetSpecialTypeFromString(const std::string& type);

    // The stored special's modifier; without one, 0 for the offers and tiles (codes 112, 113,
    // 150-153, 200-206) and 1 for every other code. Any thread.
    float GetModifier(uint32_t code) const;
    // A copy of the stored special of the code.
    std::optional<SSpecial> GetSpecial(int32_t code) const;
    // Stores a copy under the code, replacing what was there.
    void AddSpecial(const SSpecial& special, int32_t code);
    void RemoveSpecial(int32_t code);
    void ClearSpecials();

    // The specials the menu may advertise: the offers and tiles, and a zedezo-money multiplier of
    // 2 or more.
    static bool IsDisplayedSpecial(const SSpecial& special);
    // Copies of the displayed specials, by ascending code.
    std::vector<SSpecial> GetDisplayedSpecials() const;

    // Rebuilds the list after the player's subscriptions or reward multiplier changed: the
    // zedezo-money special is the reward multiplier, times 1.5 with the booster subscription;
    // the event specials follow from the settings' refresh it starts (of settings that came
    // once, on a reachable device), or else at once from the loaded event list.
    void ApplySubscriptionSpecials();
    // Adds the specials of the event list's active events (at the server's time), then the list
    // is complete: the latch clears and CSpecialsLoadedEvent is queued. Nothing before Init.
    void LoadSpecialsFromEvents();
    // Adds the special an event's metadata describes (a later one of its code replaces it);
    // nothing for a metadata it cannot read or a type without a code.
    void AddSpecialFromEvent(const CSpecialEvents::SpecialEvent& event);
    // Each frame: a rebuild that has waited ReloadWaitMS of the device clock for the refresh comes
    // from the loaded event list.
    void ProcessReloadWait();

    // Set while the list waits to be rebuilt from the server's events; the menu shows no special
    // tiles meanwhile.
    bool m_bReloadPending = false;

private:
    CSpecialsManager() = default;

    // The zedezo-money special of the booster subscription and the reward multiplier.
    void AddSubscriptionSpecial();
    // The special of the first event of the type active at now (a copy of its record).
    void AddActiveEventSpecial(const char* type, uint64_t now);

    CGameSystemPointers* m_pPointers = nullptr;
    CBaseFileIO* m_pFileIO = nullptr;
    CEventManager* m_pEventManager = nullptr;
    bool m_bInitialised = false;
    std::string m_GameID;
    // When the pending rebuild began waiting for the refresh (device clock, ms).
    int64_t m_ReloadSinceMS = 0;
    std::map<int32_t, SSpecial> m_specials;
    mutable std::mutex m_mutex;
};
