#pragma once

#include "Events/Event.h"
#include "Events/Observer.h"
#include "Networking/PrivateGame/PrivateGameInterface.h"

#include <cstdint>
#include <functional>
#include <string>

// Carries the invite code service's answer into the next frame.
class InviteCodeEvent : public IEvent
{
};

// Private games by a six-letter code that the host passes on by any means: the first three
// letters (A to J) from the time of day, the last three (K to Z) from the service's generator.
// Whoever knows the code joins the host's match, named "wm_" and the code. Main thread only.
class InviteCodeInterface : public CPrivateGameInterface, public CObserver<InviteCodeEvent>
{
public:
    static constexpr int32_t Type = 5;
    static constexpr const char* IDPrefix = "wm_";
    static constexpr const char* LocalName = "PLAYER";

    using RandomSource = std::function<uint32_t()>;
    using WallClock = std::function<uint32_t()>;

    // The clock gives whole seconds since 1970 (UTC): the application's sample of its frame.
    InviteCodeInterface(CEventManager* events, RandomSource random, WallClock clock);
    ~InviteCodeInterface() override;

    // The code of the second t (seconds since 1970, UTC), its last letters from the generator.
    static std::string MakeInviteCode(uint32_t t, const RandomSource& random);

    // Makes a new code and calls done with the prefixed id in the next frame's queued events.
    void ShowInviteInterface(const std::string& text, const tInviteCompletedCallback& done,
                             uint32_t options) override;
    void SendSocialGameInvite(const std::string&, const std::vector<std::string>&,
                              const tInviteCompletedCallback&) override
    {
    }
    bool IsAvailable() const override { return true; }
    void Disconnect() override {}
    void DismissInviteInterface() override {}
    std::string GetLocalPlayerID() const override { return GetIDPrefix() + m_InviteCode; }
    // Any id, unchecked, as a player called "Player".
    SPrivateGamePlayer GetPlayerInfo(const std::string& id) const override;
    std::string GetLocalPlayerName() const override { return m_LocalName; }
    std::string GetInviteCode() const override { return m_InviteCode; }

    void HandleEvent(InviteCodeEvent* event) override;

private:
    CEventManager* m_pEvents;
    RandomSource m_Random;
    WallClock m_Clock;
    std::string m_LocalName = LocalName;
    std::string m_InviteCode;
};
