/*
 * Keeps what the player has bought and what is switched on: premium products and upgrades,
 * subscriptions, specialties, lab items and mastery. For products and specialties the purchase and
 * its activation are stored apart, so switching one off does not lose it. Registering a product
 * also switches on the upgrade of the same id, and a specialty has to be added before it can be
 * levelled or made active. An empty id is logged and adds nothing.
 */
#include "Game/Profile/PlayerProfileV1.h"

#include "Game/Profile/FakeSubscriptionManager.h"
#include "Game/Profile/IdList.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/Logger.h"

#include <algorithm>

namespace
{
constexpr int32_t MinSpecialtyLevel = 1;
constexpr int32_t MaxSpecialtyLevel = 4;
} // namespace

void CPlayerProfileV1::RegisterPremiumProduct(const std::string& id)
{
    if (id.empty())
    {
        SKY_LOG("RegisterPremiumProduct: no product id");
        return;
    }
    IdList::Add(PremiumProducts, id);
    AddPremiumUpgrade(id, true);
}

bool CPlayerProfileV1::HasRegisteredPremiumProduct(std::string_view id) const
{
    return std::find(PremiumProducts.begin(), PremiumProducts.end(), id) != PremiumProducts.end();
}

// Switching off touches only PremiumUpgrades. A registered product keeps its id in
// PremiumProducts, so its upgrade can be switched on again later.
void CPlayerProfileV1::AddPremiumUpgrade(const std::string& id, bool on)
{
    if (id.empty())
        SKY_LOG("AddPremiumUpgrade: no product id");
    else if (on)
    {
        IdList::Add(PremiumUpgrades, id);
        // Sent after the list has changed, and also when the id was already listed.
        SendEvent(new CPremiumUpgradeAddedEvent);
    }
    else
        IdList::Remove(PremiumUpgrades, id);
}

bool CPlayerProfileV1::HasPremiumUpgrade(const std::string& id) const
{
    return IdList::Contains(PremiumUpgrades, id);
}

int64_t CPlayerProfileV1::GetSubscriptionExpiry(const std::string& id) const
{
    auto found = Subscriptions.find(id);
    if (found == Subscriptions.end())
        return 0;
    // The stored value is unsigned. One above INT64_MAX would turn negative in the cast and read
    // as long expired, so it is capped first.
    return static_cast<int64_t>(std::min<uint64_t>(found->second, INT64_MAX));
}

bool CPlayerProfileV1::IsSubscriptionAwardDue() const
{
    const CFakeSubscriptionManager* plans =
        m_pSystemPointers ? m_pSystemPointers->m_pFakeSubscriptions : nullptr;
    return plans && plans->IsAnyAwardDue();
}

int32_t CPlayerProfileV1::GetSpecialtyLevel(const std::string& name) const
{
    auto found = Specialties.find(name);
    return found == Specialties.end() ? 0 : found->second;
}

bool CPlayerProfileV1::HasSpecialty(const std::string& name) const
{
    return Specialties.contains(name);
}

// try_emplace leaves an existing entry alone: adding a level 3 specialty again does not drop it to
// 1.
void CPlayerProfileV1::AddSpecialty(const std::string& name)
{
    if (name.empty())
        SKY_LOG("AddSpecialty: no specialty name");
    else
        Specialties.try_emplace(name, MinSpecialtyLevel);
}

void CPlayerProfileV1::SetSpecialtyLevel(const std::string& name, int32_t level)
{
    auto found = Specialties.find(name);
    if (found == Specialties.end())
        SKY_LOG("SetSpecialtyLevel: '%s' is not bought", name);
    else
        found->second = std::clamp(level, MinSpecialtyLevel, MaxSpecialtyLevel);
}

bool CPlayerProfileV1::HasSpecialtyBuilding(const std::string& name) const
{
    return IdList::Contains(ActiveSpecialties, name);
}

void CPlayerProfileV1::SetSpecialtyActive(const std::string& name, bool on)
{
    // Removing first means a name switched on twice is still listed once; it moves to the end.
    IdList::Remove(ActiveSpecialties, name);
    if (on && HasSpecialty(name))
        ActiveSpecialties.push_back(name);
}

float& CPlayerProfileV1::GetLabXP(const std::string& name)
{
    if (!name.empty())
        return LabXP[name];
    SKY_LOG("GetLabXP: no lab item name");
    // Cleared on each such call, so a value written through an earlier reference does not come
    // back as XP.
    m_scratchXP = 0.0f;
    return m_scratchXP;
}

void CPlayerProfileV1::AddLabXP(const std::string& name, float amount)
{
    if (name.empty())
        SKY_LOG("AddLabXP: no lab item name");
    else
        AddExperience(LabXP, name, amount);
}

bool CPlayerProfileV1::IsLabItemActive(const std::string& name) const
{
    return IdList::Contains(LabItems, name);
}

void CPlayerProfileV1::SetLabItemActive(const std::string& name, bool active)
{
    if (name.empty())
        SKY_LOG("SetLabItemActive: no lab item name");
    else if (active)
        IdList::Add(LabItems, name);
    else
        IdList::Remove(LabItems, name);
}

void CPlayerProfileV1::SetMasteryLevel(int32_t level)
{
    Mastery.UnlockedLevel = std::clamp(level, 0, SMastery::MaxLevel);
}
