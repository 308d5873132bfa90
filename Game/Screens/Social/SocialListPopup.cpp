/*
 * Runs a scrolling list of player rows inside a popup, for a derived screen to fill. MakeList
 * measures the default picture first, because the row pitch, the arrow offsets and the clip all
 * build on its size. Touch input goes through TakeListInput and then SettleList, which notes the
 * row at rest for the next flick, while ProcessList advances the move and ties the list to the
 * panel. The clip that Draw sets up is also the area in which rows answer a finger.
 */
#include "Game/Screens/Social/SocialListPopup.h"

#include "BaseApplication/Input.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderSystem.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr const char* SocialRowFont = "oetztype_24";
constexpr float SocialRowPitch = 1.15f;
constexpr float SocialListHeight = 250.0f;
constexpr float SocialClipHeight = 150.0f;
} // namespace

CSocialListPopup::CSocialListPopup(const std::string& name, CGameSystemPointers* pointers)
    : CPopupScreenBase(name, pointers)
{
    SetFlags(GetFlags() | FLAG_PAUSE_BENEATH | FLAG_HOLD_INPUT);
}

void CSocialListPopup::MakeList(float x, float y)
{
    m_pDefaultPicture = m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(PictureSheet, PictureFrame) : nullptr;
    // This temporary sprite serves only to read the picture's size after scaling.
    const CSprite measure(m_pDefaultPicture, false, 0.0f, 0.0f);
    m_PictureW = measure.GetScaledW();
    m_PictureH = measure.GetScaledH();
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    m_pList = MakeSocialList(m_pSystemPointers, x, y, static_cast<float>(screen.width), SocialListHeight,
                             SocialRowPitch * m_PictureH);
    m_pList->AddDelegate(this);
}

void CSocialListPopup::MakeArrows(const std::string& next, const std::string& previous)
{
    // Needs m_PictureH from MakeList: with a picture 40 high the next arrow goes to y 152 and the
    // previous one to -48.
    m_pNextButton = MakeSocialListArrow(m_pInput, m_pTextureManager, this, next, 0.0f, 3.8f * m_PictureH, true,
                                        m_pMainLayer.get());
    m_pPreviousButton = MakeSocialListArrow(m_pInput, m_pTextureManager, this, previous, 0.0f, -1.2f * m_PictureH,
                                            false, m_pMainLayer.get());
}

void CSocialListPopup::ForgetArrows()
{
    // Nothing is deleted here; StepList and TakeListInput skip an arrow whose pointer is null.
    m_pNextButton = nullptr;
    m_pPreviousButton = nullptr;
}

bool CSocialListPopup::StepList(const std::string& button)
{
    if (!m_pList)
        return false;
    // Next goes with StepBack and previous with StepOn. The names run opposite ways, and swapping
    // the calls would reverse the arrows.
    if (m_pNextButton && button == m_pNextButton->GetName())
        m_Move.StepBack(*m_pList);
    else if (m_pPreviousButton && button == m_pPreviousButton->GetName())
        m_Move.StepOn(*m_pList);
    else
        return false;
    return true;
}

bool CSocialListPopup::TakeListInput(const GameTime& time, CBaseButton* extra)
{
    if (!m_pList || m_iState != POPUP_STATIC)
        return false;
    for (CBaseButton* button : std::initializer_list<CBaseButton*>{m_pNextButton, m_pPreviousButton, extra})
        if (button)
            button->ProcessInput();
    // A button's answer may have rebuilt or closed the list.
    if (!m_pList)
        return false;
    if (m_pInput)
        m_Move.TakeFlick(*m_pInput, *m_pList, m_SettledIndex);
    m_pList->ProcessTouches(time);
    // The popup is the list's delegate, so the touches may also have led to the list being
    // dropped.
    return m_pList != nullptr;
}

void CSocialListPopup::SettleList()
{
    if (!m_pList)
        return;
    // During a drag the settled index keeps its old value, so TakeFlick still gets the row the
    // drag set out from. An empty list leaves it alone too.
    if (m_pList->IsDragging())
        m_Move.Cancel();
    else if (m_pList->GetItemCount() > 0)
        m_SettledIndex = m_pList->GetCentredIndex();
}

bool CSocialListPopup::ProcessList(const GameTime& time)
{
    if (!m_pList)
        return false;
    ShowSocialListArrows(m_pNextButton, m_pPreviousButton, m_pList.get());
    for (CSpriteButton* arrow : {m_pNextButton, m_pPreviousButton})
        if (arrow)
            arrow->Process(time);
    m_pList->SetY(m_pMainLayer->GetY() - 48.0f + m_PictureH);
    // Read before Process, so the frame in which a move ends still reports true.
    const bool moving = m_Move.IsRunning();
    m_Move.Process(*m_pList, time);
    return moving;
}

float CSocialListPopup::ClipTop() const
{
    // The clip starts 18 points above the list's own y. With the panel at y 300 and a picture 40
    // high, the list sits at 292 and the clip runs from 274 to 424.
    return m_pMainLayer->GetY() - 66.0f + m_PictureH;
}

bool CSocialListPopup::IsRowPointReachable(const CVec2& point) const
{
    if (!m_pList || m_iState != POPUP_STATIC || m_Move.IsRunning())
        return false;
    const float top = ClipTop();
    return point.y >= top && point.y <= top + SocialClipHeight;
}

void CSocialListPopup::Draw()
{
    CPopupScreenBase::Draw();
    if (!m_pList)
        return;
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // Pushed after the base has drawn, so the panel is not cut to the clip. The push needs its
    // matching pop, or later drawing would stay clipped.
    RenderSystem::PushScissor(0.0f, ClipTop(), static_cast<float>(screen.width), SocialClipHeight);
    m_pList->Draw(true);
    RenderSystem::PopScissor();
}

CSprite* CSocialListPopup::MakeAvatar(const std::string& playerId) const
{
    CSprite* avatar = m_pGameCenter ? m_pGameCenter->CreateAvatarSprite(playerId, m_pTextureManager, m_pFileIO,
                                                                        static_cast<uint32_t>(m_PictureW))
                                    : nullptr;
    if (avatar)
        avatar->SetX(-4.0f * avatar->GetScaledW());
    // The offset uses the photo's own width, so a photo 36 wide sits at x -144. The caller takes
    // over the sprite.
    return avatar;
}

CSprite* CSocialListPopup::MakePlaceholder() const
{
    return new CSprite(m_pDefaultPicture, false, -4.0f * m_PictureW, 0.0f);
}

CColouredQuad* CSocialListPopup::MakeBar(float x) const
{
    auto* bar = new CColouredQuad(x, 0.0f, 240.0f, 30.0f);
    bar->SetColour(BarColour, CColouredQuad::AllCorners);
    return bar;
}

CTextObject* CSocialListPopup::MakeRowText(float x, const std::string& text, SPRITE_ALIGNMENT vertical) const
{
    auto* label = new CTextObject(CVec2(x, 0.0f), m_pFontManager ? m_pFontManager->GetFont(SocialRowFont) : nullptr,
                                  ShortenSocialText(text, LineLength));
    label->SetAlignment(SPRITE_ALIGN_LEFT, vertical);
    label->SetColour(CRGBA(255, 255, 255, 255), 0);
    return label;
}
