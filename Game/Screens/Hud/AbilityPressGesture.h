#pragma once

class CGameSystemPointers;

// A firm press on one of the player's towers fires its first ready hand-fired weapon without
// opening a menu: touch 0 held harder than FirmPressForce for longer than FirmPressSeconds,
// starting and staying on the same tower. One press fires at most once; lifting the finger (or
// easing off) arms it again. The HUD and the upgrade menu run it once per input pass. Main
// thread only.
void ProcessAbilityPressGesture(CGameSystemPointers* pointers);

inline constexpr float FirmPressForce = 3.0f;
inline constexpr double FirmPressSeconds = 0.1;
