#include "Networking/PrivateGame/InviteCodeInterface.h"

#include "Events/EventManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A generator that counts up from its start.
struct CountingRandom
{
    uint32_t next = 0;
    uint32_t operator()() { return next++; }
};

// A service that is signed in or not, by its own name.
class NamedService : public CPrivateGameInterface
{
public:
    NamedService(int32_t type, std::string name, bool available)
        : CPrivateGameInterface(type, "t_"), m_Name(std::move(name)), m_bAvailable(available)
    {
    }
    void ShowInviteInterface(const std::string&, const tInviteCompletedCallback&, uint32_t) override {}
    void SendSocialGameInvite(const std::string&, const std::vector<std::string>&,
                              const tInviteCompletedCallback&) override
    {
    }
    bool IsAvailable() const override { return m_bAvailable; }
    void Disconnect() override {}
    void DismissInviteInterface() override {}
    std::string GetLocalPlayerID() const override { return "t_me"; }
    SPrivateGamePlayer GetPlayerInfo(const std::string& id) const override { return {id, m_Name, 0, true}; }
    std::string GetLocalPlayerName() const override { return m_Name; }
    std::string GetInviteCode() const override { return ""; }

private:
    std::string m_Name;
    bool m_bAvailable;
};
} // namespace

// The first half comes from the time of day alone, units digit first; the second from the generator.
TEST(InviteCodes, TheTimeOfDayGivesTheFirstLettersAndTheGeneratorTheLast)
{
    const struct
    {
        uint32_t t;
        uint32_t random;
        const char* code;
    } cases[] = {
        {0, 0, "BABKLM"},           // midnight: b = 101
        {899, 0, "AAAKLM"},         // b = 0
        {86400 + 899, 0, "AAAKLM"}, // another day, the same time
        {123, 15, "ECCZKL"},        // b = 224; 15, 16, 17 give Z, K, L
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(InviteCodeInterface::MakeInviteCode(c.t, CountingRandom{c.random}), c.code);
    }
}

// The code is made at once; the callback hears of it in the next frame's queued events, as often
// as the interface was shown, each time with the latest code.
TEST(InviteCodes, ShownTwiceBeforeAFrameCallsBackTwiceWithTheSecondCode)
{
    CEventManager events;
    uint32_t now = 0;
    InviteCodeInterface codes(&events, CountingRandom{}, [&now] { return now; });
    EXPECT_EQ(codes.GetInviteCode(), "");
    EXPECT_EQ(codes.GetLocalPlayerID(), "wm_");
    EXPECT_EQ(codes.GetType(), 5);
    EXPECT_TRUE(codes.IsAvailable());

    std::vector<std::vector<std::string>> heard;
    const tInviteCompletedCallback done = [&heard](const std::vector<std::string>& ids) { heard.push_back(ids); };
    codes.ShowInviteInterface("", done, 0);
    EXPECT_EQ(codes.GetInviteCode(), "BABKLM");
    now = 899;
    codes.ShowInviteInterface("", done, 0);
    EXPECT_TRUE(heard.empty());
    events.ProcessQueuedEvents();
    const std::vector<std::string> second{"wm_AAANOP"};
    EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{second, second}));
    EXPECT_EQ(codes.GetLocalPlayerID(), "wm_AAANOP");
    EXPECT_TRUE(codes.IsServicePlayerID("wm_AAANOP"));
    EXPECT_FALSE(codes.IsServicePlayerID("gc_1"));
}

// Any id, with or without the prefix, names a player called "Player" of this service.
TEST(InviteCodes, PlayerInfoTakesAnyIdAsItStands)
{
    CEventManager events;
    InviteCodeInterface codes(&events, CountingRandom{}, [] { return 0u; });
    for (const char* id : {"x", "wm_ABCKLM", ""})
    {
        const SPrivateGamePlayer player = codes.GetPlayerInfo(id);
        EXPECT_EQ(player.id, id);
        EXPECT_EQ(player.name, "Player");
        EXPECT_EQ(player.type, 5);
        EXPECT_TRUE(player.flag);
    }
    // With no callback ever given, the event does nothing.
    events.QueueEvent(new InviteCodeEvent());
    events.ProcessQueuedEvents();
}

// The partner sees the name of the first signed-in service by key, else "PLAYER".
TEST(InviteCodes, TheCoopPlayerNameComesFromTheFirstAvailableService)
{
    NamedService friends(1, "Friend", false), codes(5, "Coder", true), early(0, "Early", true),
        late(6, "Late", true);
    EXPECT_EQ(GetPrivateGamePlayerName({}), "PLAYER");
    EXPECT_EQ(GetPrivateGamePlayerName({{1, &friends}}), "PLAYER");
    EXPECT_EQ(GetPrivateGamePlayerName({{1, &friends}, {5, &codes}}), "Coder");
    EXPECT_EQ(GetPrivateGamePlayerName({{0, &early}, {5, &codes}}), "Early");
    EXPECT_EQ(GetPrivateGamePlayerName({{6, &late}}), "PLAYER");
}
