#pragma once

#include "BaseApplication/ScreenData.h"

#include <cstdint>
#include <string>
#include <utility>

// What "MissionSelectionScreen" is opened with: the random mission to show in the middle of the
// row (-1 for none) and whether it has just been completed, so its card plays the completed overlay.
struct CMissionSelectData : public IScreenData
{
    CMissionSelectData() = default;
    CMissionSelectData(int32_t number, bool completed) : Number(number), Completed(completed) {}
    int32_t Number = -1;
    bool Completed = false;
};

// What "SpecialMissionSelectionScreen" is opened with: the special mission to centre (empty for
// none) and whether it has just been completed.
struct CSpecialMissionSelectData : public IScreenData
{
    CSpecialMissionSelectData() = default;
    CSpecialMissionSelectData(std::string id, bool completed) : Id(std::move(id)), Completed(completed) {}
    std::string Id;
    bool Completed = false;
};
