#pragma once

#include "Networking/WMAPI/SpecialEvents.h"

#include <cstdint>

class CGameSystemPointers;

// What the event managers share: the server clock as their player's profile reads it, and saving
// that profile once their record in it changes.
namespace EventManagerClock
{
// The profile's server clock in ms; 0 without a profile, and never below 0.
uint64_t NowMs(const CGameSystemPointers* pointers);
// Whole seconds from the event's start to now; 0 before it, and 0 when it is gone, asserted with the
// words given.
uint64_t SecondsIntoEvent(const CSpecialEvents::SpecialEvent* event, uint64_t nowMs, const char* gone);
// Saves the player's profile on the device, when there is one.
void SaveProfile(const CGameSystemPointers* pointers);
} // namespace EventManagerClock
