#include "Game/Demo/MapDemoScreen.h"

#include "Game/Application/GameSystemBuilder.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/BouncyArrow.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr const char* ArrowSheet = "in_game_hud";
constexpr const char* ArrowFrame = "direction_arrow";
} // namespace

CMapDemoScreen::CMapDemoScreen(const std::string& map)
    : CBaseScreen(Name), m_MapName(map.empty() ? DefaultMap : map)
{
}

CMapDemoScreen::~CMapDemoScreen() = default;

void CMapDemoScreen::LoadAssets()
{
    // The game's sheets are listed for the splash screen and after it, which this demo goes without.
    if (!m_pTextureManager->TextureExists(TowerSheet))
        m_pTextureManager->LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", false);
    if (!m_pTextureManager->TextureExists(ArrowSheet))
        m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
    for (const std::string& sheet : {m_MapName, std::string(ArrowSheet), std::string(TowerSheet)})
        StartUsingAsset(CAssetBag::Texture, sheet);

    // The map in the middle of the screen, as a game places it.
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    m_MapOffset = CVec2(static_cast<float>(screen.width / 2 - 240), 0.0f);
    m_pRegistry = BuildGameSystemPointers(*this, {});
    m_pMap = std::make_unique<CMap>(m_pRegistry.get());
    if (!m_pMap->Load(m_MapName, true, m_MapOffset, false, false))
        SKY_LOG("Map demo: the map '%s' did not load whole", m_MapName);
    PlaceArrows();
    PlaceTowers();
}

// One arrow at each entry marker of a normal game, turned to the marker and kept in the play area
// as the HUD shows them.
void CMapDemoScreen::PlaceArrows()
{
    for (const SEntryMarker& marker : m_pMap->GetEntryMarkers())
    {
        m_Arrows.push_back(std::make_unique<CBouncyArrow>(
            m_pTextureManager->GetSpriteInfoPtr(ArrowSheet, ArrowFrame), m_pTransitions));
        CBouncyArrow& arrow = *m_Arrows.back();
        const CVec2 position = m_pMap->ClampToPlayArea(marker.Position);
        arrow.SetXY(position.x, position.y);
        arrow.SetAngle(marker.Angle);
        arrow.SetParent(&m_Scene);
    }
}

void CMapDemoScreen::PlaceTowers()
{
    const float centreX = m_MapOffset.x + 240.0f;
    const float first = centreX - TowerSpacing * static_cast<float>(std::size(TowerTypes) - 1) * 0.5f;
    CTowerManager& towers = *m_pRegistry->m_pTowerManager;
    for (size_t i = 0; i < std::size(TowerTypes); ++i)
    {
        const std::string file = std::string(TowerTypes[i]) + ".tower";
        std::unique_ptr<CBaseTower> tower = m_pRegistry->m_pTowerFactory->InstantiateByName(file, 0);
        if (!tower)
        {
            SKY_LOG("Map demo: no tower definition '%s'", file);
            continue;
        }
        tower->SetXY(first + TowerSpacing * static_cast<float>(i), TowerRowY);
        towers.Add(tower.release());
    }
    towers.SortTowers();
}

const std::vector<CBaseTower*>& CMapDemoScreen::GetTowers() const
{
    return m_pRegistry->m_pTowerManager->GetLiveTowers();
}

void CMapDemoScreen::Uninit()
{
    m_Scene.RemoveAllChildren();
    m_Arrows.clear();
    m_pMap.reset();
    m_pRegistry.reset();
    CBaseScreen::Uninit();
}

void CMapDemoScreen::Process(const GameTime& time)
{
    m_pMap->Update(time);
    for (CBaseTower* tower : GetTowers())
        tower->ProcessSprite(time);
    m_Scene.ProcessRecursive(time);
}

// The game's order: the ground props, the puffets' layer, the towers and arrows, then what hangs
// over them.
void CMapDemoScreen::Draw()
{
    m_pMap->DrawPropLayers1And16();
    m_pMap->DrawPropLayer2();
    m_pRegistry->m_pTowerManager->Draw();
    m_Scene.Draw(true);
    m_pMap->DrawPropLayer4();
    m_pMap->DrawPropLayer8();
}
