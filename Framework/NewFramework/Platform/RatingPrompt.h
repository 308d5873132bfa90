#pragma once

#include <cstdint>

// When the rating prompt may ask the player; significant events are counted by
// CCore::LogRatingEvent.
struct SRatingPromptSettings
{
    bool previewMode = false;
    double daysUntilPrompt = 0.0;
    uint32_t eventsUntilPrompt = 0;
    double remindPeriodDays = 0.0;
    bool promptAtLaunch = false;
};

// The rating-prompt component, set up once before launch.
class CRatingPrompt
{
public:
    static void Configure(const SRatingPromptSettings& settings);
    static SRatingPromptSettings GetSettings();
};
