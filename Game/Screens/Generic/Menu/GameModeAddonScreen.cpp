/*
 * Lets the player switch fast track, reverse and classic on or off for a chosen game, then starts
 * it. Init copies the incoming game packet, fills in the switches from the profile and builds the
 * buttons; each toggle then writes both packet and profile. Play may first pass through a
 * saved-game question, an extreme fee and the shop, all child popups that report back through
 * ButtonPressed and ChildScreenClosed. Three pieces of state hold this together: m_bGameStarting,
 * m_WaitingButton and m_bFastTrackPurchase. A path that ends without a game must clear what it
 * set, or Play or the back button stays blocked.
 */
#include "Game/Screens/Generic/Menu/GameModeAddonScreen.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/CoopHostPrivateGameScreenData.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Generic/Menu/BuyPopup.h"
#include "Game/Screens/Generic/Menu/GameModeAddonScreenPacket.h"
#include "Game/Screens/Generic/Menu/GameRewardDisplay.h"
#include "Game/Screens/NewGamePacket.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <utility>

namespace
{
// Text ids passed to Text(). The separator is the character group mark for prices, fetched by id
// so that it follows the language.
enum AddoneAddonText : uint32_t
{
    AddonSeparatorText = 2,
    AddonSavedGameTitle = 96,
    AddonSavedGameText = 97,
    AddonFastTrackTitle = 138,
    AddonFastTrackBody = 139,
    AddonRankLockText = 417,
    AddonPopupTitle = 486,
};

// The button that shows the chosen game, by game mode (and difficulty in the standard game).
struct AddonSChosenGameButton
{
    const char* name;
    const char* icon;
    const char* label;
    uint32_t description;
};
// Indexed directly by difficulty, so the rows must keep the order of the difficulty values.
constexpr AddonSChosenGameButton AddonDifficultyButtons[] = {
    {"Easy", "easy_icon", "LOC_GM_Easy", 1403},
    {"Medium", "medium_icon", "LOC_GM_Medium", 1404},
    {"Hard", "hard_icon", "LOC_GM_Hard", 1405},
    {"Zarodazeze", "zarodazeze_icon", "LOC_GM_Zarodazeze", 1406}};
// Indexed by the distance from Vuraravori, so the rows must follow the order of the game modes
// from there to Sandbox.
constexpr AddonSChosenGameButton AddonGameModeButtons[] = {
    {"Apopalypse", "apopalypse_icon", "LOC_GM_Vuraravori", 1407},
    {"Deflation", "deflation_icon", "LOC_GM_Deflation", 1408},
    {"Sandbox", "sandbox_icon", "LOC_GM_Sandbox", 1409}};

// The special modes win over the difficulty: a mode one past Vuraravori gives index 1, the
// Deflation row, whatever the difficulty is. Any other mode is shown by its difficulty, and a
// difficulty outside Easy to Zarodazeze falls back to Medium instead of reading past the table.
const AddonSChosenGameButton& AddonChosenGameButton(const SGameScreenPacket& packet)
{
    if (packet.gameMode >= CGameProfile::Vuraravori && packet.gameMode <= CGameProfile::Sandbox)
        return AddonGameModeButtons[packet.gameMode - CGameProfile::Vuraravori];
    const bool known = packet.difficulty >= EasyDifficulty && packet.difficulty <= ZarodazezeDifficulty;
    return AddonDifficultyButtons[known ? packet.difficulty : MediumDifficulty];
}

constexpr const char* AddonButtonSheet = "newshared";
constexpr const char* AddonButtonSprite = "newshared_button";
constexpr const char* AddonIconSheet = "map_select";
constexpr const char* AddonMoneyIcon = "money_icon";
constexpr const char* AddonCrossSprite = "large_cross";
constexpr const char* AddonLightSprite = "newshared_button_light";
constexpr const char* AddonLampOffSprite = "newshared_lightOFF_small";
constexpr const char* AddonLampOnSprite = "newshared_lightON_small";
constexpr const char* AddonLabelFontName = "oetztype_24_black_stroke";
constexpr const char* AddonRewardFontName = "oetztype_22_black_stroke";
constexpr const char* AddonNoticeFontName = "oetztype_30_black_stroke";
constexpr const char* AddonPlayName = "Play";
constexpr const char* AddonShopName = "ShopPopUp";
constexpr const char* AddonInFrontend = "in_frontend";
// The row holds four buttons centred on x = 0, at -1.5, -0.5, 0.5 and 1.5 times this spacing:
// -165, -55, 55 and 165. The mode button above uses the first of these, so it lines up with fast
// track.
constexpr float AddonRowSpacing = 110.0f;
constexpr float AddonRowY = 48.0f;
constexpr CVec2 AddonModeButtonPlace(-1.5f * AddonRowSpacing, -50.0f);
constexpr CVec2 AddonDescriptionPlace(-110.0f, -50.0f);
constexpr float AddonDescriptionWidth = 310.0f;
constexpr CVec2 AddonLightPlace(20.0f, -8.0f);
constexpr float AddonLockTextY = 13.0f;
} // namespace

CGameModeAddonScreen::CGameModeAddonScreen(CGameSystemPointers* pointers)
    : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CGameModeAddonScreen::~CGameModeAddonScreen() = default;

void CGameModeAddonScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, AddonIconSheet);
    for (const char* font : {AddonNoticeFontName, AddonLabelFontName, AddonRewardFontName})
        StartUsingAsset(CAssetBag::Font, font);
}

CPlayerProfileV1& CGameModeAddonScreen::Profile() const
{
    return *m_pSystemPointers->m_pPlayerProfile;
}

std::string CGameModeAddonScreen::Text(uint32_t id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

// A label with no translation is shown as it stands, so a missing key is visible on the button and
// not blank.
std::string CGameModeAddonScreen::LabelText(const std::string& label) const
{
    return m_pLoc && m_pLoc->HasText(label) ? m_pLoc->GetText(label) : label;
}

bool CGameModeAddonScreen::IsFastTrackAvailable() const
{
    return ::IsFastTrackAvailable(m_GamePacket.gameMode, m_bExtreme, m_bCoop, m_bMastery);
}

// Both the light and its lit lamp have to be visible. A locked row hides the light but leaves the
// lamp's own flag alone, so the lamp by itself could still report on.
bool CGameModeAddonScreen::IsLampOn(eAddon addon) const
{
    const SAddonRow& row = m_Addons[addon];
    return row.light && row.light->IsVisible() && row.onLamp && row.onLamp->IsVisible();
}

// The order matters. The button style must be set before any button is made, ReadPacket must run
// before the reward and the mode button that depend on the packet, and the row must exist before
// the Refresh calls dress it.
void CGameModeAddonScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_pLabelFont = m_pFontManager ? m_pFontManager->GetFont(AddonLabelFontName) : nullptr;
    m_pRewardFont = m_pFontManager ? m_pFontManager->GetFont(AddonRewardFontName) : nullptr;
    m_pNoticeFont = m_pFontManager ? m_pFontManager->GetFont(AddonNoticeFontName) : nullptr;
    m_ButtonRowLayout = SButtonRowLayout{CVec2(0.0f, 0.0f), CVec2(AddonRowSpacing, 80.0f), 4};
    m_ButtonStyle.buttonSheet = AddonButtonSheet;
    m_ButtonStyle.iconSheet = AddonIconSheet;
    m_ButtonStyle.font = m_pLabelFont;
    m_ButtonStyle.colour = GameColours::LightBlue;
    ReadPacket(data);
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    ComputeReward();
    CreateModeButton();
    CreateAddonRow();
    CreateTitleFromLoc(AddonPopupTitle);
    CreateCloseButton(CloseName);
    if (m_bExtreme)
        AddExtremeNotice();
    RefreshFastTrack();
    RefreshRankAddon(m_Addons[ReverseAddon], m_GamePacket.reverseEnabled);
    RefreshRankAddon(m_Addons[ClassicAddon], m_GamePacket.classicEnabled);
    // Looked up once here and kept. PressPlay relies on it to decide whether to ask, and answering
    // Yes clears it along with the save itself.
    m_bSaveExisted = CGameProfile::HasValidSave(m_pSystemPointers->m_pFileIO, StandardGame);
}

// Works on a copy, so toggling never alters the caller's packet. Without a usable packet it logs
// and goes on with a default game, every flag false.
void CGameModeAddonScreen::ReadPacket(const IScreenData* data)
{
    const auto* packet = dynamic_cast<const SGameModeAddonScreenPacket*>(data);
    if (!packet || !packet->gamePacket)
        SKY_LOG("%s opened without a game: it offers a Medium game on no track", GetName());
    m_GamePacket = packet && packet->gamePacket ? *packet->gamePacket : SGameScreenPacket();
    m_bExtreme = packet && packet->isExtreme;
    m_bCoop = packet && packet->isCoop;
    m_bMastery = packet && packet->isMastery;
    m_MasteryLevel = packet ? packet->masteryLevel : 0;
    const CPlayerProfileV1& profile = Profile();
    // Availability depends on the mode and on the extreme, co-op and mastery flags, so those are
    // read first. A fast track left active in the profile is not carried into a game that cannot
    // have it.
    m_GamePacket.fastTrackEnabled = IsFastTrackAvailable() && profile.FastTrackActive;
    m_GamePacket.reverseEnabled = profile.m_bReverseActive;
    m_GamePacket.classicEnabled = profile.m_bClassicActive;
    m_GamePacket.masteryEnabled = m_bMastery;
    // Clamped before the cast: a level of -1 becomes 0, where a bare cast to unsigned would make
    // it 4294967295. Outside mastery the level is 0 whatever was sent.
    m_GamePacket.masteryLevel = m_bMastery ? static_cast<uint32_t>(std::max(m_MasteryLevel, 0)) : 0;
}

// The progress is looked up under a key that includes co-op and mastery, so the same map can have
// a separate record for each. ReplayReward then adjusts the plain win reward by that record, the
// difficulty and the extreme flag.
void CGameModeAddonScreen::ComputeReward()
{
    const SMapProgress* progress =
        Profile().GetMapProgress(TrackProgressKey(m_GamePacket.mapName, m_bCoop, m_bMastery));
    m_Reward = ReplayReward(WinReward(m_pSystemPointers, m_GamePacket.modeFiles, m_bExtreme), progress,
                            m_GamePacket.difficulty, m_bExtreme);
}

// Hides the base version to translate the label and to add a cross in its own overlay slot.
// RefreshFastTrack uses that slot for a game that rules fast track out, apart from the padlock
// that means not yet unlocked.
CMainButton* CGameModeAddonScreen::AddLockableButton(const std::string& name, const std::string& sprite,
                                                     const std::string& icon, const std::string& label,
                                                     float x, float y)
{
    CMainButton* button = CPopupScreenBase::AddLockableButton(name, sprite, icon, LabelText(label), x, y);
    button->AddOverlaySprite(CMainButton::CrossSlot, FindButtonFrame(AddonIconSheet, AddonCrossSprite), 0.0f,
                             0.0f);
    return button;
}

CMainButton* CGameModeAddonScreen::AddAnimatedButton(const std::string& name, const std::string& sprite,
                                                     const std::string& icon, const std::string& label,
                                                     float x, float y)
{
    return CPopupScreenBase::AddAnimatedButton(name, sprite, icon, LabelText(label), x, y);
}

void CGameModeAddonScreen::CreateModeButton()
{
    const AddonSChosenGameButton& chosen = AddonChosenGameButton(m_GamePacket);
    // The style is read when a button is made, so the offset is set first. Here it lifts the label
    // above the icon; CreateAddonRow sets the opposite sign for its own buttons.
    m_ButtonStyle.labelOffset = CVec2(0.0f, -35.0f);
    m_pModeButton = AddAnimatedButton(chosen.name, AddonButtonSprite, chosen.icon, chosen.label,
                                      AddonModeButtonPlace.x, AddonModeButtonPlace.y);
    m_pDescription = new CTextObject(AddonDescriptionPlace, m_pLabelFont, Text(chosen.description));
    m_pDescription->SetWrapWidth(true, AddonDescriptionWidth);
    m_pDescription->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    AddButton(m_pDescription, nullptr);
    // Rewards are drawn for the standard mode alone; the other modes stop at the name and
    // description.
    if (m_GamePacket.gameMode != CGameProfile::Standard)
        return;
    const SRewardLook look{m_pRewardFont, m_pLoc, FindButtonFrame(AddonIconSheet, AddonMoneyIcon),
                           m_pTextureManager};
    AddWinRewardTexts(*m_pModeButton, look, m_Reward, m_bExtreme, 32.0f, 48.0f);
    if (m_GamePacket.collectibleReward > 0)
        AddCollectibleAmount(*m_pModeButton, look, Profile(),
                             static_cast<uint32_t>(m_GamePacket.collectibleReward), 71.0f);
}

void CGameModeAddonScreen::CreateAddonRow()
{
    m_ButtonStyle.labelOffset = CVec2(0.0f, 35.0f);
    m_Addons[FastTrackAddon] = CreateAddonButton("FastTrack", "fast_tracks_icon", "LOC_CHOOSE_GAME_FastTrack",
                                                 -1.5f * AddonRowSpacing);
    m_Addons[ReverseAddon] = CreateAddonButton("Reverse", "reverse_tracks_icon", "LOC_CHOOSE_GAME_Reverse",
                                               -0.5f * AddonRowSpacing);
    m_Addons[ClassicAddon] =
        CreateAddonButton("Classic", "classic_icon", "LOC_CHOOSE_GAME_Classic", 0.5f * AddonRowSpacing);
    // The icon offset is meant for Play only and is put back straight after, since m_ButtonStyle
    // is shared by whatever button is created next.
    m_ButtonStyle.iconOffset = CVec2(3.0f, 0.0f);
    m_pPlayButton = AddLockableButton(AddonPlayName, AddonButtonSprite, "play_icon", "LOC_CHOOSE_GAME_Play",
                                      1.5f * AddonRowSpacing, AddonRowY);
    m_ButtonStyle.iconOffset = CVec2(0.0f, 0.0f);
    // Disabled for the whole life of the popup, as nothing that decides availability changes after
    // ReadPacket. A fast track that is available but not bought stays enabled, because pressing it
    // opens the purchase.
    if (!IsFastTrackAvailable())
        m_Addons[FastTrackAddon].button->SetDisabled(true);
}

CGameModeAddonScreen::SAddonRow CGameModeAddonScreen::CreateAddonButton(const char* name, const char* icon,
                                                                        const char* label, float x)
{
    SAddonRow row;
    row.button = AddLockableButton(name, AddonButtonSprite, icon, label, x, AddonRowY);
    row.light =
        row.button->AddSprite(FindButtonFrame(AddonButtonSheet, AddonLightSprite), SPRITE_ALIGN_CENTRE,
                              SPRITE_ALIGN_CENTRE, AddonLightPlace.x, AddonLightPlace.y);
    // The lit lamp must come last: each pass overwrites row.onLamp, and the last one is what
    // ShowAddon switches. The unlit lamp is never toggled and stays as the light's other child.
    for (const char* lamp : {AddonLampOffSprite, AddonLampOnSprite})
    {
        auto* sprite = new CSprite(FindButtonFrame(AddonButtonSheet, lamp), false, 0.0f, 0.0f);
        row.light->AddChild(sprite);
        row.onLamp = sprite;
    }
    return row;
}

void CGameModeAddonScreen::AddExtremeNotice()
{
    const SRewardLook look{m_pLabelFont, m_pLoc, FindButtonFrame(AddonIconSheet, AddonMoneyIcon),
                           m_pTextureManager};
    CBasePositionableObject* notice = MakeExtremeNotice(look, m_pNoticeFont, 0.0f);
    notice->SetXY(0.0f, 20.0f);
    AddObject(notice, nullptr, true, 0);
}

// The look of an unlocked row. It also undoes what the locked look set, the hidden light and the
// visible padlock, so it can follow a purchase directly.
void CGameModeAddonScreen::ShowAddon(SAddonRow& row, bool on)
{
    row.button->SetColour(on ? GameColours::White : GameColours::MidGrey, AllCorners);
    row.button->SetOverlayVisible(CMainButton::PadlockSlot, false);
    row.light->SetVisible(true);
    row.onLamp->SetVisible(on);
}

// Draws one of three states: locked with a price, unavailable with a cross, or a normal switch. It
// runs from Init and again after the purchase, which is when the price has to disappear.
void CGameModeAddonScreen::RefreshFastTrack()
{
    SAddonRow& row = m_Addons[FastTrackAddon];
    // Unavailable is not counted as locked, so no price is offered for a game that could not use
    // the fast track.
    const bool locked = IsFastTrackAvailable() && !Profile().FastTrackUnlocked;
    if (locked)
    {
        row.button->SetColour(GameColours::Grey, AllCorners);
        row.button->SetOverlayVisible(CMainButton::PadlockSlot, true);
        row.light->SetVisible(false);
        // Made once and kept, so refreshing a locked row again does not stack a second price on
        // the button.
        if (!m_pFastTrackPrice)
        {
            m_pFastTrackPrice = row.button->AddText(
                m_pLabelFont,
                "$" + StringHelper::FormatNumberWithSeparator(FastTrackPrice, Text(AddonSeparatorText)),
                GameColours::Green, 0.0f, AddonLockTextY);
            m_pFastTrackPrice->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
            m_pFastTrackPriceIcon =
                row.button->AddSprite(FindButtonFrame(AddonIconSheet, AddonMoneyIcon), SPRITE_ALIGN_CENTRE,
                                      SPRITE_ALIGN_CENTRE, -24.0f, 18.0f);
        }
        return;
    }
    for (CBasePositionableObject* price : {static_cast<CBasePositionableObject*>(m_pFastTrackPrice),
                                           static_cast<CBasePositionableObject*>(m_pFastTrackPriceIcon)})
        if (price)
            price->SetVisible(false);
    if (!IsFastTrackAvailable())
        m_GamePacket.fastTrackEnabled = false;
    ShowAddon(row, m_GamePacket.fastTrackEnabled);
    // Comes after ShowAddon, which deals with the padlock but leaves the cross alone.
    row.button->SetOverlayVisible(CMainButton::CrossSlot, !IsFastTrackAvailable());
}

// Reverse and classic are opened by rank and not by money. The needed rank itself is enough: at
// AddonRank the switch shows, one below it the padlock and the text naming the rank.
void CGameModeAddonScreen::RefreshRankAddon(SAddonRow& row, bool on)
{
    if (Profile().Rank >= AddonRank)
    {
        ShowAddon(row, on);
        return;
    }
    row.button->SetColour(GameColours::Grey, AllCorners);
    row.button->SetOverlayVisible(CMainButton::PadlockSlot, true);
    row.light->SetVisible(false);
    if (!row.lockText)
        row.lockText = row.button->AddText(
            m_pLabelFont, StringHelper::FormatDataPattern(Text(AddonRankLockText), AddonRank),
            GameColours::White, 0.0f, AddonLockTextY);
}

// The pointers are cleared after the base has shut down. A null price and a null lockText are also
// what makes the Refresh methods create those texts anew if Init runs again.
void CGameModeAddonScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    m_pModeButton = nullptr;
    m_pDescription = nullptr;
    m_Addons = {};
    m_pPlayButton = nullptr;
    m_pFastTrackPrice = nullptr;
    m_pFastTrackPriceIcon = nullptr;
}

void CGameModeAddonScreen::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // The back button closes this popup only when nothing else is going on: no child open, no
    // opening or closing under way, buttons on show and no game being started.
    if (!HasOpenChildScreen() && m_iState == POPUP_STATIC && !m_bButtonsHidden && !m_bGameStarting)
    {
        if (m_pInput)
            m_pInput->Reset();
        ClosePopup();
    }
}

// Receives the presses of this popup's own buttons and also those of the child popups, which were
// given this screen as their listener. Dispatch is by name, so a new button needs a name that
// differs from the ones tested here.
void CGameModeAddonScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    const std::string& name = button->GetName();
    if (button == m_pCloseButton || name == CloseName)
    {
        if (m_pInput)
            m_pInput->Reset();
        ClosePopup();
    }
    else if (name == "FastTrack")
        ToggleFastTrack();
    else if (name == "Reverse")
        ToggleRankAddon(ReverseAddon);
    else if (name == "Classic")
        ToggleRankAddon(ClassicAddon);
    else if (name == AddonPlayName)
        PressPlay();
    else if (name == CConfirmationScreen::YesName)
    {
        m_WaitingButton.clear();
        // A new game over a saved one: the game screen would resume what it finds.
        CGameProfile::DeleteSave(m_pSystemPointers->m_pFileIO, StandardGame);
        // Cleared before StartGame, so that if the start is held up, say by a fee the player
        // cannot pay, the next press of Play goes ahead without asking again.
        m_bSaveExisted = false;
        StartGame();
    }
    else if (name == CConfirmationScreen::NoName)
        m_WaitingButton.clear();
    else if (name == CConfirmationScreen::OkName)
        m_bGameStarting = false;
    else if (name == CBuyPopupBase::BuyName && m_bFastTrackPurchase)
        BuyFastTrack();
    else if (name == CBuyPopupBase::CloseName)
        m_bFastTrackPurchase = false;
}

void CGameModeAddonScreen::ToggleFastTrack()
{
    if (!IsFastTrackAvailable())
        return;
    if (!Profile().FastTrackUnlocked)
    {
        // Set before the popup opens so that its Buy press is recognised. If the popup cannot be
        // opened the flag is taken back and the buttons return, otherwise the screen would be left
        // with nothing to press.
        m_bFastTrackPurchase = true;
        HideButtonsThen(
            [this]
            {
                const SBuyPopupData data(
                    this, false, AddonFastTrackTitle, SBuyPopupData::ZedezoMoneyCurrency,
                    "$" + StringHelper::FormatNumberWithSeparator(FastTrackPrice, Text(AddonSeparatorText)),
                    nullptr, Text(AddonFastTrackBody), false);
                if (!OpenInGamePopup(this, m_ScreenTable, CBuyPopupBase::ScreenName, m_pSystemPointers,
                                     &data))
                {
                    m_bFastTrackPurchase = false;
                    ShowButtonsAgain();
                }
            });
        return;
    }
    // The packet is flipped first and then copied to the profile, so both agree: the packet drives
    // this game, the profile sets the switch for the next time the popup opens.
    m_GamePacket.fastTrackEnabled = !m_GamePacket.fastTrackEnabled;
    Profile().FastTrackActive = m_GamePacket.fastTrackEnabled;
    ShowAddon(m_Addons[FastTrackAddon], m_GamePacket.fastTrackEnabled);
}

void CGameModeAddonScreen::ToggleRankAddon(eAddon addon)
{
    // The locked buttons are not disabled, so the rank is checked here again and a press below it
    // does nothing.
    if (Profile().Rank < AddonRank)
        return;
    const bool reverse = addon == ReverseAddon;
    // A reference into the packet, so the flip changes the game's setting itself. Any addon other
    // than reverse is handled as classic.
    bool& on = reverse ? m_GamePacket.reverseEnabled : m_GamePacket.classicEnabled;
    on = !on;
    (reverse ? Profile().m_bReverseActive : Profile().m_bClassicActive) = on;
    ShowAddon(m_Addons[addon], on);
}

void CGameModeAddonScreen::BuyFastTrack()
{
    CPopupScreenBase* buy = FindChildPopup(CBuyPopupBase::ScreenName);
    CPlayerProfileV1& profile = Profile();
    // When the money is short nothing is unlocked and m_bFastTrackPurchase stays set, so that Buy
    // works again once the player is back from the shop.
    if (!profile.SpendZedezoMoney(FastTrackPrice, "Fast Track Mode", AddonInFrontend))
    {
        // The shop opens over the question, which comes back once the shop has closed.
        if (buy)
            buy->HideAllButtons([this, buy](int32_t) { OpenZedezoMoneyShop(buy, this, false); });
        return;
    }
    // Unlock first, then save, so the saved profile holds both the payment and what it bought. The
    // switch itself is not touched: fastTrackEnabled keeps its value and the row now shows it.
    profile.FastTrackUnlocked = true;
    SavePlayerProfileOf(m_pSystemPointers);
    RefreshFastTrack();
    if (m_pEventManager)
        m_pEventManager->SendEvent(new CZedezoMoneyUpdated(profile.ZedezoMoney));
    if (buy)
        buy->ClosePopup();
    m_bFastTrackPurchase = false;
}

void CGameModeAddonScreen::PressPlay()
{
    // Ignores a second press while a game is starting or the saved-game question is still
    // unanswered.
    if (m_bGameStarting || !m_WaitingButton.empty())
        return;
    // The question is asked only where starting would replace a saved standard game. Sandbox and
    // co-op skip it, as does a profile with no valid save.
    if (!m_bSaveExisted || m_GamePacket.gameMode == CGameProfile::Sandbox || m_bCoop)
    {
        StartGame();
        return;
    }
    m_WaitingButton = AddonPlayName;
    HideButtonsThen(
        [this]
        {
            const SConfirmationScreenData data(this, Text(AddonSavedGameTitle), Text(AddonSavedGameText));
            if (!OpenInGamePopup(this, m_ScreenTable, CConfirmationScreen::ScreenName, m_pSystemPointers,
                                 &data))
            {
                m_WaitingButton.clear();
                ShowButtonsAgain();
            }
        });
}

// The game screen is made before the fee is taken, so a screen that cannot be made costs the
// player nothing. The packet is finalised after the fee, with the switches as they stand at that
// moment. Co-op makes no game screen here and hands the packet to its host popup.
void CGameModeAddonScreen::StartGame()
{
    m_bGameStarting = true;
    std::unique_ptr<CPuffetsBaseScreen> screen;
    if (!m_bCoop)
    {
        screen.reset(
            MakeScreenFromTable(m_ScreenTable, GameScreenName, CurrentParadigm(), m_pSystemPointers));
        if (!screen)
        {
            SKY_LOG("%s: \"%s\" cannot be made; no game starts and nothing is spent", GetName(),
                    GameScreenName);
            m_bGameStarting = false;
            ShowButtonsAgain();
            return;
        }
    }
    // Returns with m_bGameStarting still set, because the shop is opening in place of the game.
    // ChildScreenClosed clears it when the shop closes.
    if (m_bExtreme && !TakeExtremeFee())
        return;
    FinaliseNewGamePacket(m_GamePacket, m_GamePacket.fastTrackEnabled, m_GamePacket.reverseEnabled,
                          m_GamePacket.classicEnabled, m_pSystemPointers);
    if (m_bCoop)
        OpenCoopHost();
    else
        OpenGameScreen(std::move(screen));
}

bool CGameModeAddonScreen::TakeExtremeFee()
{
    CPlayerProfileV1& profile = Profile();
    if (!profile.SpendZedezoMoney(ExtremeFee, "Extreme Map: " + m_GamePacket.mapName, AddonInFrontend))
    {
        OpenShop();
        if (m_pInput)
            m_pInput->Reset();
        return false;
    }
    SavePlayerProfileOf(m_pSystemPointers);
    if (m_pEventManager)
        m_pEventManager->SendEvent(new CZedezoMoneyUpdated(profile.ZedezoMoney));
    return true;
}

// Opens over the buy popup if there is one, otherwise over this screen. In the second case a shop
// that does not open leaves no child to close later, so the flag and the buttons are restored on
// the spot.
void CGameModeAddonScreen::OpenShop()
{
    CPopupScreenBase* buy = FindChildPopup(CBuyPopupBase::ScreenName);
    if (buy)
        buy->HideAllButtons([this, buy](int32_t) { OpenZedezoMoneyShop(buy, this, false); });
    else
        HideButtonsThen(
            [this]
            {
                if (OpenZedezoMoneyShop(this, this, false) == eShopOpened::None)
                {
                    m_bGameStarting = false;
                    ShowButtonsAgain();
                }
            });
}

// m_bGameStarting stays set while the host popup is open. It is cleared here if that popup fails
// to open, and in ChildScreenClosed if it closes without a match.
void CGameModeAddonScreen::OpenCoopHost()
{
    HideButtonsThen(
        [this]
        {
            SCoopHostPrivateGameScreenData data;
            data.gamePacket = m_GamePacket;
            if (!OpenInGamePopup(this, m_ScreenTable, CoopHostScreenName, m_pSystemPointers, &data))
            {
                m_bGameStarting = false;
                ShowButtonsAgain();
            }
        });
}

void CGameModeAddonScreen::OpenGameScreen(std::unique_ptr<CPuffetsBaseScreen> screen)
{
    STransitionScreenData settings;
    settings.targetLoads = true;
    // The loading screen gets its own copy of the packet, so the game does not depend on this
    // popup staying alive.
    OpenThroughLoadingScreen(m_pSystemPointers->m_pScreenManager, m_pSystemPointers, std::move(screen),
                             std::make_unique<SGameScreenPacket>(m_GamePacket), std::move(settings));
    ResetOpenPopupCount();
}

// Runs the step at once if the buttons are already hidden, as after the saved-game question;
// otherwise it waits until they are gone. Every step that fails to open something must call
// ShowButtonsAgain, since nothing else would bring them back.
void CGameModeAddonScreen::HideButtonsThen(std::function<void()> step)
{
    if (m_bButtonsHidden)
        step();
    else
        HideAllButtons([step = std::move(step)](int32_t) { step(); });
}

// May be called freely: it does nothing when the buttons are already shown, when the popup is
// closing or when another child is still open, which will trigger it again on closing.
void CGameModeAddonScreen::ShowButtonsAgain()
{
    if (m_bButtonsHidden && m_iState != POPUP_CLOSING && !HasOpenChildScreen())
        ShowAllButtons();
}

void CGameModeAddonScreen::ChildScreenClosed(const std::string& name, bool hidden)
{
    // Back from the shop after a fee it could not pay, or from a co-op match not made: the game may be
    // played or left again.
    if ((name == AddonShopName || name == CoopHostScreenName) && !hidden)
        m_bGameStarting = false;
    // After Yes in the confirmation m_bGameStarting is set, so the buttons stay hidden while the
    // game or shop opens; after No they return. The info box brings them back even when it was
    // only hidden.
    const bool shown =
        (!hidden &&
         (name == CBuyPopupBase::ScreenName || name == CoopHostScreenName || name == AddonShopName)) ||
        name == CInfoBoxPopUp::ScreenName || (name == CConfirmationScreen::ScreenName && !m_bGameStarting);
    if (shown)
        ShowButtonsAgain();
}
