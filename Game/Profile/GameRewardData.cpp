/*
 * Reads a reward from JSON, describes it as text or icons, merges rewards and pays them into a
 * player's profile. Reading is tolerant: a malformed entry is logged and dropped while the rest of
 * the reward stands. Amounts read lie between 0 and the largest int32, and sums saturate, so
 * merging large rewards does not wrap round to a negative value. The system pointers may be null
 * in each function that takes them, at the cost of whatever needed them, such as the localised
 * text.
 */
#include "Game/Profile/GameRewardData.h"

#include "Events/EventManager.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Profile/SpecialItems.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "IAP/StoreInterface.h"
#include "Loc/Loc.h"
#include "Math/Saturating.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace
{
constexpr uint32_t ZedezoMoneyText = 418;
constexpr uint32_t TokensText = 373;
constexpr uint32_t MultiplierDaysText = 2919;
// The multiplier's duration is kept in hours but described in days.
constexpr int32_t HoursPerDay = 24;
// The display's layout, in points before its scale.
constexpr const char* IconSheet = "shared_sheet";
constexpr float IconSpacing = 60.0f;
constexpr float IconY = -14.0f;
constexpr float TextY = 16.0f;

void LogError(const std::string& message)
{
    SKY_LOG("JSON Error : CGameRewardData : %s", message);
}

// An optional key; a value of the wrong type is logged and reads as missing.
template <typename T> bool ReadOptional(const json_spirit::mObject& object, const std::string& key, T& out)
{
    // Catching here limits a wrong type to its own key; otherwise the exception would end the
    // reading of the whole reward.
    try
    {
        return GetValueFromObject(&object, out, key);
    }
    catch (const JSON_PropertyException& error)
    {
        LogError(error.what());
        return false;
    }
}

// A count or amount: negative reads as 0, beyond int32 as its largest value.
void ReadAmount(const json_spirit::mObject& object, const std::string& key, int32_t& out)
{
    // Read as 64 bits so that a value too large for int32 reaches the cast intact: 5000000000
    // becomes 2147483647, and -5 becomes 0. A missing key leaves the output as it was.
    int64_t value = 0;
    if (ReadOptional(object, key, value))
        out = SaturatingCast<int32_t>(std::max<int64_t>(value, 0));
}

// Without a factory there are no definitions to check against, so a known name is enough. Type 0
// is what BitOfName gives for an unknown name.
bool HasTowerDefinition(uint64_t type, CGameSystemPointers* pointers)
{
    CTowerFactory* definitions = pointers ? pointers->m_pTowerFactory : nullptr;
    return type != 0 && (!definitions || definitions->GetTowerInfo(type));
}

// [{"Type": tower name, "Amount": count}, ...]; repeated names add up.
void ReadTowerCounts(const json_spirit::mObject& object, const std::string& key,
                     CGameSystemPointers* pointers, std::map<uint64_t, int32_t>& counts)
{
    json_spirit::mArray entries;
    if (!ReadOptional(object, key, entries))
        return;
    for (const json_spirit::mValue& entry : entries)
    {
        if (entry.type() != json_spirit::obj_type)
        {
            LogError(key + " holds an entry that is not an object");
            continue;
        }
        std::string name;
        int32_t amount = 0;
        // The amount's presence is tested separately because ReadAmount does not report a missing
        // key.
        if (!ReadOptional(entry.get_obj(), "Type", name) || !entry.get_obj().contains("Amount"))
        {
            LogError(key + " holds an entry without \"Type\" or \"Amount\"");
            continue;
        }
        ReadAmount(entry.get_obj(), "Amount", amount);
        const uint64_t type = BitOfName(TowerType::Names, name);
        if (!HasTowerDefinition(type, pointers))
        {
            LogError(StringHelper::Format("%s names '%s', which is no tower", key, name));
            continue;
        }
        // A type not yet in the map starts at 0, so entries of 2 and 3 for the same tower give 5.
        counts[type] = SaturatingAdd(counts[type], amount);
    }
}

// Saturates, because a plain sum of large counts could overflow.
int32_t Total(const std::map<uint64_t, int32_t>& counts)
{
    return std::accumulate(counts.begin(), counts.end(), 0,
                           [](int32_t sum, const auto& entry) { return SaturatingAdd(sum, entry.second); });
}

void AddCounts(std::map<uint64_t, int32_t>& counts, const std::map<uint64_t, int32_t>& more)
{
    for (const auto& [type, count] : more)
        counts[type] = SaturatingAdd(counts[type], count);
}
} // namespace

CGameRewardData CGameRewardData::ReadFromJSON(const json_spirit::mObject& object,
                                              CGameSystemPointers* pointers, bool applyDoubling)
{
    // Keys missing from the object leave the record's defaults in place.
    CGameRewardData reward;
    ReadAmount(object, "ZedezoMoney", reward.ZedezoMoney);
    ReadAmount(object, "Tokens", reward.Tokens);
    ReadAmount(object, "MultiplyZedezoMoney_Multiplier", reward.MultiplyZedezoMoney_Multiplier);
    ReadAmount(object, "MultiplyZedezoMoney_Hours", reward.MultiplyZedezoMoney_Hours);
    std::string specialItem;
    if (ReadOptional(object, "SpecialItem", specialItem))
    {
        // A negative result means no special item, and AwardToProfile then grants none.
        reward.SpecialItem = SpecialItemFromName(specialItem);
        if (reward.SpecialItem < 0)
            LogError("no special item is named '" + specialItem + "'");
    }
    ReadTowerCounts(object, "Agents", pointers, reward.Agents);
    ReadTowerCounts(object, "Towers", pointers, reward.Towers);

    // Doubles the money, and nothing else, while the store has purchases switched off: 500 becomes
    // 1000. Without a store the amount stays as read.
    const CStoreInterface* store = pointers ? pointers->m_pStore : nullptr;
    if (applyDoubling && store && !store->m_bPurchasesEnabled)
        reward.ZedezoMoney = SaturatingAdd(reward.ZedezoMoney, reward.ZedezoMoney);
    return reward;
}

// Falls back to the given type when it has no pro version, when there is no profile or when its XP
// is not at the maximum, so the caller can use the result directly.
uint64_t CGameRewardData::GetProAgentIfUnlocked(uint64_t type, CGameSystemPointers* pointers)
{
    const uint64_t pro = TowerType::ProVersion(type);
    const CPlayerProfileV1* profile = pointers ? pointers->m_pPlayerProfile : nullptr;
    return pro != 0 && profile && profile->HasMaxTowerXP(type) ? pro : type;
}

std::string CGameRewardData::GetRewardText(const CGameRewardData& reward, CGameSystemPointers* pointers,
                                           bool details)
{
    const CLoc* loc = pointers ? pointers->m_pLoc : nullptr;
    if (!loc)
    {
        SKY_LOG("No localisation to describe a reward with");
        return {};
    }
    std::vector<std::string> parts;
    if (reward.ZedezoMoney > 0)
        parts.push_back(StringHelper::Format("%d %s", reward.ZedezoMoney, loc->GetText(ZedezoMoneyText)));
    if (reward.Tokens > 0)
        parts.push_back(StringHelper::Format("%d %s", reward.Tokens, loc->GetText(TokensText)));
    // The short form names money and tokens only; agents, towers and the multiplier need the
    // details flag.
    if (details)
    {
        for (const auto* counts : {&reward.Agents, &reward.Towers})
            for (const auto& [type, count] : *counts)
            {
                const char* name = NameOfBit(TowerType::Names, type);
                // The tower's name is placed inside the text key, so each tower needs a singular
                // and a plural text: a count of 1 uses the first, 3 the second.
                const char* key = count == 1 ? "LOC_%s_TOWER" : "LOC_%s_TOWER_PLURAL";
                if (name && count > 0)
                    parts.push_back(
                        StringHelper::Format("%dx %s", count, loc->GetText(StringHelper::Format(key, name))));
            }
        // Integer division gives whole days, rounded down: 60 hours are shown as 2.
        if (reward.MultiplyZedezoMoney_Hours > 0)
            parts.push_back(StringHelper::FormatDataPattern(loc->GetText(MultiplierDaysText),
                                                            reward.MultiplyZedezoMoney_Hours / HoursPerDay));
    }
    std::string text;
    // The separator goes before each part except the first, so none is left at the end.
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

CBasePositionableObject* CGameRewardData::CreateRewardDisplay(float scale, const CGameRewardData& reward,
                                                              CGameSystemPointers* pointers,
                                                              const std::shared_ptr<CFont>& font)
{
    struct SAmount
    {
        const char* icon;
        std::string text;
    };
    // Money, tokens and the multiplier each get a place in the row; agents, towers and the special
    // item are not shown here.
    std::vector<SAmount> amounts;
    if (reward.ZedezoMoney > 0)
        amounts.push_back({"zedezo_money_icon_shared", StringHelper::Format("$%d", reward.ZedezoMoney)});
    if (reward.Tokens > 0)
        amounts.push_back({"tokens_icon_shared", StringHelper::Format("%d", reward.Tokens)});
    if (reward.MultiplyZedezoMoney_Hours > 0)
        amounts.push_back({"mm_multiplier_icon_shared",
                           StringHelper::Format("x%d", reward.MultiplyZedezoMoney_Multiplier)});

    CTextureManager* textures = pointers ? pointers->m_pTextureManager : nullptr;
    // Nothing here keeps this pointer, so the caller takes over the display. A reward with nothing
    // to show gives an object without children, not null.
    auto* display = new CBasePositionableObject();
    display->SetScale(scale, scale);
    // Centres the row on the display's origin: three amounts stand at -60, 0 and 60, two at -30
    // and 30. The empty case is handled apart because size() - 1 is unsigned and would wrap round.
    const float firstX =
        amounts.empty() ? 0.0f : -0.5f * IconSpacing * static_cast<float>(amounts.size() - 1);
    for (size_t i = 0; i < amounts.size(); ++i)
    {
        const float x = firstX + IconSpacing * static_cast<float>(i);
        // A missing sprite costs only the icon; the text still appears in its place.
        SSpriteInfo* icon = textures ? textures->GetSpriteInfoPtr(IconSheet, amounts[i].icon) : nullptr;
        if (icon)
            display->AddChild(new CSprite(icon, false, x, IconY));
        else
            SKY_LOG("No sprite %s to show a reward with", amounts[i].icon);
        if (font)
            display->AddChild(new CTextObject(CVec2(x, TextY), font, amounts[i].text));
    }
    return display;
}

void CGameRewardData::AwardToProfile(CPlayerProfileV1* profile, CGameSystemPointers* pointers) const
{
    if (!profile)
    {
        SKY_LOG("A reward was given to no profile");
        return;
    }
    if (ZedezoMoney > 0)
        profile->AddZedezoMoney(ZedezoMoney, true);
    if (Tokens > 0)
        profile->AddTokens(Tokens);
    // Unlike the amounts around it, the multiplier is passed on untested, so the profile also
    // receives zeros.
    profile->AddRewardZedezoMoneyMultiplier(MultiplyZedezoMoney_Multiplier, MultiplyZedezoMoney_Hours);
    // The range test keeps the shift valid, as shifting by a negative number is undefined. Setting
    // a bit twice changes nothing, so an item already owned stays owned.
    if (SpecialItem >= 0 && SpecialItem < SpecialItemCount)
        profile->SpecialItems |= uint64_t(1) << SpecialItem;
    // Agents are exchanged for their pro version where the player has earned it; the towers below
    // are added as they are.
    for (const auto& [type, count] : Agents)
        if (count > 0)
            profile->AddToTowerInventory(GetProAgentIfUnlocked(type, pointers), static_cast<uint32_t>(count));
    for (const auto& [type, count] : Towers)
        if (count > 0)
            profile->AddToTowerInventory(type, static_cast<uint32_t>(count));

    // Sent after the additions, because the events carry the profile's new totals and not the
    // amounts awarded.
    if (CEventManager* events = pointers ? pointers->m_pEventManager : nullptr)
    {
        if (ZedezoMoney > 0)
            events->SendEvent(new CZedezoMoneyUpdated(profile->ZedezoMoney));
        if (Tokens > 0)
            events->SendEvent(new CTokensUpdated(profile->Tokens));
    }
    CSpecialsManager::GetInstance()->ApplySubscriptionSpecials();
}

void CGameRewardData::Add(const CGameRewardData& other)
{
    ZedezoMoney = SaturatingAdd(ZedezoMoney, other.ZedezoMoney);
    Tokens = SaturatingAdd(Tokens, other.Tokens);
    // The larger multiplier wins while the hours add up: x2 for 24 hours and x3 for 48 give x3 for
    // 72.
    MultiplyZedezoMoney_Multiplier =
        std::max(MultiplyZedezoMoney_Multiplier, other.MultiplyZedezoMoney_Multiplier);
    MultiplyZedezoMoney_Hours = SaturatingAdd(MultiplyZedezoMoney_Hours, other.MultiplyZedezoMoney_Hours);
    AddCounts(Agents, other.Agents);
    AddCounts(Towers, other.Towers);
    // A reward holds one special item, so its own is kept and the other's is taken only when it
    // has none.
    if (SpecialItem == -1)
        SpecialItem = other.SpecialItem;
}

// Totals are compared instead of map sizes, so a tower listed with a count of 0 does not make the
// reward count as filled.
bool CGameRewardData::IsEmpty() const
{
    return ZedezoMoney == 0 && Tokens == 0 && Total(Agents) == 0 && Total(Towers) == 0;
}
