/*
 * Shows one odyssey path as a scaled-down strip of cards over a plain blue quad. Init settles
 * which odyssey is loaded, takes the progress of one path from the manager and builds the strip.
 * Process counts frames and moves the strip at two fixed ones, and Draw paints the quad before the
 * strip. Without an odyssey manager there is no strip, so Process and Draw test m_pStrip first.
 */
#include "Game/Demo/OdysseyDemoScreen.h"

#include "Game/Application/SkyrallyGame.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Objects/UI/OdysseyPathDisplay.h"
#include "Game/Objects/UI/OdysseyTrackInfoScrollerItem.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>

namespace
{
constexpr const char* OdysseyDemoFont = "oetztype_24_black_stroke";
const CRGBA OdysseyDemoSea(40, 120, 190, 255);
constexpr float OdysseyDemoScale = 0.6f;
constexpr float OdysseyDemoMargin = 30.0f;
} // namespace

COdysseyDemoScreen::COdysseyDemoScreen() : CPuffetsBaseScreen(Name, nullptr) {}

COdysseyDemoScreen::~COdysseyDemoScreen()
{
    m_pStrip.reset();
    m_Scene.DestroyChildren();
}

void COdysseyDemoScreen::LoadAssets()
{
    if (!m_pTextureManager->TextureExists(COdysseyTrackInfoScrollerItem::Sheet))
        m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
    StartUsingAsset(CAssetBag::Texture, COdysseyTrackInfoScrollerItem::Sheet);
    StartUsingAsset(CAssetBag::Texture, "random_mission_map_thumbs");
    StartUsingAsset(CAssetBag::Font, OdysseyDemoFont);
}

void COdysseyDemoScreen::Init(const IScreenData* data)
{
    // Set ahead of the base Init. Under an application of another class the pointer keeps its
    // earlier value, hence the null test further down.
    if (auto* game = dynamic_cast<CSkyrallyGame*>(m_pApp))
        m_pSystemPointers = game->GetSystemPointers();
    CPuffetsBaseScreen::Init(data);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    auto* sea =
        new CColouredQuad(static_cast<float>(screen.width) / 2.0f, static_cast<float>(screen.height) / 2.0f,
                          static_cast<float>(screen.fullWidth), static_cast<float>(screen.fullHeight));
    sea->SetColour(OdysseyDemoSea, CColouredQuad::AllCorners);
    m_Scene.AddChild(sea);
    COdysseyManager* odyssey = m_pSystemPointers ? m_pSystemPointers->m_pOdysseyManager : nullptr;
    if (!odyssey)
    {
        SKY_LOG("Odyssey demo: no odyssey manager; the sea stays empty");
        return;
    }
    // Tried in order, stopping at the first that succeeds: the week's odyssey is generated only
    // when both loads return false.
    if (!odyssey->LoadOdysseyFromProfile() && !odyssey->LoadActiveOdyssey())
        odyssey->GenerateWeeklyOdyssey();
    odyssey->RestoreProgressFromProfile();
    // An index outside the paths is pulled to the nearest one, so -1 reads Progress at 0 and not
    // before its start.
    const int32_t path = std::clamp(odyssey->PathIndex, 0, COdysseyManager::PathCount - 1);
    m_Current = odyssey->Progress[static_cast<size_t>(path)];
    m_pStrip = std::make_unique<COdysseyPathDisplay>(m_pSystemPointers, m_pSystemPointers, path,
                                                     m_pFontManager->GetFont(OdysseyDemoFont));
    // Small enough for the first card's ship, which waits two thumbnails to its left, to show.
    const CBasePositionableObject* thumbnail = m_pStrip->GetCards().front()->GetMainObject();
    // With a thumbnail 100 wide this gives 2 * 100 * 0.6 = 120, and the strip's x becomes 120 + 30
    // = 150.
    const float start = thumbnail ? 2.0f * thumbnail->GetScaledW() * OdysseyDemoScale : 0.0f;
    m_pStrip->SetScale(OdysseyDemoScale, OdysseyDemoScale);
    m_pStrip->SetXY(start + OdysseyDemoMargin, static_cast<float>(screen.height) / 2.0f);
    m_pStrip->ShowItems();
    SKY_LOG("Odyssey demo: %s path %d, %d maps, at map %d", odyssey->CurrentID.c_str(), path,
            static_cast<int32_t>(m_pStrip->GetCards().size()) - 1, m_Current);
}

void COdysseyDemoScreen::Process(const GameTime& time)
{
    CPuffetsBaseScreen::Process(time);
    if (!m_pStrip)
        return;
    ++m_Frame;
    // m_Frame is already counted up, so the first call sees 1. Equality makes each step run once.
    if (m_Frame == ShipFrame)
        m_pStrip->SetCurrentMap(m_Current, true);
    else if (m_Frame == ChestFrame)
    {
        // The chest is the last card: with 8 cards its index is 7.
        m_pStrip->SetCurrentMap(static_cast<int32_t>(m_pStrip->GetCards().size()) - 1, false);
        m_pStrip->FocusChest(false);
        SKY_LOG("Odyssey demo: the chest opens");
    }
    m_pStrip->ProcessScrollerInput(time);
    m_pStrip->Process(time);
}

void COdysseyDemoScreen::Draw()
{
    m_Scene.Draw(true);
    if (m_pStrip)
        m_pStrip->Draw(true);
}
