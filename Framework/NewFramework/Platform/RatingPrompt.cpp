/*
 * Holds one settings struct for the whole process under a mutex; it is copied whole both ways, so
 * no reader sees half a change.
 */
#include "Platform/RatingPrompt.h"

#include <mutex>

namespace
{
std::mutex settingsLock;
SRatingPromptSettings settings;
} // namespace

void CRatingPrompt::Configure(const SRatingPromptSettings& newSettings)
{
    std::lock_guard<std::mutex> guard(settingsLock);
    settings = newSettings;
}

SRatingPromptSettings CRatingPrompt::GetSettings()
{
    std::lock_guard<std::mutex> guard(settingsLock);
    return settings;
}
