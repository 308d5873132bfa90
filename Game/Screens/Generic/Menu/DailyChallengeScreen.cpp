/*
 * Runs the wheel screen of the daily challenge: it draws a map and four towers from one seed,
 * animates the reveal, sells respins and starts the game. Control is a small state machine: a
 * press moves Idle to Spinning, time moves it on to Revealing and Ready, and a paid respin goes
 * through Respinning back to Spinning. Only the seed is stored in the profile, so a reopened
 * screen rebuilds its draw by seeding the generator and picking the map, then the towers, in the
 * same order as a new spin. The widgets hang under one root object whose existence also marks the
 * screen as initialised.
 */
#include "Game/Screens/Generic/Menu/DailyChallengeScreen.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/TrackSelect/TrackThumbnail.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/CompoundSpriteButton.h"
#include "Graphics/Objects/ScissorObject.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderSystem.h"
#include "IAP/StoreInterface.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"
#include "Utilities/UTCClock.h"

#include <ctime>

using namespace DailyChallenge;

namespace
{
constexpr const char* WheelChallengeFont = "oetztype_30_black_stroke";
// Init requests each of these sheets before BuildWidgets looks up sprites in them.
constexpr const char* WheelChallengeSheets[] = {"shared_sheet", "newshared", "daily_challenge", "quest_icons", "cog_sheet"};
constexpr const char* WheelChallengeLayoutFolder = "Assets/JSON/UILayout/Daily_Challenge/";
constexpr const char* WheelMoneyButtonName = "ZedezoMoney";
// Text ids, turned into the player's language through Text().
constexpr uint32_t WheelTitleText = 351;
constexpr uint32_t WheelSpinText = 352;
constexpr uint32_t WheelLockedText = 354;
constexpr uint32_t WheelSpinningText = 355;
constexpr uint32_t WheelSavedGameTitleText = 96;
constexpr uint32_t WheelSavedGameBodyText = 97;
constexpr float WheelThumbnailScale = 1.2f;
// The window onto the thumbnail is 200 units wide whatever the scaled picture measures, which
// keeps a wide one from reaching the tower icons on its right.
constexpr float WheelThumbnailClipWidth = 200.0f;
constexpr float WheelIconScale = 2.0f;
// The sign is the direction: PlayDoor runs the animation backwards for a negative speed, here at
// four times the normal rate.
constexpr float WheelRespinDoorSpeed = -4.0f;
constexpr uint32_t WheelChallengeAnalyticsFlags = 2;
const CRGBA WheelWhite(255, 255, 255, 255);
const CRGBA WheelPriceGreen(94, 214, 0, 255);
// Indexed by the result passed to SendSpinAnalytics: 0 from StartGame, 1 from PayRespin, 2 from
// the close button. Reordering the words changes what those calls report.
constexpr const char* WheelSpinResults[] = {"Play", "ReSpin", "Cancel"};

float WheelScreenWidth()
{
    return static_cast<float>(CScreenInfo::GetInstance()->width);
}

float WheelScreenHeight()
{
    return static_cast<float>(CScreenInfo::GetInstance()->height);
}

// Each step is {type, start, end, seconds}. The type travels as a float so that one array can hold
// all four values; the small whole numbers used here survive the cast back exactly. Steps run in
// list order, so each should start at the value where the one before it ended, or the picture
// jumps.
void WheelAddShakeSteps(CTransitions& transitions, TRANS_ID id, std::initializer_list<std::array<float, 4>> steps)
{
    for (const auto& [type, start, end, seconds] : steps)
        transitions.AddStep(id, 1, static_cast<TRANSITION_TYPE>(type), start, end, seconds);
}
} // namespace

CDailyChallengeScreen::CDailyChallengeScreen(CGameSystemPointers* pointers) : CPuffetsBaseScreen(ScreenName, pointers)
{
}

CDailyChallengeScreen::~CDailyChallengeScreen()
{
    // Does nothing when Uninit has already run, because the root is gone by then.
    Uninit();
}

// Gives an empty string when there is no localisation object, so widgets can be built without one.
std::string CDailyChallengeScreen::Text(uint32_t id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

// Answers false without a profile or for a difficulty that has no record.
bool CDailyChallengeScreen::CompletedToday() const
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // The test for a negative value has to come before the cast, which would turn -1 into a huge
    // index.
    if (!profile || m_Difficulty < 0 || static_cast<size_t>(m_Difficulty) >= SDailyChallengeRecord::DifficultyCount)
        return false;
    return profile->DailyChallenge.Difficulties[static_cast<size_t>(m_Difficulty)].Completed;
}

// The order matters: the difficulty must be known before BuildWidgets chooses the door and ring,
// and both the widgets and the map pools must exist before ShowStoredDraw uses them. With the
// pools still empty, a stored seed would give the fallback map instead of its own.
void CDailyChallengeScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    CObserver<CZedezoMoneyUpdated>::Subscribe(m_pEventManager);
    for (const char* sheet : WheelChallengeSheets)
        StartUsingAsset(CAssetBag::Texture, sheet);
    StartUsingAsset(CAssetBag::Font, WheelChallengeFont);
    m_pFont = m_pFontManager ? m_pFontManager->GetFont(WheelChallengeFont) : nullptr;

    // The cast also yields null when no data was passed at all, so both cases end in the log line
    // and m_Difficulty keeps the value it had.
    if (const auto* challenge = dynamic_cast<const SDailyChallengeScreenData*>(data))
        m_Difficulty = challenge->difficulty;
    else
        SKY_LOG("%s opened without its difficulty; Easy stands in", GetName());
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // GameKindName serves as the range check here: a difficulty without a name has no record to
    // index.
    if (profile && GameKindName(GameDifficultyNames, m_Difficulty))
    {
        const SDailyChallengeRecord::SDifficulty& record =
            profile->DailyChallenge.Difficulties[static_cast<size_t>(m_Difficulty)];
        m_Seed = record.ChallengeSeed;
        m_bLocked = record.ChallengeLocked;
        m_SpinsToday = record.SpinsToday;
        const float modifier = CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify);
        // The price is worked out once per opening. For example, Medium has a prize base of 250,
        // or 100 once won today, so at a modifier of 1 a respin costs 50 or 20.
        m_RespinPrice = RespinPrice(PrizeBase(m_Difficulty, record.Completed), modifier);
    }
    BuildWidgets();
    if (m_pSystemPointers && m_pSystemPointers->m_pTrackList)
        m_Pools = LoadTrackPools(*m_pSystemPointers->m_pTrackList,
                                 profile && profile->IsTowerUnlocked(TowerType::VuduzuVod));
    m_pMoneyButton = CreateZedezoMoneyButton(this, m_pStore && m_pStore->m_bShopAvailable, WheelMoneyButtonName, true);
    if (m_pMoneyButton)
        m_pRoot->AddChild(m_pMoneyButton);
    // A seed of 0 stands for no draw yet; the screen then waits for a press on the wheel.
    if (m_Seed != 0)
        ShowStoredDraw();
}

// Returns null after logging when the layout cannot be loaded, so callers that keep the pointer
// must test it. The root owns the sprite, and the returned pointer is only for access.
CCompoundSprite* CDailyChallengeScreen::AddLayout(const std::string& name)
{
    SCompoundSprite* layout = m_pTextureManager ? m_pTextureManager->LoadCompound(WheelChallengeLayoutFolder, name, false)
                                                : nullptr;
    if (!layout)
    {
        SKY_LOG("%s: no layout %s", GetName(), name.c_str());
        return nullptr;
    }
    auto* compound = new CCompoundSprite(CVec2(WheelScreenWidth() / 2.0f, WheelScreenHeight() / 2.0f), layout, m_pEventManager);
    m_pRoot->AddChild(compound);
    return compound;
}

// Works like AddLayout, but the result reports its taps to ButtonPressed under buttonName, which
// is the string compared there.
CCompoundSpriteButton* CDailyChallengeScreen::AddLayoutButton(const std::string& name, const std::string& buttonName)
{
    SCompoundSprite* layout = m_pTextureManager ? m_pTextureManager->LoadCompound(WheelChallengeLayoutFolder, name, false)
                                                : nullptr;
    if (!layout)
    {
        SKY_LOG("%s: no layout %s", GetName(), name.c_str());
        return nullptr;
    }
    auto* button =
        new CCompoundSpriteButton(m_pInput, buttonName, layout, false, WheelScreenWidth() / 2.0f, WheelScreenHeight() / 2.0f);
    RegisterButtonTapDelegate(*button, this);
    m_pRoot->AddChild(button);
    return button;
}

// Creates every widget except the money button, the price badge, the thumbnail and the tower
// icons. Parts loaded from layouts may end up null, while the title, the spin and play buttons and
// the locked text always exist afterwards, which is why other methods use those without a test.
void CDailyChallengeScreen::BuildWidgets()
{
    const float w = WheelScreenWidth();
    const float h = WheelScreenHeight();
    const std::string word = LayoutWord(m_Difficulty);
    m_pRoot = std::make_unique<CBasePositionableObject>();
    AddLayout("daily_challenge_wheel_back.json");
    // An empty holder fixes the icons' place among the root's children. PickTowers can then
    // replace its contents on every draw without disturbing the order of the other widgets.
    m_pIconHolder = new CBasePositionableObject();
    m_pRoot->AddChild(m_pIconHolder);
    m_pDoor = AddLayoutButton("daily_challenge_door_" + word + ".json", "Door");
    m_pQuestionMark = AddLayoutButton("daily_challenge_questionmark.json", "QuestionMark");
    // Starts with an empty clip rectangle; PlaceThumbnail sets the real one once it knows a map.
    m_pThumbnailHolder = new CScissorObject(CVec2(0.0f, 0.0f), CVec2(0.0f, 0.0f));
    m_pRoot->AddChild(m_pThumbnailHolder);
    m_pSpinAnimation = AddLayout("daily_challenge_spin.json");
    if (m_pSpinAnimation)
        m_pSpinAnimation->SetVisible(false);
    m_pWheel = AddLayout("daily_challenge_wheel.json");
    AddLayout("daily_challenge_ring_" + word + ".json");
    // The same two sprites frame both edges: scale 1 at x = 0 on the left, and scale -1 at x = w,
    // which mirrors them for the right.
    for (const float side : {1.0f, -1.0f})
        for (const char* sprite : {"newshared_vines", "newshared_leaves"})
        {
            auto* decoration = new CSprite(m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr("newshared", sprite)
                                                             : nullptr,
                                           false, side > 0.0f ? 0.0f : w, h / 2.0f);
            decoration->SetScale(side, 1.0f);
            m_pRoot->AddChild(decoration);
        }
    m_pTitleText = new CTextObject(CVec2(w / 2.0f, 10.0f), m_pFont, Text(WheelTitleText));
    m_pTitleText->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
    m_pRoot->AddChild(m_pTitleText);
    m_pCloseButton = CreateCloseButton(this, "Close", true);
    if (m_pCloseButton)
        m_pRoot->AddChild(m_pCloseButton);

    SButtonStyle style;
    style.font = m_pFont;
    style.colour = WheelWhite;
    style.labelOffset = CVec2(0.0f, -2.0f);
    SSpriteInfo* spinFrame = m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr("daily_challenge", "daily_challenge_button") : nullptr;
    m_pSpinButton = new CMainButton(m_pInput, this, "Spin", Text(WheelSpinText), spinFrame, nullptr, style);
    m_pSpinButton->SetXY(w / 2.0f, h - 35.0f);
    m_pRoot->AddChild(m_pSpinButton);
    m_pLockedText = new CTextObject(CVec2(w / 2.0f, 300.0f), m_pFont, Text(WheelLockedText));
    m_pLockedText->SetVisible(false);
    m_pRoot->AddChild(m_pLockedText);
    SSpriteInfo* playFrame = m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr("newshared", "newshared_button") : nullptr;
    SSpriteInfo* playIcon = m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr("shared_sheet", "resume") : nullptr;
    m_pPlayButton = new CMainButton(m_pInput, this, "Play", "", playFrame, playIcon, style);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // Takes the insets of both sides off the full width. With a full width of 1000 and insets of
    // 40 each, this gives 920; if w is 960, the smaller 920 wins and the button's right edge lands
    // at 915.
    const float safeRight = static_cast<float>(screen.fullWidth) - screen.insetRight - screen.insetLeft;
    m_pPlayButton->SetXY(std::min(w, safeRight) - m_pPlayButton->GetHalfW() - 5.0f, h - m_pPlayButton->GetHalfH() - 5.0f);
    // There is nothing to play until a draw is revealed, so the button stays hidden and disabled
    // until ShowStoredDraw or the end of Revealing turns it on.
    m_pPlayButton->SetActive(false);
    m_pPlayButton->SetDisabled(true);
    m_pRoot->AddChild(m_pPlayButton);
}

// Shows the draw of a seed saved earlier, skipping the spin: no new seed is made, nothing is saved
// and no spin is counted. It needs m_Seed, the pools and the widgets to be ready.
void CDailyChallengeScreen::ShowStoredDraw()
{
    // Both picks consume steps of this one generator, so the seed must be set immediately before
    // them and the map must come before the towers. Any extra or missing step would turn a stored
    // seed into a different draw.
    m_Generator.Seed(m_Seed);
    PickMap();
    PickTowers();
    ShowMapTitle();
    if (m_pSpinAnimation)
        m_pSpinAnimation->SetVisible(false);
    if (m_pThumbnail)
        m_pThumbnail->SetVisible(true);
    PlayDoor(1.0f);
    PlaySound("CHALLENGE_OPEN");
    // Entering at Revealing lets the door finish opening before Ready. PressSpin accepts only Idle
    // and Ready, so a respin cannot be bought before then, although the button already looks
    // enabled.
    EnterState(Revealing);
    m_bPriceShown = true;
    m_pPlayButton->SetActive(true);
    m_pPlayButton->SetDisabled(false);
    // A locked draw has already been taken into a game: it can be played again but not exchanged,
    // so the spin button stays off and no price appears.
    if (m_bLocked)
    {
        m_pLockedText->SetVisible(true);
        m_pSpinButton->SetDisabled(true);
        return;
    }
    m_pSpinButton->SetLabelText(Text(WheelSpinText));
    m_pSpinButton->SetDisabled(false);
    ShowPriceBadge();
}

// Called at the reveal and not when the draw is made, since the title would otherwise give the map
// away while the wheel still turns.
void CDailyChallengeScreen::ShowMapTitle()
{
    // The map "ice_flow" looks up "LOC_MAP_ice_flow"; without a localisation object the key itself
    // is shown.
    const std::string key = "LOC_MAP_" + m_Map.mapName;
    m_pTitleText->SetText(m_pLoc ? m_pLoc->GetText(key) : key);
    m_pTitleText->SetColour(m_Map.colour, 0);
    m_pTitleText->SetXY(WheelScreenWidth() / 2.0f, 10.0f);
}

// Builds the badge on first use and afterwards only makes it visible again. ProcessState calls
// this on every frame in Ready, so it must stay cheap and must not add a second badge. The text is
// written once, which is enough because the price is set only in Init.
void CDailyChallengeScreen::ShowPriceBadge()
{
    if (m_pPriceBadge)
    {
        m_pPriceBadge->SetVisible(true);
        return;
    }
    m_pPriceBadge = new CSprite(
        m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr("shared_sheet", "zedezo_money_icon_shared") : nullptr,
        false, -113.0f, 0.0f);
    m_pPriceText = new CTextObject(CVec2(10.0f, 0.0f), m_pFont, StringHelper::Format("$%i", m_RespinPrice));
    m_pPriceText->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    m_pPriceText->SetColour(WheelPriceGreen, 0);
    m_pPriceBadge->AddChild(m_pPriceText);
    // As a child of the spin button the badge moves with it, and its coordinates are offsets from
    // the button.
    m_pSpinButton->AddChild(m_pPriceBadge);
}

void CDailyChallengeScreen::PickMap()
{
    const SMapDraw draw = DailyChallenge::PickMap(m_Pools, m_Difficulty, m_Generator);
    // The same map as before keeps its sprite and loaded texture. The generator has already taken
    // its step by now, so the towers that follow do not depend on this shortcut.
    if (draw.mapName == m_Map.mapName)
        return;
    m_Map = draw;
    if (m_pThumbnail)
    {
        // The name still belongs to the old map here; PlaceThumbnail overwrites it, so the unload
        // has to come first.
        RenderSystem::UnloadTexture(m_ThumbnailName);
        // The sprite leaves its holder before it is deleted, or the holder would keep a dangling
        // child.
        m_pThumbnailHolder->RemoveChild(m_pThumbnail);
        delete m_pThumbnail;
        m_pThumbnail = nullptr;
    }
    PlaceThumbnail();
}

// Creates the hidden thumbnail of m_Map and fits the clip window to it. Without a frame it leaves
// m_pThumbnail null, and every user of that pointer tests for this.
void CDailyChallengeScreen::PlaceThumbnail()
{
    SSpriteInfo* frame = m_pTextureManager ? FindTrackThumbnail(*m_pTextureManager, m_Map.mapName, m_Pools.thumbnailWidth,
                                                                m_Pools.thumbnailHeight)
                                           : nullptr;
    if (!frame)
        return;
    m_ThumbnailName = TrackThumbnailName(m_Map.mapName);
    if (m_pTextureManager->GetTextureState(m_ThumbnailName) != TEXTURE_STATE_READY)
        RenderSystem::LoadTexture(m_ThumbnailName);
    const float x = WheelScreenWidth() / 2.0f - 54.0f;
    const float y = WheelScreenHeight() / 2.0f;
    m_pThumbnail = new CSprite(frame, false, x, y);
    m_pThumbnail->SetScale(WheelThumbnailScale, WheelThumbnailScale);
    // Hidden until the reveal, when ShowStoredDraw or the end of Spinning shows it.
    m_pThumbnail->SetVisible(false);
    m_pThumbnailHolder->AddChild(m_pThumbnail);
    const float halfWidth = m_Pools.thumbnailWidth / 2.0f * WheelThumbnailScale;
    const float halfHeight = m_Pools.thumbnailHeight / 2.0f * WheelThumbnailScale;
    // The window begins at the picture's left edge, so only its right side is cut. A thumbnail 180
    // wide scales to 216 and runs from 162 left of the screen centre; the window ends 38 right of
    // the centre and hides the last 16 units.
    m_pThumbnailHolder->m_clipPosition = CVec2(x - halfWidth, y - halfHeight);
    m_pThumbnailHolder->m_clipSize = CVec2(WheelThumbnailClipWidth, 2.0f * halfHeight);
}

// Must follow PickMap, because it uses the map's name and water flag as well as the generator as
// that pick left it.
void CDailyChallengeScreen::PickTowers()
{
    m_Towers = DailyChallenge::PickTowers(m_pSystemPointers, m_Difficulty, m_Map.mapName, m_Map.hasWater, m_Generator);
    // The old icons go with the holder's children, so the array is cleared at once to leave no
    // pointers to them.
    m_pIconHolder->DestroyChildren();
    m_TowerIcons.fill(nullptr);
    const float w = WheelScreenWidth();
    const float h = WheelScreenHeight();
    for (size_t slot = 0; slot < TowerSlots; ++slot)
    {
        // An empty slot holds 0, which names no tower; its icon is still created, with a null
        // frame, so the slots keep their positions.
        const char* name = NameOfBit(TowerType::Names, m_Towers[slot]);
        SSpriteInfo* frame = name && m_pTextureManager
                                 ? m_pTextureManager->GetSpriteInfoPtr("quest_icons",
                                                                       "daily_quests_" + StringHelper::ToLower(name))
                                 : nullptr;
        // Lays the slots out as a 2 by 2 grid around a point 110 right of the centre: slot 0 top
        // left, 1 top right, 2 bottom left, 3 bottom right. Slot 2, for instance, has dx = -25 and
        // dy = 25.
        const float dx = slot % 2 == 0 ? -25.0f : 25.0f;
        const float dy = slot < 2 ? -25.0f : 25.0f;
        auto* icon = new CSprite(frame, false, w / 2.0f + 110.0f + dx, h / 2.0f + dy);
        icon->SetScale(WheelIconScale, WheelIconScale);
        m_pIconHolder->AddChild(icon);
        m_TowerIcons[slot] = icon;
    }
}

// Makes a new draw, for the first spin and for a paid respin alike. The result is fixed here,
// before the wheel turns; the animation only delays showing it.
void CDailyChallengeScreen::StartSpin()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    const int64_t now = profile ? profile->GetClock().GetDeviceUtcSeconds() : GetUTCTimeMS() / 1000;
    // The device's seconds, truncated to 32 bits: every player draws for themselves.
    m_Seed = static_cast<int32_t>(static_cast<uint32_t>(now));
    m_Generator.Seed(m_Seed);
    // Counts the first spin as well as the paid ones.
    ++m_SpinsToday;
    if (profile)
    {
        const IProfileClock& clock = profile->GetClock();
        std::tm midnight = clock.ToLocalTime(now);
        // LastTime receives the local midnight that ends the current day, not the moment of the
        // spin. A spin at 15:20 on 31 March sets day 32 at 00:00:00, so FromLocalTime must carry
        // the overflow into 1 April.
        ++midnight.tm_mday;
        midnight.tm_hour = 0;
        midnight.tm_min = 0;
        midnight.tm_sec = 0;
        profile->DailyChallenge.LastTime = clock.FromLocalTime(midnight);
        if (GameKindName(GameDifficultyNames, m_Difficulty))
        {
            SDailyChallengeRecord::SDifficulty& record =
                profile->DailyChallenge.Difficulties[static_cast<size_t>(m_Difficulty)];
            record.ChallengeSeed = m_Seed;
            record.SpinsToday = m_SpinsToday;
        }
        // Saving before the animation means that a player who leaves during the spin finds this
        // draw again on return.
        profile->InternalSave(m_pSystemPointers->m_pFileIO, false, false);
    }
    m_pSpinButton->SetLabelText(Text(WheelSpinningText));
    // The price is hidden while spinning; the Ready state brings it back.
    if (m_pPriceBadge)
        m_pPriceBadge->SetVisible(false);
    if (m_pSpinAnimation)
    {
        m_pSpinAnimation->SetVisible(true);
        if (CAnimationSystem* animation = m_pSpinAnimation->GetAnimation())
            animation->PlayLooping(false);
    }
    if (m_pWheel)
        if (CAnimationSystem* animation = m_pWheel->GetAnimation())
            animation->PlayLooping(true);
    PlaySound("CHALLENGE_SPIN");
    EnterState(Spinning);
    PickMap();
    PickTowers();
}

// Shakes the whole screen for 0.3 seconds as the door opens: out to 1, across to -1, then 0.5,
// -0.5 and back to 0. Any shake still running is replaced, so only one transition id is held at a
// time.
void CDailyChallengeScreen::StartRevealShake()
{
    if (!m_pTransitions)
        return;
    m_pTransitions->DeleteTransition(m_ScreenShake);
    m_ScreenShake = m_pTransitions->CreateTransition(0, true);
    WheelAddShakeSteps(*m_pTransitions, m_ScreenShake,
                  {{2, 0, 1, 0.05f}, {3, 1, -1, 0.1f}, {3, -1, 0.5f, 0.075f}, {3, 0.5f, -0.5f, 0.05f},
                   {1, -0.5f, 0, 0.025f}});
    StartThumbnailShake();
}

// Relies on the caller having checked m_pTransitions.
void CDailyChallengeScreen::StartThumbnailShake()
{
    m_pTransitions->DeleteTransition(m_ThumbnailShake);
    m_ThumbnailShake = m_pTransitions->CreateTransition(0, true);
    // The first step holds 0 for 0.2 seconds, so the thumbnail begins to shake while the screen's
    // own shake is dying down, and it goes on until 0.55 seconds.
    WheelAddShakeSteps(*m_pTransitions, m_ThumbnailShake,
                  {{0, 0, 0, 0.2f}, {2, 0, 1, 0.05f}, {3, 1, -1, 0.1f}, {3, -1, 0.5f, 0.075f}, {3, 0.5f, -0.5f, 0.05f},
                   {3, -0.5f, 0.25f, 0.0375f}, {3, 0.25f, -0.25f, 0.025f}, {1, -0.25f, 0, 0.0125f}});
}

// Reports what became of a revealed draw. It works only in Ready, so callers must send it before
// they change the state; leaving during a spin reports nothing.
void CDailyChallengeScreen::SendSpinAnalytics(int32_t result)
{
    if (m_State != Ready)
        return;
    CTowerFactory* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;
    const auto towerName = [towers](uint64_t tower) { return towers ? towers->GetTowerName(tower) : std::string(); };
    SAnalyticsEvent event("Challenge Spin");
    event.AddParameter("Difficulty", ModeDifficultyName(m_Difficulty));
    event.AddParameter("Map", m_Map.mapName);
    event.AddParameter("Cheap Tower", towerName(m_Towers[0]));
    event.AddParameter("Camo Tower", towerName(m_Towers[1]));
    event.AddParameter("Lead Tower", towerName(m_Towers[2]));
    event.AddParameter("Other Tower", towerName(m_Towers[3]));
    event.AddParameter("IsReplay", CompletedToday() ? "True" : "False");
    event.AddParameter("NoOfRespins", StringHelper::Format("%u", static_cast<uint32_t>(m_SpinsToday)));
    // A result outside the table gives null and is reported as "unknown".
    const char* outcome = GameKindName(WheelSpinResults, result);
    event.AddParameter("Result", outcome ? outcome : "unknown");
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, WheelChallengeAnalyticsFlags);
}

// Reports the start, marks the draw as taken and hands over to the game through the loading
// screen. It is reached directly from PressPlay, or from the popup's yes button when a saved
// challenge game exists.
void CDailyChallengeScreen::StartGame()
{
    std::unique_ptr<SGameScreenPacket> packet = MakeChallengeGamePacket(m_Difficulty, m_Map.mapName, m_Towers);
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    SAnalyticsEvent play("Play");
    play.AddParameter("Rank", StringHelper::Format("%d", profile ? profile->Rank : 0));
    play.AddParameter("Map", m_Map.mapName);
    play.AddParameter("Game Type", "Challenge");
    play.AddParameter("Difficulty", ModeDifficultyName(m_Difficulty));
    // The packet is read here because it is moved into the loading screen further down and is
    // empty after that.
    play.AddParameter("FastTrackEnabled", packet->fastTrackEnabled ? "Yes" : "No");
    play.AddParameter("ReverseTrackEnabled", packet->reverseEnabled ? "Yes" : "No");
    JZAnalytics::GetInstance()->SendEvent(play, true, eAnalyticsChannel::Global, WheelChallengeAnalyticsFlags);
    SendSpinAnalytics(0);
    // The next Init reads this flag and then refuses a respin of this draw.
    if (profile && GameKindName(GameDifficultyNames, m_Difficulty))
        profile->DailyChallenge.Difficulties[static_cast<size_t>(m_Difficulty)].ChallengeLocked = true;
    std::unique_ptr<CPuffetsBaseScreen> screen(
        MakeScreenFromTable(m_ScreenTable, "GameScreen", CurrentParadigm(), m_pSystemPointers));
    if (!screen)
    {
        SKY_LOG("%s: \"GameScreen\" cannot be made; the challenge stays", GetName());
        return;
    }
    STransitionScreenData settings;
    // Tells the loading screen that the target does its own loading.
    settings.targetLoads = true;
    OpenThroughLoadingScreen(m_pSystemPointers->m_pScreenManager, m_pSystemPointers, std::move(screen),
                             std::move(packet), std::move(settings));
}

void CDailyChallengeScreen::GoToMainMenu()
{
    OpenThroughLoadingScreen(m_pSystemPointers ? m_pSystemPointers->m_pScreenManager : nullptr, m_pSystemPointers,
                             "MainMenuScreen", nullptr, STransitionScreenData());
}

void CDailyChallengeScreen::PlaySound(const char* name) const
{
    C_GameSFXManager* sounds = C_GameSFXManager::GetInstance();
    if (sounds)
        sounds->Play(sounds->GetSoundIndex(name));
}

// Only the sign matters for opening: any positive speed plays the animation once at its normal
// rate. Otherwise it plays in reverse at the absolute value, so -4 closes at rate 4.
void CDailyChallengeScreen::PlayDoor(float speed)
{
    CAnimationSystem* animation = m_pDoor ? m_pDoor->GetAnimation() : nullptr;
    if (!animation)
        return;
    if (speed > 0.0f)
        animation->PlayOnce(true);
    else
        animation->PlayReverse(true, -speed);
}

// Every change of state goes through here because the waits in ProcessState measure m_StateTime
// from zero.
void CDailyChallengeScreen::EnterState(int32_t state)
{
    m_State = state;
    m_StateTime = 0.0f;
}

// The first spin is free and a later one costs money. In the states between, or with a locked
// draw, the press is ignored.
void CDailyChallengeScreen::PressSpin()
{
    if (m_State == Idle)
    {
        m_pSpinButton->SetDisabled(true);
        m_pPlayButton->SetActive(false);
        m_pPlayButton->SetDisabled(true);
        StartSpin();
    }
    else if (m_State == Ready && !m_bLocked)
        PayRespin();
}

// Takes the money first and only then closes the door; StartSpin follows from ProcessState once
// the door has had its time. If the payment fails, the shop opens and the current draw stays
// playable.
void CDailyChallengeScreen::PayRespin()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile || !profile->SpendZedezoMoney(m_RespinPrice, "Buying respin", "in_frontend"))
    {
        OpenZedezoMoneyShop(this, this, false);
        return;
    }
    m_pSpinButton->SetDisabled(true);
    // Has to run before EnterState(Respinning), since the event is sent only in Ready, and before
    // the new draw replaces the map and towers it reports.
    SendSpinAnalytics(1);
    m_pPlayButton->SetActive(false);
    m_pPlayButton->SetDisabled(true);
    PlayDoor(WheelRespinDoorSpeed);
    EnterState(Respinning);
    // Refreshes the money display, including this screen's own through HandleEvent.
    if (m_pEventManager)
        m_pEventManager->SendEvent(CZedezoMoneyUpdated(profile->ZedezoMoney));
}

// Asks for confirmation when a saved challenge game exists. Without file access there is no save
// to check, so the game starts directly.
void CDailyChallengeScreen::PressPlay()
{
    CBaseFileIO* files = m_pSystemPointers ? m_pSystemPointers->m_pFileIO : nullptr;
    if (!files || !CGameProfile::HasValidSave(files, ChallengeGame))
    {
        StartGame();
        return;
    }
    // Passing this screen as the receiver brings the popup's answer back to ButtonPressed, where
    // the yes button calls StartGame.
    SConfirmationScreenData data(this, Text(WheelSavedGameTitleText), Text(WheelSavedGameBodyText));
    OpenInGamePopup(this, m_ScreenTable, CConfirmationScreen::ScreenName, m_pSystemPointers, &data);
}

// Receives the taps of this screen's widgets and of its confirmation popup, told apart by button
// name alone, so names must stay unique among them.
void CDailyChallengeScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    if (name == "Close")
    {
        SendSpinAnalytics(2);
        GoToMainMenu();
    }
    else if (name == WheelMoneyButtonName)
    {
        if (m_pStore && m_pStore->m_bShopAvailable)
            OpenZedezoMoneyShop(this, nullptr, false);
    }
    else if (name == "Spin")
        PressSpin();
    else if ((name == "Door" || name == "QuestionMark") && m_State == Idle)
        PressSpin();
    else if (name == "Play")
        PressPlay();
    else if (name == CConfirmationScreen::YesName)
        StartGame();
}

// Reads the balance from the profile and not from the event, so the sender must have updated the
// profile first.
void CDailyChallengeScreen::HandleEvent(CZedezoMoneyUpdated*)
{
    if (!m_pMoneyButton || !m_pMainFont || !m_pSystemPointers || !m_pSystemPointers->m_pPlayerProfile)
        return;
    m_pMoneyButton->SetAmountText(
        "$" + StringHelper::FormatNumberWithSeparator(m_pSystemPointers->m_pPlayerProfile->ZedezoMoney,
                                                      ThousandsSeparator()));
}

// Turns the running transitions into offsets, at most 10 units for the screen and 5 for the
// thumbnail. When one ends, the position is set back exactly, so no remainder of the last value
// stays behind.
void CDailyChallengeScreen::ProcessShakes()
{
    if (!m_pTransitions)
        return;
    if (m_ScreenShake != InvalidTransition)
    {
        m_pRoot->SetY(m_pTransitions->GetValue(m_ScreenShake) * 10.0f);
        if (m_pTransitions->IsEnded(m_ScreenShake))
        {
            m_pTransitions->DeleteTransition(m_ScreenShake);
            m_ScreenShake = InvalidTransition;
            m_pRoot->SetY(0.0f);
        }
    }
    if (m_ThumbnailShake != InvalidTransition)
    {
        // The thumbnail shakes around the same middle height at which PlaceThumbnail put it.
        const float y = WheelScreenHeight() / 2.0f;
        if (m_pThumbnail)
            m_pThumbnail->SetY(y + m_pTransitions->GetValue(m_ThumbnailShake) * 5.0f);
        if (m_pTransitions->IsEnded(m_ThumbnailShake))
        {
            m_pTransitions->DeleteTransition(m_ThumbnailShake);
            m_ThumbnailShake = InvalidTransition;
            if (m_pThumbnail)
                m_pThumbnail->SetY(y);
        }
    }
}

// Advances the state machine once per frame. Waiting states leave the switch by break and add the
// frame's time below; a change of state returns instead, so the new state starts at zero. The
// limit is tested before the time is added, so a wait ends on the frame after the sum reaches it.
void CDailyChallengeScreen::ProcessState(float deltaSeconds)
{
    switch (m_State)
    {
    case Spinning:
        if (m_StateTime < SpinSeconds)
            break;
        if (m_pSpinAnimation)
            m_pSpinAnimation->SetVisible(false);
        if (m_pThumbnail)
            m_pThumbnail->SetVisible(true);
        ShowMapTitle();
        PlaySound("CHALLENGE_STOP");
        PlaySound("CHALLENGE_OPEN");
        StartRevealShake();
        PlayDoor(1.0f);
        EnterState(Revealing);
        return;
    case Revealing:
        if (m_StateTime < RevealSeconds)
            break;
        EnterState(Ready);
        m_pPlayButton->SetActive(true);
        m_pPlayButton->SetDisabled(false);
        // A locked draw keeps its button disabled, while an unlocked one loses the spinning label
        // and can now sell a respin.
        m_pSpinButton->SetDisabled(m_bLocked);
        if (!m_bLocked)
            m_pSpinButton->SetLabelText(Text(WheelSpinText));
        return;
    case Ready:
        if (!m_bLocked)
            ShowPriceBadge();
        m_bPriceShown = true;
        return;
    case Respinning:
        if (m_StateTime < RespinSeconds)
            break;
        PlaySound("CHALLENGE_SHUT");
        // Resets the state to Spinning, and by now the door has shut over the old map and towers
        // before they are replaced.
        StartSpin();
        return;
    default:
        return;
    }
    m_StateTime += deltaSeconds;
}

void CDailyChallengeScreen::Process(const GameTime& time)
{
    CPuffetsBaseScreen::Process(time);
    if (!m_pRoot)
        return;
    m_pRoot->ProcessRecursive(time);
    ProcessShakes();
    ProcessState(time.deltaSeconds);
}

// While a popup or the shop is open as a child screen, the widgets beneath it must not react to
// the same taps.
void CDailyChallengeScreen::ProcessInput(const GameTime& time)
{
    if (m_pRoot && GetChildren().empty())
        ProcessButtonsInput(m_pRoot.get(), time);
}

void CDailyChallengeScreen::Draw()
{
    // The widgets are drawn before the base class, so whatever that draws lies on top of them.
    if (m_pRoot)
        m_pRoot->Draw(true);
    CPuffetsBaseScreen::Draw();
}

// Acts as a tap on the close button, with the same analytics, unless a child screen is open.
void CDailyChallengeScreen::BackButtonPressed()
{
    CPuffetsBaseScreen::BackButtonPressed();
    if (!GetChildren().empty() || !m_pCloseButton)
        return;
    // When a loading screen is already up, the player is on the way out, and a second transition
    // must not be started.
    if (m_pSystemPointers && m_pSystemPointers->m_pScreenManager &&
        m_pSystemPointers->m_pScreenManager->FindChildScreen("LoadingScreen"))
        return;
    SButtonCB callback;
    ButtonPressed(m_pCloseButton, callback);
}

void CDailyChallengeScreen::Uninit()
{
    // The root doubles as the mark of a completed Init, so a repeated call, or one before Init,
    // changes nothing.
    if (!m_pRoot)
        return;
    CObserver<CZedezoMoneyUpdated>::Unsubscribe(m_pEventManager);
    if (m_pTransitions)
    {
        m_pTransitions->DeleteTransition(m_ScreenShake);
        m_pTransitions->DeleteTransition(m_ThumbnailShake);
    }
    m_ScreenShake = m_ThumbnailShake = InvalidTransition;
    // A non-null thumbnail means its texture is in use, so this test has to come before the
    // pointer is cleared below.
    if (m_pThumbnail)
        RenderSystem::UnloadTexture(m_ThumbnailName);
    m_pRoot->DestroyChildren();
    m_pRoot.reset();
    // These pointed into the tree just destroyed. Clearing them lets HandleEvent return early and
    // makes ShowPriceBadge build a new badge after another Init.
    m_pThumbnail = nullptr;
    m_pMoneyButton = nullptr;
    m_pPriceBadge = nullptr;
    m_pPriceText = nullptr;
    CPuffetsBaseScreen::Uninit();
}
