/*
 * Builds the popup that offers one track's difficulties and game modes, and turns a press into the
 * packet the add-on screen receives. Init copies the track and event data first, works out rewards
 * and collectible amounts from them, and only then makes the buttons, which show those numbers.
 * Rank locks, the Sandbox price and the unlock animation are applied to the finished buttons. A
 * press hides the buttons and opens a child popup; ChildScreenClosed brings them back and
 * refreshes the Sandbox lock. The profile is the shared state: it decides what is locked and
 * remembers which unlocks have been seen.
 */
#include "Game/Screens/Generic/Menu/GameModeScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Generic/Menu/BuyPopup.h"
#include "Game/Screens/Generic/Menu/GameModeAddonScreenPacket.h"
#include "Game/Screens/Generic/Menu/GameRewardDisplay.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/TrackSelect/GameModeScreenPacket.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "IAP/StoreInterface.h"
#include "IO/File/BaseFileIO.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

// One mode button: what it starts and what locks it.
struct SGameModeButtonEntry
{
    // Also the key by which ButtonPressed and GetModeButton find the entry. The first match wins,
    // so the names in the table must differ.
    const char* name;
    const char* icon;
    // A text id, which AddLockableButton swaps for the text when the localisation knows it.
    const char* label;
    // For the first four entries this is also the index into m_Rewards and m_Collectibles, so
    // there it must lie between 0 and DifficultyCount - 1.
    int32_t difficulty;
    int32_t gameMode;
    // An entry with a rank also needs an unlockId, because ApplyRankLocks hands the id to the
    // profile without testing it for null.
    int32_t rank;         // the rank that lifts its padlock; 0 for none
    const char* unlockId; // in "ViewedGenericUnlocks" once its unlock has been seen
};

namespace
{
enum ModeeGameModeText : uint32_t
{
    ModeSeparatorText = 2,
    ModeSandboxTitle = 136,
    ModeSandboxBody = 137,
    ModeRankLockText = 416,
    ModePopupTitle = 486,
};

// The order matters: the index in this table is the slot in m_ModeButtons, the first four entries
// count as difficulties, and the two constants below point into it. A new entry also needs a
// larger m_ModeButtons, which has seven slots.
constexpr SGameModeButtonEntry ModeModeButtons[] = {
    {"Easy", "easy_icon", "LOC_GM_Easy", EasyDifficulty, CGameProfile::Standard, 0, nullptr},
    {"Medium", "medium_icon", "LOC_GM_Medium", MediumDifficulty, CGameProfile::Standard, 0, nullptr},
    {"Hard", "hard_icon", "LOC_GM_Hard", HardDifficulty, CGameProfile::Standard, 0, nullptr},
    {"Zarodazeze", "zarodazeze_icon", "LOC_GM_Zarodazeze", ZarodazezeDifficulty, CGameProfile::Standard, 35,
     "ShownZarodazezeUnlock"},
    {"Apopalypse", "apopalypse_icon", "LOC_GM_Vuraravori", MediumDifficulty, CGameProfile::Vuraravori, 32,
     "ShownApopalypseUnlock"},
    {"Deflation", "deflation_icon", "LOC_GM_Deflation", MediumDifficulty, CGameProfile::Deflation, 42,
     "ShownDeflationUnlock"},
    {"Sandbox", "sandbox_icon", "LOC_GM_Sandbox", MediumDifficulty, CGameProfile::Sandbox, 0,
     "ShownSandboxUnlock"},
};
constexpr size_t ModeSandboxButton = 6;
// Entries below this index are difficulties that show a reward and are offered on every track;
// those from it on are game modes, left out on extreme, co-op and mastery tracks. Zarodazeze, at
// index 3, is therefore a difficulty even though it has a rank lock.
constexpr size_t ModeFirstGameModeButton = 4;

constexpr const char* ModeButtonSheet = "newshared";
constexpr const char* ModeButtonSprite = "newshared_button";
constexpr const char* ModeIconSheet = "map_select";
constexpr const char* ModeMoneyIcon = "money_icon";
constexpr const char* ModeLabelFontName = "oetztype_24_black_stroke";
constexpr const char* ModeRewardFontName = "oetztype_22_black_stroke";
constexpr const char* ModeNoticeFontName = "oetztype_30_black_stroke";
constexpr const char* ModeLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* ModeUnlockFlareLayout = "padlock_unlock_flare.json";
constexpr const char* ModeUnlockingLayout = "padlock_unlocking.json";
constexpr const char* ModeShopName = "ShopPopUp";
constexpr const char* ModeInFrontend = "in_frontend";

bool ModeIsDifficultyIndex(int32_t difficulty)
{
    return difficulty >= 0 && difficulty < CGameModeScreen::DifficultyCount;
}

// The running event of the kind at the server time; null when there is none.
template <typename Event> const Event* ModeActiveEvent(const CPlayerProfileV1& profile, size_t kind)
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const int64_t now = profile.GetClock().GetServerTimeMs();
    // A negative time has to be stopped here, since the cast to uint64_t below would turn it into
    // a huge one.
    if (!events || now < 0)
        return nullptr;
    // The cast also gives null when the event found under this key is of another class, so callers
    // need only the one null test.
    return dynamic_cast<const Event*>(
        events->FindActiveEvent(SpecialEventType::Keys[kind], static_cast<uint64_t>(now)));
}

const CZLT5SpecialEvents::CollectibleEvent* ModeActiveCollectibleEvent(const CPlayerProfileV1& profile)
{
    return ModeActiveEvent<CZLT5SpecialEvents::CollectibleEvent>(profile, SpecialEventType::Collectible);
}
} // namespace

CGameModeScreen::CGameModeScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CGameModeScreen::~CGameModeScreen() = default;

void CGameModeScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    // Init fetches the three fonts by these same names, so a font added there has to be requested
    // here as well.
    StartUsingAsset(CAssetBag::Texture, ModeIconSheet);
    for (const char* font : {ModeNoticeFontName, ModeLabelFontName, ModeRewardFontName})
        StartUsingAsset(CAssetBag::Font, font);
}

CPlayerProfileV1& CGameModeScreen::Profile() const
{
    return *m_pSystemPointers->m_pPlayerProfile;
}

std::string CGameModeScreen::Text(uint32_t id) const
{
    // Without a localisation the text is empty, so callers can build their strings without a test
    // of their own.
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

bool CGameModeScreen::MayPlayAtRank(int32_t rank) const
{
    return Profile().Rank >= rank || Profile().UnlockAll;
}

// Both the reward calculation and the packet for the game start from this choice, so the amounts
// on the buttons belong to the same track settings that are then played. The designated
// initialisers have to keep the member order of SNewGameChoice.
SNewGameChoice CGameModeScreen::Choice(int32_t difficulty, int32_t gameMode) const
{
    return {.mapName = m_MapName,
            .difficulty = difficulty,
            .gameMode = gameMode,
            .coop = m_bCoop,
            .mastery = m_bMastery,
            .masteryLevel = m_MasteryLevel};
}

// The game's own generator is preferred. When the application is not a CSkyrallyGame the popup
// draws from m_Random, which starts from the fixed seed 1.
CRandomNumberGenerator& CGameModeScreen::Random()
{
    if (auto* game = dynamic_cast<CSkyrallyGame*>(m_pApp))
        return game->GetRandom();
    return m_Random;
}

void CGameModeScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // The cast gives null for missing data as well as for data of another type. The popup then
    // carries on with a default packet rather than failing to open.
    const auto* packet = dynamic_cast<const SGameModeScreenPacket*>(data);
    if (!packet)
        SKY_LOG("%s opened without its packet: it offers a track without a name", GetName());
    ReadPacket(packet ? *packet : SGameModeScreenPacket());
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    m_pLabelFont = m_pFontManager ? m_pFontManager->GetFont(ModeLabelFontName) : nullptr;
    m_pRewardFont = m_pFontManager ? m_pFontManager->GetFont(ModeRewardFontName) : nullptr;
    m_pNoticeFont = m_pFontManager ? m_pFontManager->GetFont(ModeNoticeFontName) : nullptr;
    m_ButtonRowLayout = SButtonRowLayout{CVec2(0.0f, 0.0f), CVec2(110.0f, 120.0f), 4};
    m_ButtonStyle.buttonSheet = ModeButtonSheet;
    m_ButtonStyle.iconSheet = ModeIconSheet;
    m_ButtonStyle.font = m_pLabelFont;
    m_ButtonStyle.colour = GameColours::LightBlue;
    m_ButtonStyle.labelOffset = CVec2(0.0f, 34.0f);
    // Has to come after ReadPacket, whose map name and mode flags it uses, and before
    // CreateModeButtons, which writes the results on the buttons.
    ComputeRewards();
    CreateModeButtons();
    m_ButtonStyle.labelOffset = CVec2(0.0f, -20.0f);
    CreateTitleFromLoc(ModePopupTitle);
    CreateCloseButton(CloseName);
    AddSandboxPrice();
    if (m_bExtreme)
        AddExtremeNotice();
    // Works on the buttons in m_ModeButtons, so it can only follow CreateModeButtons; slots left
    // null there are skipped.
    ApplyRankLocks();
    ArrangeButtons();
    // Never starts the unlock animation at this point: while Sandbox is locked it stays locked,
    // and once it is owned AddSandboxPrice has made no price icon.
    RefreshSandboxButton();
}

void CGameModeScreen::ReadPacket(const SGameModeScreenPacket& packet)
{
    m_MapName = packet.mapName;
    m_bExtreme = packet.isExtreme;
    m_bCoop = packet.isCoop;
    m_bMastery = packet.isMastery;
    m_MasteryLevel = packet.masteryLevel;
    // An event counts only with both an id and a cycle of 0 or more. An id with cycle -1 is passed
    // over, and the next source is tried. As only one branch runs, at most one of the two events
    // gets set.
    if (!packet.preferredZedezoEventID.empty() && packet.preferredZedezoCycle >= 0)
    {
        m_PreferredZedezoEventID = packet.preferredZedezoEventID;
        m_PreferredZedezoCycle = packet.preferredZedezoCycle;
    }
    else if (!packet.zedezoTeamEventID.empty() && packet.zedezoTeamCycle >= 0)
    {
        m_ZedezoTeamEventID = packet.zedezoTeamEventID;
        m_ZedezoTeamCycle = packet.zedezoTeamCycle;
    }
    else
        ReadOfferOnMap();
}

// The current preferred-zedezo offer, else the zedezo-team one, when its cycle is on this map.
void CGameModeScreen::ReadOfferOnMap()
{
    // Reads the flags and the map name that ReadPacket has just stored, so it must stay the last
    // step there. Offers carried by the opener's packet do not pass this test.
    if (m_bCoop || m_bMastery || !m_pSystemPointers)
        return;
    if (CPreferredZedezoManager* preferred = m_pSystemPointers->m_pPreferredZedezoManager)
    {
        const CPreferredZedezoInfo offer = preferred->GetPreferredZedezoInfo(0, std::string());
        if (offer.IsValid() && offer.mapName == m_MapName)
        {
            m_PreferredZedezoEventID = offer.eventID;
            m_PreferredZedezoCycle = offer.cycle;
            // Leaving here gives the preferred offer priority; the team offer is looked at only
            // when the first one is invalid or on another map.
            return;
        }
    }
    if (CZedezoTeamManager* team = m_pSystemPointers->m_pZedezoTeamManager)
    {
        const CZedezoTeamInfo offer = team->GetZedezoTeamInfo(0, std::string());
        if (offer.IsValid() && offer.mapName == m_MapName)
        {
            m_ZedezoTeamEventID = offer.eventID;
            m_ZedezoTeamCycle = offer.cycle;
        }
    }
}

void CGameModeScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    // The popup holds plain pointers to objects of the scene, so they are dropped together with
    // it. Clearing the two compounds also lets PlayUnlockAnimation run again after a new Init.
    m_ModeButtons.fill(nullptr);
    m_pSandboxPriceIcon = nullptr;
    m_pSandboxPrice = nullptr;
    m_pUnlockFlare = m_pUnlocking = nullptr;
    m_pUnlockButton = nullptr;
}

void CGameModeScreen::ComputeRewards()
{
    for (int32_t difficulty = 0; difficulty < DifficultyCount; ++difficulty)
    {
        // The list is copied on purpose: the packet is a temporary that is destroyed at the end of
        // this statement, and a reference into it would dangle.
        const std::vector<std::string> files =
            MakeNewGamePacket(Choice(difficulty, CGameProfile::Standard))->modeFiles;
        m_Rewards[static_cast<size_t>(difficulty)] = WinReward(m_pSystemPointers, files, m_bExtreme);
    }
    ComputeCollectibleAmounts();
    // Runs once, after the loop has filled m_Rewards, because it overwrites the amounts in place;
    // a second call would feed already adjusted amounts through ReplayReward again.
    ApplyReplayFactor();
}

void CGameModeScreen::ComputeCollectibleAmounts()
{
    // Cleared first, so that each early return below leaves zeros. A zero means no amount on the
    // button and no collectible event in the packet.
    m_Collectibles.fill(0);
    const CPlayerProfileV1& profile = Profile();
    const CZLT5SpecialEvents::CollectibleEvent* event = ModeActiveCollectibleEvent(profile);
    if (m_bMastery || !event || (m_bCoop && !event->canShowInCoop) ||
        !profile.IsCollectibleAvailableOnMap(m_MapName))
        return;
    // Without daily maps the current map has a start time, and nothing is offered until the game
    // clock has gone past it. At exactly the start time the amounts are still 0.
    if (!event->usesDailyMaps &&
        profile.CollectibleEvent.currentMapStartTime >= profile.GetGameClockSeconds())
        return;
    for (int32_t difficulty = 0; difficulty < DifficultyCount; ++difficulty)
        m_Collectibles[static_cast<size_t>(difficulty)] = event->GetRewardsForDifficulty(difficulty);
}

void CGameModeScreen::ApplyReplayFactor()
{
    // The progress is looked up under a key made from the map name together with the co-op and
    // mastery flags, not from the map name alone.
    const SMapProgress* progress = Profile().GetMapProgress(TrackProgressKey(m_MapName, m_bCoop, m_bMastery));
    for (int32_t difficulty = 0; difficulty < DifficultyCount; ++difficulty)
    {
        uint32_t& reward = m_Rewards[static_cast<size_t>(difficulty)];
        reward = ReplayReward(reward, progress, difficulty, m_bExtreme);
    }
}

CMainButton* CGameModeScreen::AddLockableButton(const std::string& name, const std::string& sprite,
                                                const std::string& icon, const std::string& label, float x,
                                                float y)
{
    const bool known = m_pLoc && m_pLoc->HasText(label);
    return CPopupScreenBase::AddLockableButton(name, sprite, icon, known ? m_pLoc->GetText(label) : label, x,
                                               y);
}

void CGameModeScreen::CreateModeButtons()
{
    const bool gameModes = !m_bExtreme && !m_bCoop && !m_bMastery;
    for (size_t i = 0; i < std::size(ModeModeButtons); ++i)
    {
        const SGameModeButtonEntry& entry = ModeModeButtons[i];
        const bool difficulty = i < ModeFirstGameModeButton;
        // The slot of a skipped mode stays null, which is how the later steps and GetModeButton
        // know that it is not offered.
        if (!difficulty && !gameModes)
            continue;
        const size_t index = static_cast<size_t>(entry.difficulty);
        m_ModeButtons[i] = CreateButtonForGameMode(entry, difficulty, difficulty ? m_Rewards[index] : 0,
                                                   difficulty ? m_Collectibles[index] : 0);
    }
}

CMainButton* CGameModeScreen::CreateButtonForGameMode(const SGameModeButtonEntry& entry, bool showReward,
                                                      uint32_t reward, uint32_t collectibles)
{
    // Goes through the override above, so the entry's label id arrives at the base class as text.
    // The position 0, 0 is provisional, since Init calls ArrangeButtons after all buttons have
    // been made.
    CMainButton* button =
        AddLockableButton(entry.name, ModeButtonSprite, entry.icon, entry.label, 0.0f, 0.0f);
    const SRewardLook look{m_pRewardFont, m_pLoc, FindButtonFrame(ModeIconSheet, ModeMoneyIcon),
                           m_pTextureManager};
    if (showReward)
        AddWinRewardTexts(*button, look, reward, m_bExtreme, 50.0f, 63.0f);
    if (collectibles > 0)
        AddCollectibleAmount(*button, look, Profile(), collectibles, 86.0f);
    return button;
}

// The icon and the text made here exist only if Sandbox is offered and still locked on opening.
// RefreshSandboxButton later relies on that to recognise a purchase.
void CGameModeScreen::AddSandboxPrice()
{
    CMainButton* sandbox = m_ModeButtons[ModeSandboxButton];
    if (!sandbox || Profile().SandboxUnlocked)
        return;
    sandbox->SetOverlayVisible(CMainButton::PadlockSlot, true);
    m_pSandboxPriceIcon = sandbox->AddSprite(FindButtonFrame(ModeIconSheet, ModeMoneyIcon),
                                             SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE, -18.0f, 18.0f);
    // The separator comes from the localisation: with a comma, the price of 1500 reads "$1,500".
    m_pSandboxPrice = sandbox->AddText(
        m_pLabelFont, "$" + StringHelper::FormatNumberWithSeparator(SandboxPrice, Text(ModeSeparatorText)),
        GameColours::Green, 0.0f, 13.0f);
    m_pSandboxPrice->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
}

void CGameModeScreen::AddExtremeNotice()
{
    const SRewardLook look{m_pLabelFont, m_pLoc, FindButtonFrame(ModeIconSheet, ModeMoneyIcon),
                           m_pTextureManager};
    AddButton(MakeExtremeNotice(look, m_pNoticeFont, -10.0f), nullptr);
}

// Locks the buttons above the player's rank and picks at most one to animate. The animation is for
// the button whose rank has just been reached, while others already passed are merely recorded as
// seen. At rank 35 with nothing seen yet, Zarodazeze (35) animates, Apopalypse (32) opens without
// animation and Deflation (42) stays locked.
void CGameModeScreen::ApplyRankLocks()
{
    CMainButton* animate = nullptr;
    bool recorded = false;
    CPlayerProfileV1& profile = Profile();
    for (size_t i = 0; i < std::size(ModeModeButtons); ++i)
    {
        const SGameModeButtonEntry& entry = ModeModeButtons[i];
        CMainButton* button = m_ModeButtons[i];
        // Sandbox has rank 0 and is left out here, as its lock depends on a purchase and is
        // handled by RefreshSandboxButton.
        if (!button || entry.rank == 0)
            continue;
        if (profile.Rank >= entry.rank)
        {
            button->SetOverlayVisible(CMainButton::PadlockSlot, false);
            const bool unseen = !profile.HasViewedGenericUnlock(entry.unlockId);
            if (profile.Rank == entry.rank && unseen && !animate)
                animate = button;
            // Only an unlock not seen before asks for a save, so opening the popup again does not
            // write the profile each time.
            recorded = recorded || unseen;
            profile.SetViewedGenericUnlock(entry.unlockId);
            continue;
        }
        button->SetColour(GameColours::Grey, AllCorners);
        button->SetOverlayVisible(CMainButton::PadlockSlot, true);
        button->AddText(m_pLabelFont, StringHelper::FormatDataPattern(Text(ModeRankLockText), entry.rank),
                        GameColours::White, 0.0f, 13.0f);
        // The developer switch takes away the padlock, while the grey colour and the rank text
        // still show which rank the mode belongs to.
        if (profile.UnlockAll)
            button->SetOverlayVisible(CMainButton::PadlockSlot, false);
    }
    if (animate)
        PlayUnlockAnimation(*animate);
    // Each unlock is shown once a profile, even when the popup opens again before the next save.
    if (recorded)
        SavePlayerProfileOf(m_pSystemPointers);
}

// Brings padlock and price in line with the profile, and spots a purchase made while this popup
// was open: the price is still visible although the profile says unlocked. That case alone starts
// the animation, and the unlock is then recorded so that it plays once per profile.
void CGameModeScreen::RefreshSandboxButton()
{
    CMainButton* sandbox = m_ModeButtons[ModeSandboxButton];
    if (!sandbox)
        return;
    CPlayerProfileV1& profile = Profile();
    const bool locked = !profile.SandboxUnlocked;
    // Has to be read before the loop below changes the visibility, or a purchase could no longer
    // be told from a mode owned all along.
    const bool priceWasShown = m_pSandboxPriceIcon && m_pSandboxPriceIcon->IsVisible();
    sandbox->SetOverlayVisible(CMainButton::PadlockSlot, locked);
    for (CBasePositionableObject* price : {static_cast<CBasePositionableObject*>(m_pSandboxPriceIcon),
                                           static_cast<CBasePositionableObject*>(m_pSandboxPrice)})
        if (price)
            price->SetVisible(locked);
    const char* unlockId = ModeModeButtons[ModeSandboxButton].unlockId;
    if (priceWasShown && !locked && !profile.HasViewedGenericUnlock(unlockId))
    {
        PlayUnlockAnimation(*sandbox);
        profile.SetViewedGenericUnlock(unlockId);
        SavePlayerProfileOf(m_pSystemPointers);
    }
}

// Only attaches the two parts, at time 0, and marks them as pending; StartUnlockAnimation sets
// them going. While either part exists a further call does nothing, so one button at most is
// animated between Init and Uninit.
void CGameModeScreen::PlayUnlockAnimation(CMainButton& button)
{
    if (m_pUnlockFlare || m_pUnlocking || !m_pTextureManager)
        return;
    // Each layout is paired with the address of the member that keeps its compound, so the one
    // loop body fills both m_pUnlockFlare and m_pUnlocking.
    for (auto [layout, compound] :
         {std::pair{ModeUnlockFlareLayout, &m_pUnlockFlare}, std::pair{ModeUnlockingLayout, &m_pUnlocking}})
    {
        SCompoundSprite* definition = m_pTextureManager->LoadCompound(ModeLayoutFolder, layout, false);
        if (!definition)
        {
            SKY_LOG("%s: no \"%s\"; the %s button unlocks without it", GetName(), layout, button.GetName());
            // A missing layout costs only its own part. The other is still tried, and its member
            // stays null, which StartUnlockAnimation allows for.
            continue;
        }
        *compound = new CCompoundSprite(CVec2(0.0f, 0.0f), definition, nullptr);
        (*compound)->SetVisible(true);
        (*compound)->SetAnimationTime(0.0f);
        button.AddChild(*compound);
    }
    m_pUnlockButton = &button;
    m_bUnlockPending = true;
}

void CGameModeScreen::SetPopupState(int32_t state)
{
    CPopupScreenBase::SetPopupState(state);
    // ApplyRankLocks chooses the animation during Init, so it is held back until the popup reaches
    // its static state.
    if (state == POPUP_STATIC && m_bUnlockPending)
        StartUnlockAnimation();
}

void CGameModeScreen::StartUnlockAnimation()
{
    // Cleared first, so that a later return to the static state does not play the animation again.
    m_bUnlockPending = false;
    for (CCompoundSprite* compound : {m_pUnlockFlare, m_pUnlocking})
        if (compound)
        {
            compound->SetVisible(true);
            if (CAnimationSystem* animation = compound->GetAnimation())
                animation->PlayOnce(true);
        }
}

// Each call makes a fresh packet owned by the caller. It can also draw a new hunt round and agent
// reward, so two packets for the same choice may differ.
std::unique_ptr<SGameScreenPacket> CGameModeScreen::BuildGamePacket(int32_t difficulty, int32_t gameMode)
{
    std::unique_ptr<SGameScreenPacket> packet = MakeNewGamePacket(Choice(difficulty, gameMode));
    // This test is needed although ReadOfferOnMap already leaves mastery out, because events given
    // by the opener are stored whatever the mode is.
    if (gameMode == CGameProfile::Standard && !m_bMastery)
    {
        packet->preferredZedezoEventId = m_PreferredZedezoEventID;
        packet->preferredZedezoEventCycle = m_PreferredZedezoCycle;
        packet->zedezoTeamEventId = m_ZedezoTeamEventID;
        packet->zedezoTeamEventCycle = m_ZedezoTeamCycle;
    }
    // The difficulty comes from a public call, so a value outside 0 to 3 yields 0 here instead of
    // reading past the array.
    packet->collectibleReward = ModeIsDifficultyIndex(difficulty)
                                    ? static_cast<int32_t>(m_Collectibles[static_cast<size_t>(difficulty)])
                                    : 0;
    // Needs collectibleReward, set just above, since it adds the event only to a packet with an
    // amount greater than 0.
    AddCollectibleEvent(*packet);
    AddHuntRound(*packet);
    return packet;
}

void CGameModeScreen::AddCollectibleEvent(SGameScreenPacket& packet) const
{
    const CZLT5SpecialEvents::CollectibleEvent* event = ModeActiveCollectibleEvent(Profile());
    if (!event || packet.collectibleReward <= 0)
        return;
    packet.collectibleEventId = event->id;
    // With daily maps the day comes from the event at the current server time, otherwise from the
    // day kept in the profile. The cast is sound because an event is found only at a time that is
    // not negative.
    packet.collectibleStartDay =
        event->usesDailyMaps
            ? event->GetDayIndex(static_cast<uint64_t>(Profile().GetClock().GetServerTimeMs()))
            : Profile().CollectibleEvent.collectedDay;
}

void CGameModeScreen::AddHuntRound(SGameScreenPacket& packet)
{
    const CPlayerProfileV1& profile = Profile();
    const CZLT5SpecialEvents::PuffetHuntEvent* hunt =
        ModeActiveEvent<CZLT5SpecialEvents::PuffetHuntEvent>(profile, SpecialEventType::PuffetHunt);
    // A hunt is added only to a standard game of one player outside mastery, from the hunt's rank
    // on, on a map that still has its reward, and once the waiting time is over. The next hunt
    // time is in milliseconds and the game clock in seconds, hence the factor of 1000. In all
    // other cases the packet keeps its hunt fields as they were.
    if (!hunt || packet.gameMode != CGameProfile::Standard || m_bMastery || m_bCoop ||
        static_cast<int64_t>(profile.Rank) < static_cast<int64_t>(hunt->rankUnlock) ||
        !hunt->IsRewardAvailableForMap(m_MapName,
                                       static_cast<uint32_t>(std::max(profile.GetPuffetHuntIndex(), 0))) ||
        profile.GetNextHuntTimeMs() >= profile.GetGameClockSeconds() * 1000)
        return;
    const int32_t difficulty = packet.difficulty;
    const uint32_t low = hunt->roundRangeMin;
    // The test keeps the unsigned subtraction from wrapping when the maximum lies below the
    // minimum. Such a range gives span 0, and the round is then simply the minimum.
    const uint32_t span = hunt->roundRangeMax > low ? hunt->roundRangeMax - low : 0;
    packet.puffetHuntType =
        static_cast<int32_t>(PuffetCategoryNames().GetFlagFromString(0, hunt->puffetType));
    // The upper end is not drawn: a range of 10 to 20 has span 10 and gives rounds 10 to 19.
    // Testing span first also avoids a modulo by zero.
    packet.puffetHuntRound = static_cast<int32_t>(span > 0 ? low + Random().Next() % span : low);
    packet.puffetHuntEventId = hunt->id;
    packet.puffetHuntIndex = profile.GetPuffetHuntIndex();
    // Where nothing can be bought the hunt pays twice as much.
    const float factor = m_pStore && !m_pStore->m_bPurchasesEnabled ? 2.0f : 1.0f;
    const auto [minDrop, maxDrop] = hunt->GetMMDropRange(difficulty);
    packet.puffetHuntMMAward =
        static_cast<int32_t>(static_cast<float>(hunt->GetMMAvailable(difficulty)) * factor);
    packet.puffetHuntMMRangeX = minDrop * factor;
    packet.puffetHuntMMRangeY = maxDrop * factor;
    // The doubling above does not reach this reward; it covers the award and both ends of the drop
    // range.
    packet.puffetHuntAgentAward =
        hunt->GetRandomAgentRewardForDifficulty(difficulty, *m_pSystemPointers, Random());
    packet.puffetHuntRespawnTime = static_cast<int32_t>(hunt->respawnTimerSecs);
    packet.additionalRules = hunt->additionalRules;
}

CMainButton* CGameModeScreen::GetModeButton(const std::string& name) const
{
    for (size_t i = 0; i < std::size(ModeModeButtons); ++i)
        if (name == ModeModeButtons[i].name)
            return m_ModeButtons[i];
    return nullptr;
}

void CGameModeScreen::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // The back button closes the popup only while it stands still with its buttons shown and
    // nothing open above it, so a press during a transition or under a child has no effect here.
    if (!HasOpenChildScreen() && m_iState == POPUP_STATIC && !m_bButtonsHidden)
    {
        if (m_pInput)
            m_pInput->Reset();
        ClosePopup();
    }
}

void CGameModeScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    const std::string& name = button->GetName();
    if (button == m_pCloseButton || name == CloseName)
    {
        if (m_pInput)
            m_pInput->Reset();
        ClosePopup();
        return;
    }
    // This button belongs to the purchase popup, which was given this screen in its SBuyPopupData,
    // and not to a button made here.
    if (name == CBuyPopupBase::BuyName)
    {
        BuySandbox();
        return;
    }
    for (const SGameModeButtonEntry& entry : ModeModeButtons)
        if (name == entry.name)
        {
            PressModeButton(entry);
            return;
        }
}

void CGameModeScreen::PressModeButton(const SGameModeButtonEntry& entry)
{
    // Comes before the rank test, and UnlockAll plays no part in it: the developer switch lifts
    // rank locks but does not give Sandbox away.
    if (entry.gameMode == CGameProfile::Sandbox && !Profile().SandboxUnlocked)
    {
        OpenSandboxPurchase();
        return;
    }
    if (entry.rank > 0 && !MayPlayAtRank(entry.rank))
        return;
    const int32_t difficulty = entry.difficulty;
    const int32_t gameMode = entry.gameMode;
    // The next screen opens from the callback of the hiding. Both values are captured as copies,
    // so the callback does not depend on this call's locals.
    HideAllButtons([this, difficulty, gameMode](int32_t) { OpenAddonScreen(difficulty, gameMode); });
}

void CGameModeScreen::OpenSandboxPurchase()
{
    HideAllButtons(
        [this](int32_t)
        {
            const SBuyPopupData data(
                this, false, ModeSandboxTitle, SBuyPopupData::ZedezoMoneyCurrency,
                "$" + StringHelper::FormatNumberWithSeparator(SandboxPrice, Text(ModeSeparatorText)), nullptr,
                Text(ModeSandboxBody), false);
            // When the popup cannot be opened no child will ever close and bring the buttons back,
            // so it has to be done here.
            if (!OpenInGamePopup(this, m_ScreenTable, CBuyPopupBase::ScreenName, m_pSystemPointers, &data))
                ShowAllButtons();
        });
}

// Takes the money first and changes the profile only if that worked. After a failed payment
// Sandbox stays locked and the question stays open beneath the shop.
void CGameModeScreen::BuySandbox()
{
    CPopupScreenBase* buy = FindChildPopup(CBuyPopupBase::ScreenName);
    CPlayerProfileV1& profile = Profile();
    if (!profile.SpendZedezoMoney(SandboxPrice, "Sandbox Mode", ModeInFrontend))
    {
        // The shop opens over the question, which comes back once the shop has closed.
        if (buy)
            buy->HideAllButtons([this, buy](int32_t) { OpenZedezoMoneyShop(buy, this, false); });
        return;
    }
    // Must be set before the purchase popup closes, because the refresh in ChildScreenClosed reads
    // it. The price is deliberately left visible here, as RefreshSandboxButton takes it as the
    // sign of a fresh purchase.
    profile.SandboxUnlocked = true;
    SavePlayerProfileOf(m_pSystemPointers);
    if (CMainButton* sandbox = m_ModeButtons[ModeSandboxButton])
        sandbox->SetOverlayVisible(CMainButton::PadlockSlot, false);
    if (m_pEventManager)
        m_pEventManager->SendEvent(new CZedezoMoneyUpdated(profile.ZedezoMoney));
    if (buy)
        buy->ClosePopup();
}

void CGameModeScreen::OpenAddonScreen(int32_t difficulty, int32_t gameMode)
{
    // This local owns the game packet, and the add-on packet only points to it. The pointer is
    // good until this method returns, which is enough because the add-on screen copies the game
    // packet in its Init.
    const std::unique_ptr<SGameScreenPacket> game = BuildGamePacket(difficulty, gameMode);
    SGameModeAddonScreenPacket packet;
    packet.gamePacket = game.get();
    packet.isExtreme = m_bExtreme;
    packet.isCoop = m_bCoop;
    packet.isMastery = m_bMastery;
    packet.masteryLevel = m_MasteryLevel;
    if (!OpenInGamePopup(this, m_ScreenTable, AddonScreenName, m_pSystemPointers, &packet))
        ShowAllButtons();
}

void CGameModeScreen::ChildScreenClosed(const std::string& name, bool hidden)
{
    // A child that was merely hidden, or one that closes while this popup is closing too, must not
    // bring the buttons back.
    if (!hidden && m_iState != POPUP_CLOSING)
    {
        CPopupScreenBase* buy = FindChildPopup(CBuyPopupBase::ScreenName);
        const bool answered = name == CInfoBoxPopUp::ScreenName || name == CConfirmationScreen::ScreenName;
        // A notice over the question gives the question back; anything else this popup's buttons.
        if (answered && buy && buy->AreButtonsHidden())
            buy->ShowAllButtons();
        else if (m_bButtonsHidden && !HasOpenChildScreen())
            ShowAllButtons();
    }
    // Runs on every call, whichever child closed, since this is where a Sandbox purchase becomes
    // visible on the button.
    RefreshSandboxButton();
}
