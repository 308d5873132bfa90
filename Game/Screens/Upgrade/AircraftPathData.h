#pragma once

#include "BaseApplication/ScreenData.h"

#include <cstdint>

class CAircraft;

// The packet of "AircraftPathScreen": the aircraft whose patrol points are set.
struct SAircraftPathData : public IScreenData
{
    CAircraft* Aircraft = nullptr;
    bool HideBeneath = false;
    // 0 starts at the first patrol point, 1 at the second.
    int32_t Stage = 0;
};
