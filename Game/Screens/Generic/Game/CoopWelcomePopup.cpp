/*
 * Builds its whole content once, in Init, from the game packet handed over in the popup data and
 * the two player names in the game profile. The reward goes through GetShownReward, which lowers
 * it when the medal is already won, and then GetRewardText, which words it. Without a packet the
 * title and the OK button are still made, so the popup can be closed. After Init the class merely
 * reacts to OK and to the back button.
 */
#include "Game/Screens/Generic/Game/CoopWelcomePopup.h"

#include "Game/Factories/GameRuleFactory.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/TrackKeys.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/InGamePopupData.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace
{
constexpr uint32_t WelcomeTitleText = 472;
constexpr uint32_t WelcomeWinRewardText = 219;
constexpr uint32_t WelcomeThousandsSeparatorText = 2;
constexpr const char* WelcomeHeadingFont = "oetztype_36";
constexpr const char* WelcomeNameFont = "oetztype_24";
constexpr const char* WelcomeRewardFont = "oetztype_30_black_stroke";
constexpr const char* WelcomeSharedSheet = "shared_sheet";
const CRGBA WelcomeRewardColour{94, 214, 0, 255};
constexpr float WelcomePlayerX = 120.0f;

// Whether the co-op record holds the medal of the difficulty; nothing for an unknown one.
std::optional<bool> WelcomeHasDifficultyMedal(const SMapProgress* record, int32_t difficulty)
{
    // Keeps the index into medals within its four entries.
    if (difficulty < 0 || difficulty > 3)
        return std::nullopt;
    // No record means the map has no co-op progress, so the medal is simply not won. That differs
    // from the unknown difficulty above, which gives no answer at all.
    if (!record)
        return false;
    // The order has to follow the difficulty numbers: 0 reads the bronze medal, 2 the gold one.
    const bool medals[] = {record->HasBronze, record->HasSilver, record->HasGold, record->HasZarodazeze};
    return medals[difficulty];
}
} // namespace

CCoopWelcomePopup::CCoopWelcomePopup(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
    m_bInputToLayers = true;
    m_bProcessLayers = true;
}

std::string CCoopWelcomePopup::Text(uint32_t id) const
{
    // Without localisation every text is empty, and so are the formats built on it.
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

void CCoopWelcomePopup::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // The fonts are taken into use before the texts below ask the font manager for them.
    for (const char* font : {WelcomeHeadingFont, WelcomeNameFont, WelcomeRewardFont})
        StartUsingAsset(CAssetBag::Font, font);
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = WelcomeSharedSheet;
    CreateTitleFromLoc(WelcomeTitleText);
    // The cast gives null both for missing data and for data of another type; the map, players and
    // reward are then left out.
    const auto* welcome = dynamic_cast<const SCoopWelcomePopup*>(data);
    const SGameScreenPacket* packet = welcome ? welcome->Packet : nullptr;
    auto font = [this](const char* name) { return m_pFontManager ? m_pFontManager->GetFont(name) : nullptr; };
    if (packet)
    {
        auto* heading = new CBasePositionableObject();
        heading->SetXY(0.0f, -80.0f);
        // Without localisation the raw map name stands in, while the difficulty line below stays
        // empty. An unknown difficulty also leaves that line empty.
        const std::string mapName =
            m_pLoc ? m_pLoc->GetText(StringHelper::Format("LOC_MAP_%s", packet->mapName)) : packet->mapName;
        heading->AddChild(new CTextObject(CVec2(0.0f, -10.0f), font(WelcomeHeadingFont), mapName));
        const char* difficulty = GameKindName(GameDifficultyNames, packet->difficulty);
        const std::string difficultyText =
            difficulty && m_pLoc ? m_pLoc->GetText(std::string("LOC_GM_") + difficulty) : std::string();
        heading->AddChild(new CTextObject(CVec2(0.0f, 10.0f), font(WelcomeHeadingFont), difficultyText));
        AddObject(heading, nullptr, true, 1);

        const CGameProfile* record = m_pSystemPointers->m_pGameProfile;
        const std::string local = record ? record->m_LocalPlayerName : std::string();
        const std::string partner = record ? record->m_PartnerName : std::string();
        // Index 0 is the host. On the host's device the local name goes left; on the joining
        // device the partner's name does, so both screens show the same order.
        const bool joining = packet->localPlayerIndex != 0;
        AddPlayer(joining ? partner : local, -WelcomePlayerX, false);

        auto* reward = new CBasePositionableObject();
        reward->SetXY(0.0f, -30.0f);
        reward->AddChild(new CSprite(FindButtonFrame(WelcomeSharedSheet, "zedezo_money_icon_small_shared"), false, 0.0f, 10.0f));
        auto* amount = new CTextObject(font(WelcomeRewardFont), GetRewardText(GetShownReward(*packet)));
        amount->SetColour(WelcomeRewardColour, 0);
        reward->AddChild(amount);
        AddObject(reward, nullptr, true, 1);

        AddPlayer(joining ? local : partner, WelcomePlayerX, true);
    }
    m_pOkButton = AddLockableButton(OkName, "newshared_button", "new_icon_shared", "", 0.0f, 0.0f);
    // The layout has to be set before ArrangeButtons places the buttons by it.
    m_ButtonRowLayout.centre = CVec2(0.0f, 80.0f);
    m_ButtonRowLayout.spacing = CVec2(110.0f, 80.0f);
    m_ButtonRowLayout.perRow = 3;
    ArrangeButtons();
}

void CCoopWelcomePopup::AddPlayer(const std::string& name, float x, bool mirrored)
{
    auto* player = new CBasePositionableObject();
    player->SetXY(x, 0.0f);
    auto* picture = new CSprite(FindButtonFrame(WelcomeSharedSheet, "coop_zedezo_01"), false, 0.0f, 0.0f);
    // One picture serves both players; the negative scale flips it for the one on the right.
    if (mirrored)
        picture->SetScaleX(-1.0f);
    player->AddChild(picture);
    const std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(WelcomeNameFont) : nullptr;
    // The offset is measured from the picture, half its height plus 5, so the name stays clear of
    // it if the frame changes size.
    player->AddChild(new CTextObject(CVec2(0.0f, picture->GetHalfH() + 5.0f), font, name));
    AddObject(player, nullptr, true, 1);
}

uint32_t CCoopWelcomePopup::GetShownReward(const SGameScreenPacket& packet) const
{
    // The full reward follows from the packet's composed mode files, so those have to be filled in
    // before the popup is shown.
    const uint32_t reward = GetZedezoMoneyRewardForMode(m_pSystemPointers, packet.modeFiles);
    CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    // Co-op progress is kept under its own track name, so a medal won on the map alone does not
    // lower the reward. Without a profile the record is null and counts as not won.
    const SMapProgress* record = profile ? profile->GetMapProgress(GetCoopTrackName(packet.mapName)) : nullptr;
    const std::optional<bool> won = WelcomeHasDifficultyMedal(record, packet.difficulty);
    if (!won)
    {
        SKY_LOG("Unknown game difficulty: %d", packet.difficulty);
        return reward;
    }
    // The fraction is cut off, not rounded: a reward of 33 shows as 13 once the medal is won, from
    // 33 * 0.4 = 13.2.
    return *won ? static_cast<uint32_t>(static_cast<float>(reward) * WonAgainShare) : reward;
}

std::string CCoopWelcomePopup::GetRewardText(uint32_t reward) const
{
    // With "," as the separator 1250 becomes "$1,250", which is then put into the reward text as a
    // string.
    const std::string amount = "$" + StringHelper::FormatNumberWithSeparator(reward, Text(WelcomeThousandsSeparatorText));
    return StringHelper::Format(Text(WelcomeWinRewardText), amount);
}

void CCoopWelcomePopup::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (button && button->GetName() == OkName)
        ClosePopup();
}

void CCoopWelcomePopup::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // Back closes the popup only when it is at rest, with no child screen open and its buttons
    // showing, so it cannot cut into an animation or act behind a child.
    if (GetPopupState() == POPUP_STATIC && !HasOpenChildScreen() && !AreButtonsHidden())
        ClosePopup();
}
