/*
 * Keeps the reticule for the selected tower. Init creates it hidden with the large artwork,
 * UpdateReticule shows, moves and swaps it to follow the tower, and Uninit releases it and drops
 * the selection, after which updates do nothing until both exist again.
 */
#include "Game/Screens/Upgrade/TowerUpgradeScreen.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Pickers/PickerScreens.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"

CTowerUpgradeScreen::CTowerUpgradeScreen(const std::string& name, CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(name, pointers)
{
}

CTowerUpgradeScreen::~CTowerUpgradeScreen() = default;

void CTowerUpgradeScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    SCompoundSprite* large =
        m_pTextureManager
            ? m_pTextureManager->LoadCompound(Pickers::ReticuleFolder, Pickers::LargeReticule, false)
            : nullptr;
    // Without the artwork there is no reticule, and UpdateReticule returns early.
    if (!large)
        return;
    m_pReticule = std::make_unique<CCompoundSprite>(CVec2{}, large, m_pEventManager);
    m_pReticule->SetVisible(false);
    m_ReticuleFile = Pickers::LargeReticule;
}

void CTowerUpgradeScreen::Uninit()
{
    CPuffetsBaseScreen::Uninit();
    m_pReticule.reset();
    m_pSelectedTower = nullptr;
}

void CTowerUpgradeScreen::UpdateReticule()
{
    if (!m_pSelectedTower || !m_pReticule)
        return;
    const bool manual = m_pSelectedTower->GetTargetMode() == TargetMode::ManualActive;
    m_pReticule->SetVisible(manual);
    m_pReticule->SetXY(m_pSelectedTower->m_TargetPosition);
    const char* wanted = Pickers::ReticuleFor(*m_pSelectedTower);
    if (m_ReticuleFile == wanted)
        return;
    // The texture manager needs no check, since a reticule exists only if Init loaded through it.
    // The file name changes only after a successful load, so a failed one is tried again at the
    // next update.
    if (SCompoundSprite* definition = m_pTextureManager->LoadCompound(Pickers::ReticuleFolder, wanted, false))
    {
        m_pReticule->SetCompound(definition, true, false);
        m_ReticuleFile = wanted;
    }
}
