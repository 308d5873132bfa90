#include "Game/Application/SkyrallyGame.h"

#include "BaseApplication/LegacyFeatures.h"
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

bool CSkyrallyGame::Initialise()
{
    if (!CApp::Initialise() || !MountDataArchive())
        return false;
    // Files in the cache folder (downloads) override the shipped ones.
    m_pFileIO->AssetPolicy.AddLocation(eFileLocation::Cache);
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
