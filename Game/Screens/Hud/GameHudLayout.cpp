/*
 * Turns the play area's edges, the screen size and a few frame sizes into fixed positions for the
 * HUD. It is pure arithmetic with no state, so it can be run again at any time with the same
 * result. The edges are clamped first and every later position builds on them. Readouts are worked
 * out for the left side and then reflected, while the buttons get a single place each.
 */
#include "Game/Screens/Hud/GameHudLayout.h"

#include "Math/MathHelper.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float BossMargin = 5.0f;
constexpr float GameMargin = 20.0f;
constexpr float RoundTextY = 5.0f;
constexpr float BuyCashLivesInset = 20.0f;
constexpr float BuyCashLivesDrop = 22.0f;

float HudRound(float value)
{
    return MathHelper::Round(value);
}

// The place mirrored into the right-hand side: x measured from the right edge.
std::array<CVec2, 2> WithMirror(const CVec2& left, float right)
{
    return {left, CVec2(right - left.x, left.y)};
}
} // namespace

SHudLayout ComputeHudLayout(const SHudLayoutInput& input, const SHudFrameSizes& frames)
{
    SHudLayout layout;
    // A play area reaching past the screen is cut back to it: -20 to 500 on a screen 480 wide
    // becomes 0 to 480.
    const float left = std::max(input.Left, 0.0f);
    const float right = std::min(input.Right, input.ScreenWidth);
    const float margin = input.BossGame ? BossMargin : GameMargin;
    layout.Left = left;
    layout.Right = right;
    layout.Margin = margin;

    const CVec2& cash = frames.CashIcon;
    const CVec2& lives = frames.LivesIcon;
    // With a 40 by 32 cash icon, edges at 0 and 480 and a margin of 20, the left anchor is (40,
    // 28) and the right one (440, 28).
    layout.CashAnchor = WithMirror({HudRound(left + cash.x), HudRound(cash.y / 4.0f + margin)}, right);
    layout.LivesAnchor =
        WithMirror({HudRound(left + lives.x), HudRound(cash.y + margin + lives.y / 2.0f)}, right);
    const float buyY = margin + BuyCashLivesDrop;
    layout.BuyCashLivesCentre = {CVec2(left + BuyCashLivesInset, buyY),
                                 CVec2(right - BuyCashLivesInset, buyY)};
    layout.RoundText = WithMirror({HudRound(left + cash.x / 2.0f), HudRound(RoundTextY)}, right);

    layout.SandboxButton = {left + frames.SandboxButton.x / 10.0f, frames.SandboxButton.y / 10.0f};
    const CVec2& tower = frames.TowerButton;
    const float bottom = HudRound(input.ScreenHeight - tower.y / 10.0f);
    layout.TowersButton = {HudRound(left + tower.x / 10.0f), bottom};
    layout.AbilitiesOnLeft = input.WidePhone;
    layout.AbilitiesButton = input.WidePhone ? CVec2(left + std::floor(tower.x / 10.0f), bottom)
                                             : CVec2(HudRound(right - tower.x / 10.0f), bottom);

    // The round buttons stand in a column, a sixth of a button apart.
    const CVec2& start = frames.StartButton;
    // Only the finished sums are rounded, so rounding errors do not add up down the column. A
    // start frame 36 high gives a gap of 6 and tops at 6, 48 and 90.
    const float gap = start.y / 6.0f;
    const float column = HudRound(right - start.x / 10.0f);
    const float startY = gap;
    const float pauseY = startY + start.y + gap;
    const float recordY = pauseY + start.y + gap;
    layout.StartButton = {column, HudRound(startY)};
    layout.PauseButton = {column, HudRound(pauseY)};
    layout.RecordButton = {column, HudRound(recordY)};
    return layout;
}
