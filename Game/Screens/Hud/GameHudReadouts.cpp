/*
 * Keeps the round, cash and lives texts in step with the game and moves them between the left and
 * right side of the HUD. UpdateReadouts compares the profile with the cached values and rebuilds
 * just the texts whose value changed. A side change sets m_bReadoutsRight and clears the caches,
 * so the next update rebuilds the texts, and that rebuild is what gives them the new alignment and
 * icon gap.
 */
#include "Game/Screens/Hud/GameHudScreen.h"

#include "Game/Factories/GameRules.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/GameScreen.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/StringHelper.h"

#include <cmath>

namespace
{
constexpr uint32_t FirstRoundText = 241;
constexpr uint32_t RoundText = 242;
constexpr uint32_t OdysseyRoundText = 255;
// A text stands this far from its icon: after it on the left, before it on the right.
constexpr float TextAfterIcon = 10.0f;
constexpr float TextBeforeIcon = -12.0f;
} // namespace

void CGameHudScreen_Phone::UpdateReadouts()
{
    const CGameProfile* game = m_pGameScreen ? m_pGameScreen->GetGameProfile() : nullptr;
    if (!game)
        return;
    const auto round = static_cast<uint32_t>(game->m_CurrentRound);
    // The Rebuild methods use their text without a null check, so the check has to be made here
    // before each call.
    if (m_pRoundText && round != m_CachedRound)
        RebuildRoundText(round);
    if (m_pCashText && game->m_Cash != m_CachedCash)
        RebuildCashText(game->m_Cash);
    if (m_pLivesText && static_cast<double>(game->m_Health) != m_CachedLives)
        RebuildLivesText(game->m_Health);
}

void CGameHudScreen_Phone::RebuildRoundText(uint32_t round)
{
    m_CachedRound = round;
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    const auto shown = static_cast<int32_t>(round);
    std::string value;
    // A boss game shows a blank in place of the round, yet the round is still cached above, so the
    // text is not rebuilt on every update.
    if (m_Packet.gameType == BossGame)
        value = " ";
    else if (round == 0)
        value = text(FirstRoundText);
    else if (m_Packet.gameType == OdysseyGame)
    {
        const CGameRules* rules = m_pGameScreen->GetGameRules();
        value =
            StringHelper::Format("%s %d/%d", text(OdysseyRoundText), shown, rules ? rules->TargetRound : 0);
    }
    else
        value = StringHelper::FormatDataPattern(text(RoundText), shown);
    m_pRoundText->SetAlignment(m_bReadoutsRight ? SPRITE_ALIGN_RIGHT : SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    SetText(*m_pRoundText, value);
}

void CGameHudScreen_Phone::RebuildCashText(double cash)
{
    m_CachedCash = cash;
    if (m_pCashIcon)
        PlaceTextBeside(*m_pCashText, *m_pCashIcon);
    // The format alone would round to nearest and show 649.7 as 650, more than the player has.
    // Taking the floor first shows 649.
    SetText(*m_pCashText, StringHelper::Format("%.0f", std::floor(cash)));
}

// Lives print as a whole number however many there are.
void CGameHudScreen_Phone::RebuildLivesText(int32_t lives)
{
    m_CachedLives = static_cast<double>(lives);
    if (m_pLivesIcon)
        PlaceTextBeside(*m_pLivesText, *m_pLivesIcon);
    SetText(*m_pLivesText, StringHelper::Format("%d", lives));
}

void CGameHudScreen_Phone::SetText(CTextObject& text, const std::string& value)
{
    UpdateTextObject(&text, value);
    ++m_TextRebuilds;
}

// The icons are children of their group, so their own x and y are relative to its anchor. The
// texts are separate objects and need the icon's place on the screen.
CVec2 CGameHudScreen_Phone::AbsolutePoint(const CBasePositionableObject& object)
{
    const CVec3 position = object.GetAbsolutePosition();
    return {position.x, position.y};
}

// An icon at x 100 puts the text at 110, growing rightwards, or at 88, growing leftwards when
// mirrored. Either way a longer number extends away from the icon.
void CGameHudScreen_Phone::PlaceTextBeside(CTextObject& text, const CSprite& icon)
{
    const CVec2 at = AbsolutePoint(icon);
    text.SetXY(at.x + (m_bReadoutsRight ? TextBeforeIcon : TextAfterIcon), at.y);
    text.SetAlignment(m_bReadoutsRight ? SPRITE_ALIGN_RIGHT : SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
}

void CGameHudScreen_Phone::MoveReadoutsRight()
{
    // Draw reads this flag as well and leaves out the HUD buttons while it is set.
    m_bReadoutsRight = true;
    m_bButtonsHidden = false;
    PlaceReadouts(1);
}

void CGameHudScreen_Phone::RestoreLayout()
{
    m_bReadoutsRight = false;
    m_bButtonsHidden = false;
    PlaceReadouts(0);
}

// Side 0 is the left, 1 the mirror on the right. Every text is rewritten once at the next
// refresh, which aligns it to the new side.
void CGameHudScreen_Phone::PlaceReadouts(size_t side)
{
    auto placeGroup = [side](CBasePositionableObject* group, CSprite* icon, const CVec2& anchor)
    {
        if (!group || !icon)
            return;
        group->SetXY(anchor);
        // Taking the absolute value first makes repeated calls harmless: an icon offset of 10
        // becomes -10 on the right however often that side is chosen, and 10 again on the left.
        const float x = std::fabs(icon->GetX());
        icon->SetX(side == 0 ? x : -x);
    };
    placeGroup(m_pCashGroup.get(), m_pCashIcon, m_Layout.CashAnchor[side]);
    placeGroup(m_pLivesGroup.get(), m_pLivesIcon, m_Layout.LivesAnchor[side]);
    if (m_pBuyCashLives)
        m_pBuyCashLives->SetXY(m_Layout.BuyCashLivesCentre[side]);
    if (m_pRoundText)
        m_pRoundText->SetXY(m_Layout.RoundText[side]);
    // This puts the text exactly on its icon. The gap beside the icon is added by PlaceTextBeside
    // when the text is next rebuilt.
    if (m_pCashText && m_pCashIcon)
        m_pCashText->SetXY(AbsolutePoint(*m_pCashIcon));
    if (m_pLivesText && m_pLivesIcon)
        m_pLivesText->SetXY(AbsolutePoint(*m_pLivesIcon));
    // These values stand for nothing shown yet. Ordinary rounds, cash and lives differ from them,
    // so the next UpdateReadouts rebuilds the texts even if the game's numbers have not moved.
    m_CachedRound = NoRound;
    m_CachedCash = -1.0;
    m_CachedLives = -1.0;
}
