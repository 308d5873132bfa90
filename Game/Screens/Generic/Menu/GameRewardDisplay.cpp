/*
 * Works out what a won game pays and puts it on menu buttons. WinReward gives the base amount,
 * ReplayReward reduces it for a difficulty already won, and FormatWinReward makes the text that
 * AddWinRewardTexts shows. The same extreme flag has to go through the whole chain, because it
 * selects the currency, the replay factor and the look. The functions keep no state of their own:
 * what they create is added as children of the button or notice, so each call adds another set.
 */
#include "Game/Screens/Generic/Menu/GameRewardDisplay.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/GameRuleFactory.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/NewGamePacket.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cmath>

namespace
{
constexpr uint32_t RewardSeparatorText = 2;
constexpr uint32_t RewardWordText = 487;
constexpr uint32_t RewardXPSuffixText = 3106;
constexpr uint32_t RewardExtremeTitle = 494;
constexpr uint32_t RewardExtremeFee = 495;
constexpr uint32_t RewardExtremePays = 496;
constexpr float RewardReplayFactor = 0.4f;
constexpr float RewardExtremeReplayFactor = 0.2f;
constexpr const char* RewardLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* RewardCollectibleIconLayout = "map_reward_1_icon.json";
// The icon sits left of the button's middle and the amount starts right of it, so these two
// offsets form a pair: moving one alone opens a gap or makes them overlap.
constexpr float RewardRewardIconX = -8.0f;
constexpr float RewardRewardAmountX = 10.0f;

std::string RewardLocText(const CLoc* loc, uint32_t id)
{
    return loc ? loc->GetText(id) : std::string();
}

// An event's folder of icon layouts comes from the server: only a folder of the game's own layouts.
bool RewardIsLayoutFolder(const std::string& folder)
{
    // The prefix includes its closing slash, so "Assets/JSON/UILayoutOld/" fails. The prefix alone
    // is not enough: "Assets/JSON/UILayout/../x/" starts correctly but climbs out again, so two
    // dots in a row are refused wherever they stand.
    return folder.starts_with(RewardLayoutFolder) && folder.find("..") == std::string::npos &&
           folder.find('\\') == std::string::npos;
}
} // namespace

uint32_t WinReward(CGameSystemPointers* pointers, const std::vector<std::string>& modeFiles, bool extreme)
{
    return extreme ? GetXPRewardForMode(pointers, modeFiles)
                   : GetZedezoMoneyRewardForMode(pointers, modeFiles);
}

uint32_t ReplayReward(uint32_t reward, const SMapProgress* progress, int32_t difficulty, bool extreme)
{
    // No progress record means no earlier win, so the full reward is due. The medals are tested as
    // bits: a medal of another difficulty does not reduce this one.
    if (!progress || (progress->GetMedals() & MedalOfDifficulty(difficulty)) == 0)
        return reward;
    const float factor = extreme ? RewardExtremeReplayFactor : RewardReplayFactor;
    // For a reward of 1234 the product is about 493.6, which pays 493; on an extreme track it is
    // about 246.8, which pays 246.
    return static_cast<uint32_t>(std::trunc(static_cast<float>(reward) * factor));
}

std::string FormatWinReward(uint32_t reward, bool extreme, const CLoc* loc)
{
    const std::string grouped =
        StringHelper::FormatNumberWithSeparator(reward, RewardLocText(loc, RewardSeparatorText));
    // The suffix is joined on directly, so any space before it has to be part of the localised
    // text. The dollar sign is fixed and not localised.
    return extreme ? grouped + RewardLocText(loc, RewardXPSuffixText) : "$" + grouped;
}

void AddWinRewardTexts(CMainButton& button, const SRewardLook& look, uint32_t reward, bool extreme,
                       float labelY, float amountY)
{
    if (!extreme)
        button.AddSprite(look.moneyIcon, SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE, RewardRewardIconX,
                         amountY);
    button.AddText(look.font, RewardLocText(look.loc, RewardWordText), GameColours::BrightGold, 0.0f, labelY);
    // An extreme amount has no icon beside it and stays at x 0; a money amount is shifted to 10.
    // The returned text is kept because its alignment is still to be changed for the money case.
    CTextObject* amount = button.AddText(look.font, FormatWinReward(reward, extreme, look.loc),
                                         extreme ? GameColours::LightBlue : GameColours::Green,
                                         extreme ? 0.0f : RewardRewardAmountX, amountY);
    // Beside the money icon the amount reads on from its right.
    if (!extreme)
        amount->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
}

CBasePositionableObject* MakeExtremeNotice(const SRewardLook& look, const std::shared_ptr<CFont>& titleFont,
                                           float titleY)
{
    // The notice is returned without a parent, so the caller has to attach it or delete it. Only
    // the title's height can be chosen; the other two lines are fixed 14 units apart.
    auto* notice = new CBasePositionableObject();
    auto* title =
        new CTextObject(CVec2(0.0f, titleY), titleFont, RewardLocText(look.loc, RewardExtremeTitle));
    auto* fee = new CTextObject(CVec2(0.0f, 27.0f), look.font, RewardLocText(look.loc, RewardExtremeFee));
    fee->SetColour(GameColours::Green, 0);
    if (look.moneyIcon)
    {
        // As a child of the fee text, the icon is placed relative to it. Its x comes from the
        // text's scaled width, so a longer translation pushes it further left, and the fee must
        // exist before it can be measured.
        auto* money = new CSprite(look.moneyIcon, false, -fee->GetScaledW(), 0.0f);
        money->SetXAlignment(SPRITE_ALIGN_RIGHT);
        fee->AddChild(money);
    }
    auto* pays = new CTextObject(CVec2(0.0f, 41.0f), look.font, RewardLocText(look.loc, RewardExtremePays));
    pays->SetColour(GameColours::LightBlue, 0);
    for (CTextObject* text : {title, fee, pays})
        notice->AddChild(text);
    return notice;
}

void AddCollectibleAmount(CMainButton& button, const SRewardLook& look, const CPlayerProfileV1& profile,
                          uint32_t amount, float y)
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    // The cast gives null for an unknown ID and also for an event of another kind, so both end in
    // the assertion below, as does a missing event manager.
    const auto* event = events ? dynamic_cast<const CZLT5SpecialEvents::CollectibleEvent*>(
                                     events->FindEventByID(profile.LastCollectibleEventPopup))
                               : nullptr;
    if (!SKY_ASSERT(event != nullptr, "Collectible event not found!!!"))
        return;
    const std::string& folder = event->uiLayoutLocation;
    // The folder is checked before the texture manager sees it. A refused folder, a missing
    // texture manager and a failed load all give null and share the logged branch below.
    SCompoundSprite* layout = RewardIsLayoutFolder(folder) && look.textures
                                  ? look.textures->LoadCompound(folder, RewardCollectibleIconLayout, false)
                                  : nullptr;
    if (layout)
        button.AddChild(new CCompoundSprite(CVec2(RewardRewardIconX, y), layout, nullptr));
    else
        SKY_LOG("Couldnt find a sprite image for this reward amount (%s)",
                folder + RewardCollectibleIconLayout);
    button.AddText(look.font, StringHelper::Format("x%d", static_cast<int32_t>(amount)), GameColours::Green,
                   RewardRewardAmountX, y);
}
