#include "Game/Application/SkyrallyGame.h"

#include "BaseApplication/LegacyFeatures.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"

CSkyrallyGame::CSkyrallyGame()
{
    // Engine switches first, before anything reads them.
    LegacyFeatures::UseLegacyNetworking.Set(true);
    LegacyFeatures::MatchmakingServerProfile.Set(1);
    LegacyFeatures::RecursiveScreenFlags.Set(false);
    LegacyFeatures::DrawOnlyIfAncestorsVisible.Set(true);
    LegacyFeatures::AnimationTimelineWarnings.Set(false);
    LegacyFeatures::UseLegacyTextWrapping.Set(true);
    LegacyFeatures::StripAnalyticsKeyUnderscores.Set(true);
}

CSkyrallyGame::~CSkyrallyGame()
{
    // A save still waiting for its second would be lost with the process.
    if (m_pSystemPointers && m_pSystemPointers->m_pPlayerProfile->HasPendingSave())
        m_pSystemPointers->m_pPlayerProfile->Flush(m_pFileIO);
    if (m_pSystemPointers)
        CSpecialsManager::GetInstance()->Init(nullptr, "");
}

bool CSkyrallyGame::Initialise()
{
    // The archive first: the engine services read their files (languages, fonts) from it.
    if (!MountDataArchive() || !CApp::Initialise())
        return false;
    // Files in the cache folder (downloads) override the shipped ones.
    m_pFileIO->AssetPolicy.AddLocation(eFileLocation::Cache);
    SetupSprites();
    SetupFonts();

    auto* profile = new CPlayerProfileV1();
    m_pSystemPointers = BuildGameSystemPointers(*this, {.PlayerProfile = profile});
    profile->m_fileName = ProfileFileName;
    profile->VersionMajor = m_version.major;
    profile->VersionMinor = m_version.minor;
    profile->VersionPatch = m_version.patch;
    m_pSystemPointers->CacheStartUpDefinitions();
    m_pSystemPointers->LoadPlayerProfile();

    // The events of the last run until the server's list arrives.
    m_pSpecialEvents = std::make_unique<CZLT5SpecialEvents>();
    if (CSpecialEvents::HasCachedEventList(m_pFileIO))
        m_pSpecialEvents->LoadCachedEventList(m_pFileIO);
    CSpecialsManager::GetInstance()->Init(m_pSystemPointers.get(), "ZLT5");
    CSpecialsManager::GetInstance()->ApplySubscriptionSpecials();
    return true;
}

bool CSkyrallyGame::MountDataArchive()
{
    const std::string path = m_pFileIO->GetFullPath(eFileLocation::Asset, DataArchiveName);
    if (!m_pFileIO->OpenArchive(path, 0, FILE_READ))
    {
        SKY_LOG("Cannot open the data archive '%s'", path);
        return false;
    }
    m_pFileIO->AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, path);
    return true;
}

void CSkyrallyGame::Process()
{
    CApp::Process();
    if (!m_pSystemPointers)
        return;
    CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    if (m_bSaveProfile)
    {
        m_bSaveProfile = false;
        profile->InternalSave(m_pFileIO, true, true);
    }
    // Saves deferred or failed while any screen is in front are retried here.
    profile->ProcessPendingSave(m_pFileIO);
}

void CSkyrallyGame::EnterBackground()
{
    // The system may end a suspended application without notice.
    if (m_pSystemPointers)
        m_pSystemPointers->m_pPlayerProfile->Flush(m_pFileIO);
    CApp::EnterBackground();
}
