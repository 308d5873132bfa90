#pragma once

#include "Math/Vec2.h"

#include <array>

// The sizes of the HUD frames its places are worked out from, in points.
struct SHudFrameSizes
{
    CVec2 TowerButton;   // "tower_button"
    CVec2 CashIcon;      // "cash_icon"
    CVec2 LivesIcon;     // "lives_icon"
    CVec2 StartButton;   // "play_icon", "ff_icon" in Sandbox
    CVec2 SandboxButton; // "sandbox_puffet_button"
};

// What the HUD's places depend on besides the frames.
struct SHudLayoutInput
{
    float Left = 0.0f;  // the play area's left edge
    float Right = 0.0f; // its right edge
    float ScreenWidth = 0.0f;
    float ScreenHeight = 0.0f;
    bool BossGame = false;
    bool WidePhone = false;
};

// Where the HUD's objects stand. Readouts have a left and a right place (index 0 and 1): the
// right one while the upgrade menu covers the left side.
struct SHudLayout
{
    float Left = 0.0f;
    float Right = 0.0f;
    float Margin = 0.0f; // above the cash and lives groups
    std::array<CVec2, 2> CashAnchor{};
    std::array<CVec2, 2> LivesAnchor{};
    std::array<CVec2, 2> BuyCashLivesCentre{};
    std::array<CVec2, 2> RoundText{};
    CVec2 SandboxButton;   // left-top corner
    CVec2 TowersButton;    // left-bottom corner
    CVec2 AbilitiesButton; // right-bottom corner, left-bottom on wide phones
    bool AbilitiesOnLeft = false;
    // Top-right corners of the column of round buttons.
    CVec2 StartButton;
    CVec2 PauseButton;
    CVec2 RecordButton;
};

// A cash-and-lives hit area covers both groups.
inline constexpr CVec2 BuyCashLivesSize{40.0f, 36.0f};

// The places from the play area's edges, clamped to the screen; every place is rounded half up.
SHudLayout ComputeHudLayout(const SHudLayoutInput& input, const SHudFrameSizes& frames);
