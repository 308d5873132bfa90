#include "Game/Screens/GameScreen.h"

// Bridge until the screen's set-up lands on this branch: these definitions let the round flow link
// alone. The set-up's own GameScreen.cpp replaces this file whole.
#include "Game/Factories/GameRules.h"
#include "Game/Factories/GameSetupFactory.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Particles/ParticleModifier.h"
#include "Game/Events/PopupEvents.h"

CGameScreen::CGameScreen(CGameSystemPointers* pointers) : CPuffetsBaseScreen(ScreenName, pointers)
{
    m_pPlayerProfile = pointers->m_pPlayerProfile;
}
CGameScreen::~CGameScreen() = default;
void CGameScreen::Init(const IScreenData*) {}
void CGameScreen::Uninit() {}
void CGameScreen::Start() {}
void CGameScreen::AppEnteredBackground() {}
void CGameScreen::BackButtonPressed() {}
void CGameScreen::Draw() {}
bool CGameScreen::IsLoadFinished() { return true; }
bool CGameScreen::IsReadyToReveal() { return true; }
void CGameScreen::StartLoading() {}
void CGameScreen::RestoreMusicVolume() { m_bHalted = false; }
void CGameScreen::SaveGameProgress() { m_pGameProfile->Save(); }
SPlayArea CGameScreen::GetPlayAreaBounds(int32_t) const { return {0.0f, 480.0f, 0.0f, 320.0f}; }
