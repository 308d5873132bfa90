#pragma once

class CGameSystemPointers;

// What the splash screen does for the game while its logo plays: every sprite sheet's records,
// the puffet and specialty definitions afresh, the subscription specials, the global and menu
// sound sets, the menu music, the hints (read once a process). Whatever opens the first screen
// in the splash's place runs it too.
void RunSplashStartUpWork(CGameSystemPointers& pointers);

// The splash's audio: the global and menu sound sets, then the menu music.
void StartMenuAudio(CGameSystemPointers& pointers);
