/*
 * Builds a game screen from its packet: map and play area, rules, player record, setup and first
 * towers, then rounds, HUD, audio, snow and projectile skins. BuildGame runs its steps in a fixed
 * order, since SetupGameSetup reads the rules from SetupRules and the m_bLoadedFromSave flag from
 * SetupGameProfile. The screen owns map, rules and record and publishes them as raw pointers in
 * m_pSystemPointers, clearing the old pointer before its object is replaced. A map that fails to
 * load ends the build and sends the player to the main menu. StartRounds needs the record and
 * setup that BuildGame leaves behind.
 */
#include "Game/Screens/GameScreen.h"

#include "BaseApplication/App.h"
#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Factories/GameRuleFactory.h"
#include "Game/Factories/GameSetupFactory.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/MapVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/GameMusicManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Puffets/Abilities/BossStunProjectile.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/StoreProductTable.h"
#include "Game/Screens/CrucibleLanding.h"
#include "Game/Screens/InGameBorders.h"
#include "Game/Screens/Popups/AlertScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Particles/ParticleModifier.h"
#include "IO/File/BaseFileIO.h"
#include "Loc/Loc.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>

using json_spirit::mObject;
using PARTICLES::CParticleEmitter;

namespace
{
constexpr const char* SideHudSheet = "in_game_hud";
constexpr const char* SideHudSprite = "side_hud_bg";
constexpr const char* BorderFolder = "Assets/JSON/UILayout/";
constexpr const char* BorderLayout = "android_wooden_border.json";
constexpr float MapWidth = 480.0f;
// Kept at half of MapWidth by hand; changing one without the other shifts the side background
// against the map.
constexpr float HalfMapWidth = 240.0f;
constexpr CVec2 DummyTowerPosition{-200.0f, 0.0f};
// The alert that says the map did not load.
constexpr const char* MapLoadFailedText = "LOC_MAP_LOAD_FAILED";
constexpr const char* SnowSprite = "snowflake";
// The snow falls a minute before the game shows, so the screen starts full of it.
constexpr int32_t SnowWarmUpSteps = 3600;
// Step count times step length gives the warm-up, 3600 × 1/60 = 60 seconds, so a finer step needs
// proportionally more steps.
constexpr double SnowWarmUpStep = 1.0 / 60.0;

// Pairs the ally's lab items with their experience by index. An item past the end of allyLabXP
// gets 0.
std::vector<std::pair<std::string, uint32_t>> PartnerLabItems(const SGameScreenPacket& packet)
{
    std::vector<std::pair<std::string, uint32_t>> items;
    for (size_t i = 0; i < packet.allyLabItems.size(); ++i)
    {
        const int32_t experience = i < packet.allyLabXP.size() ? packet.allyLabXP[i] : 0;
        // Clamped before the cast, because a negative number would wrap: -5 would become
        // 4294967291 instead of 0.
        items.emplace_back(packet.allyLabItems[i], static_cast<uint32_t>(std::max(0, experience)));
    }
    return items;
}

// For these games SetupGameProfile skips the save file even if one is present, so
// m_bLoadedFromSave stays false and the record is filled from the setup.
bool IsNeverLoadedFromSave(const SGameScreenPacket& packet)
{
    return packet.gameMode == CGameProfile::Sandbox || packet.gameType == BossGame ||
           packet.gameType == TheCrucibleGame || packet.gameType == MixNMatchGame || packet.isCoop;
}
} // namespace

// Turns the width left over beside the 480 wide map into the map's left offset. Off wide phones it
// is split evenly: a width of 600 gives (600 - 480) / 2 = 60 and a wooden border. Below 480 the
// offset is negative and both sides are cut equally.
SGameLayout CGameScreen::ComputeLayout(const CScreenInfo& screen, float sideBackgroundWidth)
{
    SGameLayout layout;
    const int32_t width = screen.width;
    int32_t space = width;
    if (IsWidePhoneLayout(screen))
    {
        // The amount by which the background is wider than the HUD comes off the screen width
        // first. With a width of 640, a background of 100 and a HUD of 60, space is 640 - 40 =
        // 600.
        space = width - static_cast<int32_t>(sideBackgroundWidth - GetSideHudWidth());
        layout.SideBackground = space > static_cast<int32_t>(MapWidth);
    }
    else
    {
        layout.WoodenBorder = width > static_cast<int32_t>(MapWidth);
    }
    layout.OffsetX = static_cast<float>(space - static_cast<int32_t>(MapWidth)) * 0.5f;
    // Doubling undoes the halving, so the spare width lies wholly left of the map: space 600 gives
    // 60, then 120, and the map ends at 600. A negative offset is left centred.
    if (IsWidePhoneLayout(screen) && layout.OffsetX > 0.0f)
        layout.OffsetX *= 2.0f;
    return layout;
}

void CGameScreen::BuildGame(bool resuming)
{
    SetupMap(m_Packet.mapName, resuming, m_Packet.reverseEnabled, m_Packet.classicEnabled);
    // The pointer doubles as the success flag: SetupMap leaves it null after a failed load, and
    // PlaceSetupTowers would dereference it.
    if (!m_pMap)
        return;
    SetupRules(m_Packet);
    SetupGameProfile(m_Packet);
    SetupGameSetup(m_Packet, resuming);
    // A record read from its save keeps its lives, cash, round and inventory.
    m_pGameProfile->SetupFromPacket(m_Packet, m_bLoadedFromSave ? nullptr : m_pGameSetup.get());
    // An odyssey's maps are played as missions of the odyssey.
    if (const COdysseyManager* odyssey = RunningOdyssey(m_Packet))
        m_pGameProfile->m_MissionId = odyssey->CurrentID;
    CreateDummyTower();
    // Takes the dummy tower's pointer, so the tower has to be made first. The pointer is null when
    // the tower has no definition.
    m_pCrucibleLanding = std::make_unique<CCrucibleLanding>(*m_pSystemPointers, m_pDummyTower.get());
}

void CGameScreen::SetupMap(const std::string& mapName, bool resuming, bool reverseTrack, bool classicMode)
{
    m_bReverseTrack = reverseTrack;
    m_bClassicMode = classicMode;
    // Cleared before the next line destroys the map of an earlier build, so the system pointers do
    // not hold a freed object. It is set again after a successful load.
    m_pSystemPointers->m_pMap = nullptr;
    m_pMap = std::make_unique<CMap>(m_pSystemPointers);
    // A seed of 0 counts as not given. The replacement is written back to the packet, so later
    // readers of m_Packet see the seed the map used.
    if (m_Packet.gameSeed == 0)
        m_Packet.gameSeed = CalendarSeed();
    m_pMap->SetModifierSeed(m_Packet.gameSeed);
    // Must come before Load, which takes the offset computed here.
    LayoutPlayArea();
    const bool loaded = m_pMap->Load(mapName, resuming, CVec2(m_fPlayAreaOffsetX, 0.0f), reverseTrack, false);
    if (loaded)
    {
        m_pSystemPointers->m_pMap = m_pMap.get();
        return;
    }
    m_pMap.reset();
    LeaveForMainMenu(mapName);
}

// Brings the calendar time into the range 1 to 2147483646. A remainder of 0, or a negative one,
// becomes 1, since SetupMap treats 0 as no seed.
uint32_t CGameScreen::CalendarSeed()
{
    // The generators' modulus, 2^31 − 1.
    constexpr int64_t Modulus = 2147483647;
    const int64_t second = CCore::GetCalendarTime() % Modulus;
    return second > 0 ? static_cast<uint32_t>(second) : 1u;
}

// The game cannot run without its map: the player is told and the screen goes.
void CGameScreen::LeaveForMainMenu(const std::string& mapName)
{
    SKY_LOG("The map \"%s\" did not load; the game leaves for the main menu", mapName);
    SAlertScreenData alert;
    alert.text = m_pLoc ? m_pLoc->GetText(MapLoadFailedText) : "";
    // The new screens hang from the manager, or from this screen's parent if there is none, rather
    // than from this screen, which is killed at the end.
    CBaseScreen* root = m_pScreenManager ? static_cast<CBaseScreen*>(m_pScreenManager) : GetParent();
    OpenChildScreen(root, "MainMenuScreen", m_pSystemPointers, nullptr, 0, 0.0f);
    OpenChildScreen(root, "AlertScreen", m_pSystemPointers, &alert, 0, 10.0f);
    KillScreen(this);
}

// Rebuilds the border from nothing. If neither kind applies, or its image is absent, m_pHudBorder
// stays null and the game goes on without one.
void CGameScreen::LayoutPlayArea()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    SSpriteInfo* side = m_pTextureManager && m_pTextureManager->SpriteExists(SideHudSheet, SideHudSprite)
                            ? m_pTextureManager->GetSpriteInfoPtr(SideHudSheet, SideHudSprite)
                            : nullptr;
    const SGameLayout layout = ComputeLayout(screen, side ? static_cast<float>(side->w) : 0.0f);
    m_fPlayAreaOffsetX = layout.OffsetX;
    m_pHudBorder.reset();
    const CVec2 centre(static_cast<float>(screen.width) * 0.5f, static_cast<float>(screen.height) * 0.5f);
    if (layout.SideBackground && side)
    {
        m_pHudBorder = std::make_unique<CBasePositionableObject>();
        m_pHudBorder->SetXY(centre.x + layout.OffsetX + HalfMapWidth, centre.y);
        auto* sprite = new CSprite(side, false, -HalfMapWidth, 0.0f);
        sprite->SetScale(-1.0f, 1.0f);
        sprite->SetXAlignment(SPRITE_ALIGN_RIGHT);
        m_pHudBorder->AddChild(sprite);
    }
    else if (layout.WoodenBorder && m_pTextureManager)
    {
        SCompoundSprite* definition = m_pTextureManager->LoadCompound(BorderFolder, BorderLayout, false);
        if (definition)
            m_pHudBorder = std::make_unique<CCompoundSprite>(centre, definition, m_pEventManager);
        else
            SKY_LOG("No wooden border \"%s\"", BorderLayout);
    }
}

void CGameScreen::SetupRules(const SGameScreenPacket& packet)
{
    SLabLoadout labs{ProfileLabItems(m_pPlayerProfile), PartnerLabItems(packet),
                     packet.difficulty == ZarodazezeDifficulty};
    m_pSystemPointers->m_pGameRules = nullptr;
    m_pGameRules = ComposeGameRules(m_pSystemPointers, packet.modeFiles, &packet.additionalRules, labs);
    // Default rules stand in when composing gives null, so SetupGameSetup can dereference
    // m_pGameRules without a check.
    if (!m_pGameRules)
        m_pGameRules = std::make_unique<CGameRules>(SGameRulesInfo());
    // The packet says what is allowed and the rules what is locked, so the mask is inverted:
    // allowing bits 0 and 2 (binary 101) locks all the other bits. This replaces the composed
    // LockedTowers.
    if (packet.allowedTowers)
        m_pGameRules->LockedTowers = ~*packet.allowedTowers;
    m_pSystemPointers->m_pGameRules = m_pGameRules.get();
    // The timer starts at the grace period plus one timer length: 10 and 5 give 15. A sum of 0 or
    // less turns the drain off.
    const int32_t drain = m_pGameRules->LoseLivesGracePeriod + m_pGameRules->LoseLivesTimer;
    m_bLivesDrain = drain > 0;
    m_fLivesDrainTimer = m_bLivesDrain ? static_cast<float>(drain) : 0.0f;
}

void CGameScreen::SetupGameProfile(const SGameScreenPacket& packet)
{
    m_pSystemPointers->m_pGameProfile = nullptr;
    m_bLoadedFromSave = false;
    m_pGameProfile = std::make_unique<CGameProfile>(m_pSystemPointers, packet.localPlayerIndex);
    m_pGameProfile->m_GameType = packet.gameType;
    m_pGameProfile->m_IsCoop = packet.isCoop;
    const std::string save = CGameProfile::GetSaveFileName(packet.gameType);
    // A save that is there but would not open is read (and refused) by the record, never taken
    // for a missing one.
    if (!IsNeverLoadedFromSave(packet) &&
        m_pFileIO->FindFile(save, m_pFileIO->DocumentPolicy) != CBaseFileIO::eFilePresence::Missing)
    {
        // Published before Load and not just at the end, so code that Load reaches through the
        // system pointers finds this record instead of null.
        m_pSystemPointers->m_pGameProfile = m_pGameProfile.get();
        // A failed load leaves the flag false, and BuildGame then fills the record from the packet
        // and the setup, as for a new game.
        m_bLoadedFromSave = m_pGameProfile->Load(packet.gameType, true);
        if (m_bLoadedFromSave)
            m_pSystemPointers->m_pTowerManager->SortTowers();
    }
    ReloadSkins();
    // Written after the load, so the names and the player index belong to this session, whatever
    // the save held.
    m_pGameProfile->m_LocalPlayerName = GetLocalPlayerName();
    m_pGameProfile->m_PartnerName = packet.allyName;
    m_pGameProfile->m_LocalPlayerIndex = packet.localPlayerIndex;
    m_pSystemPointers->m_pGameProfile = m_pGameProfile.get();
}

// Null unless this is an odyssey game with an odyssey in progress, so callers test the pointer
// alone before they take its id or lives.
const COdysseyManager* CGameScreen::RunningOdyssey(const SGameScreenPacket& packet) const
{
    const COdysseyManager* odyssey = packet.gameType == OdysseyGame ? m_pSystemPointers->m_pOdysseyManager : nullptr;
    return odyssey && odyssey->InProgress ? odyssey : nullptr;
}

void CGameScreen::SetupGameSetup(const SGameScreenPacket& packet, bool resuming)
{
    SLabLoadout labs{ProfileLabItems(m_pPlayerProfile), PartnerLabItems(packet),
                     packet.difficulty == ZarodazezeDifficulty};
    const CGameRules& rules = *m_pGameRules;
    // The lab items are used again as in SetupRules, now for the Setup target. An item the
    // composed rules do not allow contributes no adjustment.
    const std::vector<mObject> adjustments =
        CollectLabAdjustments(m_pSystemPointers->m_pLabFactory, labs, eLabTarget::Setup,
                              [&rules](const std::string& item) { return rules.IsLabUpgradeAllowed(item); });
    const mObject* additional = packet.additionalRules.empty() ? nullptr : &packet.additionalRules;
    m_pGameSetup = std::make_unique<SGameSetup>(
        ComposeGameSetup(m_pSystemPointers, packet.modeFiles, additional, adjustments));
    // An odyssey's map starts with the lives the odyssey has left.
    if (const COdysseyManager* odyssey = RunningOdyssey(packet))
        m_pGameSetup->Health = odyssey->Health;
    for (const std::string& file : m_pGameSetup->RoundFiles)
        m_pSystemPointers->m_pRoundManager->AddRoundFile(file);
    // A resumed or loaded game has its towers from before; placing the setup's again would put
    // them there twice.
    if (!resuming && !m_bLoadedFromSave)
        PlaceSetupTowers();
}

// The setup's towers, on the player's side, where the setup puts them on the map.
void CGameScreen::PlaceSetupTowers()
{
    CTowerManager& towers = *m_pSystemPointers->m_pTowerManager;
    const CVec2 offset = m_pMap->GetOffset();
    for (const STowerPlacement& placement : m_pGameSetup->Towers)
    {
        if (placement.Position.size() < 2)
        {
            SKY_LOG("The setup's tower \"%s\" has no position; it is left out", placement.Type);
            continue;
        }
        std::unique_ptr<CBaseTower> tower = m_pSystemPointers->m_pTowerFactory->InstantiateByName(
            placement.Type + ".tower", m_Packet.localPlayerIndex);
        if (!tower)
        {
            SKY_LOG("The setup's tower \"%s\" has no definition; it is left out", placement.Type);
            continue;
        }
        // Positions count from the map's origin, so the map offset is added: x 100 with an offset
        // of 60 becomes 160.
        tower->SetXY(offset.x + static_cast<float>(placement.Position[0]),
                     offset.y + static_cast<float>(placement.Position[1]));
        // From here until Add no smart pointer holds the tower, so an early exit put between the
        // two would leak it.
        CBaseTower* placed = tower.release();
        // Upgrades holds a count per path, and a missing entry reads as 0. {2, 3} asks for two
        // steps on path 0 and three on path 1. A refused step ends its own path but not the other.
        for (uint32_t path = 0; path < 2; ++path)
        {
            const uint32_t count = path < placement.Upgrades.size() ? placement.Upgrades[path] : 0;
            for (uint32_t level = 0; level < count; ++level)
                if (!towers.UpgradeTower(placed, path, false))
                    break;
        }
        towers.Add(placed);
        if (CAircraftManager* aircraft = m_pSystemPointers->m_pAircraftManager)
            aircraft->AddPlacedTowerAircraft(*placed);
    }
    towers.SortTowers();
}

// Off the map and out of sight, it carries the game-wide weapons.
void CGameScreen::CreateDummyTower()
{
    // Cleared first, so the packet does not keep pointing at a tower that the next assignment
    // destroys. The packet borrows the tower; m_pDummyTower owns it.
    m_Packet.dummyTower = nullptr;
    m_pDummyTower =
        m_pSystemPointers->m_pTowerFactory->InstantiateByName(DummyTowerName, m_Packet.localPlayerIndex);
    if (!m_pDummyTower)
    {
        SKY_LOG("No \"%s\": the game has no game-wide weapons", DummyTowerName);
        return;
    }
    m_pDummyTower->SetXY(DummyTowerPosition);
    m_pDummyTower->SetVisible(false);
    m_Packet.dummyTower = m_pDummyTower.get();
}

void CGameScreen::StartRounds(bool resumed)
{
    CRoundManager& rounds = *m_pSystemPointers->m_pRoundManager;
    // Has to precede the fast-track loop, whose bonuses it would otherwise reset.
    rounds.ResetRoundBonuses(!resumed);
    // StartRound counts from 1 and the round number from 0: 26 gives round 25, and a StartRound of
    // 0 is held at 0 rather than -1.
    const int32_t round =
        resumed ? m_pGameProfile->m_CurrentRound : std::max(0, m_pGameSetup->StartRound - 1);
    rounds.SetRoundNumber(round);
    m_pEventManager->SendEvent(new CRoundSetEvent(round));
    // With round 25 the loop applies the bonuses for 1 to 24; with round 0 or 1 it does nothing.
    if (!resumed && m_Packet.fastTrackEnabled)
        for (int32_t passed = 1; passed < round; ++passed)
            rounds.ApplyPeriodicBonuses(static_cast<uint32_t>(passed));
}

// Beneath the game screen's own children of priority -1 (the placement screen, the pickers): they
// take the touches before the HUD, whose tower column holds the input on wide phones, and the HUD
// is drawn over the map rather than under it.
constexpr float HudPriority = -2.0f;

// Borders and audio are set up even if the table yields no HUD screen. The borders go in at -1,
// one step above the HUD.
void CGameScreen::CreateHud(const SGameScreenPacket& packet)
{
    SGameHudData hud;
    hud.GameScreen = this;
    hud.Packet = &packet;
    if (CPuffetsBaseScreen* screen =
            MakeScreenFromTable(m_ScreenTable, HudScreenName, CurrentParadigm(), m_pSystemPointers))
        AddChildScreen(screen, &hud, 1, HudPriority);
    SInGameBordersData borders;
    borders.GameScreen = this;
    AddChildScreen(new CInGameBorders(m_pSystemPointers), &borders, 0, -1.0f);
    m_bHudLookedUp = false;
    StartGameAudio();
}

void CGameScreen::StartGameAudio()
{
    if (m_pMap)
        C_GameMusicManager::GetInstance()->PlayMusic(m_pMap->GetMusic());
    C_GameSFXManager::GetInstance()->LoadSounds(eSoundSet::Game, true);
    // Their sounds are found in the set just read.
    m_pSystemPointers->m_pTowerManager->LoadSounds();
    m_pSystemPointers->m_pPuffetManager->LoadSounds();
}

void CGameScreen::ClearBossObjects()
{
    m_StunProjectiles.clear();
    m_pBossEffect.reset();
}

void CGameScreen::StartSnow()
{
    // A repeated call replaces the snow instead of doubling it. The old emitters go even if no
    // flake sprite is then found.
    std::erase_if(m_SparkleEmitters, [this](const std::unique_ptr<CParticleEmitter>& emitter)
                  { return emitter->HasModifier(m_pSnowModifier.get()); });
    SSpriteInfo* flake = m_pTextureManager->SpriteExists(m_Packet.mapName, SnowSprite)
                             ? m_pTextureManager->GetSpriteInfoPtr(m_Packet.mapName, SnowSprite)
                             : nullptr;
    if (!flake)
    {
        SKY_LOG("The map \"%s\" asks for snow but its sheet has no \"%s\"", m_Packet.mapName, SnowSprite);
        return;
    }
    const SPlayArea area = m_pMap->GetLoadedPlayArea();
    // The emitter sits 5% of the area's height above the top edge, so flakes drift in from
    // outside: for y from 0 to 320, top is -16.
    const float top = area.MinY - (area.MaxY - area.MinY) * 0.05f;
    auto snow =
        std::make_unique<CParticleEmitter>(CVec2((area.MinX + area.MaxX) * 0.5f, top), flake, nullptr);
    constexpr float Degrees = 3.14159265f / 180.0f;
    snow->ranges.direction = {90.0f * Degrees, 15.0f * Degrees};
    snow->ranges.lifetime = {-1.0f, 0.0f};
    snow->ranges.angle = {180.0f, 180.0f};
    snow->ranges.positionJitter = {static_cast<float>(CScreenInfo::GetInstance()->width) / 1.25f * 0.5f,
                                   0.0f};
    snow->ranges.scale = {0.75f, 0.25f};
    snow->SetEmitInterval(0.1f, false);
    // The emitter gets a raw pointer while the screen keeps ownership, so the modifier has to
    // outlive the emitters in m_SparkleEmitters.
    snow->AddModifier(m_pSnowModifier.get());
    for (int32_t step = 0; step < SnowWarmUpSteps; ++step)
        snow->Process(SnowWarmUpStep);
    m_SparkleEmitters.push_back(std::move(snow));
}

// Turns product ids into skin names and merges the skins the list knows. The local player's ids
// come from the profile, the ally's from the packet. Products without skin data are passed over
// silently, and the result is null when there is no skin list.
std::unique_ptr<SProjectileSkinInfo> CGameScreen::GetSkinData(uint32_t player) const
{
    CProjectileSkinDataList* skins = m_pSystemPointers->m_pProjectileSkins;
    if (!skins)
        return nullptr;
    const bool local = static_cast<int32_t>(player) == m_Packet.localPlayerIndex;
    static const std::vector<std::string> empty;
    const std::vector<std::string>& products =
        local ? (m_pPlayerProfile ? m_pPlayerProfile->PremiumProducts : empty) : m_Packet.allySkins;
    std::vector<std::string> names;
    for (const std::string& id : products)
    {
        const SStoreProductInfo* product = GetStoreProductInfo(id);
        if (!product)
        {
            SKY_LOG("Invalid product: '%s'.", id);
            continue;
        }
        const std::string name = GetStoreProductName(*product);
        if (skins->HasInfo(name))
            names.push_back(name);
    }
    return skins->BuildCombinedSkinData(nullptr, names);
}

void CGameScreen::ReloadSkins()
{
    // With both slots empty no skins have been applied yet, and this method does not apply them
    // for the first time.
    if (!m_pSkinData[0] && !m_pSkinData[1])
        return;
    DropSkins();
    ApplySkins();
}

std::string CGameScreen::GetLocalPlayerName() const
{
    return m_pApp ? GetPrivateGamePlayerName(m_pApp->m_PrivateGameInterfaces) : OfflinePlayerName;
}
