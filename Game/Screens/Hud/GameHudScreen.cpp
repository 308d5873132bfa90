/*
 * Builds the in-game HUD, updates it and draws it. Init copies the game's packet, computes
 * m_Layout once and creates the objects from it; the order matters, because later steps read the
 * packet, the layout and objects made earlier. Which objects exist depends on the game's kind and
 * rules, so Process and Draw test their pointers and skip what was not created. The screen owns
 * its top-level objects, while the icons and the spinner are plain pointers to children of those
 * objects.
 */
#include "Game/Screens/Hud/GameHudScreen.h"

#include "Game/Factories/GameRules.h"
#include "Game/Managers/BossManager.h"
#include "Game/Objects/Maps/BouncyArrow.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/UI/BossAbilitiesContainer.h"
#include "Game/Objects/UI/BossHealthBar.h"
#include "Game/Objects/UI/Spinner.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Generic/Game/CoopAllyInfoSlider.h"
#include "Game/Screens/Hud/SideDisplay.h"
#include "Game/Screens/Hud/TowerSelectionData.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
// Pickers that take the whole screen: the HUD shows only its arrows while one is open.
const std::string FullScreenPickers[] = {"ManualTargetScreen", "AircraftPathScreen",
                                         "InGameTowerSelectionScreen"};
// Screens over the map that leave the readouts but take the buttons away.
const std::string ButtonCoveringScreens[] = {CTowerPlacementScreen::ScreenName,
                                             CGameHudScreen_Phone::UpgradeMenuScreenName};

// Every callback marks the touch as a button's; only taps act.
constexpr auto AllButtonEvents =
    static_cast<uint8_t>(BUTTON_EVENT_DOWN_INSIDE | BUTTON_EVENT_RELEASED_INSIDE | BUTTON_EVENT_MOVED_INSIDE |
                         BUTTON_EVENT_TAPPED | BUTTON_EVENT_MOVED_OUT);
constexpr CVec2 WideTouchArea{1.25f, 1.25f};
constexpr CVec2 AddSymbolPosition{0.0f, 4.0f};
constexpr float IconGap = 3.0f;
constexpr CRGBA ReadoutColour{255, 255, 255, 255};
// At these values a full turn takes twelve steps, or 0.6 seconds.
constexpr float SpinnerStepSeconds = 0.05f;
constexpr float SpinnerStepDegrees = 30.0f;
// The boss's health bar stands this far below the top edge, centred.
constexpr float BossBarTop = 16.0f;
// The boss abilities slide in from the right to this x, this far below the round buttons.
constexpr float BossAbilitiesShownX = 458.0f;
constexpr float BossAbilitiesHiddenX = 470.0f;
constexpr float BossAbilitiesGap = 20.0f;
} // namespace

CGameHudScreen_Base::CGameHudScreen_Base(const std::string& name, CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(name, pointers)
{
}

CGameHudScreen_Phone::CGameHudScreen_Phone(CGameSystemPointers* pointers)
    : CGameHudScreen_Base(ScreenName, pointers)
{
}

// Uninit does the same clearing. Running it twice is harmless, since the first run leaves the
// pointers null and the arrow list empty.
CGameHudScreen_Phone::~CGameHudScreen_Phone()
{
    DeleteDisplayObjects();
}

void CGameHudScreen_Phone::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    StartUsingAsset(CAssetBag::Texture, Sheet);
    StartUsingAsset(CAssetBag::Font, ReadoutFont);
    StartUsingAsset(CAssetBag::Font, SmallFont);
    const auto* hud = dynamic_cast<const SGameHudData*>(data);
    // The checks come before anything is created. On this path no display object is made, so the
    // update and draw methods find null pointers and show nothing.
    if (!hud || !hud->GameScreen || !m_pTextureManager)
    {
        SKY_LOG("GameHudScreen opened without its game or its textures; it shows nothing");
        return;
    }
    m_pGameScreen = hud->GameScreen;
    m_ScreenTable = m_pGameScreen->m_ScreenTable;
    // A packet handed over by the opener takes precedence over the game's own. It is copied here,
    // ahead of the IsSandbox calls and the game type tests below that depend on it.
    m_Packet = hud->Packet ? *hud->Packet : m_pGameScreen->GetPacket();
    CObserver<CRoundEndedEvent>::Subscribe(m_pEventManager);
    CObserver<CRoundStartedEvent>::Subscribe(m_pEventManager);
    CObserver<CFastForwardUpdated>::Subscribe(m_pEventManager);
    CObserver<CDisconnectGameEvent>::Subscribe(m_pEventManager);
    CObserver<CGameNetworkEvent<eNET_HostStartingARound>>::Subscribe(m_pEventManager);
    CObserver<CGameNetworkEvent<eNET_OpponentRoundComplete>>::Subscribe(m_pEventManager);

    const CGameRules* rules = m_pGameScreen->GetGameRules();
    // Without rules the player counts as unable to earn money, which also rules out buying cash
    // and lives below.
    m_bCanEarnMoney = rules && rules->CanEarnMoney;
    // This must be settled before CreateReadouts, which uses it to decide on the add symbols and
    // the hit area over the cash and lives groups.
    m_bCanBuyCashLives = m_bCanEarnMoney && CanOpen(ShopScreenName);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    m_bWidePhone = IsWidePhoneLayout(screen);
    SHudLayoutInput input;
    input.ScreenWidth = static_cast<float>(screen.width);
    input.ScreenHeight = static_cast<float>(screen.height);
    // Without a map the layout spans the whole screen, from the default left edge of 0 to its full
    // width.
    input.Right = input.ScreenWidth;
    if (const CMap* map = m_pGameScreen->GetMap())
    {
        const SPlayArea area = map->GetPlayArea();
        input.Left = area.MinX;
        input.Right = area.MaxX;
    }
    input.BossGame = m_Packet.gameType == BossGame;
    input.WidePhone = m_bWidePhone;
    m_Layout = ComputeHudLayout(input, ReadFrameSizes());

    if (m_bWidePhone)
        CreateSideColumn();
    if (IsSandbox())
        CreateSandboxButton();
    else
        CreateReadouts();
    // Comes before CreateBossHud, because the boss abilities are placed lower when a Record button
    // exists.
    CreateDriveButtons();
    // A panel button whose panel cannot be made yet is hidden; the Towers button of a wide phone
    // while the column is open.
    SetButtonShown(m_pTowersButton.get(), !m_bWidePhone);
    SetButtonShown(m_pAbilitiesButton.get(), true);
    SetButtonShown(m_pPuffetsButton.get(), true);
    if (m_Packet.isNewGame)
        CreateEntryArrows();
    if (input.BossGame)
        CreateBossHud();
    if (m_Packet.isCoop)
    {
        m_pSideDisplay = std::make_unique<CSideDisplay>(m_pSystemPointers);
        m_pSideDisplay->SetXY(m_pSideDisplay->GetHomePosition());
        CreateAllySlider(input.Left);
    }
}

// The panel stands at the play area's left edge, its closed part off that edge.
void CGameHudScreen_Phone::CreateAllySlider(float playAreaLeft)
{
    m_pAllySlider = std::make_unique<CCoopAllyInfoSlider>(m_pSystemPointers, AllySlideDistance);
    // A play area starting at x 100 puts the panel at 66. One starting at 20 would give -14, so
    // the panel is held at the screen's edge, 0.
    m_pAllySlider->SetXY(std::max(0.0f, playAreaLeft - 34.0f), 130.0f);
}

void CGameHudScreen_Phone::Uninit()
{
    CPuffetsBaseScreen::Uninit();
    DeleteDisplayObjects();
}

// Children are destroyed while their owners still exist, and only then are the owners released.
// The side column's popup is not touched here, since it is a screen and not a display object.
void CGameHudScreen_Phone::DeleteDisplayObjects()
{
    // Children of these objects are theirs: the tree goes with them.
    for (CBasePositionableObject* owner : {static_cast<CBasePositionableObject*>(m_pCashGroup.get()),
                                           static_cast<CBasePositionableObject*>(m_pLivesGroup.get()),
                                           static_cast<CBasePositionableObject*>(m_pStartButton.get())})
        if (owner)
            owner->DestroyChildren();
    // These three pointed at children that have just been destroyed, so they are cleared at once
    // to keep later checks from using them.
    m_pSpinner = nullptr;
    m_pCashIcon = nullptr;
    m_pLivesIcon = nullptr;
    m_pTowersButton.reset();
    m_pAbilitiesButton.reset();
    m_pPuffetsButton.reset();
    m_pStartButton.reset();
    m_pPauseButton.reset();
    m_pRecordButton.reset();
    m_pRecordingIndicator.reset();
    m_pBuyCashLives.reset();
    m_pCashGroup.reset();
    m_pLivesGroup.reset();
    m_pRoundText.reset();
    m_pCashText.reset();
    m_pLivesText.reset();
    m_pSideBackground.reset();
    m_pSideDisplay.reset();
    m_EntryArrows.clear();
    m_pAllySlider.reset();
    m_pBossHealthBar.reset();
    m_pBossAbilities.reset();
}

void CGameHudScreen_Phone::Start()
{
    CPuffetsBaseScreen::Start();
    // The boss may already be on the map when the HUD starts, in which case its bar and abilities
    // are shown straight away.
    if (m_pGameScreen && m_pGameScreen->GetBossPuffet())
        ShowBossHud();
    // Only Sandbox sets a lifetime on the arrows here. Process drops an arrow from the list once
    // it is no longer visible.
    if (IsSandbox())
        for (const std::unique_ptr<CBouncyArrow>& arrow : m_EntryArrows)
            arrow->SetLifetime(SandboxArrowSeconds);
}

SSpriteInfo* CGameHudScreen_Phone::Frame(const char* name) const
{
    return m_pTextureManager->GetSpriteInfoPtr(Sheet, name);
}

SHudFrameSizes CGameHudScreen_Phone::ReadFrameSizes() const
{
    auto size = [this](const char* name)
    {
        const SSpriteInfo* frame = Frame(name);
        // A missing frame counts as having no size, so the layout can still be computed and the
        // places that depend on it move up against their edges.
        return frame ? CVec2(frame->frameWidth, frame->frameHeight) : CVec2();
    };
    SHudFrameSizes sizes;
    sizes.TowerButton = size("tower_button");
    sizes.CashIcon = size("cash_icon");
    sizes.LivesIcon = size("lives_icon");
    // This must name the same frame that CreateDriveButtons gives the start button, or the spacing
    // of the round buttons would not match their real height.
    sizes.StartButton = size(IsSandbox() ? "ff_icon" : "play_icon");
    sizes.SandboxButton = size("sandbox_puffet_button");
    return sizes;
}

// Wide phones: the tower column is open from the start and holds the touches off the map.
void CGameHudScreen_Phone::CreateSideColumn()
{
    SSpriteInfo* frame = Frame("side_hud_bg");
    const float width = frame ? frame->frameWidth : 0.0f;
    const float x = static_cast<float>(CScreenInfo::GetInstance()->width) - width + GetSideHudWidth();
    m_pSideBackground = std::make_unique<CSprite>(frame, false, x, 0.0f);
    m_pSideBackground->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    // The background is only ever enlarged. A scale of 1 or less leaves it at its own size.
    if (const float scale = GetSideHudScale(width); scale > 1.0f)
        m_pSideBackground->SetScale(scale, scale);
    STowerSelectionData data;
    data.GameScreen = m_pGameScreen;
    // Touches are held only if the popup really opened. Otherwise the flag would keep them from
    // the map with no tower column there to use.
    if (OpenInGamePopup(this, m_ScreenTable, TowerSelectionScreenName, m_pSystemPointers, &data))
        SetFlags(GetFlags() | FLAG_HOLD_INPUT);
}

void CGameHudScreen_Phone::CreateSandboxButton()
{
    m_pPuffetsButton = MakeButton("Puffets", "sandbox_puffet_button");
    PlaceByCorner(*m_pPuffetsButton, m_Layout.SandboxButton, SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
}

// The groups come first because they set m_pCashIcon and m_pLivesIcon, which are dereferenced
// below to place the texts. The texts get their values from the next UpdateReadouts.
void CGameHudScreen_Phone::CreateReadouts()
{
    CreateReadoutGroup(m_pCashGroup, m_Layout.CashAnchor[0], "cash_icon", m_pCashIcon);
    CreateReadoutGroup(m_pLivesGroup, m_Layout.LivesAnchor[0], "lives_icon", m_pLivesIcon);
    if (m_bCanBuyCashLives)
    {
        const CVec2& centre = m_Layout.BuyCashLivesCentre[0];
        m_pBuyCashLives = std::make_unique<CColouredButton>(m_pInput, "BuyCashLives", true, centre.x,
                                                            centre.y, BuyCashLivesSize.x, BuyCashLivesSize.y);
        m_pBuyCashLives->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
    }
    const std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(ReadoutFont) : nullptr;
    auto makeText = [&](std::unique_ptr<CTextObject>& out, const CVec2& position)
    {
        // SetupFontObject hands the new text back through a plain pointer, and the unique_ptr then
        // takes ownership of it.
        CTextObject* text = nullptr;
        SetupFontObject(&text, nullptr, font, position, SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP, "",
                        ReadoutColour);
        out.reset(text);
    };
    makeText(m_pRoundText, m_Layout.RoundText[0]);
    makeText(m_pCashText, AbsolutePoint(*m_pCashIcon));
    makeText(m_pLivesText, AbsolutePoint(*m_pLivesIcon));
}

// An anchor holding the icon (and the add symbol when cash and lives can be bought).
void CGameHudScreen_Phone::CreateReadoutGroup(std::unique_ptr<CBasePositionableObject>& group,
                                              const CVec2& position, const char* iconFrame, CSprite*& icon)
{
    // The group takes over both sprites as children, and DestroyChildren later frees them. The
    // icon reference only gives the caller a pointer to look at, not to delete.
    group = std::make_unique<CBasePositionableObject>();
    group->SetXY(position);
    float addHalfWidth = 0.0f;
    if (m_bCanBuyCashLives)
    {
        auto* add = new CSprite(Frame("add_symbol_yellow"), false, AddSymbolPosition.x, AddSymbolPosition.y);
        add->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
        addHalfWidth = add->GetHalfW();
        group->AddChild(add);
    }
    // With an add symbol 13 wide the icon stands at 6.5 + 3, rounded to 10; without one it stands
    // at 3. PlaceReadouts later flips the sign of this x for the right side.
    icon = new CSprite(Frame(iconFrame), false, MathHelper::Round(addHalfWidth + IconGap), 0.0f);
    icon->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
    group->AddChild(icon);
}

void CGameHudScreen_Phone::CreateDriveButtons()
{
    m_pTowersButton = MakeButton("Towers", "tower_button");
    PlaceByCorner(*m_pTowersButton, m_Layout.TowersButton, SPRITE_ALIGN_LEFT, SPRITE_ALIGN_BOTTOM);
    m_pAbilitiesButton = MakeButton("Abilities", "special_button");
    PlaceByCorner(*m_pAbilitiesButton, m_Layout.AbilitiesButton,
                  m_Layout.AbilitiesOnLeft ? SPRITE_ALIGN_LEFT : SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_BOTTOM);

    m_pPlayFrame = Frame("play_icon");
    m_pFastFrame = Frame("ff_icon");
    m_pFastRedFrame = Frame("ff_icon_red");
    m_pStartButton = MakeButton("StartRound", IsSandbox() ? "ff_icon" : "play_icon");
    PlaceByCorner(*m_pStartButton, m_Layout.StartButton, SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_TOP);
    m_pStartButton->SetHitAreaScale(WideTouchArea);
    // The spinner becomes a child of the start button, which frees it through DestroyChildren. It
    // stays hidden until SetStartRoundWaiting shows it.
    auto* spinner = new CSpinner(Frame("building_animation"), SpinnerStepSeconds, SpinnerStepDegrees);
    spinner->SetVisible(false);
    m_pStartButton->AddChild(spinner);
    m_pSpinner = spinner;

    m_pPauseButton = MakeButton("Pause", "pause_icon");
    PlaceByCorner(*m_pPauseButton, m_Layout.PauseButton, SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_TOP);
    // The button is created even when the pause screen cannot be opened, and is just made
    // invisible.
    m_pPauseButton->SetVisible(CanOpen(PauseScreenName));
    CreateRecordButton();
}

// The button starts at (0, 0), so the caller has to place it. It reports its events to this
// screen, which owns it and therefore outlives it.
std::unique_ptr<CSpriteButton> CGameHudScreen_Phone::MakeButton(const std::string& name, const char* frame)
{
    auto button = std::make_unique<CSpriteButton>(m_pInput, name, Frame(frame), true, 0.0f, 0.0f);
    button->AddDelegate({ButtonTouchMask, AllButtonEvents, this});
    return button;
}

// Buttons keep their centre as their position, so the press look shrinks them in place: the
// corner the layout names is turned into the centre.
void CGameHudScreen_Phone::PlaceByCorner(CSpriteButton& button, const CVec2& corner,
                                         SPRITE_ALIGNMENT horizontal, SPRITE_ALIGNMENT vertical)
{
    // Half the size is multiplied by the scale, so a button must have its final scale before it is
    // placed. One of 60 by 40 at scale 1, with its left-bottom corner at (6, 314), gets its centre
    // at (36, 294).
    const CVec2 half(button.GetHalfW() * button.GetScale().x, button.GetHalfH() * button.GetScale().y);
    CVec2 centre = corner;
    if (horizontal == SPRITE_ALIGN_LEFT)
        centre.x += half.x;
    else if (horizontal == SPRITE_ALIGN_RIGHT)
        centre.x -= half.x;
    if (vertical == SPRITE_ALIGN_TOP)
        centre.y += half.y;
    else if (vertical == SPRITE_ALIGN_BOTTOM)
        centre.y -= half.y;
    button.SetXY(centre);
}

void CGameHudScreen_Phone::CreateEntryArrows()
{
    const CMap* map = m_pGameScreen->GetMap();
    if (!map)
        return;
    const bool fast = m_Packet.fastTrackEnabled;
    const bool reverse = m_Packet.reverseEnabled;
    // Fast track and reverse together select one of four marker sets, so the arrows point at the
    // entries this game really uses.
    const std::vector<SEntryMarker>& markers =
        fast ? (reverse ? map->GetFTReverseEntryMarkers() : map->GetFTEntryMarkers())
             : (reverse ? map->GetReverseEntryMarkers() : map->GetEntryMarkers());
    SSpriteInfo* frame = Frame("direction_arrow");
    for (const SEntryMarker& marker : markers)
    {
        auto arrow = std::make_unique<CBouncyArrow>(frame, m_pTransitions);
        // An entry may lie outside the visible play area. Clamping brings its arrow to the edge,
        // where the player can see it.
        arrow->SetXY(map->ClampToPlayArea(marker.Position));
        arrow->SetAngle(marker.Angle);
        m_EntryArrows.push_back(std::move(arrow));
    }
}

// Advances the HUD by one step. The readouts are refreshed first, and parts that were not created
// for this kind of game are skipped.
void CGameHudScreen_Phone::Process(const GameTime& time)
{
    UpdateReadouts();
    if (m_pSideDisplay)
        m_pSideDisplay->Process(time);
    if (m_pSpinner)
        m_pSpinner->Process(time);
    ProcessRecording(time);
    for (const std::unique_ptr<CBouncyArrow>& arrow : m_EntryArrows)
        arrow->Process(time);
    // Arrows are removed after the loop, not inside it, so the list does not change while it is
    // being walked. An arrow that vanished in this step is gone before the next draw.
    std::erase_if(m_EntryArrows,
                  [](const std::unique_ptr<CBouncyArrow>& arrow) { return !arrow->IsVisible(); });
    if (m_pAllySlider)
        m_pAllySlider->Process(time);
    ProcessBossHud(time);
}

// The bar waits hidden at the top edge until the boss comes.
void CGameHudScreen_Phone::CreateBossHud()
{
    const CBossManager* bosses = m_pSystemPointers ? m_pSystemPointers->m_pBossManager : nullptr;
    // Without a boss manager the health bar is still made, but the abilities are not, because they
    // need a manager that enables them.
    if (bosses && !bosses->bossPanelsEnabled)
        return;
    StartUsingAsset(CAssetBag::Font, CBossHealthBar::NameFont);
    const CVec2 top(static_cast<float>(CScreenInfo::GetInstance()->width) / 2.0f, BossBarTop);
    m_pBossHealthBar = std::make_unique<CBossHealthBar>(m_pSystemPointers, std::string(),
                                                        static_cast<uint32_t>(m_Packet.bossType), top, top);
    if (bosses && bosses->bossAbilitiesEnabled)
        CreateBossAbilities();
}

void CGameHudScreen_Phone::CreateBossAbilities()
{
    // This starts as the top of the Record button's place in the column. If that button was not
    // created, the abilities move up into the free space.
    float y = m_Layout.RecordButton.y;
    if (m_pRecordButton)
    {
        const float start = ReadFrameSizes().StartButton.y;
        // One button and the layout's gap of a sixth are added. With a start frame 36 high the
        // Record place is at 90, so the abilities stand at 152 with a Record button and at 110
        // without.
        y += start + start / 6.0f;
    }
    y += BossAbilitiesGap;
    StartUsingAsset(CAssetBag::Font, CBossAbilitiesContainer::PriceFont);
    m_pBossAbilities = std::make_unique<CBossAbilitiesContainer>(
        m_pSystemPointers, this, m_Packet.dummyTower, false, CVec2(BossAbilitiesShownX, y),
        CVec2(BossAbilitiesHiddenX, y));
}

void CGameHudScreen_Phone::ShowBossHud()
{
    if (m_pBossHealthBar)
        m_pBossHealthBar->SetShown(true, false);
    if (m_pBossAbilities)
        m_pBossAbilities->SetShown(true, false);
}

void CGameHudScreen_Phone::ProcessBossHud(const GameTime& time)
{
    // CreateBossHud makes the bar before the abilities, so without a bar there are no abilities to
    // update either.
    if (!m_pBossHealthBar)
        return;
    m_pBossHealthBar->Process(time);
    const CPuffet* boss = m_pGameScreen ? m_pGameScreen->GetBossPuffet() : nullptr;
    // When the boss is gone or has no info, the bar simply keeps the last fraction it was given.
    if (boss && boss->Info)
        m_pBossHealthBar->SetHealthFraction(CBossHealthBar::HealthFraction(boss->Health, boss->Info->InitialHealth));
    if (m_pBossAbilities)
        m_pBossAbilities->Process(time);
}

void CGameHudScreen_Phone::DrawBossHud()
{
    if (m_pBossHealthBar && m_pBossHealthBar->IsVisible())
        m_pBossHealthBar->Draw(true);
    if (m_pBossAbilities && m_pBossAbilities->IsVisible())
        m_pBossAbilities->Draw(true);
}

// Draws from back to front: the side parts and entry arrows, then the readouts and boss objects,
// and the buttons last. The two early returns cut this order short, so an object's place in it
// also decides when it is hidden.
void CGameHudScreen_Phone::Draw()
{
    if (m_pSideDisplay && m_pSideDisplay->IsVisible())
        m_pSideDisplay->Draw(true);
    if (m_pSideBackground)
        m_pSideBackground->Draw(true);
    for (const std::unique_ptr<CBouncyArrow>& arrow : m_EntryArrows)
        arrow->Draw(true);
    if (HasOpenScreen(FullScreenPickers))
    {
        // The tray is closed on each draw while a picker is open, so it is not left open behind
        // the picker or when the picker closes.
        if (m_pBossAbilities)
            m_pBossAbilities->OpenTray(false);
        return;
    }
    for (CBasePositionableObject* readout :
         {m_pCashGroup.get(), m_pLivesGroup.get(), static_cast<CBasePositionableObject*>(m_pRoundText.get()),
          static_cast<CBasePositionableObject*>(m_pCashText.get()),
          static_cast<CBasePositionableObject*>(m_pLivesText.get())})
        if (readout)
            readout->Draw(true);
    if (m_pAllySlider)
        m_pAllySlider->Draw(true);
    DrawBossHud();
    // The buttons go when they are hidden outright, when the readouts have moved to the right, or
    // when a covering screen is open. The readouts above stay visible in all three cases.
    if (m_bButtonsHidden || m_bReadoutsRight || HasOpenScreen(ButtonCoveringScreens))
        return;
    for (CSpriteButton* button : {m_pTowersButton.get(), m_pAbilitiesButton.get(), m_pPuffetsButton.get(),
                                  m_pStartButton.get(), m_pPauseButton.get()})
        if (button)
            button->Draw(true);
    DrawRecordButton();
}

// Gives the button's centre, not its corner, or a default vector if the button has not been
// created.
CVec2 CGameHudScreen_Phone::GetTowerButtonPosition() const
{
    return m_pTowersButton ? m_pTowersButton->GetXY() : CVec2();
}

CVec2 CGameHudScreen_Phone::GetAbilitiesButtonPosition() const
{
    return m_pAbilitiesButton ? m_pAbilitiesButton->GetXY() : CVec2();
}

// Looks up a button by the name passed to MakeButton, such as "Pause". Buttons that are hidden or
// disabled are found too, and the result still belongs to the HUD.
CSpriteButton* CGameHudScreen_Phone::GetButton(const std::string& name) const
{
    for (CSpriteButton* button : {m_pTowersButton.get(), m_pAbilitiesButton.get(), m_pPuffetsButton.get(),
                                  m_pStartButton.get(), m_pPauseButton.get(), m_pRecordButton.get()})
        if (button && button->GetName() == name)
            return button;
    return nullptr;
}

bool CGameHudScreen_Phone::OpenPausePopup()
{
    return OpenInGamePopup(this, m_ScreenTable, PauseScreenName, m_pSystemPointers, nullptr);
}

void CGameHudScreen_Phone::SetStartRoundWaiting(bool waiting)
{
    // The state is stored even when there is no start button yet. With one, waiting disables it,
    // so the round cannot be requested twice, and shows the spinner over it.
    m_bStartRoundWaiting = waiting;
    if (!m_pStartButton)
        return;
    m_pStartButton->SetDisabled(waiting);
    if (m_pSpinner)
        m_pSpinner->SetVisible(waiting);
}

// Reads the copied packet, so the answer is only meaningful once Init has filled it.
bool CGameHudScreen_Phone::IsSandbox() const
{
    return m_Packet.gameMode == CGameProfile::Sandbox;
}

// The whole tree is searched: pickers are children of the game screen, menus of the HUD.
bool CGameHudScreen_Phone::HasOpenScreen(std::span<const std::string> names) const
{
    // The search climbs to the topmost screen first, so it gives the same answer wherever the HUD
    // hangs in the tree.
    const CBaseScreen* root = this;
    while (root->GetParent())
        root = root->GetParent();
    // A closed screen can still be in the tree in the killed state, and it must not count as open,
    // or the HUD would stay hidden for longer than the screen itself.
    for (const std::string& name : names)
        if (const CBaseScreen* screen = root->FindChildScreen(name);
            screen && screen->GetState() != STATE_KILLED)
            return true;
    return false;
}
