/*
 * Hands out invite codes: ShowInviteInterface makes a code, keeps the callback and queues an
 * event, and HandleEvent then calls back with the prefixed id, so the answer comes through the
 * event queue.
 */
#include "Networking/PrivateGame/InviteCodeInterface.h"

InviteCodeInterface::InviteCodeInterface(CEventManager* events, RandomSource random, WallClock clock)
    : CPrivateGameInterface(Type, IDPrefix), m_pEvents(events), m_Random(std::move(random)),
      m_Clock(std::move(clock))
{
    Subscribe(events);
}

InviteCodeInterface::~InviteCodeInterface() = default;

std::string InviteCodeInterface::MakeInviteCode(uint32_t t, const RandomSource& random)
{
    std::string code;
    // The time of day alone decides the first half.
    uint32_t b = (t % 86400u + 10101u) % 1000u;
    // The digits are taken lowest first: for t = 3661, b is 13762 % 1000 = 762, which gives C, G,
    // H. The zero-based digits map 0 to A and 9 to J.
    for (int i = 0; i < 3; ++i, b /= 10)
        code += static_cast<char>('A' + b % 10);
    for (int i = 0; i < 3; ++i)
        code += static_cast<char>('K' + random() % 16);
    return code;
}

void InviteCodeInterface::ShowInviteInterface(const std::string&, const tInviteCompletedCallback& done,
                                              uint32_t)
{
    m_InviteCode = MakeInviteCode(m_Clock(), m_Random);
    m_InviteCallback = done;
    if (m_pEvents)
        m_pEvents->QueueEvent(new InviteCodeEvent());
}

SPrivateGamePlayer InviteCodeInterface::GetPlayerInfo(const std::string& id) const
{
    return {.id = id, .name = "Player", .type = Type, .flag = true};
}

void InviteCodeInterface::HandleEvent(InviteCodeEvent*)
{
    if (m_InviteCallback)
        m_InviteCallback({GetLocalPlayerID()});
}
