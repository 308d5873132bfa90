/*
 * Works out the mastery level from the medals in the player profile and writes it back there.
 * UpdateMasteryLevel asks IsMasteryLevelEarned about one level after another, stores each earned
 * one, has ResetLabItemActivity switch the bought lab items on again, and saves once at the end.
 * Until the system pointers are set, the methods return false or null or do nothing.
 */
#include "Game/Managers/MasteryManager.h"

#include "Game/Factories/TrackList.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <exception>
#include <string>

namespace
{
constexpr uint32_t CompletingMedals = SMapProgress::EasyMedal | SMapProgress::MediumMedal |
                                      SMapProgress::HardMedal | SMapProgress::ZarodazezeMedal;
} // namespace

bool CMasteryManager::IsMasteryLevelEarned(int32_t level) const
{
    if (!m_pSystemPointers || !m_pSystemPointers->m_pTrackList || level < 1 || level > MaxLevel)
        return false;
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    // Levels are taken in order: with level 2 unlocked, level 3 can be judged and level 4 is
    // refused. A level already unlocked is judged afresh from the medals.
    if (level > profile.Mastery.UnlockedLevel + 1)
        return false;
    int32_t medalled = 0;
    int32_t complete = 0;
    for (const STrack& track : m_pSystemPointers->m_pTrackList->GetTracks())
    {
        const SMapProgress* progress = profile.GetMapProgress(track.ID);
        const uint32_t medals = progress ? progress->GetMedals() : 0;
        if (medals != 0)
            ++medalled;
        // A complete track holds the four difficulty medals and the reverse one.
        if (track.Difficulty == level - 1 && (medals & CompletingMedals) == CompletingMedals &&
            (medals & SMapProgress::ReverseMedal))
            ++complete;
    }
    // For level 3 the loop counted complete tracks of difficulty 2, and RequiredCompleteTracks[2]
    // asks for 14 of them; the 56 medalled tracks may be of any difficulty.
    return medalled >= RequiredMedalledTracks && complete >= RequiredCompleteTracks[level - 1];
}

bool CMasteryManager::UpdateMasteryLevel()
{
    if (!m_pSystemPointers || !m_pSystemPointers->m_pPlayerProfile)
        return false;
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    bool rose = false;
    for (int32_t level = profile.Mastery.UnlockedLevel + 1; level <= MaxLevel && IsMasteryLevelEarned(level);
         ++level)
    {
        // Must be stored before the next round, because IsMasteryLevelEarned refuses a level more
        // than one above the stored one.
        profile.SetMasteryLevel(level);
        ResetLabItemActivity();
        rose = true;
    }
    if (rose)
        profile.InternalSave(m_pSystemPointers->m_pFileIO, false, false);
    return rose;
}

void CMasteryManager::ResetLabItemActivity()
{
    if (!m_pSystemPointers || !m_pSystemPointers->m_pPlayerProfile)
        return;
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    try
    {
        const json_spirit::mObject shop = CJSONWrapper(m_pSystemPointers->m_pFileIO).ReadObject(LabShopFile, false);
        json_spirit::mArray items;
        // The throw ends only this reset: the catch below logs it, and UpdateMasteryLevel goes on
        // climbing and still saves.
        if (!GetValueFromObject(&shop, items, "LabItems"))
            throw JSON_PropertyException("LabItems", std::string("missing in ") + LabShopFile);
        for (const json_spirit::mValue& item : items)
        {
            std::string type;
            if (item.type() != json_spirit::obj_type || !GetValueFromObject(&item.get_obj(), type, "Type"))
                throw JSON_PropertyException("Type", "missing in an entry of \"LabItems\"");
            // Read without making a record for an item never bought.
            const auto experience = profile.LabXP.find(type);
            if (experience != profile.LabXP.end() && experience->second > 0.0f)
                profile.SetLabItemActive(type, true);
        }
    }
    catch (const std::exception& problem)
    {
        SKY_LOG("%s", problem.what());
    }
}

SSpriteInfo* CMasteryManager::GetMasteryBadgeSprite(uint32_t level, bool skipLevelZero) const
{
    // The level check keeps the index inside BadgeSprites, which has MaxLevel + 1 entries because
    // level 0 has one too.
    if (level > static_cast<uint32_t>(MaxLevel) || (level == 0 && skipLevelZero) || !m_pSystemPointers ||
        !m_pSystemPointers->m_pTextureManager)
        return nullptr;
    return m_pSystemPointers->m_pTextureManager->GetSpriteInfoPtr(BadgeSheet, BadgeSprites[level]);
}
