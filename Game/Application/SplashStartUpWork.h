#pragma once

class CGameSystemPointers;

// What the splash screen does for the game while its logo plays, in two frames of its own.
//
// The preload: every sprite sheet's records, the puffet and specialty definitions afresh and the
// subscription specials.
void RunSplashPreload(CGameSystemPointers& pointers);
// The menu services: the global and menu sound sets with the menu music, the hints (read once a
// process), then the tower definitions afresh and the weapon caching run. The run sends events
// through the event manager that every frame uses, so this returns once it has ended.
void RunSplashMenuServices(CGameSystemPointers& pointers);
// Both, for whatever opens the first screen in the splash's place.
void RunSplashStartUpWork(CGameSystemPointers& pointers);

// The splash's audio: the global and menu sound sets, then the menu music.
void StartMenuAudio(CGameSystemPointers& pointers);
