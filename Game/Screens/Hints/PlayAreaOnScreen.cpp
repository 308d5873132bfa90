/*
 * Works out the rectangle that hints are laid out against, starting from the full screen and
 * switching to the game's own bounds when a map is there.
 */
#include "Game/Screens/Hints/PlayAreaOnScreen.h"

#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Utilities/ScreenInfo.h"

SScreenRect GetPlayAreaOnScreen(const CGameSystemPointers* pointers)
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    SScreenRect area{0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    const CGameScreen* game = pointers ? pointers->m_pGameScreen : nullptr;
    if (!game || !game->GetMap())
        return area;
    const SPlayArea bounds = game->GetPlayAreaBounds(0);
    // Only the horizontal edges take an offset; top and bottom are used as given.
    area.Left = bounds.MinX + game->GetPlayAreaOffsetX();
    area.Right = bounds.MaxX + game->GetPlayAreaOffsetX();
    area.Top = bounds.MinY;
    area.Bottom = bounds.MaxY;
    return area;
}
