// The operations with which a popup fills itself in its Init, after the base Init.
#include "Game/Screens/Popups/PopupScreenBase.h"

#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* PopupLayoutFolder = "Assets/JSON/UILayout/";
constexpr CVec2 PopupLayoutPosition(0.0f, 30.0f);
constexpr int32_t MultiplierSpecial = 101;
constexpr float MultiplierIconScale = 0.7f;

SButtonDelegateInfo PopupTapDelegate(IButtonDelegate* delegate)
{
    return {CPuffetsBaseScreen::ButtonTouchMask, CPuffetsBaseScreen::ButtonEventMask, delegate};
}

// Shrinks a text that is wider than the room it has.
void FitPopupText(CTextObject& text, float maxWidth)
{
    // At scale 1, a text 300 wide in a room of 200 gets the scale 0.67. One that fits is left
    // alone and isn't enlarged.
    const float width = text.GetScaledW();
    if (width > maxWidth)
        text.SetUniformScale(maxWidth / width, false);
}

float TruncatedPopupValue(float value)
{
    // Cuts toward zero, so 37.5 becomes 37 and -37.5 becomes -37, which keeps the button rows on
    // whole coordinates.
    return std::trunc(value);
}
} // namespace

SSpriteInfo* CPopupScreenBase::FindButtonFrame(const std::string& sheet, const std::string& sprite) const
{
    // Callers pass an empty sprite name to say "no icon", so null is a normal result here and not
    // an error.
    return sprite.empty() || !m_pTextureManager ? nullptr
                                                : m_pTextureManager->GetSpriteInfoPtr(sheet, sprite);
}

CMainButton* CPopupScreenBase::MakeMainButton(const std::string& name, const std::string& sprite,
                                              const std::string& icon, const std::string& label)
{
    // The sheets are looked up in m_ButtonStyle at the moment of the call, so a popup sets its
    // style before it makes its buttons.
    return new CMainButton(m_pInput, this, name, label, FindButtonFrame(m_ButtonStyle.buttonSheet, sprite),
                           FindButtonFrame(m_ButtonStyle.iconSheet, icon), m_ButtonStyle);
}

CMainButton* CPopupScreenBase::CreateButton(const std::string& name, const std::string& sprite,
                                            const std::string& icon, const std::string& label, float x,
                                            float y)
{
    CMainButton* button = MakeMainButton(name, sprite, icon, label);
    button->SetXY(x, y);
    // Goes straight into the main layer at full size. It joins neither m_Buttons nor an animation
    // group, so ArrangeButtons doesn't move it.
    m_pMainLayer->AddChild(button);
    return button;
}

CMainButton* CPopupScreenBase::CreateLockableButton(CBasePositionableObject* parent, const std::string& name,
                                                    const std::string& sprite, const std::string& icon,
                                                    const std::string& label, float x, float y)
{
    CMainButton* button = MakeMainButton(name, sprite, icon, label);
    // The padlock first, so that the sash draws over it.
    button->AddOverlaySprite(CMainButton::PadlockSlot, FindButtonFrame("shared_sheet", "padlock_shared"),
                             0.0f, 0.0f);
    button->AddOverlaySprite(CMainButton::NewSashSlot, FindButtonFrame("shared_sheet", "new_sash"), -10.0f,
                             -27.0f);
    button->SetXY(x, y);
    AddButton(button, parent);
    return button;
}

CMainButton* CPopupScreenBase::AddLockableButton(const std::string& name, const std::string& sprite,
                                                 const std::string& icon, const std::string& label, float x,
                                                 float y)
{
    // As a child of the button layer, the button gets a new position when ArrangeButtons runs; x
    // and y last until then.
    return CreateLockableButton(m_pButtonLayer, name, sprite, icon, label, x, y);
}

CMainButton* CPopupScreenBase::CreateAnimatedButton(CBasePositionableObject* parent, const std::string& name,
                                                    const std::string& sprite, const std::string& icon,
                                                    const std::string& label, float x, float y)
{
    CMainButton* button = MakeMainButton(name, sprite, icon, label);
    button->SetXY(x, y);
    AddButton(button, parent);
    return button;
}

CMainButton* CPopupScreenBase::AddAnimatedButton(const std::string& name, const std::string& sprite,
                                                 const std::string& icon, const std::string& label, float x,
                                                 float y)
{
    return CreateAnimatedButton(m_pButtonLayer, name, sprite, icon, label, x, y);
}

CToggleButton* CPopupScreenBase::CreateToggleButton(CBasePositionableObject* parent, const std::string& name,
                                                    const std::string& sprite, const std::string& icon,
                                                    const std::string& mark, const std::string& label,
                                                    bool inverted, float x, float y, CVec2 markPosition)
{
    auto* button = new CToggleButton(m_pInput, this, name, FindButtonFrame(m_ButtonStyle.buttonSheet, sprite),
                                     FindButtonFrame(m_ButtonStyle.iconSheet, icon),
                                     FindButtonFrame(m_ButtonStyle.iconSheet, mark), inverted,
                                     CVec2(0.0f, 0.0f), markPosition);
    // The toggle button takes no label of its own, so the text is hung on it as a child, with the
    // font, offset, wrap width, alignment and colour of m_ButtonStyle.
    if (!label.empty())
    {
        auto* text = new CTextObject(m_ButtonStyle.labelOffset, m_ButtonStyle.font, label);
        text->SetWrapWidth(true, static_cast<float>(m_ButtonStyle.wrapWidth));
        text->SetAlignment(static_cast<SPRITE_ALIGNMENT>(m_ButtonStyle.xAlignment),
                           static_cast<SPRITE_ALIGNMENT>(m_ButtonStyle.yAlignment));
        text->SetColour(m_ButtonStyle.colour, 0);
        text->RefreshVertices();
        button->AddChild(text);
    }
    button->SetXY(x, y);
    AddButton(button, parent);
    return button;
}

CToggleButton* CPopupScreenBase::AddToggleButton(const std::string& name, const std::string& sprite,
                                                 const std::string& icon, const std::string& mark,
                                                 const std::string& label, bool inverted, float x, float y)
{
    return CreateToggleButton(m_pButtonLayer, name, sprite, icon, mark, label, inverted, x, y,
                              CVec2(-2.0f, 0.0f));
}

void CPopupScreenBase::AddButton(CBasePositionableObject* object, CBasePositionableObject* parent)
{
    AddObject(object, parent, true, 1);
    // Holds plain pointers in the order of adding, which is the order ArrangeButtonsInRows places
    // them in. The parent in the object tree owns the button, so one that goes away early has to
    // be taken out through ForgetObject or RemoveObject, or the pointer here would dangle.
    m_Buttons.push_back(object);
}

void CPopupScreenBase::AddObject(CBasePositionableObject* object, CBasePositionableObject* parent,
                                 bool animate, int32_t group)
{
    (parent ? parent : m_pMainLayer.get())->AddChild(object);
    // Everything added here starts at scale zero, also without animate. An object that joins no
    // group stays invisible until its caller scales it.
    object->SetScale(0.0f, 0.0f);
    if (animate)
        AddToAnimationGroup(object, group);
}

void CPopupScreenBase::AddToAnimationGroup(CBasePositionableObject* object, int32_t group)
{
    // A negative group means no animation: the object joins no group and isn't counted.
    if (group < 0)
        return;
    const auto index = static_cast<size_t>(group);
    if (index >= m_AnimationGroups.size())
    {
        // With one group present, an object for group 3 makes groups 1 to 3 with plain settings,
        // and then group 3 alone gets a true first setting and the value -1. Groups that already
        // exist, even empty ones, keep their settings when their first object arrives.
        m_AnimationGroups.resize(index + 1, SPopupAnimationGroup{false, false, 0.0f, {}});
        m_AnimationGroups[index] = SPopupAnimationGroup{true, false, -1.0f, {}};
    }
    m_AnimationGroups[index].objects.push_back(object);
    // Counts the entries over all groups; ForgetObject takes one off for each entry it erases.
    ++m_iAnimatedCount;
}

void CPopupScreenBase::SetAnimationGroupSettings(int32_t group, bool first, bool second, float value)
{
    if (group < 0)
        return;
    const auto index = static_cast<size_t>(group);
    // A group past the end is made here, empty, so settings may be given before or after its first
    // object.
    if (index >= m_AnimationGroups.size())
        m_AnimationGroups.resize(index + 1, SPopupAnimationGroup{false, false, 0.0f, {}});
    SPopupAnimationGroup& entry = m_AnimationGroups[index];
    entry.firstSetting = first;
    entry.secondSetting = second;
    entry.valueSetting = value;
}

void CPopupScreenBase::RemoveObject(CBasePositionableObject* object)
{
    // The lists of plain pointers are cleared of the object before the tree lets it go. An object
    // without a parent is just forgotten.
    ForgetObject(object);
    if (CBasePositionableObject* parent = object->GetParent())
        parent->RemoveChild(object);
}

void CPopupScreenBase::ForgetObject(CBasePositionableObject* object)
{
    // An object may stand in several groups, so the search goes through them all. Within one group
    // the first match alone is erased.
    for (SPopupAnimationGroup& group : m_AnimationGroups)
        if (auto found = std::find(group.objects.begin(), group.objects.end(), object);
            found != group.objects.end())
        {
            group.objects.erase(found);
            --m_iAnimatedCount;
        }
    // Does nothing for an object that was never a button.
    std::erase(m_Buttons, object);
}

CBuildingName* CPopupScreenBase::CreateTitle(const std::string& text)
{
    m_bHasForeground = true;
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    auto* title = new CBuildingName(m_pTitleFont, m_pTransitions, 0.0f);
    // The origin is the screen's centre. A height of 600 gives 60 - 300 = -240, a tenth of the
    // height below the top edge.
    title->SetY(static_cast<float>(screen.height / 10 - screen.height / 2));
    title->SetText(text);
    title->SetColour(m_TitleColour, 0);
    // Starts hidden, so the title appears once Show is called on it.
    title->HideImmediately();
    const float room = static_cast<float>(screen.width) * 0.5f;
    // The title may take half the screen. On a width of 960 the room is 480, so a title 600 wide
    // is scaled to 0.8.
    if (title->GetScaledW() > room)
        title->SetUniformScale(room / title->GetScaledW(), false);
    m_pForegroundLayer->AddChild(title);
    // The foreground layer owns the title. A second call would add another one beside the first,
    // so new words for an existing title go through SetTitle.
    m_pTitle = title;
    return title;
}

CBuildingName* CPopupScreenBase::CreateTitleFromLoc(uint32_t id)
{
    return CreateTitle(m_pLoc ? m_pLoc->GetText(id) : std::string());
}

void CPopupScreenBase::SetTitle(const std::string& text)
{
    // Before CreateTitle has run there is nothing to change.
    if (!m_pTitle)
        return;
    m_pTitle->SetText(text);
    m_pTitle->SetColour(m_TitleColour, 0);
    const float room = static_cast<float>(CScreenInfo::GetInstance()->width) * 0.5f;
    // Measured without the scale, as the title may still carry the one that fitted the old words.
    // A text that fits gets 1 set outright, which undoes an earlier shrink.
    const float width = m_pTitle->GetW();
    m_pTitle->SetUniformScale(width > room ? room / width : 1.0f, false);
    // Hidden first, so that Show brings the new words in from the start.
    m_pTitle->HideImmediately();
    m_pTitle->Show();
}

void CPopupScreenBase::SetTitleFromLoc(uint32_t id)
{
    SetTitle(m_pLoc ? m_pLoc->GetText(id) : std::string());
}

CTextObject* CPopupScreenBase::CreateBodyText(const std::string& text, const CRGBA& colour)
{
    auto* body = new CTextObject(CVec2(0.0f, 0.0f), m_pBodyFont, text);
    // Wrap width, alignment and position are read from the members now; changing them later
    // doesn't reach this text.
    body->SetWrapWidth(true, m_fBodyTextWidth);
    body->SetAlignment(static_cast<SPRITE_ALIGNMENT>(m_iBodyTextAlignX),
                       static_cast<SPRITE_ALIGNMENT>(m_iBodyTextAlignY));
    body->SetXY(m_BodyTextPosition);
    body->SetColour(colour, 0);
    m_pMainLayer->AddChild(body);
    // Takes the same steps as AddObject with group 1, so the text comes in with the buttons but
    // isn't one of them.
    body->SetScale(0.0f, 0.0f);
    AddToAnimationGroup(body, 1);
    return body;
}

CCompoundSprite* CPopupScreenBase::LoadLayout(const std::string& name)
{
    // The texture manager must exist by now. The layout goes in at full size and joins no
    // animation group.
    SCompoundSprite* definition = m_pTextureManager->LoadCompound(PopupLayoutFolder, name, false);
    auto* layout = new CCompoundSprite(PopupLayoutPosition, definition, m_pEventManager);
    m_pMainLayer->AddChild(layout);
    return layout;
}

void CPopupScreenBase::PlaceCornerSprite(CSprite* sprite, int32_t corner, int32_t flip) const
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float halfWidth = static_cast<float>(screen.fullWidth / 2);
    const float halfHeight = static_cast<float>(screen.fullHeight / 2);
    // The corners are 0 top left, 1 top right, 2 bottom left and 3 bottom right: odd ones are on
    // the right, and from 2 on they are at the bottom.
    const bool right = corner % 2 == 1;
    const bool bottom = corner >= 2;
    // The anchor lies 2 past the side edge: a full width of 1000 gives x -502 or 502.
    sprite->SetXY(right ? halfWidth + 2.0f : -halfWidth - 2.0f, bottom ? halfHeight : -halfHeight);
    // A right-hand sprite with flip 1 has a negative x scale and is drawn leftward from its
    // anchor. Aligning it left therefore brings it onto the screen instead of off it.
    const bool leftAligned = !right || flip == 1;
    sprite->SetAlignment(leftAligned ? SPRITE_ALIGN_LEFT : SPRITE_ALIGN_RIGHT,
                         bottom ? SPRITE_ALIGN_BOTTOM : SPRITE_ALIGN_TOP);
}

CSprite* CPopupScreenBase::SetCornerSprite(std::array<CSprite*, 4>& corners, std::array<int32_t, 4>& flips,
                                           CBasePositionableObject* layer, const std::string& sheet,
                                           const std::string& sprite, int32_t corner, uint32_t scaleX,
                                           uint32_t scaleY, int32_t flip)
{
    // The corner indexes arrays of four, so a number outside 0 to 3 is refused before anything is
    // touched.
    if (corner < 0 || corner > 3)
    {
        SKY_LOG("No popup corner %d for the sprite %s", corner, sprite);
        return nullptr;
    }
    // A corner holds one sprite. The old one goes with its children, and its slot gets the new
    // pointer below.
    if (CSprite* old = corners[corner])
    {
        old->DestroyChildren();
        delete old;
    }
    auto* made = new CSprite(FindButtonFrame(sheet, sprite), false, 0.0f, 0.0f);
    layer->AddChild(made);
    corners[corner] = made;
    // Kept beside the sprite because PlaceCornerSprite needs the flip as well as the corner.
    flips[corner] = flip;
    const auto x = static_cast<float>(scaleX);
    const auto y = static_cast<float>(scaleY);
    // Bit 1 mirrors sideways and bit 2 upside down: scales of 2 and 2 with flip 3 give (-2, -2).
    made->SetScale((flip & 1) ? -x : x, (flip & 2) ? -y : y);
    PlaceCornerSprite(made, corner, flip);
    // The new sprite starts transparent. Clearing m_AppliedFade keeps the current fade from being
    // taken as already applied, which would leave the sprite unseen.
    made->SetAlpha(0.0f, AllCorners);
    m_AppliedFade.reset();
    return made;
}

CSprite* CPopupScreenBase::SetBackgroundCornerSprite(const std::string& sheet, const std::string& sprite,
                                                     int32_t corner, uint32_t scaleX, uint32_t scaleY,
                                                     int32_t flip)
{
    return SetCornerSprite(m_pBackgroundCorners, m_BackgroundCornerFlips, m_pBackgroundLayer.get(), sheet,
                           sprite, corner, scaleX, scaleY, flip);
}

CSprite* CPopupScreenBase::SetForegroundCornerSprite(const std::string& sheet, const std::string& sprite,
                                                     int32_t corner, uint32_t scaleX, uint32_t scaleY,
                                                     int32_t flip)
{
    m_bHasForeground = true;
    return SetCornerSprite(m_pForegroundCorners, m_ForegroundCornerFlips, m_pForegroundLayer.get(), sheet,
                           sprite, corner, scaleX, scaleY, flip);
}

void CPopupScreenBase::CreateCloseButton(const std::string& name)
{
    m_bHasForeground = true;
    // The frame is picked here from the number of popups open at this moment: the back frame if
    // there are any, the close frame if there are none.
    const char* frame = GetOpenPopupCount() != 0 ? "newshared_back" : "newshared_close";
    auto* button = new CSpriteButton(m_pInput, name.empty() ? "Close" : name,
                                     FindButtonFrame("newshared", frame), true, 0.0f, 0.0f);
    button->AddDelegate(PopupTapDelegate(this));
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // The distance from the left edge comes from the height, not the width. On 960 by 600, x is
    // 100 - 480 = -380 and y is 60 - 300 = -240, level with the title.
    button->SetXY(MathHelper::Round(static_cast<float>(screen.height / 6 - screen.width / 2)),
                  MathHelper::Round(static_cast<float>(screen.height / 10 - screen.height / 2)));
    button->SetPressLook(true);
    button->SetHoverLook(true);
    // Touches count on twice the button's width and height.
    button->SetHitAreaScale(CVec2(2.0f, 2.0f));
    // Group 0 keeps it apart from the body text and buttons of group 1. It isn't entered in
    // m_Buttons either, so the row layout passes it by.
    AddObject(button, m_pForegroundLayer.get(), true, 0);
    m_pCloseButton = button;
}

CSpriteButton* CPopupScreenBase::CreateHelpButton(IButtonDelegate* delegate, const std::string& name)
{
    // The base screen makes the button; this version adds the looks and puts it in group 0 of the
    // foreground, as the close button is. The pointer isn't stored here, so a caller that needs it
    // keeps the result.
    CSpriteButton* button = CPuffetsBaseScreen::CreateHelpButton(delegate, name);
    button->SetPressLook(true);
    button->SetHoverLook(true);
    AddObject(button, m_pForegroundLayer.get(), true, 0);
    return button;
}

CBasePositionableObject* CPopupScreenBase::CreateMultiplierSticker(bool large, float x, float y)
{
    // An empty object carries the badge, the icon and the number, so one position moves all three.
    // The number is added last to draw over the others.
    auto* sticker = new CBasePositionableObject();
    sticker->AddChild(new CSprite(large ? FindButtonFrame("main_menu", "yellow_sticker_icon_large")
                                        : FindButtonFrame("shared_sheet", "yellow_sticker_icon_small"),
                                  false, 0.0f, 0.0f));
    SCompoundSprite* definition =
        m_pTextureManager->LoadCompound("Assets/JSON/", "mm_multiplier_icon.json", false);
    auto* icon = new CCompoundSprite(CVec2(0.0f, 0.0f), definition, m_pEventManager);
    icon->SetScale(MultiplierIconScale, MultiplierIconScale);
    sticker->AddChild(icon);
    // Read once, with any fraction cut off; the sticker doesn't follow a later change of the
    // modifier.
    const auto multiplier =
        static_cast<int32_t>(CSpecialsManager::GetInstance()->GetModifier(MultiplierSpecial));
    auto* text = new CTextObject(CVec2(5.0f, 5.0f), m_pFontManager->GetFont("oetztype_24_black_stroke"),
                                 StringHelper::Format("x%d", multiplier));
    text->SetWrapWidth(true, m_fBodyTextWidth);
    text->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
    text->SetColour(CRGBA(233, 0, 0, 255), 0);
    sticker->AddChild(text);
    sticker->SetXY(x, y);
    // Shown at full size from the start. To animate the sticker, a caller has to put it in a group
    // itself.
    m_pMainLayer->AddChild(sticker);
    return sticker;
}

CTextObject* CPopupScreenBase::CreateAnimatedText(CBasePositionableObject* parent,
                                                  const std::shared_ptr<CFont>& font,
                                                  SPRITE_ALIGNMENT horizontal, SPRITE_ALIGNMENT vertical,
                                                  const std::string& text, const CRGBA& colour, float x,
                                                  float y, float maxWidth)
{
    // The animation scales the container from zero while the text inside keeps the scale that fits
    // it to maxWidth. On a single object the two scales would overwrite each other.
    auto* container = new CBasePositionableObject();
    container->SetXY(x, y);
    AddObject(container, parent, true, 1);
    CTextObject* made = nullptr;
    SetupFontObject(&made, container, font, CVec2(0.0f, 0.0f), horizontal, vertical, text, colour);
    // If no text was made, the container stays in place empty and the caller gets null.
    if (made)
        FitPopupText(*made, maxWidth);
    return made;
}

CBasePositionableObject* CPopupScreenBase::CreateBulletPoint(CBasePositionableObject* parent,
                                                             const std::shared_ptr<CFont>& font,
                                                             const std::string& text, const CRGBA& colour,
                                                             float x, float y, float maxWidth)
{
    auto* container = new CBasePositionableObject();
    container->SetXY(x, y);
    AddObject(container, parent, true, 1);
    container->AddChild(new CSprite(FindButtonFrame("newshared", "bullet_point"), false, 0.0f, 0.0f));
    CTextObject* made = nullptr;
    // The text starts 20 to the right of the bullet, and maxWidth limits the text alone, so the
    // whole line may reach 20 further than that.
    SetupFontObject(&made, container, font, CVec2(20.0f, 0.0f), SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE, text,
                    colour);
    if (made)
        FitPopupText(*made, maxWidth);
    // Returns the container, so that moving it moves the bullet and its text together.
    return container;
}

void CPopupScreenBase::SetSpotlight(float x, float y, float size)
{
    // The spotlight takes the colour of the dimming quads, so that its edge blends into them.
    const CRGBA colour = m_pDimQuads[0]->GetColour(CColouredQuad::AllCorners);
    m_pSpotlight = std::make_unique<CSprite>(FindButtonFrame("shared_sheet", "feathered_square_circle"),
                                             false, 0.0f, 0.0f);
    m_pSpotlight->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    // Size is a percentage of the sprite's own size: 250 gives a scale of 2.5.
    const float scale = size / 100.0f;
    m_pSpotlight->SetUniformScale(scale, false);
    // The sprite hangs from its top left corner, so half its scaled size is taken off to centre
    // it. With x 300, a half width of 50 and a scale of 2, left is 200.
    const float left = x - m_pSpotlight->GetHalfW() * scale;
    const float top = y - m_pSpotlight->GetHalfH() * scale;
    m_pSpotlight->SetXY(left, top);
    m_pSpotlight->SetColour(colour, AllCorners);
    // The fade has to be applied afresh, now that there is a new sprite to carry it.
    m_AppliedFade.reset();

    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto fullWidth = static_cast<float>(screen.fullWidth);
    const auto fullHeight = static_cast<float>(screen.fullHeight);
    // The left end of the full screen, seen from the narrower layout area: 1000 full and 960 wide
    // give -20.
    const float edge = -static_cast<float>((screen.fullWidth - screen.width) / 2);
    const float width = m_pSpotlight->GetScaledW();
    const float height = m_pSpotlight->GetScaledH();
    const float margin = 2.0f * 100.0f;
    // Four quads frame the spotlight: above, left, right and below. Take a full screen of 1000 by
    // 700, edge -20, and a spotlight 200 square at (200, 100). The upper quad is 1200 by 100, the
    // left one 220 by 200, the right one starts at x 400 and is 1220 wide, and the lower one
    // starts at y 300 and is 400 high. The margin lets the quads run past the right side, so no
    // strip there stays undimmed.
    const std::array<std::pair<CVec2, CVec2>, 4> places = {{
        {{edge, 0.0f}, {fullWidth + margin, top}},
        {{edge, top}, {left - edge, height}},
        {{left + width, top}, {fullWidth + margin + width - left - edge, height}},
        {{edge, top + height}, {fullWidth + margin, fullHeight - top - height}},
    }};
    for (size_t i = 0; i < places.size(); ++i)
    {
        m_pDimQuads[i]->SetXY(places[i].first);
        m_pDimQuads[i]->SetWH(places[i].second.x, places[i].second.y);
    }
}

void CPopupScreenBase::ArrangeButtonsInRows(const SButtonRowLayout& layout, CBasePositionableObject* parent)
{
    std::vector<CBasePositionableObject*> row;
    // Picks the buttons of this one parent, so buttons in other layers keep their places and take
    // up no slots.
    for (CBasePositionableObject* button : m_Buttons)
        if (button->GetParent() == parent)
            row.push_back(button);
    // Without buttons to place or a parent to move, everything stays where it is.
    if (row.empty() || !parent)
        return;
    const int32_t count = static_cast<int32_t>(row.size());
    // A row of no buttons would divide by zero.
    const int32_t perRow = std::max(layout.perRow, 1);
    const float stepX = layout.spacing.x;
    const float stepY = layout.spacing.y;
    // Rounds up: 7 buttons at 3 to a row give (7 + 2) / 3 = 3 rows.
    const int32_t rows = (count + perRow - 1) / perRow;
    // A short row is centred.
    auto rowStart = [&](int32_t inRow)
    { return TruncatedPopupValue(static_cast<float>(perRow - inRow) * stepX / 2.0f); };
    // A single short row starts further in. Two buttons where three would fit, 150 apart, start
    // from 75 and land at 225 and 375, around the same middle, 300, as a full row at 150, 300 and
    // 450.
    float x = rows == 1 && count < perRow ? rowStart(count) : 0.0f;
    float y = 0.0f;
    int32_t column = 0;
    int32_t rowNumber = 1;
    for (int32_t placed = 0; placed < count; ++placed)
    {
        // The step comes before the placing, so a full row begins one step in and not at 0;
        // offsetX allows for that.
        x = TruncatedPopupValue(x + stepX);
        row[static_cast<size_t>(placed)]->SetXY(x, y);
        if (++column < perRow)
            continue;
        y = TruncatedPopupValue(y + stepY);
        ++rowNumber;
        column = 0;
        // The buttons still to place, which before the last row is that row's length. With 5
        // buttons at 3 to a row, 2 are left after the third, so the second row starts from 75.
        const int32_t left = count - placed - 1;
        x = rowNumber == rows ? rowStart(left) : 0.0f;
    }
    // Brings the middle of the block to the parent's centre. For 3 to a row and 150 apart this is
    // -(75 + 225) = -300, the middle of a full row. Two rows 70 apart stand at y 0 and 70, and 35
    // - 70 = -35 moves them to -35 and 35.
    const float offsetX = TruncatedPopupValue(-(stepX / 2.0f + stepX * static_cast<float>(perRow) / 2.0f));
    const float offsetY = TruncatedPopupValue(stepY / 2.0f - static_cast<float>(rows) * stepY / 2.0f);
    // The parent moves, not the buttons, so anything else hung in it moves along.
    parent->SetXY(TruncatedPopupValue(layout.centre.x + offsetX),
                  TruncatedPopupValue(layout.centre.y + offsetY));
}

void CPopupScreenBase::ArrangeButtons()
{
    // Run after the last button has been added: one added later isn't placed and can leave the row
    // off centre.
    ArrangeButtonsInRows(m_ButtonRowLayout, m_pButtonLayer);
}
