#include "Game/Application/SkyrallyGame.h"

#include "BaseApplication/LegacyFeatures.h"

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
