/*
 * Credits and debits zedezo money and tokens, and runs a timed multiplier for zedezo rewards.
 * Credits saturate instead of wrapping, and a spend checks the balance first, so a refused one
 * changes nothing and reports nothing. The multiplier is a factor with an end time in server
 * seconds, and asking whether it is active also resets it once it has expired. AddZedezoMoney does
 * not apply that factor itself.
 */
#include "Game/Profile/PlayerProfileV1.h"

#include "Analytics/JZAnalytics.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Profile/ProfileEvents.h"
#include "Math/Saturating.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int64_t SecondsPerHour = 3600;

// amount × modifier, truncated and held to the range of zedezo money; 0 for a product that is
// not a positive number.
uint32_t Multiplied(int64_t amount, float modifier)
{
    const double product = std::trunc(static_cast<double>(amount) * modifier);
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // gives 0.
    if (!(product > 0.0))
        return 0;
    constexpr double limit = std::numeric_limits<uint32_t>::max();
    // The bound is tested before the cast because converting a double outside the uint32_t range
    // is undefined behaviour.
    return product >= limit ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(product);
}
} // namespace

// Returns what was really credited, which is less than the modified amount when the balance hits
// its ceiling: with room for 30 and 50 wanted, it adds, announces and returns 30.
uint32_t CPlayerProfileV1::AddZedezoMoney(int64_t amount, bool announce)
{
    if (amount <= 0)
        return 0;
    const uint32_t wanted =
        Multiplied(amount, CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify));
    const uint32_t before = ZedezoMoney;
    ZedezoMoney = SaturatingAdd(ZedezoMoney, wanted);
    const uint32_t added = ZedezoMoney - before;
    if (announce && added > 0)
        SendEvent(new CZedezoMoneyEarned(added));
    return added;
}

bool CPlayerProfileV1::SpendZedezoMoney(uint32_t amount, const std::string& description,
                                        const std::string& place)
{
    if (ZedezoMoney < amount)
        return false;
    ZedezoMoney -= amount;
    SAnalyticsEvent event("Spent MM");
    event.AddParameter("Cost", StringHelper::Format("%u", amount));
    event.AddParameter("Description", description);
    event.AddParameter("Map", place);
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, 2);
    return true;
}

// Skips the modifier and the earned event, so the exact price goes back unless the balance
// saturates.
void CPlayerProfileV1::RefundZedezoMoney(uint32_t amount)
{
    ZedezoMoney = SaturatingAdd(ZedezoMoney, amount);
}

void CPlayerProfileV1::AddTokens(int64_t amount)
{
    if (amount <= 0)
        return;
    Tokens = SaturatingAdd(Tokens, static_cast<uint64_t>(amount));
    TotalTokensEarned = SaturatingAdd(TotalTokensEarned, static_cast<uint64_t>(amount));
}

bool CPlayerProfileV1::SpendTokens(uint32_t amount)
{
    if (Tokens < amount)
        return false;
    Tokens -= amount;
    SendEvent(new CTokensUpdated(Tokens));
    return true;
}

bool CPlayerProfileV1::IsRewardZedezoMoneyMultiplierActive()
{
    const int64_t now = m_clock->GetServerTimeMs() / 1000;
    if (RewardZedezoMoneyMultiplier > 1 && RewardZedezoMoneyMultiplierEnd > now)
        return true;
    RewardZedezoMoneyMultiplier = 1;
    RewardZedezoMoneyMultiplierEnd = 0;
    return false;
}

int32_t CPlayerProfileV1::GetRewardZedezoMoneyMultiplier()
{
    return IsRewardZedezoMoneyMultiplierActive() ? RewardZedezoMoneyMultiplier : 1;
}

void CPlayerProfileV1::AddRewardZedezoMoneyMultiplier(int32_t multiplier, int32_t hours)
{
    if (multiplier <= 1 || hours <= 0)
        return;
    const int64_t now = m_clock->GetServerTimeMs() / 1000;
    const bool active = IsRewardZedezoMoneyMultiplierActive();
    // While a boost runs, the higher factor wins and the new hours are added to its end: x2 with 1
    // hour left plus x3 for 2 hours becomes x3 for 3 hours.
    RewardZedezoMoneyMultiplier = active ? std::max(RewardZedezoMoneyMultiplier, multiplier) : multiplier;
    const int64_t from = active ? std::max(now, RewardZedezoMoneyMultiplierEnd) : now;
    RewardZedezoMoneyMultiplierEnd = SaturatingAdd(from, static_cast<int64_t>(hours) * SecondsPerHour);
}
