/*
 * Shows one map with its props and a row of towers, without a game around them. LoadAssets builds
 * a registry from this screen's own services, loads the props through it and hangs the towers
 * under m_Scene; Process then moves props and scene in each frame. Draw puts the scene between two
 * groups of prop passes, so that some props lie under the towers and others over them.
 */
#include "Game/Application/MapDemoScreen.h"

#include "Game/Application/GameSystemPointers.h"
#include "Game/Objects/Maps/BouncyArrow.h"
#include "Game/Objects/Maps/PropManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr const char* ArrowSheet = "in_game_hud";
constexpr const char* ArrowFrame = "direction_arrow";
} // namespace

CMapDemoScreen::CMapDemoScreen(const std::string& map) : CBaseScreen(Name), m_MapName(map.empty() ? DefaultMap : map)
{
}

CMapDemoScreen::~CMapDemoScreen() = default;

void CMapDemoScreen::LoadAssets()
{
    // The map and HUD sheets are listed for after the splash screen, which this demo goes without.
    if (!m_pTextureManager->TextureExists(ArrowSheet))
        m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
    // The map's name is also the name of its texture sheet.
    for (const std::string& sheet : {m_MapName, std::string(ArrowSheet), std::string(TowerSheet)})
        StartUsingAsset(CAssetBag::Texture, sheet);

    // The map in the middle of the screen, as a game places it.
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // 240 is the distance from the map's left edge to its middle, as in PlaceTowers: a screen 1024
    // wide gives 512 - 240 = 272.
    m_MapOffset = CVec2(static_cast<float>(screen.width / 2 - 240), 0.0f);
    m_pRegistry = std::make_unique<CGameSystemPointers>(*this, SGameSystemMembers{});
    m_pProps = std::make_unique<CPropManager>();
    m_pProps->SetGameSystemPointers(m_pRegistry.get());
    // A map without props is only logged; the towers are placed all the same.
    if (!m_pProps->Load(m_MapName, m_MapOffset))
        SKY_LOG("Map demo: the map '%s' has no props", m_MapName);
    PlaceTowers();
}

void CMapDemoScreen::PlaceTowers()
{
    const float centreX = m_MapOffset.x + 240.0f;
    // Centres the row: n towers have n - 1 gaps, so three towers 60 apart would start 60 left of
    // the centre.
    const float first = centreX - TowerSpacing * static_cast<float>(std::size(TowerFrames) - 1) * 0.5f;
    for (size_t i = 0; i < std::size(TowerFrames); ++i)
    {
        m_Towers.push_back(std::make_unique<CSprite>(m_pTextureManager->GetSpriteInfoPtr(TowerSheet, TowerFrames[i]),
                                                     false, first + TowerSpacing * static_cast<float>(i),
                                                     TowerRowY));
        m_Towers.back()->SetParent(&m_Scene);
    }
}

void CMapDemoScreen::Uninit()
{
    // The sprites are detached before the vectors that own them are cleared, and the props go
    // before the registry whose pointer they were given.
    m_Scene.RemoveAllChildren();
    m_Arrows.clear();
    m_Towers.clear();
    m_pProps.reset();
    m_pRegistry.reset();
    CBaseScreen::Uninit();
}

void CMapDemoScreen::Process(const GameTime& time)
{
    m_pProps->Process(time);
    m_Scene.ProcessRecursive(time);
}

// The game's order: the ground props, the puffets' layer, the towers and arrows, then what hangs
// over them.
void CMapDemoScreen::Draw()
{
    for (uint32_t pass : {CPropManager::LayerGround, CPropManager::LayerScissored, 2u})
        m_pProps->Draw(pass);
    m_Scene.Draw(true);
    for (uint32_t pass : {4u, 8u})
        m_pProps->Draw(pass);
}
