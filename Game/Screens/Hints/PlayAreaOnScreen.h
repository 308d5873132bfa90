#pragma once

class CGameSystemPointers;

// The running game's play area in screen points; the whole screen outside a game or before its
// map has loaded.
struct SScreenRect
{
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;
};
SScreenRect GetPlayAreaOnScreen(const CGameSystemPointers* pointers);
