/*
 * Builds a two-sided card and keeps its buttons in step with its state. The parts hang on three
 * layers, front, back and common, and Draw picks the front or back one by m_bShowingBack. Flip
 * folds the card through the base class, OnTransitionEnded switches the side when the fold is
 * complete, and a delayed show opens it again. The strip at the bottom holds a card button, a
 * toggle and a status text in one place; UpdateButtonsVisibility shows at most one of them, while
 * Process decides each frame which buttons take presses. Optional parts stay null when not built,
 * so they are tested before use.
 */
#include "Game/Objects/UI/CardUpgrades.h"

#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"

namespace
{
constexpr const char* UpgradesNewSharedSheet = "newshared";
constexpr const char* UpgradesLayoutFolder = "Assets/JSON/UILayout/";
constexpr uint32_t UpgradesToggleOnText = 283;
constexpr uint32_t UpgradesToggleOffText = 282;
const CRGBA UpgradesToggleLabelColour(94, 214, 0, 255);
// Taken off the content's width to get the wrap width of both titles: a content 400 wide wraps
// them at 352.
constexpr float UpgradesTitleMargin = 48.0f;
constexpr float UpgradesDescriptionMargin = 16.0f;
constexpr float UpgradesDescriptionScale = 0.75f;
constexpr float UpgradesCornerButtonScale = 0.7f;
// How far the strip sits above the content's lower edge: with a content 600 high, its y is 300 -
// 27 = 273.
constexpr float UpgradesStripInset = 27.0f;
constexpr float UpgradesXpBarY = 50.0f;
constexpr uint32_t UpgradesFirstTouch = 1;
constexpr uint32_t UpgradesAnyTouch = 0xF;

CBasePositionableObject* UpgradesMakeLayer(CBasePositionableObject* parent)
{
    auto* layer = new CBasePositionableObject();
    layer->SetParent(parent);
    return layer;
}

CTextObject* UpgradesMakeCardText(const std::shared_ptr<CFont>& font, const std::string& text,
                                  CBasePositionableObject* parent, float x, float y, float wrapWidth)
{
    auto* object = new CTextObject(CVec2(x, y), font, text);
    object->SetWrapWidth(false, wrapWidth);
    object->SetColour(GameColours::DarkBrown, 0);
    object->SetParent(parent);
    return object;
}

// Falls back to an empty string without a localisation object, so the labels can still be built.
std::string UpgradesCardText(const CGameSystemPointers* systems, uint32_t number)
{
    return systems && systems->m_pLoc ? systems->m_pLoc->GetText(number) : std::string();
}
} // namespace

CCardUpgrades::CCardUpgrades(CBasePositionableObject* frontObject, const std::shared_ptr<CFont>& titleFont,
                             CBasePositionableObject* content, CGameSystemPointers* systems,
                             IButtonDelegate* delegate, const std::string& titleText,
                             const std::string& cardButtonText, SSpriteInfo* xpIcon,
                             const std::shared_ptr<CFont>& xpFont, float frontObjectOffsetX,
                             float frontObjectOffsetY)
    : CCard(content, systems), m_pDelegate(delegate), m_pFrontObject(frontObject),
      m_FrontObjectOffsetX(frontObjectOffsetX), m_FrontObjectOffsetY(frontObjectOffsetY)
{
    if (m_pTransitions)
    {
        CTransitions& t = *m_pTransitions;
        // Reuses the ids the base class created but replaces their steps with shorter ones. The
        // show loses its opening hold and is a single step from 0 to 1. The hide delay, raise and
        // lower keep the base timing.
        t.RestartTransition(m_ShowDelayTransition, TRANSITION_QUAD_IN, 0, true, 1.0f, 0.0f,
                            UnfoldDelaySeconds);
        t.RestartTransition(m_ShowTransition, TRANSITION_QUAD_OUT, 0, true, 0.0f, 1.0f, FlipSeconds);
        t.RestartTransition(m_HideTransition, TRANSITION_QUAD_IN, 0, true, 1.0f, 0.0f, FlipSeconds);
        t.RestartTransition(m_PulseTransition, TRANSITION_QUAD_IN, 0, true, 1.0f, 1.2f, FlipSeconds);
        t.AddStep(m_PulseTransition, TRANSITION_QUAD_OUT, 1.2f, 1.0f, FlipSeconds);
        // They must be at rest again after the restart, because IsFlipping takes any of the flip
        // transitions that is not paused for a flip under way and would refuse to turn the card.
        for (const TRANS_ID id :
             {m_ShowDelayTransition, m_ShowTransition, m_HideTransition, m_PulseTransition})
            t.PauseTransition(id);
    }
    if (m_pContent)
    {
        // Measured before anything is built, since the wrap widths, corner buttons and strip are
        // all placed from these two values. Without content both stay 0.
        m_ContentWidth = m_pContent->GetScaledW();
        m_ContentHalfHeight = m_pContent->GetScaledH() / 2.0f;
    }
    m_pFrontLayer = UpgradesMakeLayer(this);
    m_pBackLayer = UpgradesMakeLayer(this);
    m_pCommonLayer = UpgradesMakeLayer(this);
    m_pFrontInnerLayer = UpgradesMakeLayer(m_pFrontLayer);
    m_pBackInnerLayer = UpgradesMakeLayer(m_pBackLayer);
    m_pCommonInnerLayer = UpgradesMakeLayer(m_pCommonLayer);
    BuildTexts(titleFont, titleText);
    BuildSideButtons(delegate);
    BuildXpBar(xpIcon, xpFont);
    if (delegate)
        BuildStrip(delegate, cardButtonText);
    // The mode flags still have their defaults here, so the card button shows and the toggle does
    // not. A subclass that sets toggleMode or cardButtonHidden afterwards has to call this again.
    UpdateButtonsVisibility();
    // The deck enables the centred card's buttons.
    SetButtonsDisabled(true);
}

CCardUpgrades::~CCardUpgrades() = default;

void CCardUpgrades::BuildTexts(const std::shared_ptr<CFont>& titleFont, const std::string& titleText)
{
    m_pTitleText = UpgradesMakeCardText(titleFont, titleText, m_pFrontLayer, 0.0f, 18.0f,
                                        m_ContentWidth - UpgradesTitleMargin);
    m_pTitleText->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_BOTTOM);
    if (m_pFrontObject)
    {
        m_pFrontObject->SetParent(m_pFrontLayer);
        // Moves the picture by the offset from where it already is, whereas SetFrontObjectPosition
        // replaces its position.
        m_pFrontObject->MoveXY(m_FrontObjectOffsetX, m_FrontObjectOffsetY);
    }
    // Both back texts start as a single space and get their content later from SetTitle, with
    // alsoOnBack set, and SetDescription.
    m_pBackTitleText = UpgradesMakeCardText(titleFont, " ", m_pBackLayer, 0.0f, -80.0f,
                                            m_ContentWidth - UpgradesTitleMargin);
    m_pDescriptionText = UpgradesMakeCardText(titleFont, " ", m_pBackLayer, 0.0f, -40.0f,
                                              m_ContentWidth - UpgradesDescriptionMargin);
    m_pDescriptionText->SetScale(UpgradesDescriptionScale, UpgradesDescriptionScale);
}

void CCardUpgrades::BuildSideButtons(IButtonDelegate* delegate)
{
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    CInput* input = m_pSystemPointers ? m_pSystemPointers->m_pInput : nullptr;
    // Each row carries the address of the member to fill, so one loop builds both buttons and they
    // differ only in name, sprite and layer.
    const struct
    {
        CSpriteButton** button;
        const char* name;
        const char* sprite;
        CBasePositionableObject* layer;
    } corners[] = {{&m_pInfoButton, InfoButtonName, "newshared_info", m_pFrontLayer},
                   {&m_pBackButton, BackButtonName, "newshared_close", m_pBackLayer}};
    for (const auto& corner : corners)
    {
        SSpriteInfo* frame =
            textures ? textures->GetSpriteInfoPtr(UpgradesNewSharedSheet, corner.sprite) : nullptr;
        auto* button = new CSpriteButton(input, corner.name, frame, true, 0.0f, 0.0f);
        // The content's top-right corner.
        button->SetXY(m_ContentWidth / 2.0f - button->GetHalfW(), button->GetHalfH() - m_ContentHalfHeight);
        button->SetParent(corner.layer);
        button->SetUniformScale(UpgradesCornerButtonScale, false);
        if (delegate)
            button->AddDelegate({UpgradesFirstTouch, BUTTON_EVENT_TAPPED, delegate});
        *corner.button = button;
    }
}

void CCardUpgrades::BuildXpBar(SSpriteInfo* xpIcon, const std::shared_ptr<CFont>& xpFont)
{
    // Without an icon there is no bar at all, and the bar, icon and text pointers all stay null.
    if (!xpIcon)
        return;
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    SCompoundSprite* layout =
        textures ? textures->LoadCompound(UpgradesLayoutFolder, XpBarFile, false) : nullptr;
    // A missing layout is only logged: the bar object is still created, so the icon and text keep
    // a parent.
    if (!layout)
        SKY_LOG("The card's experience bar %s%s is missing", UpgradesLayoutFolder, XpBarFile);
    m_pXpBar = new CCompoundSprite(CVec2(0.0f, UpgradesXpBarY), layout, nullptr);
    m_pXpBar->SetParent(m_pCommonLayer);
    // Starts 5 units inside the bar's left end: a bar 200 wide gives 5 - 100 = -95. Aligned left,
    // the sprite extends to the right from there, which lets it serve as a fill too.
    m_pXpIcon = new CSprite(xpIcon, false, 5.0f - m_pXpBar->GetHalfW(), 0.0f);
    m_pXpIcon->SetXAlignment(SPRITE_ALIGN_LEFT);
    m_pXpIcon->SetParent(m_pXpBar);
    if (xpFont)
    {
        m_pXpText = new CTextObject(CVec2(0.0f, 0.0f), xpFont, "");
        m_pXpText->SetParent(m_pXpBar);
    }
}

// Called only with a delegate, so the pointer is passed on without a test. The card button, toggle
// and status text share the same position and rely on UpdateButtonsVisibility to keep them from
// overlapping.
void CCardUpgrades::BuildStrip(IButtonDelegate* delegate, const std::string& cardButtonText)
{
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    CInput* input = m_pSystemPointers ? m_pSystemPointers->m_pInput : nullptr;
    std::shared_ptr<CFont> font;
    if (m_pSystemPointers && m_pSystemPointers->m_pFontManager)
        font = m_pSystemPointers->m_pFontManager->GetFont(StripFontName);
    auto frame = [textures](const char* sprite)
    { return textures ? textures->GetSpriteInfoPtr(UpgradesNewSharedSheet, sprite) : nullptr; };
    const float stripY = m_ContentHalfHeight - UpgradesStripInset;

    m_pCardButton =
        new CSpriteButton(input, CardButtonName, frame("newshared_button_wide"), true, 0.0f, stripY);
    m_pCardButton->AddDelegate({UpgradesAnyTouch, BUTTON_EVENT_TAPPED, delegate});
    // The card listens to its own button as well, so that ButtonPressed learns of a press as it
    // begins, while the owner hears only of the completed tap.
    m_pCardButton->AddDelegate({UpgradesAnyTouch, BUTTON_EVENT_DOWN_INSIDE, this});
    m_pCardButton->SetParent(m_pCommonLayer);

    m_pToggle = new CToggleButton(input, delegate, ToggleName, frame("newshared_button_wide"),
                                  frame("newshared_lightON"), frame("newshared_lightOFF"), true,
                                  CVec2(50.0f, 0.0f), CVec2(50.0f, 0.0f));
    m_pToggle->SetLabelTexts(font, UpgradesCardText(m_pSystemPointers, UpgradesToggleOnText),
                             UpgradesCardText(m_pSystemPointers, UpgradesToggleOffText),
                             UpgradesToggleLabelColour);
    m_pToggle->SetXY(0.0f, stripY);
    m_pToggle->SetParent(m_pCommonLayer);

    m_pCardButtonLabel = new CTextObject(CVec2(0.0f, 0.0f), font, cardButtonText);
    // As a child of the button the label follows its position; SetCardButtonIcon depends on this
    // parent too.
    m_pCardButtonLabel->SetParent(m_pCardButton);

    m_pStatusText = new CTextObject(CVec2(0.0f, stripY), font, "");
    m_pStatusText->SetParent(m_pCommonLayer);
    m_pStatusText->SetVisible(false);
}

// Forgets each cached child pointer so that later calls find null instead of a destroyed object. A
// new member that points to a child must be cleared here as well.
void CCardUpgrades::PreDestroyChildren()
{
    CCard::PreDestroyChildren();
    m_pTitleText = nullptr;
    m_pFrontObject = nullptr;
    m_pBackTitleText = nullptr;
    m_pDescriptionText = nullptr;
    m_pFrontLayer = m_pBackLayer = m_pCommonLayer = nullptr;
    m_pFrontInnerLayer = m_pBackInnerLayer = m_pCommonInnerLayer = nullptr;
    m_pInfoButton = m_pBackButton = m_pCardButton = nullptr;
    m_pToggle = nullptr;
    m_pCardButtonLabel = m_pStatusText = nullptr;
    m_pXpBar = nullptr;
    m_pXpIcon = nullptr;
    m_pXpText = nullptr;
}

// Narrower than IsAnimating: raising and lowering are left out, so a card can be turned while its
// size changes.
bool CCardUpgrades::IsFlipping() const
{
    const CTransitions* t = m_pTransitions;
    if (!t)
        return false;
    // A step that ended this frame counts until the card's own end step has reset it.
    for (const TRANS_ID id :
         {m_ShowTransition, m_HideTransition, m_ShowDelayTransition, m_HideDelayTransition})
        if (!t->IsPaused(id))
            return true;
    return false;
}

// Starts the fold and the show delay together. The fold ends after 0.08 s and the side changes,
// the delay ends after 0.18 s and the card unfolds until 0.26 s. The delay has to stay longer than
// the fold, or the old side would open again. Only the fold bounces, and as Show comes second, the
// buttons end up enabled.
void CCardUpgrades::Flip()
{
    if (IsFlipping())
        return;
    Hide(false, true);
    Show(true, false);
}

void CCardUpgrades::OnTransitionEnded(TRANS_ID transition)
{
    // The hook is also called for the show and both delays, so the id is tested; otherwise one
    // flip would switch the side several times.
    if (transition == m_HideTransition)
        m_bShowingBack = !m_bShowingBack;
}

bool CCardUpgrades::IsCentred() const
{
    // False without a deck, which leaves the buttons of such a card disabled whenever Process
    // updates them.
    const auto* deck = dynamic_cast<const CDeck*>(scroller);
    return deck && deck->GetCentredCard() == this;
}

void CCardUpgrades::Process(const GameTime& time)
{
    CCard::Process(time);
    // Out of view the buttons keep their last state. The info and back buttons are built and
    // cleared together, so testing one covers both.
    if (!inView || !m_pInfoButton)
        return;
    const bool centred = IsCentred();
    // Runs every frame after the base class, so for a card in view it overrides what
    // SetButtonsDisabled set.
    m_pInfoButton->SetDisabled(!centred);
    m_pBackButton->SetDisabled(!centred);
    // With the centred card and no status text, toggleMode enables the toggle alone; otherwise the
    // card button is enabled, unless it is hidden.
    const bool strip = centred && !m_bStatusMode;
    if (m_pToggle)
        m_pToggle->SetDisabled(!(strip && toggleMode));
    if (m_pCardButton)
        m_pCardButton->SetDisabled(!strip || toggleMode || cardButtonHidden);
}

void CCardUpgrades::Draw(bool drawChildren)
{
    if (!inView || !IsVisible())
        return;
    // The content goes first, as the background. The layers are children of the card, not of the
    // content, so they are drawn explicitly and the side that is turned away is left out.
    DrawContent();
    CBasePositionableObject* side = m_bShowingBack ? m_pBackLayer : m_pFrontLayer;
    if (side)
        side->Draw(true);
    if (m_pCommonLayer)
        m_pCommonLayer->Draw(true);
}

void CCardUpgrades::SetButtonsDisabled(bool disabled)
{
    // The pointer types differ, so they are cast to the common base to fit into one list; a null
    // pointer stays null and is skipped.
    for (CBaseButton* button :
         {static_cast<CBaseButton*>(m_pInfoButton), static_cast<CBaseButton*>(m_pBackButton),
          static_cast<CBaseButton*>(m_pToggle)})
        if (button)
            button->SetDisabled(disabled);
    if (m_pCardButton)
        m_pCardButton->SetDisabled(disabled || cardButtonHidden);
}

void CCardUpgrades::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    // Taps and other events pass through without effect; only the start of a press matters, and
    // only with a scroller whose dragging can be stopped.
    if (callback.event != BUTTON_EVENT_DOWN_INSIDE || !scroller)
        return;
    if (button == m_pCardButton || button == m_pInfoButton || button == m_pBackButton || button == m_pToggle)
        scroller->SetDragEnabled(false);
}

void CCardUpgrades::SetTitle(const std::string& text, bool alsoOnBack)
{
    if (m_pTitleText)
        m_pTitleText->SetText(text);
    if (alsoOnBack && m_pBackTitleText)
        m_pBackTitleText->SetText(text);
}

void CCardUpgrades::SetDescription(const std::string& text, float x, float y)
{
    if (!m_pDescriptionText)
        return;
    // The offset matches the height the text was built at, so y = 0 leaves it there and y = 10
    // puts it at -30.
    m_pDescriptionText->SetXY(x, y - 40.0f);
    m_pDescriptionText->SetText(text);
}

void CCardUpgrades::SetStatusText(bool on, const std::string& text)
{
    // The text is stored even when the mode is off, but it shows only while the mode is on.
    m_bStatusMode = on;
    if (m_pStatusText)
        m_pStatusText->SetText(text);
    UpdateButtonsVisibility();
}

void CCardUpgrades::SetToggleOn(bool on)
{
    // The state is ignored unless toggleMode is already set, so the mode has to come first.
    // Visibility is refreshed in either case, which makes a changed mode take effect.
    if (toggleMode && m_pToggle)
        m_pToggle->SetToggled(on);
    UpdateButtonsVisibility();
}

void CCardUpgrades::SetCardButtonText(const std::string& text)
{
    if (!m_pCardButtonLabel)
        return;
    m_pCardButtonLabel->SetText(text);
    m_pCardButtonLabel->RefreshVertices();
}

void CCardUpgrades::SetCardButtonIcon(SSpriteInfo* sprite, float x, float y)
{
    // The label must exist too, since it is detached and attached again below. The icon is not
    // kept in a member and is reachable only as a child of the button.
    if (!m_pCardButton || !m_pCardButtonLabel)
        return;
    (new CSprite(sprite, false, x, y))->SetParent(m_pCardButton);
    // Attached again, the label is drawn over the icon.
    m_pCardButton->RemoveChild(m_pCardButtonLabel);
    m_pCardButtonLabel->SetParent(m_pCardButton);
}

void CCardUpgrades::SetFrontObjectPosition(float x, float y)
{
    if (m_pFrontObject)
        m_pFrontObject->SetXY(x, y);
}

// The status text wins over both buttons, and toggleMode wins over the card button.
// cardButtonHidden concerns the card button alone, so the strip is empty when it is set without
// the other two.
void CCardUpgrades::UpdateButtonsVisibility()
{
    if (m_pStatusText)
        m_pStatusText->SetVisible(m_bStatusMode);
    if (m_pToggle)
        m_pToggle->SetVisible(!m_bStatusMode && toggleMode);
    if (m_pCardButton)
        m_pCardButton->SetVisible(!m_bStatusMode && !toggleMode && !cardButtonHidden);
}
