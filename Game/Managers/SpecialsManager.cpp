#include "Game/Managers/SpecialsManager.h"

#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"

namespace
{
// Offers and tiles are off until a special switches them on.
bool IsOffWhenAbsent(uint32_t code)
{
    return code == 112 || code == 113 || (code >= 150 && code <= 153) || (code >= 200 && code <= 206);
}
} // namespace

CSpecialsManager* CSpecialsManager::GetInstance()
{
    static CSpecialsManager instance;
    return &instance;
}

void CSpecialsManager::Init(CGameSystemPointers* pointers, const std::string&)
{
    m_pPointers = pointers;
}

float CSpecialsManager::GetModifier(uint32_t code) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_specials.find(static_cast<int32_t>(code));
    if (found != m_specials.end())
        return found->second.modifier;
    return IsOffWhenAbsent(code) ? 0.0f : 1.0f;
}

std::optional<SSpecial> CSpecialsManager::GetSpecial(int32_t code) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_specials.find(code);
    return found == m_specials.end() ? std::nullopt : std::optional<SSpecial>(found->second);
}

void CSpecialsManager::AddSpecial(const SSpecial& special, int32_t code)
{
    std::lock_guard lock(m_mutex);
    m_specials[code] = special;
}

void CSpecialsManager::RemoveSpecial(int32_t code)
{
    std::lock_guard lock(m_mutex);
    m_specials.erase(code);
}

void CSpecialsManager::ClearSpecials()
{
    std::lock_guard lock(m_mutex);
    m_specials.clear();
}

bool CSpecialsManager::IsDisplayedSpecial(const SSpecial& special)
{
    switch (special.type)
    {
    case ZedezoMoneyModify:
        return special.modifier >= 2.0f;
    case TokensModify:
    case 112:
    case 113:
    case 150:
    case 151:
    case 152:
    case 153:
    case 203:
    case 206:
        return true;
    default:
        return false;
    }
}

std::vector<SSpecial> CSpecialsManager::GetDisplayedSpecials() const
{
    std::lock_guard lock(m_mutex);
    std::vector<SSpecial> displayed;
    for (const auto& [code, special] : m_specials)
        if (IsDisplayedSpecial(special))
            displayed.push_back(special);
    return displayed;
}

void CSpecialsManager::ApplySubscriptionSpecials()
{
    if (m_bReloadPending)
        return;
    // An expired multiplier or a lapsed subscription must not outlive this call.
    ClearSpecials();
    CPlayerProfileV1* profile = m_pPointers ? m_pPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    const bool owned = profile->HasPremiumUpgrade(BoosterSubscription);
    const bool active = profile->IsRewardZedezoMoneyMultiplierActive();
    if (!owned && !active)
        return;
    SSpecial special;
    special.type = ZedezoMoneyModify;
    special.icon = MultiplierIcon;
    const float multiplier = static_cast<float>(profile->GetRewardZedezoMoneyMultiplier());
    special.modifier = owned ? multiplier * 1.5f : multiplier;
    AddSpecial(special, ZedezoMoneyModify);
}
