/*
 * Works out once, in Init, whether the map leaves margins on a tablet, and if so builds two
 * coloured quads and two edge sprites that meet the map at its left and right borders. Draw
 * depends on the flag set there, because the parts are not created when nothing is shown.
 */
#include "Game/Screens/InGameBorders.h"

#include "Game/Screens/GameScreen.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Utilities/ScreenInfo.h"

namespace
{
const CRGBA MarginColour{135, 90, 31, 255};
} // namespace

CInGameBorders::CInGameBorders(CGameSystemPointers* pointers) : CPuffetsBaseScreen(ScreenName, pointers) {}

// Defined here, where the sprite and quad types are complete, as the header only forward declares
// them and the unique pointers must delete them.
CInGameBorders::~CInGameBorders() = default;

void CInGameBorders::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    const auto* packet = dynamic_cast<const SInGameBordersData*>(data);
    m_pGameScreen = packet ? packet->GameScreen : nullptr;
    // Without a packet of the right type or a game screen the offset is 0, which leaves the
    // borders off.
    const float offset = m_pGameScreen ? m_pGameScreen->GetPlayAreaOffsetX() : 0.0f;
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    m_bShown = offset != 0.0f && screen.tablet == UI_PARADIGM_TABLET;
    if (!m_bShown)
        return;
    m_EdgeFrames = offset > WoodenEdgesUpTo ? "in_game_edge" : "in_game_edge_wood";
    StartUsingAsset(CAssetBag::Texture, Sheet);
    const auto width = static_cast<float>(screen.width);
    const auto height = static_cast<float>(screen.height);
    const auto frame = [this](const std::string& name)
    { return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(Sheet, name) : nullptr; };
    m_pLeftEdge = std::make_unique<CSprite>(frame(m_EdgeFrames + "_left"), false, offset, 0.0f);
    m_pLeftEdge->SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_TOP);
    m_pRightEdge = std::make_unique<CSprite>(frame(m_EdgeFrames + "_right"), false, width - offset, 0.0f);
    m_pRightEdge->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    // Aligned outwards from the map, so any excess width falls off screen: with an offset of 60
    // the left quad covers -40 to 60.
    m_pLeftMargin = std::make_unique<CColouredQuad>(offset, 0.0f, MarginWidth, height);
    m_pLeftMargin->SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_TOP);
    m_pRightMargin = std::make_unique<CColouredQuad>(width - offset, 0.0f, MarginWidth, height);
    m_pRightMargin->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    for (CColouredQuad* margin : {m_pLeftMargin.get(), m_pRightMargin.get()})
        margin->SetColour(MarginColour, CColouredQuad::AllCorners);
}

void CInGameBorders::Uninit()
{
    m_pLeftEdge.reset();
    m_pRightEdge.reset();
    m_pLeftMargin.reset();
    m_pRightMargin.reset();
    CPuffetsBaseScreen::Uninit();
}

void CInGameBorders::Draw()
{
    if (!m_bShown)
        return;
    // The quads go first because the edge sprites occupy the same margins and must lie on top.
    m_pLeftMargin->Draw(true);
    m_pRightMargin->Draw(true);
    m_pLeftEdge->Draw(true);
    m_pRightEdge->Draw(true);
}
