/*
 * Deals daily quests from a data table into a fixed number of slots, and expires, replaces and
 * pays them out. LoadQuestData reads the table into m_Quests, which owns the quests, then restores
 * the running ones from the profile's records; m_ActiveQuests only points into m_Quests and keeps
 * slot order. UpdateQuests is the regular step: it takes the current day, expires old quests,
 * fills the gaps, saves and announces changes. A claim ends by sending a refresh request, which
 * comes back through HandleEvent into the same step.
 */
#include "Game/Managers/DailyQuestManager.h"

#include "Analytics/JZAnalytics.h"
#include "Events/EventManager.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/DailyQuests/DailyQuest.h"
#include "Game/Objects/DailyQuests/DailyQuestKinds.h"
#include "Game/Objects/DailyQuests/DailyQuestPopPuffet.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Utilities/DataTableFile.h"
#include "Loc/Loc.h"
#include "Utilities/Assert.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/UTCClock.h"

#include <algorithm>
#include <map>

namespace
{
// The multiplier and modulus of the standard library's minstd_rand. The state must stay between 1
// and the modulus less 1, since zero would only ever produce zero.
constexpr uint32_t MinStdMultiplier = 48'271;
constexpr uint32_t MinStdModulus = 2'147'483'647;

void SendQuestAnalytics(const char* name, const std::map<std::string, std::string>& parameters)
{
    SAnalyticsEvent event(name);
    for (const auto& [key, value] : parameters)
        event.AddParameter(key, value);
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, 2);
}

std::string IntText(int32_t value) { return StringHelper::Format("%d", value); }

// An optional key is read only when present, and then must have its type.
template <typename T> bool ReadOptional(JSON_PropertyReader& reader, T& out, const std::string& key)
{
    // False leaves the caller's default in place, and ReadQuest also uses the result to decide
    // whether dependent keys are worth reading.
    if (!reader.PropertyObject || !reader.PropertyObject->contains(key))
        return false;
    reader.Read(out, key);
    return true;
}
} // namespace

CDailyQuestManager::CDailyQuestManager() : m_Today(CurrentDay())
{
    // Seeding from the day makes every start on the same day begin the same sequence of draws. A
    // remainder of zero is replaced because the generator could never leave it.
    m_RandomState = static_cast<uint32_t>(m_Today) % MinStdModulus;
    if (m_RandomState == 0)
        m_RandomState = 1;
}

CDailyQuestManager::~CDailyQuestManager() = default;

int32_t CDailyQuestManager::CurrentDay()
{
    // Whole days on the UTC clock, independent of the local time zone. With 86,400 seconds to a
    // day, 1,728,000,000,000 ms gives day 20000.
    const int64_t seconds = GetUTCTimeMS() / 1000;
    return static_cast<int32_t>(seconds / CDailyQuest::SecondsPerDay);
}

void CDailyQuestManager::LoadQuestData()
{
    Subscribe(m_pSystemPointers ? m_pSystemPointers->m_pEventManager : nullptr);
    // The active list holds raw pointers into m_Quests, so it is emptied along with the owners;
    // otherwise its entries would dangle.
    m_ActiveQuests.clear();
    m_Quests.clear();
    m_LongCount = 0;
    m_ShortCount = 0;
    // A table error does not stop the load: quests added before the exception stay, and the
    // profile's records are still matched against them.
    try
    {
        ReadQuestTable();
    }
    catch (const std::exception& error)
    {
        SKY_LOG("%s", error.what());
    }
    PopulateQuestsFromProfile();
}

void CDailyQuestManager::ReadQuestTable()
{
    ReadDataTableFile(m_pSystemPointers ? m_pSystemPointers->m_pFileIO : nullptr, QuestFile, "daily quests",
                      [this](JSON_PropertyReader& reader) { ReadQuest(reader); });
}

void CDailyQuestManager::ReadQuest(JSON_PropertyReader& reader)
{
    std::string id;
    std::string type;
    int32_t goal = 0;
    bool isLong = false;
    std::string descriptionId;
    bool descriptionUsesValue = false;
    reader.Read(id, "_ID");
    reader.Read(type, "Type");
    reader.Read(goal, "Target");
    ReadOptional(reader, isLong, "Long");
    // DescUseValue has a meaning only with a DescID, so it is not looked at without one.
    if (ReadOptional(reader, descriptionId, "DescID"))
        ReadOptional(reader, descriptionUsesValue, "DescUseValue");
    std::unique_ptr<CDailyQuest> quest = CreateQuest(type, id, goal, isLong, descriptionId, descriptionUsesValue);
    json_spirit::mObject reward;
    reader.Read(reward, "Reward");
    // Leaving before the counters and the push keeps m_LongCount and m_ShortCount in step with
    // what m_Quests holds.
    if (!quest)
    {
        SKY_LOG("Daily quest %s has the unknown type \"%s\": left out", id.c_str(), type.c_str());
        return;
    }
    quest->SetSystemPointers(m_pSystemPointers);
    quest->ReadReward(reward, m_pSystemPointers);
    json_spirit::mObject typeData;
    if (ReadOptional(reader, typeData, "TypeData"))
    {
        // The copy keeps the reader's other settings while its object is switched to the nested
        // one, and the caller's reader still points at the quest.
        JSON_PropertyReader typeReader = reader;
        typeReader.PropertyObject = &typeData;
        quest->SetTypeDataFromJSON(typeReader, typeData, m_pSystemPointers);
    }
    ++(isLong ? m_LongCount : m_ShortCount);
    m_Quests.push_back(std::move(quest));
}

std::unique_ptr<CDailyQuest> CDailyQuestManager::CreateQuest(const std::string& type, const std::string& id,
                                                             int32_t goal, bool isLong,
                                                             const std::string& descriptionId,
                                                             bool descriptionUsesValue)
{
    // The kinds share one constructor signature, so a single generic lambda builds them all. The
    // kind cannot be deduced from an argument, hence the explicit operator() calls below.
    const auto make = [&]<typename Kind>() -> std::unique_ptr<CDailyQuest>
    { return std::make_unique<Kind>(id, goal, isLong, descriptionId, descriptionUsesValue); };
    if (type == "TracksCompleted")
        return make.operator()<CDailyQuestTrackCompleted>();
    if (type == "SpecialAbility")
        return make.operator()<CDailyQuestSpecialAbility>();
    if (type == "BuyAgents")
        return make.operator()<CDailyQuestBuyAgents>();
    if (type == "Earn")
        return make.operator()<CDailyQuestEarnItem>();
    if (type == "CollectCash")
        return make.operator()<CDailyQuestCollectCash>();
    if (type == "PopPuffet")
        return make.operator()<CDailyQuestPopPuffet>();
    if (type == "SpecialityBuilding")
        return make.operator()<CDailyQuestSpecialtyBuilding>();
    // Names are matched exactly, including case; ReadQuest turns the null into a log line and
    // skips the entry.
    return nullptr;
}

void CDailyQuestManager::PopulateQuestsFromProfile()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    size_t added = 0;
    // Walks the table and not the records, so restored quests take table order, and a record whose
    // quest is no longer in the table is ignored.
    for (const std::unique_ptr<CDailyQuest>& owned : m_Quests)
    {
        CDailyQuest* quest = owned.get();
        const SQuestProgress* record = profile->GetQuestRecord(quest->GetId());
        if (!record)
            continue;
        int32_t day = record->Day;
        // A record can lie ahead of today if the clock was set forward and then back. Taken as it
        // is, it would hold its slot for too long: with today 20000, a record of day 20005 is
        // restarted as day 20000.
        if (day > m_Today)
        {
            SendQuestAnalytics("questStartedOnFutureDay", {{"questID", quest->GetId()},
                                                           {"currentDay", IntText(m_Today)},
                                                           {"questDay", IntText(day)}});
            day = m_Today;
        }
        quest->m_bClaimed = record->RewardClaimed;
        quest->SetProgress(record->Progress);
        quest->SetStartDay(day);
        // A quest already in a slot has just had its claim, progress and day refreshed; going on
        // would list it and subscribe it a second time.
        if (IsInActiveList(quest))
            continue;
        if (added >= SlotCount)
        {
            SKY_ASSERT(false, "TOO many quests found in profile data");
            continue;
        }
        quest->m_bActive = true;
        quest->RefreshProgress(m_pSystemPointers);
        // The profile was reached through m_pSystemPointers, so the pointer is known to be set
        // here.
        quest->SubscribeToEvents(m_pSystemPointers->m_pEventManager);
        m_ActiveQuests.push_back(quest);
        ++added;
    }
}

void CDailyQuestManager::UpdateQuests(bool fromProfile)
{
    m_Today = CurrentDay();
    if (fromProfile)
        PopulateQuestsFromProfile();
    // Expiry comes first because it marks the slots that FillActiveQuests then deals anew. Both
    // results are stored before they are combined, so a true first one cannot skip the second
    // call.
    const bool expired = ExpireQuests();
    const bool filled = FillActiveQuests();
    SaveProfile();
    if (expired || filled)
    {
        m_bUpdated = true;
        if (m_pSystemPointers && m_pSystemPointers->m_pEventManager)
            m_pSystemPointers->m_pEventManager->SendEvent(new CDailyQuestsUpdated());
    }
}

void CDailyQuestManager::HandleEvent(CDailyQuestRefreshRequest* /*event*/, bool& /*consumed*/)
{
    // The profile's records are not read again, so the live quests keep their current progress and
    // claims.
    UpdateQuests(false);
}

bool CDailyQuestManager::ExpireQuests()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    bool expired = false;
    for (const std::unique_ptr<CDailyQuest>& owned : m_Quests)
    {
        CDailyQuest* quest = owned.get();
        // A quest lasts its start day plus the following days of its duration: started on day
        // 20000 for 3 days, it is kept through 20002 and runs out on 20003. A claimed quest also
        // holds its slot until then.
        if (!quest->m_bActive || m_Today < quest->GetStartDay() + quest->GetDurationDays())
            continue;
        // A finished quest waits for its claim however old it is.
        if (quest->IsComplete() && !quest->m_bClaimed)
            continue;
        // Sent before Reset so that the progress reported is what the player reached. A quest
        // completed and claimed leaves without this event.
        if (!quest->IsComplete())
            SendQuestAnalytics("questExpired", {{"questID", quest->GetId()},
                                                {"progress", IntText(quest->GetProgress())},
                                                {"goal", IntText(quest->GetGoal())}});
        // With its record left behind, the next PopulateQuestsFromProfile would bring the quest
        // back.
        if (profile)
            profile->RemoveQuestRecord(quest->GetId());
        // The quest stays in m_ActiveQuests with the flag off, which is how FillActiveQuests
        // recognises a slot to refill.
        quest->m_bActive = false;
        quest->UnsubscribeFromEvents(m_pSystemPointers ? m_pSystemPointers->m_pEventManager : nullptr);
        quest->Reset();
        expired = true;
    }
    return expired;
}

void CDailyQuestManager::StartQuest(CDailyQuest* quest)
{
    // Relies on m_Today being fresh, which UpdateQuests sees to. The caller puts the quest into
    // the active list.
    quest->SetStartDay(m_Today);
    quest->m_bActive = true;
    quest->RefreshProgress(m_pSystemPointers);
    quest->SubscribeToEvents(m_pSystemPointers ? m_pSystemPointers->m_pEventManager : nullptr);
}

bool CDailyQuestManager::FillActiveQuests()
{
    bool added = false;
    // The quests that ran out stay in the list until every slot is dealt, so that no draw picks them.
    std::vector<CDailyQuest*> replaced;
    int32_t slot = 0;
    for (auto place = m_ActiveQuests.begin(); place != m_ActiveQuests.end(); ++place)
    {
        if ((*place)->m_bActive)
        {
            ++slot;
            continue;
        }
        replaced.push_back(*place);
        // The base moves on by one per slot and by three per day. On day 20000 slot 1 has base
        // 60001, which among 7 quests starts the search at position 4; a day later 60004 starts it
        // at 0.
        if (CDailyQuest* drawn = DrawQuest(slot + 3 * m_Today))
        {
            StartQuest(drawn);
            // The new quest goes in just before the old one, so it takes over that slot's
            // position. List insertion leaves the iterator valid, and the loop then moves past the
            // old entry.
            m_ActiveQuests.insert(place, drawn);
            added = true;
        }
        ++slot;
    }
    for (CDailyQuest* quest : replaced)
        m_ActiveQuests.remove(quest);
    // Fills slots that were never dealt or whose draw above failed. The quests removed just now
    // are no longer in the list, so with a small table one of them can be dealt again here.
    while (m_ActiveQuests.size() < SlotCount)
    {
        CDailyQuest* drawn = DrawQuest(static_cast<int32_t>(m_ActiveQuests.size()) + 3 * m_Today);
        if (!drawn)
            break;
        StartQuest(drawn);
        m_ActiveQuests.push_back(drawn);
        added = true;
    }
    return added;
}

CDailyQuest* CDailyQuestManager::DrawQuest(int32_t base)
{
    // The product can exceed 32 bits, so it is formed in 64 before the remainder. From state 20000
    // the next is 965,420,000, whose last two digits give a roll of 0.
    m_RandomState = static_cast<uint32_t>((static_cast<uint64_t>(m_RandomState) * MinStdMultiplier) % MinStdModulus);
    const bool isLong = m_RandomState % 100 < LongDrawPercent;
    // Chance decides only between long and short; which quest comes up follows from the base. If
    // that length has nothing free, the other is tried before the slot is given up.
    if (CDailyQuest* drawn = DrawOfLength(isLong, base))
        return drawn;
    if (CDailyQuest* drawn = DrawOfLength(!isLong, base))
        return drawn;
    SKY_LOG("No daily quest is free to deal: the slot stays empty until the next update");
    return nullptr;
}

CDailyQuest* CDailyQuestManager::DrawOfLength(bool isLong, int32_t base) const
{
    std::vector<CDailyQuest*> ofLength;
    for (const std::unique_ptr<CDailyQuest>& quest : m_Quests)
        if (quest->IsLong() == isLong)
            ofLength.push_back(quest.get());
    const int64_t count = static_cast<int64_t>(ofLength.size());
    // Steps through the quests of this length from the base, wrapping at the end, so each is tried
    // at most once. With none of this length the loop does not run and the remainder by zero is
    // never taken.
    for (int64_t attempt = 0; attempt < count; ++attempt)
    {
        int64_t position = (static_cast<int64_t>(base) + attempt) % count;
        // A remainder keeps the sign of a negative base: -1 among 5 quests gives -1, which becomes
        // position 4.
        if (position < 0)
            position += count;
        CDailyQuest* candidate = ofLength[static_cast<size_t>(position)];
        if (IsDrawable(candidate))
            return candidate;
    }
    return nullptr;
}

bool CDailyQuestManager::IsDrawable(const CDailyQuest* quest) const
{
    if (IsInActiveList(quest))
        return false;
    if (!quest->NeedsVuduzuVod())
        return true;
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // Without a profile the unlock cannot be confirmed, so a quest that needs the tower is not
    // dealt.
    return profile && profile->IsTowerUnlocked(TowerType::VuduzuVod);
}

bool CDailyQuestManager::IsInActiveList(const CDailyQuest* quest) const
{
    return std::find(m_ActiveQuests.begin(), m_ActiveQuests.end(), quest) != m_ActiveQuests.end();
}

void CDailyQuestManager::ClearActiveQuests()
{
    CEventManager* events = m_pSystemPointers ? m_pSystemPointers->m_pEventManager : nullptr;
    // Leaves the profile's records as they are and saves nothing; a later
    // PopulateQuestsFromProfile can restore these quests from them.
    for (CDailyQuest* quest : m_ActiveQuests)
    {
        quest->m_bActive = false;
        quest->UnsubscribeFromEvents(events);
        quest->Reset();
    }
    m_ActiveQuests.clear();
}

void CDailyQuestManager::SubscribeQuestsToGameEvents(int32_t gameMode)
{
    // In the sandbox the quests are not subscribed to game events, so those events do not reach
    // them there.
    if (gameMode == SandboxMode || !m_pSystemPointers)
        return;
    for (CDailyQuest* quest : m_ActiveQuests)
        quest->SubscribeToGameEvents(m_pSystemPointers->m_pEventManager);
}

void CDailyQuestManager::UnsubscribeQuestsFromGameEvents()
{
    if (!m_pSystemPointers)
        return;
    for (CDailyQuest* quest : m_ActiveQuests)
        quest->UnsubscribeFromGameEvents(m_pSystemPointers->m_pEventManager);
}

void CDailyQuestManager::WriteQuestsToProfile()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    // The records are rebuilt from the active list, so any quest without a slot loses its record.
    profile->ClearQuestRecords();
    for (const CDailyQuest* quest : m_ActiveQuests)
        profile->SetQuestRecord(quest->GetId(), quest->m_bClaimed, quest->GetStartDay(), quest->GetProgress());
}

CDailyQuest* CDailyQuestManager::GetActiveQuest(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_ActiveQuests.size())
        return nullptr;
    // The list has no random access, so the slot is reached by walking from the front.
    return *std::next(m_ActiveQuests.begin(), index);
}

bool CDailyQuestManager::HasUnclaimedReward() const
{
    return std::any_of(m_Quests.begin(), m_Quests.end(), [](const std::unique_ptr<CDailyQuest>& quest)
                       { return quest->IsComplete() && !quest->m_bClaimed; });
}

void CDailyQuestManager::SaveProfile()
{
    // The progress flag below is cleared even when there is no profile to save.
    if (m_pSystemPointers && m_pSystemPointers->m_pPlayerProfile)
        m_pSystemPointers->m_pPlayerProfile->InternalSave(m_pSystemPointers->m_pFileIO, true, true);
    m_bProgressChanged = false;
}

void CDailyQuestManager::ClaimReward(CDailyQuest* quest)
{
    // A quest that ran out was reset: claiming it again would grant its reward twice.
    if (!quest || quest->m_bClaimed || !quest->m_bActive || !m_pSystemPointers ||
        !m_pSystemPointers->m_pPlayerProfile)
        return;
    CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    quest->GetReward().AwardToProfile(profile, m_pSystemPointers);
    // Set after the award and before the save, so the reward and the claim are saved together. The
    // flag also makes a second claim return early.
    quest->m_bClaimed = true;
    SendQuestAnalytics("questComplete", {{"questID", quest->GetId()}});
    SaveProfile();
    if (CEventManager* events = m_pSystemPointers->m_pEventManager)
    {
        events->SendEvent(new CDailyQuestsUpdated());
        events->SendEvent(new CZedezoMoneyUpdated(profile->ZedezoMoney));
        // Reaches this manager at once: the quests are up to date before the claim returns.
        events->SendEvent(new CDailyQuestRefreshRequest());
    }
}

std::string CDailyQuestManager::GetQuestDisplayName(CDailyQuest* quest) const
{
    if (!quest)
    {
        SKY_LOG("Invalid quest passed to GetQuestDisplayName");
        return {};
    }
    const std::string id = StringHelper::Format("LOC_DAILYQUEST_NAME_%s", quest->GetId());
    const CLoc* texts = m_pSystemPointers ? m_pSystemPointers->m_pLoc : nullptr;
    if (texts && texts->HasText(id))
        return texts->GetText(id);
    SKY_LOG("TEXT ID NOT FOUND (%s)!", id.c_str());
    // A missing text shows the bare quest id, so the player still sees some name.
    return quest->GetId();
}

std::string CDailyQuestManager::GetQuestDescription(CDailyQuest* quest) const
{
    if (!quest)
    {
        SKY_LOG("Invalid quest passed to GetQuestDescription");
        return {};
    }
    // Without a DescID in the table the quest's kind words its own description; with one, the goal
    // is filled into the text only if DescUseValue asked for it.
    if (quest->GetDescriptionId().empty())
        return quest->GetDescription(m_pSystemPointers);
    const std::string text = DailyQuestText::Text(m_pSystemPointers, quest->GetDescriptionId());
    return quest->DescriptionUsesValue() ? StringHelper::FormatDataPattern(text, quest->GetGoal()) : text;
}

std::string CDailyQuestManager::GetTimeLeftText(CDailyQuest* quest) const
{
    const CLoc* texts = m_pSystemPointers ? m_pSystemPointers->m_pLoc : nullptr;
    if (!quest || !texts)
        return {};
    const int64_t now = GetUTCTimeMS() / 1000;
    // The end second itself still counts as running and shows a span of zero; the expired text
    // starts one second later.
    if (quest->GetEndTime() >= now)
        return texts->FormatTimeSpan(quest->GetEndTime() - now);
    return texts->GetText("LOC_DAILYQUEST_EXPIRED");
}
