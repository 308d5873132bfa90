/*
 * Shared core of the panel that lists special agents and the abilities of placed weapons in two
 * scrollers. SetupShared has to come first, since it loads the icons and fonts; then MakeList
 * creates each scroller and FillListsAndMakeArrows fills them and adds page arrows. After that
 * ProcessLists and ProcessListInput run the lists, whose taps and sideways drags return through
 * ItemTapped and ItemDraggedSideways. Those fire an ability, open the shop or open a placement
 * screen on the game. Purchase and removal events rebuild the list they affect, and scroll
 * positions live in the game profile.
 */
#include "Game/Screens/Hud/AbilitiesSelectionScreen_Base.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/ManualWeaponManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hud/TowerSelectionButtons.h"
#include "Game/Screens/Hud/TowerSelectionData.h"
#include "Game/Screens/Hud/TowerSelectionScreen_Base.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/Shops/SpecialAgentScreen.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Game/Screens/Upgrade/AbilitySelectionButton.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

CAbilitiesSelectionScreen_Base::CAbilitiesSelectionScreen_Base(CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(ScreenName, pointers)
{
}

// Repeats the unsubscribing done in Uninit, so that a screen destroyed without it leaves no
// observer behind.
CAbilitiesSelectionScreen_Base::~CAbilitiesSelectionScreen_Base()
{
    CObserver<CTowerPurchaseAgentEvent>::Unsubscribe(m_pEventManager);
    CObserver<CTowerRemovedEvent>::Unsubscribe(m_pEventManager);
    CObserver<CTowerRemovedManualWeaponEvent>::Unsubscribe(m_pEventManager);
}

void CAbilitiesSelectionScreen_Base::SetupShared(const IScreenData* data)
{
    StartUsingAsset(CAssetBag::Texture, Sheet);
    for (const char* font : {LabelFontName, ButtonFontName})
        StartUsingAsset(CAssetBag::Font, font);
    if (m_pFontManager)
    {
        // Fetched after StartUsingAsset has asked for them. The ability buttons share the button
        // font unless m_pAbilityFont is changed afterwards.
        m_pLabelFont = m_pFontManager->GetFont(LabelFontName);
        m_pButtonFont = m_pFontManager->GetFont(ButtonFontName);
        m_pAbilityFont = m_pButtonFont;
    }
    // A null packet or one of another type leaves no game screen. The panel still opens, but
    // TapAbility and OpenPlacement then do nothing and ScreenTable falls back to the panel's own
    // table.
    const auto* packet = dynamic_cast<const STowerSelectionData*>(data);
    m_pGameScreen = packet ? packet->GameScreen : nullptr;
    if (!m_pGameScreen)
        SKY_LOG("The abilities panel was opened without a game; it lists nothing");
    m_pBoxFrame = m_pTextureManager->GetSpriteInfoPtr(Sheet, CTowerSelectionButtons::BoxFrame);
    LoadAgentIcons(m_pFileIO, AgentIconsFile, m_AgentIcons);
    LoadAbilityIcons(m_pFileIO, AbilityIconsFile, m_AbilityIcons);
    CObserver<CTowerPurchaseAgentEvent>::Subscribe(m_pEventManager);
    CObserver<CTowerRemovedEvent>::Subscribe(m_pEventManager);
    CObserver<CTowerRemovedManualWeaponEvent>::Subscribe(m_pEventManager);
}

void CAbilitiesSelectionScreen_Base::Uninit()
{
    // Unsubscribing comes first, so no event can ask for a refill while the lists are being taken
    // down.
    CObserver<CTowerPurchaseAgentEvent>::Unsubscribe(m_pEventManager);
    CObserver<CTowerRemovedEvent>::Unsubscribe(m_pEventManager);
    CObserver<CTowerRemovedManualWeaponEvent>::Unsubscribe(m_pEventManager);
    // The arrows have the scrollers as parents, so they are destroyed before them.
    for (auto& arrows : m_Arrows)
        for (auto& arrow : arrows)
            arrow.reset();
    for (auto& background : m_ListBackgrounds)
        background.reset();
    for (auto& list : m_Lists)
        list.reset();
    m_pInfoButton.reset();
    CPuffetsBaseScreen::Uninit();
}

bool CAbilitiesSelectionScreen_Base::IsSandbox() const
{
    const CGameProfile* record = m_pSystemPointers->m_pGameProfile;
    return record && record->m_Mode == CGameProfile::Sandbox;
}

// Returns a reference into the game profile that callers both read and write. Without a profile it
// refers to one static float instead, which outlives the call and is shared by both lists, so
// their positions are not kept apart in that case.
float& CAbilitiesSelectionScreen_Base::SavedPosition(eList list) const
{
    static float none = 0.0f;
    CGameProfile* record = m_pSystemPointers->m_pGameProfile;
    if (!record)
        return none;
    return list == AgentList ? record->m_AgentListScroll : record->m_AbilityListScroll;
}

// Creates the scroller for one list and replaces an earlier one. Both lists snap to items and
// count their scroll limits in items; only the agent list watches for sideways drags, since agents
// can be pulled out onto the map.
void CAbilitiesSelectionScreen_Base::MakeList(eList list, CBasePositionableObject* parent, float x, float y,
                                              float w, float h, const CVec2& spacing, float dragAllowance)
{
    auto scroller = std::make_unique<CDynamicScroller>(this, x, y, w, h);
    scroller->SetParent(parent);
    scroller->SetItemSpacing(spacing);
    // The step between items is the length of the spacing vector, so the list can run in any
    // direction: a spacing of (30, 40) gives 50. The wheel below moves by the same step.
    scroller->SetItemLength(spacing.Length());
    scroller->SetSnapToItems(true);
    scroller->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, -static_cast<float>(HalfWindow()), dragAllowance);
    if (list == AgentList)
        scroller->SetSidewaysCheck(true, SidewaysToleranceDegrees);
    scroller->SetWheel(spacing.Length(), true);
    scroller->AddDelegate(this);
    m_Lists[list] = std::move(scroller);
}

// The caller owns the button; the parent only gives it a frame of reference. Presses come back
// through ButtonPressed.
std::unique_ptr<CSpriteButton> CAbilitiesSelectionScreen_Base::MakeButton(const std::string& name,
                                                                          const char* frame,
                                                                          CBasePositionableObject* parent,
                                                                          float x, float y)
{
    auto button =
        std::make_unique<CSpriteButton>(m_pInput, name, m_pTextureManager->GetSpriteInfoPtr(Sheet, frame), true, x, y);
    button->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
    button->SetParent(parent);
    return button;
}

// Both scrollers must exist by now, since they are used here without a check. The place callback
// decides where the two arrows of a list go, so each layout can set its own.
void CAbilitiesSelectionScreen_Base::FillListsAndMakeArrows(tPlaceArrows place)
{
    FillAgentList();
    FillAbilityList();
    const char* names[2][2] = {{"AgentPgLeft", "AgentPgRight"}, {"AbilityPgLeft", "AbilityPgRight"}};
    for (eList list : {AgentList, AbilityList})
    {
        CDynamicScroller& scroller = *m_Lists[list];
        // Restored after filling, because the scroll limits depend on the number of items.
        scroller.SetScrollPosition(SavedPosition(list));
        // The sandbox gets no arrows for its agents, so their slots in m_Arrows stay null and are
        // tested wherever they are used.
        if (list == AgentList && IsSandbox())
            continue;
        auto previous = MakeButton(names[list][0], PrevArrowFrame, &scroller, 0.0f, 0.0f);
        auto next = MakeButton(names[list][1], NextArrowFrame, &scroller, 0.0f, 0.0f);
        place(scroller, *previous, *next);
        m_Arrows[list] = {std::move(previous), std::move(next)};
    }
}

// Deletes from the front until nothing is left, which keeps index 0 valid in each round. A list
// that was never made is left alone.
void CAbilitiesSelectionScreen_Base::ClearList(eList list)
{
    CDynamicScroller* scroller = m_Lists[list].get();
    while (scroller && scroller->GetItemCount() > 0)
        scroller->DeleteItem(scroller->GetItem(0));
}

// Rebuilds the whole list from the icon table, which decides both which agents can appear and
// their order. New buttons have their availability checked by RefreshAgentAvailability on the next
// ProcessLists.
void CAbilitiesSelectionScreen_Base::FillAgentList()
{
    CDynamicScroller* list = m_Lists[AgentList].get();
    if (!list)
        return;
    ClearList(AgentList);
    const CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    const CGameProfile* record = m_pSystemPointers->m_pGameProfile;
    for (const auto& [type, icon] : m_AgentIcons)
    {
        // The stock the player keeps between games and the stock of this game are added: 2 and 1
        // make 3. An agent with none in either gets no button.
        const uint32_t count = (profile ? profile->GetTowerInventoryCount(type) : 0u) +
                               (record ? record->GetInventoryCount(type) : 0u);
        const char* name = NameOfBit(TowerType::Names, type);
        if (count == 0 || !name)
            continue;
        auto* button = new CTowerSelectionButtons(type, m_pTextureManager->GetSpriteInfoPtr(Sheet, icon.Icon),
                                                  m_pBoxFrame, name, icon.Icon, m_pButtonFont, nullptr,
                                                  m_pSystemPointers);
        button->SetDrawBox(false);
        button->autoPlace = icon.AutoPlace;
        list->AddItem(button);
    }
    // The shop's button only while the shop can be made.
    if (!HasScreenEntry(ScreenTable(), ShopPopupName))
        return;
    // Tower type 0 marks the shop's button. IsAgentAvailable and TapAgent test for it, and
    // autoPlace has to be set because TapAgent ignores buttons without it.
    auto* more = new CTowerSelectionButtons(0, m_pTextureManager->GetSpriteInfoPtr(Sheet, BuyMoreName), m_pBoxFrame,
                                            BuyMoreName, BuyMoreName, nullptr, nullptr, m_pSystemPointers);
    more->autoPlace = true;
    list->AddItem(more);
}

// Makes one button per weapon type, holding all weapons of that type. A tower or weapon about to
// go is passed in and left out, whether or not the manager still lists it. If one of four weapons
// is going, the button is made with three; if it was the only one, there is no button.
void CAbilitiesSelectionScreen_Base::FillAbilityList(const CBaseTower* goingTower, const CWeapon* goingWeapon)
{
    CDynamicScroller* list = m_Lists[AbilityList].get();
    if (!list)
        return;
    ClearList(AbilityList);
    const CManualWeaponManager* manual = m_pSystemPointers->m_pManualWeaponManager;
    if (!manual)
        return;
    for (const auto& [type, group] : manual->GetWeaponsByType())
    {
        CAbilitySelectionButton::tWeaponSet weapons;
        for (CWeapon* weapon : group)
            if (weapon != goingWeapon && (!goingTower || weapon->GetTower() != goingTower))
                weapons.insert(weapon);
        if (weapons.empty())
            continue;
        // The first weapon stands for its whole group: its slot decides whether the type is shown.
        // The set is known not to be empty here, so begin() is valid.
        const CWeaponSlot* slot = (*weapons.begin())->FindSlot();
        const std::string& icon = FindAbilityIcon(m_AbilityIcons, type);
        if (!slot || !slot->IsEnabled() || icon.empty())
            continue;
        list->AddItem(new CAbilitySelectionButton(m_pTextureManager->GetSpriteInfoPtr(Sheet, icon),
                                                  m_pAbilityFont, weapons));
    }
}

bool CAbilitiesSelectionScreen_Base::IsAgentAvailable(uint64_t towerType) const
{
    return towerType == 0 || IsTowerAllowedInGame(*m_pSystemPointers, towerType);
}

// Runs each frame but applies a new look only when the state has changed. It relies on the agent
// list holding nothing but CTowerSelectionButtons, which is what FillAgentList adds.
void CAbilitiesSelectionScreen_Base::RefreshAgentAvailability()
{
    CDynamicScroller* list = m_Lists[AgentList].get();
    for (int32_t i = 0; list && i < list->GetItemCount(); ++i)
    {
        CTowerSelectionButtons* button = GetAgentButton(i);
        const eTowerButtonState state = IsAgentAvailable(button->GetTowerType()) ? eAvailable : eUnavailable;
        if (button->GetState() == state)
            continue;
        button->SetState(state);
        button->ApplyLook(state);
    }
}

CTowerSelectionButtons* CAbilitiesSelectionScreen_Base::GetAgentButton(int32_t index) const
{
    const CDynamicScroller* list = m_Lists[AgentList].get();
    return list ? dynamic_cast<CTowerSelectionButtons*>(list->GetItem(index)) : nullptr;
}

CAbilitySelectionButton* CAbilitiesSelectionScreen_Base::GetAbilityButton(int32_t index) const
{
    const CDynamicScroller* list = m_Lists[AbilityList].get();
    return list ? dynamic_cast<CAbilitySelectionButton*>(list->GetItem(index)) : nullptr;
}

void CAbilitiesSelectionScreen_Base::PageList(eList list, bool forward)
{
    CDynamicScroller* scroller = m_Lists[list].get();
    if (!scroller)
        return;
    const int32_t page = PageSize();
    // The centred index can be negative, so it is raised to 0 before the division.
    const int32_t centred = std::max(scroller->GetCentredIndex(), 0);
    // Integer division rounds down to the start of the current page. With a page of 5 and item 7
    // centred, the page starts at 5, so forward gives 10 and back gives 0. A result past either
    // end is left for KeepWithinLimits in ProcessLists.
    const int32_t first = centred / page * page + (forward ? page : -page);
    // Scroll positions are negative item counts of the centred item. With a half window of 2,
    // first item 10 means position -12.
    scroller->SetScrollPosition(-static_cast<float>(first + HalfWindow()));
}

void CAbilitiesSelectionScreen_Base::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    if (callback.event != BUTTON_EVENT_TAPPED)
        return;
    const std::string& name = button->GetName();
    // Arrows are recognised by identity, not by name; a slot without an arrow is null and cannot
    // match the pressed button.
    for (eList list : {AgentList, AbilityList})
        for (bool next : {false, true})
            if (button == m_Arrows[list][next ? 1 : 0].get())
                PageList(list, next);
    if (name == InfoName)
        OpenInfo();
}

void CAbilitiesSelectionScreen_Base::OpenInfo()
{
    SInfoBoxPopUpData info;
    info.titleLocId = InfoTitleText;
    info.textLocId = InfoText;
    OpenInGamePopup(this, ScreenTable(), "InfoBoxPopUp", m_pSystemPointers, &info);
    if (m_pInput)
        m_pInput->Reset();
}

void CAbilitiesSelectionScreen_Base::ItemTapped(CDynamicScroller* scroller, int32_t index)
{
    // A negative index means that no item was hit.
    if (index < 0 || !scroller)
        return;
    if (scroller == m_Lists[AbilityList].get())
    {
        if (CAbilitySelectionButton* button = GetAbilityButton(index))
            TapAbility(*button);
    }
    else if (scroller == m_Lists[AgentList].get() && !IsSandbox())
        if (CTowerSelectionButtons* button = GetAgentButton(index))
            TapAgent(*button);
}

// Fires only during a running round and with at least one weapon ready. The game screen is checked
// as well because the callback dereferences it to report the weapon to the partner.
void CAbilitiesSelectionScreen_Base::TapAbility(CAbilitySelectionButton& button)
{
    const CRoundManager* rounds = m_pSystemPointers->m_pRoundManager;
    if (!rounds || !rounds->IsRoundRunning() || button.GetReadyCount() == 0 || !m_pGameScreen)
        return;
    button.Fire([this](CWeapon& weapon) { ReportAbilityToPartner(*m_pGameScreen, weapon); });
}

// Handles the agents that need no target: a tap places them directly. Those without autoPlace have
// to be dragged out and are left to ItemDraggedSideways.
void CAbilitiesSelectionScreen_Base::TapAgent(CTowerSelectionButtons& button)
{
    if (!button.autoPlace || button.GetState() != eAvailable)
        return;
    // Tested before the round, so the shop can also be opened between rounds.
    if (button.GetTowerType() == 0)
    {
        OpenAgentShop();
        return;
    }
    const CRoundManager* rounds = m_pSystemPointers->m_pRoundManager;
    if (!rounds || !rounds->IsRoundRunning())
        return;
    // The agent is placed at once from a point left of and above the screen's origin, with no
    // zones to keep clear of.
    if (OpenPlacement(button, -100.0f, -100.0f, true, {}))
        AgentPlacedAtOnce();
}

void CAbilitiesSelectionScreen_Base::OpenAgentShop()
{
    SSpecialAgentScreenData data;
    data.coverBeneath = false;
    OpenInGamePopup(m_pScreenManager, ScreenTable(), ShopPopupName, m_pSystemPointers, &data);
}

// The counterpart of TapAgent: it takes just the agents without autoPlace and refuses the shop's
// button. A running round is not asked for here.
void CAbilitiesSelectionScreen_Base::ItemDraggedSideways(CDynamicScroller* scroller, int32_t index)
{
    if (!scroller || scroller != m_Lists[AgentList].get() || IsSandbox())
        return;
    CTowerSelectionButtons* button = GetAgentButton(index);
    if (!button || button->autoPlace || button->GetState() != eAvailable || button->GetTowerType() == 0)
        return;
    // Starts from where the finger came down, not from where it was when the drag was recognised.
    const STouchPoint start = m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN);
    if (OpenPlacement(*button, start.x, start.y, false, NoDropZones()))
        AgentDraggedOut();
}

// Creates the placement screen by name, hands it the zones where nothing may be dropped and adds
// it to the game screen, not to this panel. It returns true only once the screen has been added,
// and the callers announce the placement only then.
bool CAbilitiesSelectionScreen_Base::OpenPlacement(const CTowerSelectionButtons& button, float x, float y,
                                                   bool atOnce, const std::vector<SPlacementZone>& zones)
{
    const char* typeName = NameOfBit(TowerType::Names, button.GetTowerType());
    if (!m_pGameScreen || !typeName)
        return false;
    CPuffetsBaseScreen* screen = MakeScreenFromTable(ScreenTable(), PlacementScreenName, CurrentParadigm(),
                                                     m_pSystemPointers);
    auto* placement = dynamic_cast<CTowerPlacementScreen*>(screen);
    if (!placement)
    {
        // A screen of the wrong type has not been given to anyone yet, so it must be freed here.
        // Deleting null is harmless when the table made nothing.
        delete screen;
        return false;
    }
    STowerPlacementData data;
    data.TowerType = typeName;
    data.StartX = x;
    data.StartY = y;
    data.PlaceAtOnce = atOnce;
    for (const SPlacementZone& zone : zones)
        placement->AddNoPlacementZone(zone.MinX, zone.MaxX, zone.MinY, zone.MaxY);
    m_LastNoDropZones = zones;
    m_pGameScreen->AddChildScreen(placement, &data, 0, -1.0f);
    return true;
}

std::span<const SScreenEntry> CAbilitiesSelectionScreen_Base::ScreenTable() const
{
    return m_pGameScreen ? m_pGameScreen->m_ScreenTable : m_ScreenTable;
}

// The frame's update. A hidden agent list is skipped, so its saved position stays as it was.
void CAbilitiesSelectionScreen_Base::ProcessLists(const GameTime& time)
{
    if (m_pInfoButton)
        m_pInfoButton->Process(time);
    for (eList list : {AgentList, AbilityList})
    {
        CDynamicScroller* scroller = m_Lists[list].get();
        if (!scroller || (list == AgentList && !HasAgentList()))
            continue;
        // The list processes its items, and each item the parts it animates.
        scroller->Process(time);
        const int32_t centred = scroller->GetCentredIndex();
        for (bool next : {false, true})
            if (CSpriteButton* arrow = m_Arrows[list][next ? 1 : 0].get())
            {
                // The arrow that leads past the end is dimmed but not disabled; pressing it still
                // calls PageList, and the limits bring the list back.
                arrow->SetAlpha(IsArrowAtEnd(next, centred, scroller->GetItemCount()) ? DimmedArrowAlpha / 255.0f
                                                                                        : 1.0f,
                                AllCorners);
                arrow->Process(time);
            }
        // Stored each frame, so a panel opened later in the same game starts where this one was
        // left.
        SavedPosition(list) = scroller->GetScrollPosition();
        scroller->KeepWithinLimits();
    }
    RefreshAgentAvailability();
}

// Passes touches to the same parts that ProcessLists updates. The arrows of a hidden agent list
// are skipped together with it, so they cannot be pressed unseen.
void CAbilitiesSelectionScreen_Base::ProcessListInput()
{
    if (m_pInfoButton && m_pInfoButton->IsVisible())
        m_pInfoButton->ProcessInput();
    GameTime still;
    for (eList list : {AgentList, AbilityList})
    {
        if (list == AgentList && !HasAgentList())
            continue;
        if (CDynamicScroller* scroller = m_Lists[list].get())
            scroller->ProcessTouches(still);
        for (const auto& arrow : m_Arrows[list])
            if (arrow)
                arrow->ProcessInput();
    }
}

void CAbilitiesSelectionScreen_Base::DrawAgentCounts()
{
    if (!HasAgentList())
        return;
    const CDynamicScroller& list = *m_Lists[AgentList];
    // Only buttons within the visible window draw their labels, so no count appears for an agent
    // that has been scrolled away.
    for (int32_t i = 0; i < list.GetItemCount(); ++i)
        if (CTowerSelectionButtons* button = GetAgentButton(i); button && button->inView)
            button->DrawLabels();
}

void CAbilitiesSelectionScreen_Base::HandleEvent(CTowerPurchaseAgentEvent* /*event*/)
{
    FillAgentList();
}

void CAbilitiesSelectionScreen_Base::HandleEvent(CTowerRemovedEvent* event)
{
    // The tower is named so that its weapons are left out of the rebuilt groups.
    FillAbilityList(event->Tower, nullptr);
}

void CAbilitiesSelectionScreen_Base::HandleEvent(CTowerRemovedManualWeaponEvent* event)
{
    FillAbilityList(nullptr, event->Weapon);
}

// Finds the point a scripted tap should use, looking at the info button, the arrows, the agents
// and then the abilities; the first match wins. Hidden buttons and items scrolled out of view are
// not found, as a player could not tap them either.
bool CAbilitiesSelectionScreen_Base::FindTouchTarget(const std::string& name, CVec2& point) const
{
    // Returns true in all cases, so each branch below can fill in the point and report success in
    // one statement.
    auto centre = [&point](const CBasePositionableObject& object)
    {
        const CVec3 at = const_cast<CBasePositionableObject&>(object).GetWorldPosition();
        point = {at.x, at.y};
        return true;
    };
    if (name == InfoName && m_pInfoButton && m_pInfoButton->IsVisible())
        return centre(*m_pInfoButton);
    for (const auto& arrows : m_Arrows)
        for (const auto& arrow : arrows)
            if (arrow && arrow->GetName() == name && arrow->IsVisible())
                return centre(*arrow);
    const CDynamicScroller* agents = HasAgentList() ? m_Lists[AgentList].get() : nullptr;
    for (int32_t i = 0; agents && i < agents->GetItemCount(); ++i)
        if (const CTowerSelectionButtons* button = GetAgentButton(i);
            button && button->inView && button->GetTowerName() == name)
            return centre(*button);
    const CDynamicScroller* abilities = m_Lists[AbilityList].get();
    for (int32_t i = 0; abilities && i < abilities->GetItemCount(); ++i)
    {
        const CAbilitySelectionButton* button = GetAbilityButton(i);
        const CWeapon* weapon = button && !button->GetWeapons().empty() ? *button->GetWeapons().begin() : nullptr;
        // An ability goes by the name of its first weapon's type. Count stands for a button
        // without weapons, and the range test keeps it from indexing past the names.
        const auto type = weapon ? static_cast<uint32_t>(weapon->Settings.WeaponType) : WeaponType::Count;
        if (button && button->inView && type < WeaponType::Count && name == WeaponType::Names[type])
            return centre(*button);
    }
    return false;
}
