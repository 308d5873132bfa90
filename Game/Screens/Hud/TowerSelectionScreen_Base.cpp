/*
 * Holds what the tower panels share: up to four scrollers of tower buttons, two rows that scroll
 * together and two fixed slots, with a name box, paging and info buttons around them. SetupShared
 * has to run before LoadOrderFiles, because the buttons take their box frame, label font and game
 * from it, and the scrollers must exist by then too. RefreshButtonStates then decides what each
 * button may do, and StartPlacement relies on that stored state. The scroll position is kept in
 * the game profile, so it outlives the panel.
 */
#include "Game/Screens/Hud/TowerSelectionScreen_Base.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hud/TowerSelectionData.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderSystem.h"
#include "Loc/Loc.h"
#include "Utilities/DebugXml.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <stdexcept>

namespace
{
constexpr const char* NewTowerFrame = "new_tower_icon";
constexpr const char* NameBoxFrame = "tower_name_box";
const CRGBA TowerNameColour(255, 234, 0, 255);
const CRGBA PriceColour(255, 255, 255, 255);
// A drag further off the row's axis than this many degrees takes the tower out.
constexpr float SidewaysToleranceDegrees = 20.0f;
constexpr float NameMargin = 8.0f;
constexpr float DimmedPageAlpha = 0.5f;
// The page-forward button dims when the leading row's last page is centred.
constexpr int32_t ItemsPastLastPage = 3;
// What the two info packets carry when no button was touched yet.
constexpr uint64_t DefaultInfoTower = TowerType::ZodaZuzeve;
} // namespace

CTowerSelectionScreen_Base::CTowerSelectionScreen_Base(const std::string& name, CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(name, pointers)
{
}

CTowerSelectionScreen_Base::~CTowerSelectionScreen_Base() = default;

// ---- order files ----

void CTowerSelectionScreen_Base::LoadTowerOrder(CGameScreen* game, CDynamicScroller* scroller,
                                                const std::string& path)
{
    // A panel need not have all four scrollers; the order file of a missing one is not read.
    if (!scroller)
        return;
    CJSONWrapper json(m_pFileIO);
    const json_spirit::mObject file = json.ReadObject(path, false);
    // A value of the wrong type throws out of the whole loop, not just out of its entry. With a
    // good first and second item and a bad third, the scroller keeps two buttons and the fourth
    // item is never reached.
    try
    {
        JSON_PropertyReader reader;
        reader.PropertyObject = &file;
        reader.Optional = true;
        json_spirit::mArray items;
        reader.Read(items, "Items");
        for (const json_spirit::mValue& value : items)
        {
            const json_spirit::mObject& entry = value.get_obj();
            // An entry without an icon or a factory name is passed over and the reading goes on;
            // the shortcut may be absent.
            if (!entry.contains("Icon") || !entry.contains("FactoryName"))
                continue;
            JSON_PropertyReader item;
            item.PropertyObject = &entry;
            item.Optional = true;
            std::string icon;
            std::string factoryName;
            std::string shortcut;
            item.Read(icon, "Icon");
            item.Read(factoryName, "FactoryName");
            item.Read(shortcut, "KeyboardShortcut");
            AddTowerButton(game, scroller, icon, factoryName, shortcut, path);
        }
    }
    catch (const std::exception& error)
    {
        SKY_LOG("The tower order %s stops at a bad value (%s); the buttons read so far stay", path,
                error.what());
    }
}

// Turns a tower's name into the centre of its button. The scrollers are searched in the order of
// Scrollers, and the first button that is really in view wins. On false the point is left as it
// was, so callers must check the result.
bool CTowerSelectionScreen_Base::FindTouchTarget(const std::string& name, CVec2& point) const
{
    const uint64_t type = BitOfName(TowerType::Names, name);
    if (!type)
        return false;
    for (const CDynamicScroller* scroller : Scrollers())
        for (int32_t index = 0; scroller && index < scroller->GetItemCount(); ++index)
        {
            CTowerSelectionButtons* button = ButtonAt(scroller, index);
            if (button && button->GetTowerType() == type && button->inView && scroller->IsItemVisible(index))
            {
                const CVec3 centre = button->GetWorldPosition();
                point = {centre.x, centre.y};
                return true;
            }
        }
    return false;
}

// Makes one button and adds it to the scroller, unless the name has no definition or the tower is
// hidden while locked. The order file's path serves only the log.
void CTowerSelectionScreen_Base::AddTowerButton(CGameScreen* game, CDynamicScroller* scroller,
                                                const std::string& icon, const std::string& factoryName,
                                                const std::string& shortcut, const std::string& path)
{
    // Zero means the name is not in the vocabulary; real types are single bits.
    const uint64_t type = BitOfName(TowerType::Names, factoryName);
    CTowerFactory* factory = m_pSystemPointers->m_pTowerFactory;
    const STowerInfo* info = type && factory ? factory->GetTowerInfo(type) : nullptr;
    if (!info)
    {
        SKY_LOG("The tower order %s names %s, which is no tower with a definition; skipped", path,
                factoryName);
        return;
    }
    CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    // Without a profile nothing counts as unlocked, so towers marked to hide when locked are left
    // out.
    const bool unlocked = profile && profile->IsTowerUnlocked(type);
    if (info->HideWhenLocked && !unlocked)
        return;

    CSprite* newTowerMark = nullptr;
    // The mark stays until the tower's experience in the profile reaches NewTowerXP. Without a
    // profile, each tower defined as new gets it.
    if (info->NewTower && (!profile || profile->GetTowerXP(type) < NewTowerXP))
    {
        newTowerMark =
            new CSprite(m_pTextureManager->GetSpriteInfoPtr(CTowerSelectionButtons::Sheet, NewTowerFrame),
                        false, 0.0f, 0.0f);
        // Shifts the mark up and left of the button's centre by half its own size: a 20 by 20 mark
        // is placed at (-10, -10).
        newTowerMark->SetXY(-newTowerMark->GetHalfW(), -newTowerMark->GetHalfH());
    }
    auto* button = new CTowerSelectionButtons(
        type, m_pTextureManager->GetSpriteInfoPtr(CTowerSelectionButtons::Sheet, icon), m_pBoxFrame,
        factory->GetTowerName(type), icon, m_pLabelFont, newTowerMark, m_pSystemPointers);
    button->SetTowerInfo(info);
    // Only the first character of the shortcut counts; zero stands for none.
    button->shortcutKey = shortcut.empty() ? char{0} : shortcut.front();
    button->shortcutEnabled = true;
    // The mark appears at rest because the button is new. Later changes go through
    // UpdatePreferredZedezoMarks, which animates them.
    if (game && IsPreferredMarkWanted(factoryName, type))
        button->ShowPreferredMarkSettled();
    scroller->AddItem(button);
}

// Tells whether the player still has to place more of this tower to meet the preferred zedezo's
// conditions. If two are wanted, the mark shows with one placed and is gone with two. It is never
// wanted once the reward conditions have been met.
bool CTowerSelectionScreen_Base::IsPreferredMarkWanted(const std::string& factoryName,
                                                       uint64_t towerType) const
{
    const CGameProfile* game = m_pSystemPointers->m_pGameProfile;
    if (!game || !game->GetPreferredZedezoInfo()->IsValid() || game->m_PreferredZedezoRewardConditionsMet)
        return false;
    const CPreferredZedezoInfo& preferred = *game->GetPreferredZedezoInfo();
    const auto wanted = preferred.towers.find(factoryName);
    return wanted != preferred.towers.end() &&
           static_cast<int32_t>(m_pSystemPointers->m_pTowerManager->CountTowersOfType(towerType)) <
               wanted->second;
}

// Brings the marks in both rows in line with the towers now placed. An animation starts only where
// the wanted state and the shown one differ, so repeated calls do not restart it. A tower sold
// after its mark left brings the mark back, unless the reward conditions are already met. The
// fixed slots take no part.
void CTowerSelectionScreen_Base::UpdatePreferredZedezoMarks()
{
    const CGameProfile* game = m_pSystemPointers->m_pGameProfile;
    if (!game || !game->GetPreferredZedezoInfo()->IsValid())
        return;
    const CPreferredZedezoInfo preferred = *game->GetPreferredZedezoInfo();
    const bool conditionsMet = game->m_PreferredZedezoRewardConditionsMet;
    for (CDynamicScroller* row : {m_pTopRow.get(), m_pBottomRow.get()})
    {
        for (int32_t i = 0; row && i < row->GetItemCount(); ++i)
        {
            CTowerSelectionButtons* button = ButtonAt(row, i);
            const char* name = button ? NameOfBit(TowerType::Names, button->GetTowerType()) : nullptr;
            // The end iterator also stands for a button whose type has no name, so a single test
            // skips both cases.
            const auto wanted = name ? preferred.towers.find(name) : preferred.towers.end();
            if (wanted == preferred.towers.end())
                continue;
            const bool done =
                conditionsMet || static_cast<int32_t>(m_pSystemPointers->m_pTowerManager->CountTowersOfType(
                                     button->GetTowerType())) >= wanted->second;
            if (done && button->IsPreferredMarkShowing())
                button->PlayPreferredMarkLeaving();
            else if (!done && !button->IsPreferredMarkShowing())
                button->PlayPreferredMarkArriving();
        }
    }
}

CVec2 CTowerSelectionScreen_Base::GetFirstTowerButtonPosition() const
{
    CBaseScrollerItem* first = m_pTopRow && m_pTopRow->GetItemCount() > 0 ? m_pTopRow->GetItem(0) : nullptr;
    if (!first)
        return {};
    // The matrix is brought up to date first, as the position is read straight from it and the row
    // may have moved since it was last drawn.
    first->UpdateMatrix(true);
    return {first->GetMatrix().m[12], first->GetMatrix().m[13]};
}

// Gives null for a missing scroller, an index out of range or an item that is not a tower button,
// so callers have to check.
CTowerSelectionButtons* CTowerSelectionScreen_Base::ButtonAt(const CDynamicScroller* scroller, int32_t index)
{
    if (!scroller || index < 0 || index >= scroller->GetItemCount())
        return nullptr;
    return dynamic_cast<CTowerSelectionButtons*>(scroller->GetItem(index));
}

// ---- the state decision ----

bool CTowerSelectionScreen_Base::DebugSwitch(const char* name) const
{
    // Without the debug settings every switch is off.
    return m_pSystemPointers->m_pDebugXml && m_pSystemPointers->m_pDebugXml->GetValue(name);
}

// Both the rank and the unlock are needed: with RankToUnlock at 5, a player of rank 4 finds the
// tower locked even if the profile lists it as unlocked. A missing definition or profile also
// counts as locked.
bool CTowerSelectionScreen_Base::IsTowerLocked(uint64_t towerType, const STowerInfo* info) const
{
    const CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    return !info || !profile || profile->Rank < static_cast<int32_t>(info->RankToUnlock) ||
           !profile->IsTowerUnlocked(towerType);
}

// The first reason that applies wins, so the order matters. A locked tower shows its lock even
// when it is also too dear, and a price matters only for a tower the game allows. The debug
// switches each skip one check, but none skips the game's own rules.
eTowerButtonState CTowerSelectionScreen_Base::GetButtonState(const CTowerSelectionButtons& button) const
{
    const uint64_t type = button.GetTowerType();
    // The definition kept on the button saves a factory lookup for each button on every refresh.
    const STowerInfo* info = button.GetTowerInfo() ? button.GetTowerInfo()
                                                   : m_pSystemPointers->m_pTowerFactory->GetTowerInfo(type);
    if (!DebugSwitch("towersIgnoreLevel") && IsTowerLocked(type, info))
        return eLocked;
    if (!IsTowerAllowed(type))
        return eUnavailable;
    if (!DebugSwitch("towersIgnoreMoney") && !CanAffordTower(type))
        return eTooExpensive;
    return eAvailable;
}

bool CTowerSelectionScreen_Base::IsTowerAllowed(uint64_t towerType) const
{
    return IsTowerAllowedInGame(*m_pSystemPointers, towerType);
}

// Answers whether the rules of the running game let one more tower of the type be placed, leaving
// money and rank aside. It needs only the system pointers, so code outside the panels can ask as
// well. With the rules, profile or tower manager missing, the answer is no.
bool IsTowerAllowedInGame(const CGameSystemPointers& systems, uint64_t towerType)
{
    const CGameRules* rules = systems.m_pGameRules;
    const CGameProfile* game = systems.m_pGameProfile;
    const CTowerManager* manager = systems.m_pTowerManager;
    if (!rules || !game || !manager)
        return false;
    // Both fields are sets of type bits. An empty m_AllowedTowers means no restriction, while 0110
    // would refuse the type 0001. LockedTowers refuses a type even if the other set allows it.
    if ((rules->LockedTowers & towerType) || (game->m_AllowedTowers && !(game->m_AllowedTowers & towerType)))
        return false;
    // A limit of -1 means none. The count is compared before the new tower is placed, so a limit
    // of 3 refuses once three stand. Widening the count keeps the comparison signed.
    if (rules->MaxNumberOfEachTower != -1 &&
        static_cast<int64_t>(manager->CountTowersOfType(towerType)) >= rules->MaxNumberOfEachTower)
        return false;
    if (rules->MaxNumberOfTotalTowers != -1 &&
        static_cast<int64_t>(manager->CountPlacedTowers()) >= rules->MaxNumberOfTotalTowers)
        return false;
    // Under FreeTowersSecondRound only types the game's own inventory still holds may be placed;
    // the profile's agents do not count here.
    return !rules->FreeTowersSecondRound || game->GetInventoryCount(towerType) != 0;
}

// Sandbox never asks for money. Elsewhere a single agent of the type, from the game or from the
// profile, is enough whatever the cash; otherwise the cash must reach the price, and having
// exactly the price will do.
bool CTowerSelectionScreen_Base::CanAffordTower(uint64_t towerType) const
{
    const CGameProfile* game = m_pSystemPointers->m_pGameProfile;
    const CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    if (!game)
        return false;
    if (game->m_Mode == CGameProfile::Sandbox)
        return true;
    const uint32_t agents =
        game->GetInventoryCount(towerType) + (profile ? profile->GetTowerInventoryCount(towerType) : 0u);
    return agents != 0 || game->m_Cash >= GetTowerPrice(towerType);
}

// Returns -1 when there is no definition or prototype to price, which ShowTouchedTower takes as a
// sign to leave the price empty.
int32_t CTowerSelectionScreen_Base::GetTowerPrice(uint64_t towerType) const
{
    const STowerInfo* info = m_pSystemPointers->m_pTowerFactory->GetTowerInfo(towerType);
    if (!info || !info->Prototype)
        return -1;
    return m_pSystemPointers->m_pTowerManager->GetTowerPrice(*info->Prototype);
}

// ---- shared layout ----

std::array<CDynamicScroller*, 4> CTowerSelectionScreen_Base::Scrollers() const
{
    // LoadOrderFiles pairs these with its file names by index, so the two lists must keep the same
    // order. A panel without some of them leaves null entries.
    return {m_pTopRow.get(), m_pBottomRow.get(), m_pFixedTopSlot.get(), m_pFixedBottomSlot.get()};
}

float CTowerSelectionScreen_Base::BoxWidth() const
{
    // Zero when the frame was not found or SetupShared has not yet run.
    return m_pBoxFrame ? m_pBoxFrame->w : 0.0f;
}

float CTowerSelectionScreen_Base::BoxHeight() const
{
    return m_pBoxFrame ? m_pBoxFrame->h : 0.0f;
}

// Makes a scroller with the settings the rows and slots have in common; the caller owns it. The
// screen is both its owner argument and its delegate, which take a non-const pointer, hence the
// casts in a const method.
std::unique_ptr<CDynamicScroller> CTowerSelectionScreen_Base::MakeScroller(CBasePositionableObject* parent,
                                                                           float x, float y, float w, float h,
                                                                           const CVec2& spacing) const
{
    auto scroller =
        std::make_unique<CDynamicScroller>(const_cast<CTowerSelectionScreen_Base*>(this), x, y, w, h);
    scroller->SetParent(parent);
    scroller->SetItemSpacing(spacing);
    // The vector's length serves rows of either direction: a spacing of (90, 0) and one of (0, 90)
    // both give 90. The wheel moves by the same length.
    scroller->SetItemLength(spacing.Length());
    scroller->SetSnapToItems(true);
    scroller->SetSidewaysCheck(true, SidewaysToleranceDegrees);
    scroller->SetWheel(spacing.Length(), true);
    scroller->AddDelegate(const_cast<CTowerSelectionScreen_Base*>(this));
    return scroller;
}

void CTowerSelectionScreen_Base::LoadOrderFiles()
{
    // Kept in the order of Scrollers: top row, bottom row, fixed top, fixed bottom.
    const char* files[] = {TopOrderFile, BottomOrderFile, FixedTopFile, FixedBottomFile};
    const std::array<CDynamicScroller*, 4> scrollers = Scrollers();
    for (size_t i = 0; i < scrollers.size(); ++i)
        LoadTowerOrder(m_pGameScreen, scrollers[i], OrderFilePath(files[i]));
}

// Decides every button's state anew. With onlyOnChange the look is applied just to buttons whose
// state differs, which keeps frequent calls cheap; without it every look is set again. New buttons
// start at eNotSet, which GetButtonState never returns, so their first refresh always applies a
// look.
void CTowerSelectionScreen_Base::RefreshButtonStates(bool onlyOnChange)
{
    for (CDynamicScroller* scroller :
         {m_pTopRow.get(), m_pFixedTopSlot.get(), m_pBottomRow.get(), m_pFixedBottomSlot.get()})
    {
        for (int32_t i = 0; scroller && i < scroller->GetItemCount(); ++i)
        {
            CTowerSelectionButtons* button = ButtonAt(scroller, i);
            if (!button)
                continue;
            const eTowerButtonState state = GetButtonState(*button);
            if (!onlyOnChange || state != button->GetState())
                button->ApplyLook(state);
            // Stored after the comparison above, which needs the previous state.
            button->SetState(state);
        }
    }
}

// The row with more buttons leads, since its length covers the other's. On equal counts the top
// row leads; if only one row exists it is that one, and with neither the result is null.
CDynamicScroller* CTowerSelectionScreen_Base::GetLeadingRow() const
{
    if (!m_pTopRow || !m_pBottomRow)
        return m_pTopRow ? m_pTopRow.get() : m_pBottomRow.get();
    return m_pBottomRow->GetItemCount() > m_pTopRow->GetItemCount() ? m_pBottomRow.get() : m_pTopRow.get();
}

// Keeps the two rows at one scroll position, with the leading row as the source. It needs both
// rows and otherwise does nothing. The caller gives the index that is centred on the first page,
// as this depends on the panel's layout.
void CTowerSelectionScreen_Base::SynchroniseRows(int32_t firstCentredIndex, const GameTime& time)
{
    CDynamicScroller* leading = GetLeadingRow();
    CDynamicScroller* other = leading == m_pTopRow.get() ? m_pBottomRow.get() : m_pTopRow.get();
    if (!leading || !other)
        return;
    // The leading row moves first so that the position copied below is this frame's.
    leading->Process(time);
    // The other row only follows: its own spring would pull it to whole items, to be undone at
    // once, laying every button out again each frame. Its buttons still take the frame.
    for (int32_t i = 0; i < other->GetItemCount(); ++i)
        other->GetItem(i)->Process(time);
    // A drag on the following row steers the leading one, which then hands its position back
    // below. Without this step the copy would undo the player's drag.
    if (other->IsDragging())
        leading->SetScrollPosition(other->GetScrollPosition());
    // Laying a row out again dirties every button in it: a row already where the leading one is
    // stays as it is.
    if (other->GetScrollPosition() != leading->GetScrollPosition())
        other->SetScrollPosition(leading->GetScrollPosition());

    const int32_t centred = leading->GetCentredIndex();
    // Dimming is only a look; the button still takes presses. Back dims on the first page. Forward
    // dims with three items after the centred one, so with 12 items at index 9.
    if (m_pPageBack)
        m_pPageBack->SetAlpha(centred == firstCentredIndex ? DimmedPageAlpha : 1.0f, AllCorners);
    if (m_pPageForward)
        m_pPageForward->SetAlpha(
            leading->GetItemCount() == centred + ItemsPastLastPage ? DimmedPageAlpha : 1.0f, AllCorners);
    // Saved for RestoreScrollPosition, so a panel opened later in the same game starts where this
    // one was left.
    if (CGameProfile* game = m_pSystemPointers->m_pGameProfile)
        game->m_TowerPanelScroll = leading->GetScrollPosition();
}

// Moves both rows to a position at once. The second row takes the position read back from the
// leading one and not the argument, so the two agree on whatever the leading row made of it.
void CTowerSelectionScreen_Base::PageRows(float position)
{
    CDynamicScroller* leading = GetLeadingRow();
    CDynamicScroller* other = leading == m_pTopRow.get() ? m_pBottomRow.get() : m_pTopRow.get();
    if (!leading)
        return;
    leading->SetScrollPosition(position);
    if (other)
        other->SetScrollPosition(leading->GetScrollPosition());
}

// Gives both rows the position SynchroniseRows last saved, or the start when there is no game
// profile.
void CTowerSelectionScreen_Base::RestoreScrollPosition()
{
    const CGameProfile* game = m_pSystemPointers->m_pGameProfile;
    const float saved = game ? game->m_TowerPanelScroll : 0.0f;
    for (CDynamicScroller* row : {m_pTopRow.get(), m_pBottomRow.get()})
        if (row)
            row->SetScrollPosition(saved);
}

std::unique_ptr<CSpriteButton> CTowerSelectionScreen_Base::MakeButton(const std::string& name,
                                                                      const char* frame,
                                                                      CBasePositionableObject* parent,
                                                                      float x, float y)
{
    auto button = std::make_unique<CSpriteButton>(
        m_pInput, name, m_pTextureManager->GetSpriteInfoPtr(CTowerSelectionButtons::Sheet, frame), true, x,
        y);
    // Presses come back to this screen as the delegate. The position given to the constructor
    // counts from the parent set on the next line.
    button->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
    button->SetParent(parent);
    return button;
}

// Registers the sheet and fonts before anything is fetched from them, then keeps the fonts, the
// game and the box frame for the parts made later.
void CTowerSelectionScreen_Base::SetupShared(const IScreenData* data)
{
    StartUsingAsset(CAssetBag::Texture, CTowerSelectionButtons::Sheet);
    for (const char* font : {PriceFontName, LabelFontName, NameFontName})
        StartUsingAsset(CAssetBag::Font, font);
    if (m_pFontManager)
    {
        m_pLabelFont = m_pFontManager->GetFont(LabelFontName);
        m_pNameFont = m_pFontManager->GetFont(NameFontName);
        m_pPriceFont = m_pFontManager->GetFont(PriceFontName);
    }
    // The cast gives null for a missing packet as well as for one of another type, so both leave
    // the panel without a game.
    const auto* packet = dynamic_cast<const STowerSelectionData*>(data);
    m_pGameScreen = packet ? packet->GameScreen : nullptr;
    if (!m_pGameScreen)
        SKY_LOG("The tower panel was opened without a game; it shows no towers");
    m_pBoxFrame =
        m_pTextureManager->GetSpriteInfoPtr(CTowerSelectionButtons::Sheet, CTowerSelectionButtons::BoxFrame);
}

// Makes the name box with its two texts as children, so they move along with it. Until a tower is
// touched the name shows the prompt to pick one and the price is empty.
void CTowerSelectionScreen_Base::MakeNameBox(CBasePositionableObject* parent, bool alignPriceBottom)
{
    m_pNameBox = std::make_unique<CSprite>(
        m_pTextureManager->GetSpriteInfoPtr(CTowerSelectionButtons::Sheet, NameBoxFrame), false, 0.0f, 0.0f);
    m_pNameBox->SetParent(parent);
    const std::string pickText = m_pLoc ? m_pLoc->GetText(PickATowerText) : std::string();
    m_pNameText = std::make_unique<CTextObject>(CVec2(), m_pNameFont, pickText);
    m_pNameText->SetColour(TowerNameColour, 0);
    m_pNameText->SetParent(m_pNameBox.get());
    m_pPriceText = std::make_unique<CTextObject>(CVec2(), m_pPriceFont, std::string());
    if (alignPriceBottom)
        m_pPriceText->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_BOTTOM);
    m_pPriceText->SetParent(m_pNameBox.get());
}

// Puts the touched tower's name and price in the name box. The positions come from the caller, as
// they depend on the panel's layout.
void CTowerSelectionScreen_Base::ShowTouchedTower(CTowerSelectionButtons* button, const CVec2& namePosition,
                                                  const CVec2& pricePosition)
{
    if (!button)
        return;
    // Remembered before the check for a locked tower: the touched button may then be a locked one
    // while the box still shows the tower before it.
    m_pTouchedButton = button;
    if (button->GetState() == eLocked || !m_pNameText || !m_pPriceText)
        return;
    m_pNameText->SetText(button->GetTowerName());
    m_pNameText->SetColour(TowerNameColour, 0);
    // The text object is reused, so its scale goes back to full before the fit. Otherwise a short
    // name after a long one would keep the long one's smaller size. In a box 200 wide the name has
    // 192 to fit in.
    m_pNameText->SetScale(1.0f, 1.0f);
    const float fit = m_pNameBox->GetScaledW() - NameMargin;
    m_pNameText->SetWrapWidth(false, fit);
    m_pNameText->FitToWidth(fit, 0.0f);
    m_pNameText->SetXY(namePosition);

    std::string price;
    // An unavailable tower shows a message in place of its price. Otherwise a price of 1250 reads
    // "$1,250" with the fallback separator, and an unknown price leaves the text empty.
    if (button->GetState() == eUnavailable)
        price = m_pLoc ? m_pLoc->GetText(UnavailablePriceText) : std::string();
    else if (const int32_t cost = GetTowerPrice(button->GetTowerType()); cost >= 0)
        price = "$" + StringHelper::FormatNumberWithSeparator(
                          static_cast<uint32_t>(cost), m_pLoc ? m_pLoc->GetText(DigitSeparatorText) : ",");
    m_pPriceText->SetText(price);
    m_pPriceText->SetColour(PriceColour, 0);
    m_pPriceText->SetXY(pricePosition);
    m_pPriceText->SetVisible(true);
}

// Opens the placement screen for the button's tower at the current touch and returns whether it
// did. The state must be eAvailable, so the last refresh decides and money is not checked again
// here. The zones are areas where the tower may not be dropped.
bool CTowerSelectionScreen_Base::StartPlacement(CTowerSelectionButtons* button,
                                                const std::vector<SPlacementZone>& zones)
{
    if (!button || button->GetState() != eAvailable || !m_pGameScreen)
        return false;
    const char* typeName = NameOfBit(TowerType::Names, button->GetTowerType());
    CPuffetsBaseScreen* screen =
        GetScreenForParadigm(PlacementScreenName, CurrentParadigm(), m_pSystemPointers);
    auto* placement = dynamic_cast<CTowerPlacementScreen*>(screen);
    if (!typeName || !placement)
    {
        // The screen has not been handed to the game yet, so it is still this method's to delete;
        // deleting null does nothing.
        delete screen;
        return false;
    }
    STowerPlacementData data;
    data.TowerType = typeName;
    const STouchPoint touch = m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT);
    data.StartX = touch.x;
    data.StartY = touch.y;
    // The zones are set before the screen joins the game, so they are in place from its start.
    for (const SPlacementZone& zone : zones)
        placement->AddNoPlacementZone(zone.MinX, zone.MaxX, zone.MinY, zone.MaxY);
    m_pGameScreen->AddChildScreen(placement, &data, 0, -1.0f);
    return true;
}

bool CTowerSelectionScreen_Base::IsTowerInfoOpen() const
{
    return m_pScreenManager && m_pScreenManager->FindChildScreen(TowerInfoScreenName);
}

// The running game may carry its own screen table; without a game the common one is used.
std::span<const SScreenEntry> CTowerSelectionScreen_Base::ScreenTable() const
{
    return m_pGameScreen ? m_pGameScreen->m_ScreenTable : GetGameScreens();
}

// Opens the tower's info over the game. A type of 0, meaning no tower was touched yet, becomes the
// default one. A hard press goes straight to the upgrades.
void CTowerSelectionScreen_Base::OpenTowerInfo(uint64_t towerType, bool fromHardPress)
{
    STowerInfoScreenData data;
    data.fromMainMenu = false;
    data.openUpgrades = fromHardPress;
    data.towerType = towerType ? towerType : DefaultInfoTower;
    data.gameScreen = m_pGameScreen;
    OpenInGamePopup(m_pScreenManager, ScreenTable(), TowerInfoScreenName, m_pSystemPointers, &data);
}

void CTowerSelectionScreen_Base::ShowInfoButton(bool shown)
{
    // The button can be asked for and still stay hidden, when the screen table has no info screen
    // for it to open.
    if (m_pInfoButton)
        m_pInfoButton->SetVisible(shown && HasScreenEntry(ScreenTable(), TowerInfoScreenName));
}

void CTowerSelectionScreen_Base::ProcessOwnButtons(const GameTime& time)
{
    for (CSpriteButton* button : {m_pInfoButton.get(), m_pPageBack.get(), m_pPageForward.get()})
        if (button)
            button->Process(time);
}

void CTowerSelectionScreen_Base::ProcessButtonInput()
{
    // A hidden button takes no touches.
    for (CSpriteButton* button : {m_pInfoButton.get(), m_pPageBack.get(), m_pPageForward.get()})
        if (button && button->IsVisible())
            button->ProcessInput();
    // Only touches are handled here, so the scrollers get a time of their own and not the frame's;
    // SynchroniseRows passes the real time to the rows.
    GameTime still;
    for (CDynamicScroller* scroller : Scrollers())
        if (scroller)
            scroller->ProcessTouches(still);
}

// Draws from back to front: rows, page buttons, fixed slots, the name texts and last the count
// labels, so no button's box can cover a neighbour's count. The given rectangle clips only the
// rows, where buttons slide past the edges. The name box itself is not drawn here, though its
// visibility decides whether its texts are.
void CTowerSelectionScreen_Base::DrawRowsAndSlots(float clipX, float clipY, float clipW, float clipH,
                                                  bool clipLabels)
{
    RenderSystem::PushScissor(clipX, clipY, clipW, clipH);
    for (CDynamicScroller* row : {m_pTopRow.get(), m_pBottomRow.get()})
        if (row)
            row->Draw(true);
    RenderSystem::PopScissor();
    for (CSpriteButton* page : {m_pPageBack.get(), m_pPageForward.get()})
        if (page)
            page->Draw(true);
    for (CDynamicScroller* slot : {m_pFixedTopSlot.get(), m_pFixedBottomSlot.get()})
        if (slot)
            slot->Draw(true);
    for (CTextObject* text : {m_pNameText.get(), m_pPriceText.get()})
        if (text && text->IsVisible() && m_pNameBox && m_pNameBox->IsVisible())
            text->Draw(true);
    for (CDynamicScroller* scroller : Scrollers())
    {
        if (!scroller)
            continue;
        // The labels are drawn after the rows' clip has been popped, so scrolled-out buttons would
        // show their counts beside the row. With clipLabels each row's labels are cut to its own
        // rectangle; the fixed slots do not scroll and need no clip.
        const bool clip = clipLabels && (scroller == m_pTopRow.get() || scroller == m_pBottomRow.get());
        if (clip)
        {
            // The scissor takes a corner while the scroller's position is its centre: centred at
            // 300 with a width of 400, the clip starts at 100.
            const CVec3 at = scroller->GetAbsolutePosition();
            RenderSystem::PushScissor(at.x - scroller->GetHalfW(), at.y - scroller->GetHalfH(),
                                      scroller->GetW(), scroller->GetH());
        }
        for (int32_t i = 0; i < scroller->GetItemCount(); ++i)
            if (CTowerSelectionButtons* button = ButtonAt(scroller, i))
                button->DrawLabels();
        // Pops only what was pushed under the same flag, to keep the scissor stack balanced.
        if (clip)
            RenderSystem::PopScissor();
    }
}

void CTowerSelectionScreen_Base::DeleteSharedParts()
{
    // This points at a button inside one of the scrollers, so it is cleared before they go.
    m_pTouchedButton = nullptr;
    m_pFixedTopSlot.reset();
    m_pFixedBottomSlot.reset();
    m_pPageBack.reset();
    m_pPageForward.reset();
    m_pTopRow.reset();
    m_pBottomRow.reset();
    // The texts have the name box as their parent, so they are deleted before it. Each reset
    // leaves null behind, and a second call does nothing more.
    m_pNameText.reset();
    m_pPriceText.reset();
    m_pNameBox.reset();
    m_pInfoButton.reset();
}
