/*
 * Drives the menu of one selected tower, a panel that slides in on the side away from it and
 * offers upgrades, selling, information, modes and abilities. Init builds the widgets under two
 * layers, panel and texts, that move together; Start lets the slide run, and Process moves the
 * layers and refreshes changing values. Apart from Close, the widgets take touches only while the
 * slide rests. A tap elsewhere selects another tower or closes the menu, which plays the slide
 * backwards and then kills the screen. A null m_pSelectedTower stops processing, input and
 * drawing.
 */
#include "Game/Screens/Upgrade/TowerUpgradeScreen_Phone.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/Input.h"
#include "Events/EventManager.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/ManualWeaponManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/UI/FillBar.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hud/AbilityPressGesture.h"
#include "Game/Screens/Hud/CollectablePickUp.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Game/Screens/Upgrade/AbilityIconTables.h"
#include "Game/Screens/Upgrade/AbilitySelectionButton.h"
#include "Game/Screens/Upgrade/TowerUpgradeInfoBox.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr const char* PanelBackgroundFrame = "side_hud_bg";
constexpr const char* SidePanelFrame = "upgrade_panel_side";
constexpr uint32_t SellText = 243;
constexpr uint32_t CannotSellText = 245;
constexpr uint32_t UnlockUpgradesText = 189;
constexpr int32_t BuyCue = 15;
constexpr int32_t NoLifespan = -1;
const CRGBA NameYellow{255, 234, 0, 255};
const CRGBA TextWhite{255, 255, 255, 255};
const CRGBA TextGrey{128, 128, 128, 255};
// The upgrade buttons hardly shrink when pressed.
constexpr float UpgradePressScale = 0.99f;
} // namespace

// m_Rules starts without a game screen. Init replaces it once m_pGameScreen is known, before the
// first refresh asks it for a status or price.
CTowerUpgradeScreen_Phone::CTowerUpgradeScreen_Phone(CGameSystemPointers* pointers)
    : CTowerUpgradeScreen(ScreenName, pointers), m_Rules(pointers, nullptr)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
}

CTowerUpgradeScreen_Phone::~CTowerUpgradeScreen_Phone()
{
    // Covers a screen destroyed without Uninit. Uninit clears m_bStoreDelegate, so the delegate is
    // not removed twice.
    if (m_bStoreDelegate && m_pStore)
        m_pStore->RemoveDelegate(this);
    CObserver<CTowerRemovedEvent>::Unsubscribe(m_pEventManager);
    CObserver<CRoundEndedEvent>::Unsubscribe(m_pEventManager);
    CObserver<CLostGameEvent>::Unsubscribe(m_pEventManager);
}

SSpriteInfo* CTowerUpgradeScreen_Phone::Frame(const std::string& sheet, const std::string& name) const
{
    return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(sheet, name) : nullptr;
}

std::string CTowerUpgradeScreen_Phone::LocText(uint32_t id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

// The caller owns the sprite and the parent is handed a bare pointer to it. A sprite must
// therefore not be destroyed while its parent may still draw it, which decides the order of work
// in Uninit.
std::unique_ptr<CSprite> CTowerUpgradeScreen_Phone::MakeSprite(const std::string& frame,
                                                               CBasePositionableObject* parent, CVec2 at,
                                                               SPRITE_ALIGNMENT horizontal,
                                                               SPRITE_ALIGNMENT vertical)
{
    auto sprite = std::make_unique<CSprite>(Frame(Sheet, frame), false, at.x, at.y);
    sprite->SetAlignment(horizontal, vertical);
    if (parent)
        parent->AddChild(sprite.get());
    return sprite;
}

// Registers this screen as the delegate, so a press arrives in ButtonPressed, which chooses the
// action by the name given here. A new name needs a branch there or the press does nothing.
std::unique_ptr<CSpriteButton> CTowerUpgradeScreen_Phone::MakeButton(const std::string& name,
                                                                     const std::string& frame,
                                                                     CBasePositionableObject* parent,
                                                                     CVec2 at, SPRITE_ALIGNMENT horizontal,
                                                                     SPRITE_ALIGNMENT vertical)
{
    auto button = std::make_unique<CSpriteButton>(m_pInput, name, Frame(Sheet, frame), true, at.x, at.y);
    button->SetAlignment(horizontal, vertical);
    button->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
    if (parent)
        parent->AddChild(button.get());
    return button;
}

std::unique_ptr<CTextObject> CTowerUpgradeScreen_Phone::MakeText(const std::shared_ptr<CFont>& font,
                                                                 CBasePositionableObject* parent, CVec2 at,
                                                                 SPRITE_ALIGNMENT horizontal,
                                                                 SPRITE_ALIGNMENT vertical,
                                                                 const std::string& text, const CRGBA& colour)
{
    auto object = std::make_unique<CTextObject>(at, font, text);
    object->SetAlignment(horizontal, vertical);
    object->SetColour(colour, 0);
    if (parent)
        parent->AddChild(object.get());
    return object;
}

void CTowerUpgradeScreen_Phone::Init(const IScreenData* data)
{
    CTowerUpgradeScreen::Init(data);
    StartUsingAsset(CAssetBag::Texture, Sheet);
    StartUsingAsset(CAssetBag::Texture, IconSheet);
    for (const char* font : {MainFontName, GreyFontName, TowerFontName})
        StartUsingAsset(CAssetBag::Font, font);
    if (m_pFontManager)
    {
        m_pMainFont22 = m_pFontManager->GetFont(MainFontName);
        m_pGreyFont = m_pFontManager->GetFont(GreyFontName);
    }
    CObserver<CTowerRemovedEvent>::Subscribe(m_pEventManager);
    CObserver<CRoundEndedEvent>::Subscribe(m_pEventManager);
    CObserver<CLostGameEvent>::Subscribe(m_pEventManager);
    m_ThousandsSeparator = ThousandsSeparator();

    const auto* packet = dynamic_cast<const STowerUpgradeData*>(data);
    m_pSelectedTower = packet ? packet->Tower : nullptr;
    m_pGameScreen = m_pSystemPointers->m_pGameScreen;
    m_Rules = CTowerUpgradePaths(m_pSystemPointers, m_pGameScreen);
    if (!m_pSelectedTower || !m_pGameScreen || !m_pSystemPointers->m_pTowerFactory)
    {
        SKY_LOG("The upgrade menu opened without a tower or a game; it closes");
        // A null tower makes Process, ProcessInput and Draw return at once, so none of them
        // touches the widgets that were not built before the killed screen goes.
        m_pSelectedTower = nullptr;
        KillScreen(this);
        return;
    }
    m_pGreenBox = Frame(Sheet, "upgrade_box_green");
    m_pRedBox = Frame(Sheet, "upgrade_box_red");
    m_pTowerInfo = m_pSystemPointers->m_pTowerFactory->GetTowerInfo(m_pSelectedTower->m_TowerType);

    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    m_ScreenW = static_cast<float>(screen.width);
    m_ScreenH = static_cast<float>(screen.height);
    // The panel takes the side away from the tower: on a screen 1000 wide, a tower at x 300 puts
    // it on the right, one at x 700 on the left. The side is chosen once and stays, even when
    // SelectTower moves on to another tower.
    m_bOnRight = m_pSelectedTower->GetX() < m_ScreenW * 0.5f;
    // Both layers start beyond the edge and share one x, so texts placed with the coordinates of
    // panel widgets line up with them.
    m_PanelLayer.SetX(m_bOnRight ? m_ScreenW + 480.0f : -480.0f);
    m_TextLayer.SetX(m_PanelLayer.GetX());

    // Made first because its width places the other widgets, but added to the layer in
    // CreateHeader, after the boxes, so that it covers them.
    m_pBackground = MakeSprite(PanelBackgroundFrame, nullptr, {}, SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    const float backgroundWidth = m_pBackground->GetW();
    // The panel's edge facing the map. The layer's origin lies at the panel's right edge, so the
    // inner edge is minus the width on the right side and 0 on the left.
    const float c = m_bOnRight ? -backgroundWidth : 0.0f;
    CreateBoxes(c);
    CreateHeader(c);
    CreateSellButton();
    CreateUnlockUpgradesButton();
    CreatePath(0, m_ScreenH - 135.0f);
    CreatePath(1, m_ScreenH - 68.0f);
    // The texts copy their positions from the buttons, so CreatePath has to run first for the same
    // path.
    CreatePathTexts(0);
    CreatePathTexts(1);
    m_SlideTransition =
        m_pTransitions ? m_pTransitions->AddTransition(TRANSITION_QUAD_OUT, 0, true, 0.0f, 1.0f, SlideSeconds)
                       : InvalidTransition;
    if (m_pTransitions)
        m_pTransitions->PauseTransition(m_SlideTransition);
    CreateAbilityRow();
    SetTowerName();
    RefreshAll();
}

void CTowerUpgradeScreen_Phone::CreateBoxes(float c)
{
    // The boxes lie under the background until they slide out.
    CSprite side(Frame(Sheet, SidePanelFrame), false, 0.0f, 0.0f);
    const float sideWidth = side.GetW();
    const float direction = m_bOnRight ? -1.0f : 1.0f;
    // The sign gives the side: a 250 wide frame makes 240 on the right and -240 on the left.
    // MatchPathBoxWidths allows for this by comparing sizes without the sign.
    const float width = m_bOnRight ? sideWidth - 10.0f : 10.0f - sideWidth;
    const bool narrow = true;
    const bool normal = false;
    m_pMessageBox = std::make_unique<CTowerUpgradeInfoBox>(m_pSystemPointers, &m_bOnRight, &narrow, direction,
                                                           0.0f, width);
    m_pMessageBox->SetXY(c, 92.0f);
    m_pMessageBox->SetVisible(false);
    for (uint32_t path = 0; path < 2; ++path)
        m_Paths[path].Box = std::make_unique<CTowerUpgradeInfoBox>(m_pSystemPointers, &m_bOnRight, &normal,
                                                                   direction, 0.0f, width);
    m_Paths[0].Box->SetXY(c, 122.0f);
    // The second box starts two thirds of the first one's height lower: with a height of 90 it
    // lies at 122 + 60 = 182, so the two overlap by a third.
    m_Paths[1].Box->SetXY(c, 122.0f + 2.0f / 3.0f * m_Paths[0].Box->GetScaledH());
    for (CTowerUpgradeInfoBox* box : {m_pMessageBox.get(), m_Paths[0].Box.get(), m_Paths[1].Box.get()})
    {
        box->SetTextOffset(8.0f, 8.0f);
        m_PanelLayer.AddChild(box);
    }
}

void CTowerUpgradeScreen_Phone::CreateHeader(float c)
{
    const float stretch = GetSideHudScale(m_pBackground->GetW());
    m_pBackground->SetScale(m_bOnRight ? stretch : -stretch, 1.0f);
    // On the left the frame is mirrored and drawn leftwards from its anchor. The layer rests there
    // at width - 5, so an anchor of 5 puts the right edge at the full width and, unstretched, the
    // left edge at 0.
    m_pBackground->SetXY(m_bOnRight ? -m_pBackground->GetW() : 5.0f, 0.0f);
    m_PanelLayer.AddChild(m_pBackground.get());
    m_pNameBox = MakeSprite("tower_name_upgrade_box", &m_PanelLayer, {0.0f, 4.0f}, SPRITE_ALIGN_RIGHT,
                            SPRITE_ALIGN_TOP);
    m_pPortraitBox = MakeSprite("tower_profile_pic_box", &m_PanelLayer, {-70.0f, 42.0f}, SPRITE_ALIGN_RIGHT,
                                SPRITE_ALIGN_TOP);
    m_pPortrait = std::make_unique<CSprite>(m_pTowerInfo ? Frame(Sheet, m_pTowerInfo->Icon) : nullptr, false,
                                            -m_pPortraitBox->GetHalfW(), m_pPortraitBox->GetHalfH());
    m_pPortraitBox->AddChild(m_pPortrait.get());
    // The close and info buttons are centred on the panel's inner edge, so about half of each lies
    // outside the background.
    m_pCloseButton =
        MakeButton("Close", "close_button", &m_PanelLayer, {c, 0.0f}, SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
    m_pInfoButton = MakeButton("Info", "info_button", &m_PanelLayer, {c, m_pCloseButton->GetScaledH() + 5.0f},
                               SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
    m_pTowerName = MakeText(
        m_pMainFont22, &m_TextLayer,
        {m_pNameBox->GetX() - m_pNameBox->GetHalfW() - 4.75f, m_pNameBox->GetY() + m_pNameBox->GetHalfH()},
        SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE, "", NameYellow);
}

void CTowerUpgradeScreen_Phone::CreateSellButton()
{
    m_pSellButton =
        MakeButton("Sell", "sell_box", &m_PanelLayer, {}, SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
    // Its bottom-right corner at (-5, H - 37), its origin at its centre.
    m_pSellButton->SetXY(-5.0f - m_pSellButton->GetHalfW(), m_ScreenH - 37.0f - m_pSellButton->GetHalfH());
    m_pSellText = MakeText(m_pMainFont22, m_pSellButton.get(), {}, SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE,
                           "", TextWhite);
    const CGameRules* rules = m_pGameScreen->GetGameRules();
    if (!rules || rules->TowerLifespan == NoLifespan)
        return;
    // With a lifespan in the rules the button cannot be pressed and only carries the countdown,
    // with the hourglass beside it. Sell checks the same rule again.
    m_pSellButton->SetDisabled(true);
    m_pHourglass =
        MakeSprite("hourglass", m_pSellButton.get(),
                   {std::round(-10.0f - m_pSellButton->GetHalfW()), std::round(-m_pSellButton->GetHalfH())},
                   SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_CENTRE);
}

void CTowerUpgradeScreen_Phone::CreatePath(uint32_t path, float y)
{
    SPath& widgets = m_Paths[path];
    // Aligned to its bottom-right corner, which is why the children below sit at negative offsets:
    // with a width of 200 the icon is at -60.
    widgets.Button = MakeButton(path == 0 ? "FirstUpgrade" : "SecondUpgrade", "upgrade_box_green",
                                &m_PanelLayer, {0.0f, y}, SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_BOTTOM);
    widgets.Button->SetPressScale(UpgradePressScale);
    if (!m_pSelectedTower->m_CanUpgradeInMenu)
        widgets.Button->SetDisabled(true);
    CSpriteButton& button = *widgets.Button;
    const float w = button.GetScaledW();
    widgets.Icon =
        std::make_unique<CSprite>(Frame(IconSheet, PlaceholderIcon), false, -0.3f * w, -button.GetHalfH());
    button.AddChild(widgets.Icon.get());
    widgets.Background =
        MakeSprite("upgrade_path_bg", &button, {6.0f - w, -7.0f}, SPRITE_ALIGN_LEFT, SPRITE_ALIGN_BOTTOM);
    float cellY = -1.0f;
    // Cells stack upwards from the bottom, 2 apart: with a height of 8 they start at -1, -11, -21
    // and so on. Cell 0 is the lowest, so the bought levels fill from below.
    for (std::unique_ptr<CSprite>& cell : widgets.Cells)
    {
        cell = MakeSprite("upgrade_path_green_cell", widgets.Background.get(), {1.0f, cellY},
                          SPRITE_ALIGN_LEFT, SPRITE_ALIGN_BOTTOM);
        cellY -= cell->GetScaledH() + 2.0f;
    }
    widgets.XPBar = std::make_unique<CFillBar>(m_pTextureManager);
    widgets.XPBar->SetXY(-button.GetHalfW(), -15.0f);
    widgets.XPBar->SetVisible(false);
    button.AddChild(widgets.XPBar.get());
}

void CTowerUpgradeScreen_Phone::CreatePathTexts(uint32_t path)
{
    SPath& widgets = m_Paths[path];
    const CSpriteButton& button = *widgets.Button;
    widgets.NameText = MakeText(
        m_pGreyFont, &m_TextLayer,
        {button.GetX() - (button.GetScaledW() - 21.0f), button.GetY() - 0.925f * button.GetScaledH()},
        SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE, "", TextWhite);
    widgets.PriceText = MakeText(m_pGreyFont, &m_TextLayer,
                                 {button.GetX() - button.GetHalfW() - 0.25f * button.GetScaledW() - 8.0f,
                                  button.GetY() - button.GetHalfH() + 20.0f},
                                 SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE, "", TextWhite);
}

void CTowerUpgradeScreen_Phone::CreateAbilityRow()
{
    CSprite unlock(Frame(Sheet, "max_upgrades_unlock"), false, 0.0f, 0.0f);
    // The row takes about the same place as the unlock button and is measured from the same frame.
    // UpdateUnlockUpgradesButton withdraws that offer for a tower with a manual weapon.
    m_pAbilityRow = std::make_unique<CDynamicScroller>(m_pSystemPointers, -6.0f - unlock.GetHalfW(),
                                                       m_ScreenH - unlock.GetHalfH() - 2.0f,
                                                       m_pBackground->GetW(), unlock.GetScaledH());
    m_pAbilityRow->SetItemSpacing({AbilityPitch, AbilityPitch});
    m_pAbilityRow->SetItemLength(AbilityPitch);
    m_pAbilityRow->SetDragEnabled(false);
    m_pAbilityRow->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.0f, 0.0f);
    m_pAbilityRow->AddDelegate(this);
    m_PanelLayer.AddChild(m_pAbilityRow.get());
}

void CTowerUpgradeScreen_Phone::SetTowerName()
{
    const std::string name = m_pSystemPointers->m_pTowerFactory->GetTowerName(m_pSelectedTower->m_TowerType);
    const float width = m_pNameBox->GetScaledW() - 26.25f;
    // FitToWidth may have shrunk the previous tower's name, so the scale goes back to 1 before the
    // new one is laid out.
    m_pTowerName->SetScale(1.0f, 1.0f);
    // A name with a space can wrap within the box. A single word cannot, so it is set without a
    // wrap width and shrunk to fit further down.
    m_pTowerName->SetWrapWidth(false, name.find(' ') != std::string::npos ? width : 0.0f);
    m_pTowerName->SetText(name);
    if (name.find(' ') == std::string::npos)
        m_pTowerName->FitToWidth(width, 0.0f);
}

void CTowerUpgradeScreen_Phone::Start()
{
    CTowerUpgradeScreen::Start();
    if (m_pTransitions)
        m_pTransitions->ResumeTransition(m_SlideTransition);
}

float CTowerUpgradeScreen_Phone::GetSlideValue() const
{
    return m_pTransitions ? m_pTransitions->GetValue(m_SlideTransition) : 1.0f;
}

// ProcessSlide pauses the transition when it ends, so paused means at rest, whether the panel is
// shown or hidden.
bool CTowerUpgradeScreen_Phone::IsSlideResting() const
{
    return !m_pTransitions || m_pTransitions->IsPaused(m_SlideTransition);
}

void CTowerUpgradeScreen_Phone::RestartSlide(float from, float to)
{
    if (!m_pTransitions)
        return;
    m_pTransitions->RestartTransition(m_SlideTransition, TRANSITION_QUAD_OUT, 0, true, from, to,
                                      SlideSeconds);
    m_pTransitions->ResetTransition(m_SlideTransition);
    m_pTransitions->ResumeTransition(m_SlideTransition);
}

// Only starts the slide out. ProcessSlide kills the screen when the slide has ended, so the menu
// is still alive after this call returns.
void CTowerUpgradeScreen_Phone::CloseMenu()
{
    if (GetSlideValue() != 0.0f)
        RestartSlide(1.0f, 0.0f);
}

void CTowerUpgradeScreen_Phone::ProcessSlide()
{
    const float t = GetSlideValue();
    const float width = m_pBackground->GetW();
    const float hidden = m_bOnRight ? m_ScreenW + SlideDistance : width - SlideDistance;
    const float shown = m_bOnRight ? m_ScreenW : width - 5.0f;
    // Blends between the two ends: for a 1000 wide screen with the panel on the right, t = 0 gives
    // 1000 + SlideDistance, 0.5 adds half that distance and 1 gives 1000.
    m_PanelLayer.SetX(hidden + (shown - hidden) * t);
    m_TextLayer.SetX(m_PanelLayer.GetX());
    if (!m_pTransitions->IsEnded(m_SlideTransition))
        return;
    m_pTransitions->PauseTransition(m_SlideTransition);
    // Fully shown, the origin is at the screen width or at width - 5, both inside these limits;
    // the margin of 1 keeps rounding from counting as out.
    const bool out = m_PanelLayer.GetX() < -1.0f || m_PanelLayer.GetX() > m_ScreenW + 1.0f;
    // With a child open the panel is merely hidden beneath it and has to survive, so that it can
    // slide back.
    if (GetChildren().empty() && out)
    {
        KillScreen(this);
        m_pSystemPointers->m_pTowerManager->HideAllRanges();
    }
}

// Slides out when the child loads and back when it has stopped. Process calls this only with a
// child present, as front() on an empty list is invalid, and only while the slide rests; the tests
// on t stop the same slide from being started again.
void CTowerUpgradeScreen_Phone::ProcessHidingUnderChild()
{
    const CBaseScreen* child = GetChildren().front();
    const float t = GetSlideValue();
    if (child->GetState() == STATE_LOADING && t > 0.5f)
        RestartSlide(1.0f, 0.0f);
    else if (child->GetState() == STATE_STOPPED && t < 0.5f)
        RestartSlide(0.0f, 1.0f);
}

void CTowerUpgradeScreen_Phone::Process(const GameTime& time)
{
    if (!m_pSelectedTower)
        return;
    // An inactive tower closes the menu at once, without the slide, before the widgets below read
    // from it.
    if (!m_pSelectedTower->IsActive())
    {
        KillScreen(this);
        return;
    }
    for (CTowerUpgradeInfoBox* box : {m_Paths[0].Box.get(), m_Paths[1].Box.get(), m_pMessageBox.get()})
        box->Process(time);
    m_pAbilityRow->Process(time);
    UpdatePopsText();
    UpdateBankBalanceText();
    // A path can become affordable or unlocked without a press, so the status is asked for again
    // here; the comparison in RefreshUpgradePaths keeps unchanged paths from being redrawn.
    if (m_pSelectedTower->m_CanUpgradeInMenu)
        RefreshUpgradePaths();
    if (!m_pTransitions)
        return;
    if (!IsSlideResting())
        ProcessSlide();
    else if (!GetChildren().empty())
        ProcessHidingUnderChild();
}

void CTowerUpgradeScreen_Phone::RefreshAll()
{
    if (!m_pSelectedTower)
        return;
    m_pPortrait->SetSpriteInfo(m_pTowerInfo ? Frame(Sheet, m_pTowerInfo->Icon) : nullptr, false);
    SetTowerName();
    m_pInfoButton->SetDisabled(m_pSelectedTower->m_Properties.IsAgent);
    // Two towers may have equal statuses but different names, prices and icons, so the cached
    // status is dropped.
    for (SPath& path : m_Paths)
        path.Computed = eUpgradeUnknown;
    UpdatePortrait();
    UpdateBankBalanceText();
    UpdateSellText();
    RefreshUpgradePaths();
    UpdateUnlockUpgradesButton();
    RefreshModePanel();
    UpdatePopsText();
    RefreshAbilityRow();
}

void CTowerUpgradeScreen_Phone::UpdateSellText()
{
    const CGameRules* rules = m_pGameScreen->GetGameRules();
    if (rules && rules->TowerLifespan != NoLifespan)
    {
        m_pSellText->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
        m_pSellText->SetColour(TextWhite, 0);
        // Counts down what is left: a lifespan of 20 and an age of 5 show 15. Process does not
        // refresh this, the end of a round does.
        m_pSellText->SetText(std::to_string(rules->TowerLifespan - m_pSelectedTower->m_Age));
        return;
    }
    m_pSellText->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
    if (!m_pSelectedTower->IsSellable())
    {
        m_pSellText->SetText(LocText(CannotSellText));
        m_pSellText->SetColour(TextGrey, 0);
        return;
    }
    // Without rules the value is 0. A negative one is clamped before the unsigned cast below,
    // where -1 would otherwise show as 4294967295.
    const int32_t value = rules ? rules->GetSellValue(m_pSelectedTower->m_MoneySpent) : 0;
    m_pSellText->SetText(StringHelper::Format(
        LocText(SellText), StringHelper::FormatNumberWithSeparator(static_cast<uint32_t>(std::max(value, 0)),
                                                                   m_ThousandsSeparator)));
    m_pSellText->SetColour(TextWhite, 0);
}

void CTowerUpgradeScreen_Phone::Sell()
{
    // Kept locally, since a CTowerRemovedEvent for this tower sets m_pSelectedTower to null, and
    // the tower is still needed for the network event at the end.
    CBaseTower* tower = m_pSelectedTower;
    const CGameRules* rules = m_pGameScreen->GetGameRules();
    if (!tower->IsSellable() || (rules && rules->TowerLifespan != NoLifespan))
        return;
    m_pGameScreen->AddSmokeEffect(tower);
    tower->SetDying();
    const int32_t value = rules ? rules->GetSellValue(tower->m_MoneySpent) : 0;
    m_pGameScreen->GetGameProfile()->AddMoney(static_cast<double>(std::max(value, 0)));
    m_pSystemPointers->m_pTowerManager->PlaySellSound();
    m_pEventManager->SendEvent(new CTowerSoldEvent(tower));
    // Drops the touch that sold the tower, so that it is not also taken as a tap on the map.
    m_pInput->Reset();
    CloseMenu();
    m_pGameScreen->SendNetworkEvent(SOpponentSoldATower{.TowerId = tower->GetTowerId()});
}

void CTowerUpgradeScreen_Phone::ToggleInfo()
{
    const int32_t levelA = m_pSelectedTower->GetUpgradeLevel(0);
    const int32_t levelB = m_pSelectedTower->GetUpgradeLevel(1);
    // One box stands for the state of all three: the first path's below level 4, then the second's
    // below level 2, else the message box. Levels 4 and 1 use the second path's box, 4 and 2 the
    // message box.
    const CTowerUpgradeInfoBox& reference = levelA < 4   ? *m_Paths[0].Box
                                            : levelB < 2 ? *m_Paths[1].Box
                                                         : *m_pMessageBox;
    const std::array<CTowerUpgradeInfoBox*, 3> boxes = {m_pMessageBox.get(), m_Paths[0].Box.get(),
                                                        m_Paths[1].Box.get()};
    // A first press shows the boxes, but if the reference box is already out or moving for another
    // reason, the press sends them back instead.
    if (!m_bInfoShown)
    {
        if (reference.GetState() != CTowerUpgradeInfoBox::Hidden)
        {
            for (CTowerUpgradeInfoBox* box : boxes)
                box->Hide();
            return;
        }
        m_bInfoShown = true;
    }
    else if (reference.GetState() == CTowerUpgradeInfoBox::Out)
    {
        // Reached when the reference box is fully out. If the flag is set but that box is not out,
        // the code falls through and shows them again.
        m_bInfoShown = false;
        for (CTowerUpgradeInfoBox* box : boxes)
            box->Hide();
        return;
    }
    for (CTowerUpgradeInfoBox* box : boxes)
        box->Show(CTowerUpgradeInfoBox::NoLimit);
    MatchPathBoxWidths();
}

void CTowerUpgradeScreen_Phone::BuildPopsCounter()
{
    m_pPopsIcon =
        MakeSprite("pops_icon", &m_PanelLayer, {-15.0f, 71.0f}, SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_BOTTOM);
    // The count is cached with its text, so UpdatePopsText writes a new string only after a
    // change.
    m_CachedPopCount = m_pSelectedTower ? m_pSelectedTower->GetPopCount() : 0;
    m_pPopsText = MakeText(m_pMainFont22, &m_TextLayer, {-25.0f, 71.0f}, SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_TOP,
                           std::to_string(m_CachedPopCount), TextWhite);
}

void CTowerUpgradeScreen_Phone::HidePopsCounter()
{
    if (m_pPopsIcon)
        m_pPopsIcon->SetVisible(false);
    if (m_pPopsText)
        m_pPopsText->SetVisible(false);
}

void CTowerUpgradeScreen_Phone::UpdatePopsText()
{
    if (!m_pPopsText || m_pSelectedTower->GetPopCount() == m_CachedPopCount)
        return;
    m_CachedPopCount = m_pSelectedTower->GetPopCount();
    m_pPopsText->SetText(std::to_string(m_CachedPopCount));
}

void CTowerUpgradeScreen_Phone::RefreshAbilityRow()
{
    while (m_pAbilityRow->GetItemCount() > 0)
        m_pAbilityRow->DeleteItem(m_pAbilityRow->GetItem(0));
    CManualWeaponManager* manual = m_pSystemPointers->m_pManualWeaponManager;
    CManualWeaponManager::tWeaponSet weapons =
        manual ? manual->GetWeaponsOfTower(m_pSelectedTower) : CManualWeaponManager::tWeaponSet{};
    // A tower without manual weapons of its own may have an aircraft that carries some; those are
    // shown in their place.
    if (weapons.empty() && manual)
        if (CAircraft* aircraft = FirstAircraft())
            weapons = manual->GetWeaponsOfTower(aircraft);
    if (weapons.empty())
    {
        m_pAbilityRow->SetVisible(false);
        m_pAbilityRow->SetTouchEnabled(false);
        return;
    }
    AbilityIconTable icons;
    LoadAbilityIcons(m_pFileIO, AbilityIconsFile, icons);
    std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(AbilityFontName) : nullptr;
    for (CWeapon* weapon : weapons)
    {
        const CWeaponSlot* slot = weapon->FindSlot();
        const std::string& icon = FindAbilityIcon(icons, static_cast<int32_t>(weapon->Settings.WeaponType));
        // A weapon without a known icon, a slot or an enabled slot gets no button, so the row can
        // hold fewer items than there are weapons.
        if (icon.empty() || !slot || !slot->IsEnabled())
            continue;
        m_pAbilityRow->AddItem(new CAbilitySelectionButton(Frame(Sheet, icon), font, {weapon}));
    }
    m_pAbilityRow->SetVisible(true);
    m_pAbilityRow->SetTouchEnabled(true);
    m_pAbilityRow->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.0f, 0.0f);
    // Centres the row: one item scrolls to 0, two to -0.5 and three to -1.
    m_pAbilityRow->SetScrollPosition(static_cast<float>(m_pAbilityRow->GetItemCount() - 1) * -0.5f);
}

void CTowerUpgradeScreen_Phone::ItemTapped(CDynamicScroller* scroller, int32_t index)
{
    CRoundManager* rounds = m_pSystemPointers->m_pRoundManager;
    if (index < 0 || scroller != m_pAbilityRow.get() || !rounds || !rounds->IsRoundRunning())
        return;
    auto* button = dynamic_cast<CAbilitySelectionButton*>(scroller->GetItem(index));
    if (!button || button->GetReadyCount() == 0)
        return;
    button->Fire([this](CWeapon& weapon) { ReportAbilityToPartner(*m_pGameScreen, weapon); });
}

// The background as it is drawn: from its left-aligned anchor, mirrored on the left side and
// stretched on wide screens.
bool CTowerUpgradeScreen_Phone::IsInsidePanel(const CVec2& point) const
{
    const CVec3 anchor = m_pBackground->GetAbsolutePosition();
    const float drawnWidth = m_pBackground->GetW() * m_pBackground->GetScale().x;
    // The width is negative when the frame is mirrored, so the edges are sorted: an anchor at 200
    // with a width of -200 covers 0 to 200.
    const float left = std::min(anchor.x, anchor.x + drawnWidth);
    const float right = std::max(anchor.x, anchor.x + drawnWidth);
    return point.x >= left && point.x <= right && point.y >= anchor.y &&
           point.y <= anchor.y + m_pBackground->GetScaledH();
}

void CTowerUpgradeScreen_Phone::ProcessWidgetInput(const GameTime& time)
{
    const bool upgradable = m_pSelectedTower->m_CanUpgradeInMenu;
    const std::array<CSpriteButton*, 8> buttons = {m_pModeBox && !m_pModeBox->IsDisabled() ? m_pModeBox.get()
                                                                                           : nullptr,
                                                   m_pPreviousArrow.get(),
                                                   m_pNextArrow.get(),
                                                   upgradable ? m_Paths[0].Button.get() : nullptr,
                                                   upgradable ? m_Paths[1].Button.get() : nullptr,
                                                   m_pInfoButton.get(),
                                                   m_pSellButton.get(),
                                                   m_pUnlockButton.get()};
    // A press may rebuild the mode panel: each button is looked at once, as it was.
    for (CSpriteButton* button : buttons)
    {
        if (!button)
            continue;
        button->ProcessInput();
        // A press can kill the screen or clear the tower; the remaining buttons must then not be
        // processed.
        if (!m_pSelectedTower || GetState() == STATE_KILLED)
            return;
    }
    if (m_pAbilityRow->IsVisible())
        m_pAbilityRow->ProcessTouches(time);
}

void CTowerUpgradeScreen_Phone::ProcessInput(const GameTime& time)
{
    if (!m_pSelectedTower)
        return;
    // Handled before the slide check, so closing works while the panel is still moving.
    m_pCloseButton->ProcessInput();
    if (!m_pSelectedTower)
        return;
    // Cleared before the other widgets run, so that it tells whether one of them used this touch.
    m_bTouchUsed = false;
    if (!IsSlideResting())
        return;
    ProcessWidgetInput(time);
    if (!m_pSelectedTower || GetState() == STATE_KILLED)
        return;
    const bool ended = m_pInput->TouchHasFlags(0, TOUCH_ENDED);
    // A pickup is looked for where the touch began, not where it ended. The reset keeps the same
    // touch from also closing the menu.
    if (ended && CollectLocalCollectablesNear(*m_pSystemPointers,
                                              ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN)),
                                              CollectablePickUpRadius))
    {
        m_pInput->Reset();
        return;
    }
    // A firm press on a tower fires its ability with the menu open too.
    ProcessAbilityPressGesture(m_pSystemPointers);
    if (!ended)
        return;
    const CVec2 end = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_ENDED));
    if (IsInsidePanel(end) || m_bTouchUsed)
        return;
    SelectOrClose(end);
}

void CTowerUpgradeScreen_Phone::SelectOrClose(const CVec2& end)
{
    CTowerManager& towers = *m_pSystemPointers->m_pTowerManager;
    // The selected tower shows its range, so a tap on it again finds nothing: it closes.
    CBaseTower* found = towers.GetTowerAtPoint(false, true, end.x, end.y);
    // The look-up above comes first, so its result reflects the towers before the managers handle
    // the same touch.
    towers.ProcessInput(*m_pSystemPointers);
    if (CAircraftManager* aircraft = m_pSystemPointers->m_pAircraftManager)
        aircraft->ProcessInput(*m_pSystemPointers);
    if (found)
    {
        SelectTower(found);
        return;
    }
    auto* hud = dynamic_cast<CGameHudScreen_Base*>(GetParent());
    if (hud && hud->ProcessBuyButtonInput())
        return;
    towers.HideAllRanges();
    CloseMenu();
}

void CTowerUpgradeScreen_Phone::SelectTower(CBaseTower* tower)
{
    // Ranges are hidden before the new tower's is switched on; the other way round it would be
    // hidden again.
    m_pSystemPointers->m_pTowerManager->HideAllRanges();
    m_pSelectedTower = tower;
    m_pTowerInfo = m_pSystemPointers->m_pTowerFactory->GetTowerInfo(tower->m_TowerType);
    tower->m_ShowRange = true;
    RefreshAll();
}

CSpriteButton* CTowerUpgradeScreen_Phone::GetButton(const std::string& name) const
{
    for (CSpriteButton* button :
         {m_pCloseButton.get(), m_pInfoButton.get(), m_pSellButton.get(), m_Paths[0].Button.get(),
          m_Paths[1].Button.get(), m_pModeBox.get(), m_pPreviousArrow.get(), m_pNextArrow.get(),
          m_pUnlockButton.get()})
        if (button && button->GetName() == name)
            return button;
    return nullptr;
}

// Also receives the buttons of child dialogs: "GenericConfirmYes" completes the purchase
// PressUpgrade held back, which can only be on path 0. "BuyYes" goes on without recording the
// tower again, while "BuyNo" clears the record.
void CTowerUpgradeScreen_Phone::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!m_pSelectedTower || !button)
        return;
    const std::string& name = button->GetName();
    if (name == "FirstUpgrade")
        PressUpgrade(0, false);
    else if (name == "SecondUpgrade")
        PressUpgrade(1, false);
    else if (name == "GenericConfirmYes")
        PressUpgrade(0, true);
    else if (name == "Sell")
        Sell();
    else if (name == UnlockUpgradesName)
        BuyLevelUp(true);
    else if (name == "BuyYes")
        BuyLevelUp(false);
    else if (name == "BuyNo" && m_pSystemPointers->m_pPlayerProfile)
        m_pSystemPointers->m_pPlayerProfile->pendingLevelUpTower = 0;
    else if (name == "Info")
    {
        // The button straddles the panel's edge, so the touch may end outside the background;
        // without the mark ProcessInput would take it as a tap on the map and close the menu.
        m_bTouchUsed = true;
        ToggleInfo();
    }
    else if (name == "Close")
    {
        m_bTouchUsed = true;
        CloseMenu();
    }
    else if (name == "PrevTargetMode" || name == "NextTargetMode")
        CycleTargetMode(name == "PrevTargetMode" ? -1 : 1);
    else if (name == "PrevFlightMode" || name == "NextFlightMode")
        CycleFlightMode(name == "PrevFlightMode" ? -1 : 1);
    else if (name == "SetManualTarget")
        OpenManualTargetScreen();
    else if (name == "CollectBalance")
        CollectBankBalance();
}

void CTowerUpgradeScreen_Phone::HandleEvent(CTowerRemovedEvent* event)
{
    // The removal of another tower is ignored. For this one the pointer is cleared below, so later
    // passes do not read from a removed tower.
    if (!event || event->Tower != m_pSelectedTower || !m_pSelectedTower)
        return;
    KillScreen(this);
    m_pSelectedTower = nullptr;
}

void CTowerUpgradeScreen_Phone::HandleEvent(CRoundEndedEvent*)
{
    // Process does not refresh the sell text or the unlock offer, so the end of a round brings
    // them up to date.
    RefreshAll();
}

void CTowerUpgradeScreen_Phone::HandleEvent(CLostGameEvent*)
{
    CloseMenu();
}

void CTowerUpgradeScreen_Phone::Draw()
{
    if (!m_pSelectedTower)
        return;
    // The reticule is drawn first and so lies beneath the panel; the text layer follows the panel
    // layer, which puts the texts over the panel's widgets.
    if (m_pReticule && m_pReticule->IsVisible())
        m_pReticule->Draw(true);
    m_PanelLayer.UpdateMatrixRecursive();
    m_PanelLayer.Draw(true);
    m_TextLayer.UpdateMatrixRecursive();
    m_TextLayer.Draw(true);
    if (m_pHourglass)
        m_pHourglass->Draw(false);
}

void CTowerUpgradeScreen_Phone::Uninit()
{
    if (std::exchange(m_bStoreDelegate, false) && m_pStore)
        m_pStore->RemoveDelegate(this);
    CTowerUpgradeScreen::Uninit();
    // The layers hold bare pointers, so they let go of the widgets before the resets below destroy
    // them.
    m_PanelLayer.RemoveAllChildren();
    m_TextLayer.RemoveAllChildren();
    DeleteModeWidgets();
    m_pPopsText.reset();
    m_pPopsIcon.reset();
    m_pAbilityRow.reset();
    m_pMessageBox.reset();
    for (SPath& path : m_Paths)
        path = SPath();
    // Widgets that hang on another one go before it: the hourglass and the sell text before the
    // sell button, the portrait before its box.
    m_pHourglass.reset();
    m_pSellText.reset();
    m_pSellButton.reset();
    m_pUnlockLabel.reset();
    m_pUnlockButton.reset();
    m_pInfoButton.reset();
    m_pCloseButton.reset();
    m_pTowerName.reset();
    m_pPortrait.reset();
    m_pPortraitBox.reset();
    m_pNameBox.reset();
    m_pBackground.reset();
    if (auto* hud = dynamic_cast<CGameHudScreen_Base*>(GetParent()))
        hud->RestoreLayout();
    if (m_pTransitions)
        m_pTransitions->DeleteTransition(m_SlideTransition);
    m_SlideTransition = InvalidTransition;
    if (m_pInput)
        m_pInput->Reset();
}

void CTowerUpgradeScreen_Phone::BackButtonPressed()
{
    CTowerUpgradeScreen::BackButtonPressed();
    // An open child keeps the menu alive, and back is then left to the base class. Otherwise the
    // screen goes at once, without the slide.
    if (!GetChildren().empty())
        return;
    m_pSystemPointers->m_pTowerManager->HideAllRanges();
    KillScreen(this);
}

void CTowerUpgradeScreen_Phone::AppEnteredBackground()
{
    CTowerUpgradeScreen::AppEnteredBackground();
    KillScreen(this);
    if (m_pSystemPointers->m_pTowerManager)
        m_pSystemPointers->m_pTowerManager->HideAllRanges();
}

void CTowerUpgradeScreen_Phone::CreateUnlockUpgradesButton()
{
    m_pUnlockButton = MakeButton(UnlockUpgradesName, "max_upgrades_unlock", &m_PanelLayer, {}, SPRITE_ALIGN_CENTRE,
                                 SPRITE_ALIGN_CENTRE);
    m_pUnlockButton->SetXY(-10.0f - m_pUnlockButton->GetHalfW(), m_ScreenH - m_pUnlockButton->GetHalfH() - 1.0f);
    m_pUnlockLabel = MakeText(m_pMainFont22, m_pUnlockButton.get(), {}, SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE,
                              m_pLoc ? m_pLoc->GetText(UnlockUpgradesText) : std::string(), TextWhite);
    // The store calls this screen back, so the registration is remembered in a flag and undone in
    // Uninit or the destructor.
    if (m_pStore)
    {
        m_pStore->AddDelegate(this);
        m_bStoreDelegate = true;
    }
}

void CTowerUpgradeScreen_Phone::UpdateUnlockUpgradesButton()
{
    if (!m_pUnlockButton || !m_pSelectedTower)
        return;
    const CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    const uint64_t type = m_pSelectedTower->m_TowerType;
    const bool upgradable = m_pTowerInfo && (!m_pTowerInfo->UpgradeNames[0].empty() ||
                                             !m_pTowerInfo->UpgradeNames[1].empty());
    const bool offered = m_pStore && m_pStore->m_bPurchasesEnabled && !m_pGameScreen->IsCoopGame() &&
                         !m_pSelectedTower->m_Properties.IsAgent && upgradable && profile &&
                         !profile->IsTowerLevelUpUnlocked(type, 1, 3) && !m_pSelectedTower->HasManualWeapon();
    m_pUnlockButton->SetDisabled(!offered);
    m_pUnlockLabel->SetVisible(offered);
}

void CTowerUpgradeScreen_Phone::BuyLevelUp(bool record)
{
    CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    if (!profile || !m_pStore)
        return;
    // The same product serves all towers, so the profile has to remember which one the purchase is
    // meant for.
    if (record)
        profile->pendingLevelUpTower = m_pSelectedTower->m_TowerType;
    if (!IsStoreReadyToBuy())
    {
        // No purchase goes on: a later level-up must not land on this tower.
        profile->pendingLevelUpTower = 0;
        return;
    }
    // Saved after the tower is recorded and before the store is called, so the stored profile
    // already names the tower while the purchase is running.
    SavePlayerProfileOf(m_pSystemPointers);
    CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    if (!m_pStore->BuyProduct(LevelUpProduct, ScreenName, towers->GetTowerName(m_pSelectedTower->m_TowerType)))
        profile->pendingLevelUpTower = 0;
}

void CTowerUpgradeScreen_Phone::TransactionStarted()
{
    // Lets OnTransitionDone tell an open transaction from one that has ended.
    m_bPurchaseFinished = false;
    m_pGameScreen->Pause(false);
    OpenStoreWait(this, this, m_pSystemPointers, PurchaseWait);
}

void CTowerUpgradeScreen_Phone::ProductPurchased(std::string productId)
{
    m_bPurchaseFinished = true;
    // The profile must already hold the level-up by now: UpdateUnlockUpgradesButton reads it to
    // withdraw the offer.
    if (productId == LevelUpProduct)
    {
        UpdateUnlockUpgradesButton();
        C_GameSFXManager::GetInstance()->PlayCue(BuyCue);
    }
    else
        SKY_LOG("Product %s purchased without corrosponding ID in app.", productId);
    SavePlayerProfileOf(m_pSystemPointers);
    m_pGameScreen->RestoreMusicVolume();
}

void CTowerUpgradeScreen_Phone::OnPurchaseEnded()
{
    m_bPurchaseFinished = true;
    if (CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile)
        profile->pendingLevelUpTower = 0;
    m_pGameScreen->RestoreMusicVolume();
}

void CTowerUpgradeScreen_Phone::OnTransitionDone()
{
    // ProductPurchased and OnPurchaseEnded restore the volume themselves and set the flag, so this
    // covers a wait that ends without either.
    if (!m_bPurchaseFinished)
        m_pGameScreen->RestoreMusicVolume();
}
