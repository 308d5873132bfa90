#pragma once

#include "Game/Screens/PuffetsBaseScreen.h"

// A screen that later work builds, standing in for it under its name: it opens and does nothing.
template <const char* Name> class StandInScreen : public CPuffetsBaseScreen
{
public:
    explicit StandInScreen(CGameSystemPointers* pointers) : CPuffetsBaseScreen(Name, pointers) {}
};
