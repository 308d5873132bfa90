// The village's buildings: read from the building file, placed on the path, given titles, sub-items and "new"
// sashes.
#include "Game/Screens/MainMenu/MainMenuScreen_Phone.h"

#include "BaseApplication/Input.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/NewSashNotification.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/TrackKeys.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/MainMenu/VillageBuildings.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/CompoundSpriteButton.h"
#include "Loc/Loc.h"
#include "Math/MathHelper.h"
#include "Utilities/ScreenInfo.h"

#include <array>
#include <cmath>

namespace
{
constexpr const char* VillageTowerInfoName = "TowerInfoScreen";
constexpr const char* VillageAgentName = "SpecialAgentScreen";
constexpr const char* VillagePresentName = "Present";
constexpr const char* VillagePostieName = "Postie";
constexpr const char* VillageQuestMarkFolder = "Assets/JSON/UILayout/Daily Quests/";
constexpr CRGBA VillageTitleColour{220, 181, 88, 255};
constexpr CRGBA VillageSubItemColour{128, 128, 128, 255};
constexpr float VillageSashScale = 0.65f;
// A tower counts as new until the player has this much experience with it.
constexpr float VillageNewTowerXP = 20.0f;
// The agents whose arrival the agent building announces.
constexpr std::array<uint64_t, 1> VillageWatchedAgents{uint64_t(1) << 46};
// A ready present plays its movement this much sooner, once per process.
constexpr float VillagePresentLead = 2.0f;
bool VillagePresentSpedUp = false;

// Moves each key after the first 2 seconds earlier, so a key at 5.0 lands on 3.0 while the
// timeline's first key keeps its time. The times are changed in the definition itself, so a second
// run would subtract the lead again; the flag prevents that. A null definition leaves the flag
// unset, and a later call can still do the work.
void SpeedUpVillagePresent(SCompoundSprite* definition)
{
    if (VillagePresentSpedUp || !definition)
        return;
    VillagePresentSpedUp = true;
    for (const std::unique_ptr<tKeyframeVector>& timeline : definition->timelines)
        for (size_t key = 1; key < timeline->size(); ++key)
            (*timeline)[key].time -= VillagePresentLead;
}

// Tower types are single bits, so the loop tests types 2 (bit 1) to 8388608 (bit 23). A type
// without info is skipped, and a locked tower still counts unless its info hides it while locked.
uint32_t CountVillageNewTowers(CTowerFactory& towers, CPlayerProfileV1& profile)
{
    uint32_t count = 0;
    for (uint32_t bit = 1; bit <= 23; ++bit)
    {
        const uint64_t type = uint64_t(1) << bit;
        const STowerInfo* info = towers.GetTowerInfo(type);
        if (info && info->NewTower && (profile.IsTowerUnlocked(type) || !info->HideWhenLocked) &&
            profile.GetTowerXP(type) < VillageNewTowerXP)
            ++count;
    }
    return count;
}

uint32_t CountVillageUnviewedAgents(const CPlayerProfileV1& profile)
{
    uint32_t count = 0;
    for (uint64_t agent : VillageWatchedAgents)
        if (!profile.HasViewedAgent(agent))
            ++count;
    return count;
}
} // namespace

void CMainMenuScreen_Phone::BuildBuildings()
{
    // A record whose building cannot be made is skipped, so the layout below must work from the
    // number of buildings made, not the number of records read.
    for (const SVillageBuilding& record : ReadVillageBuildings(m_pFileIO, VillageBuildingFile))
        AddBuilding(record);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const std::optional<SVillageLayout> layout =
        LayOutVillage(m_Anchors, m_Buildings.size(), screen.width, screen.height);
    if (!layout)
    {
        // A village that cannot wrap is not shown at all.
        m_SubItems.clear();
        m_pCentralButton->DestroyChildren();
        // These are borrowed pointers to the buildings or to their children, so they are cleared
        // before the buildings are destroyed.
        m_pGameSelectionSash = m_pTowerInfoSash = m_pAgentSash = nullptr;
        m_pUpgradeShopBuilding = nullptr;
        for (std::unique_ptr<CCompoundSpriteButton>& building : m_Buildings)
            building->DestroyChildren();
        m_Buildings.clear();
        m_Titles.clear();
        return;
    }
    // Places are matched to buildings by index, in the order of the building file. This has to
    // come before the heights are read into m_PlaceY below.
    for (size_t i = 0; i < m_Buildings.size(); ++i)
        m_Buildings[i]->SetXY(layout->places[i]);
    m_VillageWidth = layout->width;
    m_VillageLayer.SetW(m_VillageWidth);
    m_ScreenX.assign(m_Buildings.size(), 0.0f);
    for (const std::unique_ptr<CCompoundSpriteButton>& building : m_Buildings)
        m_PlaceY.push_back(building->GetY());
    SCompoundSprite* tile = m_pPathDefinition->GetCompound();
    // Tile k starts at k times the tile width, so the tiles join without a gap. Each one is handed
    // to the path layer through SetParent and no other pointer to it is kept.
    for (int32_t k = 0; k < layout->pathTiles; ++k)
        (new CCompoundSprite({PathTileWidth * static_cast<float>(k), 0.0f}, tile, nullptr))
            ->SetParent(m_pPathLayer.get());
    RefreshSpecialtyBuilding();
    UpdateQuestMarks();
}

// Adds either a building together with its title or nothing at all: both lists grow at the end, so
// a building and its title share one index. Returns false when no sprite button could be made for
// the record.
bool CMainMenuScreen_Phone::AddBuilding(const SVillageBuilding& record)
{
    CCompoundSpriteButton* made = CreateBuilding(record.spriteFile, record.type, record.screen);
    if (!made)
        return false;
    std::unique_ptr<CCompoundSpriteButton> building(made);
    building->SetParent(&m_VillageLayer);
    for (const SVillageSubItem& item : record.subItems)
        AddSubItem(building.get(), item);
    if (record.screen == UpgradeShopName)
        m_pUpgradeShopBuilding = building.get();
    AddSash(building.get());

    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    auto title = std::make_unique<CBuildingName>(m_pMainFont, m_pTransitions, 0.0f);
    // The title is centred across and sits at nine tenths of the height: a 1024 by 768 screen
    // gives x 512 and y 691 (from 691.2).
    title->SetXY(MathHelper::Round(static_cast<float>(screen.width / 2)),
                 MathHelper::Round(0.9f * static_cast<float>(screen.height)));
    // Without a localiser the name from the record is shown as it stands.
    title->SetText(m_pLoc ? m_pLoc->GetText(record.name) : record.name);
    title->HideImmediately();
    title->SetColour(VillageTitleColour, CColouredQuad::AllCorners);
    m_Titles.push_back(std::move(title));
    m_Buildings.push_back(std::move(building));
    return true;
}

// Makes two separate objects: the sprite hangs on the building, the tap area on the central
// button. Neither follows the other, so m_SubItems keeps them as a pair for code that must change
// both.
void CMainMenuScreen_Phone::AddSubItem(CCompoundSpriteButton* building, const SVillageSubItem& record)
{
    const std::string folder = GetLayoutFolder();
    SCompoundSprite* definition = m_pTextureManager->LoadCompound(folder, record.spriteFile, false);
    auto* sprite = new CCompoundSprite(record.position, definition, nullptr);
    sprite->SetParent(building);
    sprite->PlayLooping(0.0f);

    // The tap area is a square around the record's radius: a radius of 40 gives sides of 80. Its
    // offset moves only the tap area, not the picture.
    const float side = 2.0f * record.radius;
    const CVec2 place = record.position + record.buttonOffset;
    auto* button = new CColouredButton(m_pInput, record.type, false, place.x, place.y, side, side);
    button->AddDelegate(TapDelegate());
    button->SetParent(m_pCentralButton.get());
    button->SetColour(VillageSubItemColour, CColouredQuad::AllCorners);
    m_SubItems.push_back({button, sprite});

    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    if (record.type == VillagePresentName)
    {
        const CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
        // A missing factory gives 0 just as a name without a flag does, so past the return below
        // the factory is known to exist. With 0 the present stays shown and can be tapped.
        const uint64_t tower = towers ? towers->GetFlagFromString(0, record.tower) : 0;
        if (tower == 0)
            return;
        const STowerInfo* info = m_pSystemPointers->m_pTowerFactory->GetTowerInfo(tower);
        // Enough pops to unlock the tower means the present is ready, so its movement is brought
        // forward.
        if (info && profile.GetTowerUnlockPopCount(tower) >= info->PopsToUnlock)
            SpeedUpVillagePresent(definition);
        // The present has nothing left to give once its tower is unlocked. Hiding the sprite alone
        // would leave its button open to taps, so both are switched off.
        if (profile.IsTowerUnlocked(tower))
        {
            sprite->SetVisible(false);
            button->SetDisabled(true);
        }
    }
    else if (record.type == VillagePostieName)
    {
        const auto mark = [&](const char* file)
        {
            auto* made = new CCompoundSprite(
                {0.0f, -50.0f}, m_pTextureManager->LoadCompound(VillageQuestMarkFolder, file, false),
                nullptr);
            // Both marks start hidden and hang on the sub-item's sprite, so they move with it.
            made->SetVisible(false);
            made->SetParent(sprite);
            return made;
        };
        m_pNewQuestsMark = mark("quest_exclamation_mark.json");
        m_pRewardReadyMark = mark("quest_question_mark.json");
    }
}

// The building's name chooses the count, the place and the member that remembers the sash. Other
// buildings leave the slot null and get no sash, and neither does a count of zero, in which case
// the member is not touched.
void CMainMenuScreen_Phone::AddSash(CCompoundSpriteButton* building)
{
    const std::string& name = building->GetName();
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    uint32_t count = 0;
    CVec2 place{30.0f, -90.0f};
    CNewSashNotification** slot = nullptr;
    if (name == GameSelectionName)
    {
        const COdysseyManager* odyssey = m_pSystemPointers->m_pOdysseyManager;
        // The three sources add up to one number: 3 unbeaten single-player tracks, 1 co-op track
        // and a new odyssey show 5. The odyssey adds at most 1.
        count = CountUnbeatenTracks(CTrackList::SinglePlayerFile) +
                CountUnbeatenTracks(CTrackList::CoopFile, &GetCoopTrackName) +
                (odyssey && odyssey->IsNewOdysseyAvailable() ? 1 : 0);
        place = {50.0f, -130.0f};
        slot = &m_pGameSelectionSash;
    }
    else if (name == VillageTowerInfoName && m_pSystemPointers->m_pTowerFactory)
    {
        count = CountVillageNewTowers(*m_pSystemPointers->m_pTowerFactory, profile);
        slot = &m_pTowerInfoSash;
    }
    else if (name == VillageAgentName)
    {
        count = CountVillageUnviewedAgents(profile);
        slot = &m_pAgentSash;
    }
    if (!slot || count == 0)
        return;
    auto* sash = new CNewSashNotification(m_pTextureManager, m_pMainFont, count);
    sash->SetXY(place);
    sash->SetScale(VillageSashScale, VillageSashScale);
    // The building's tree holds the sash; the slot only borrows it.
    sash->SetParent(building);
    *slot = sash;
}

// The sash is hidden, not deleted, so m_pAgentSash still points to a live child. It goes only when
// no watched agent is left unviewed.
void CMainMenuScreen_Phone::HideViewedAgentSash()
{
    if (m_pAgentSash && m_pAgentSash->IsVisible() &&
        CountVillageUnviewedAgents(*m_pSystemPointers->m_pPlayerProfile) == 0)
        m_pAgentSash->SetVisible(false);
}

void CMainMenuScreen_Phone::OpenSubItemScreen(const std::string& subItem, const std::string& building)
{
    if (building != GameSelectionName)
        return;
    // Sub-items with another name have no screen of their own, and a tap on them ends here without
    // touching the input.
    const char* screen = subItem == VillagePresentName  ? "PresentPopUp"
                         : subItem == VillagePostieName ? "DailyQuests"
                                                        : nullptr;
    if (!screen)
        return;
    OpenChildScreen(this, screen, m_pSystemPointers, nullptr, 0, -1.0f);
    m_pInput->Reset();
}

// Changes the sprite and the tap area together for every present, since the button is not a child
// of the sprite and would otherwise still take taps.
void CMainMenuScreen_Phone::SetPresentsShown(bool shown)
{
    for (const SSubItemButton& item : m_SubItems)
        if (item.button->GetName() == VillagePresentName)
        {
            item.sprite->SetVisible(shown);
            item.button->SetDisabled(!shown);
        }
}

// The event's contents are not read: an unlock of any tower hides the presents.
void CMainMenuScreen_Phone::HandleEvent(CTowerUnlockedEvent*)
{
    SetPresentsShown(false);
}

// A refreshed profile may have this tower locked or unlocked, so the presents can come back here
// as well as go.
void CMainMenuScreen_Phone::HandleEvent(SProfileRefreshedEvent*)
{
    const uint64_t lastTower = BitOfName(TowerType::Names, "VuduzuVod");
    SetPresentsShown(!m_pSystemPointers->m_pPlayerProfile->IsTowerUnlocked(lastTower));
}
