/*
 * Shows a reward flying from a start point to a currency display. Init parents an icon and an
 * amount text to one moving object and prepares two paused transitions, which Start releases.
 * Process then turns their values into scale and position each frame until the flight ends, when
 * Arrive publishes the profile's balance and the screen asks to be closed. Uninit undoes what Init
 * built.
 */
#include "Game/Screens/Generic/Menu/CurrencyRewardScreen.h"

#include "Events/EventManager.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace
{
constexpr const char* RewardSheet = "shared_sheet";
constexpr const char* RewardFont = "oetztype_30_black_stroke";
} // namespace

CCurrencyRewardScreen::CCurrencyRewardScreen(CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(ScreenName, pointers)
{
}

void CCurrencyRewardScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    StartUsingAsset(CAssetBag::Texture, RewardSheet);
    StartUsingAsset(CAssetBag::Font, RewardFont);
    // A null or foreign packet makes the cast yield null, so m_Data keeps its defaults and the
    // screen still runs.
    if (const auto* packet = dynamic_cast<const SCurrencyRewardScreenData*>(data))
        m_Data = *packet;
    else
        SKY_LOG("%s opened without its packet", ScreenName);
    m_Flying.SetXY(m_Data.startPosition);
    const bool tokens = m_Data.currencyKind == SCurrencyRewardScreenData::Tokens;
    SSpriteInfo* icon = m_pTextureManager
                            ? m_pTextureManager->GetSpriteInfoPtr(
                                  RewardSheet, tokens ? "tokens_icon_shared" : "zedezo_money_icon_shared")
                            : nullptr;
    m_pIcon = new CSprite(icon, false, 0.0f, 0.0f);
    // The moving object carries the icon and text, so one position and one scale serve both; the
    // member pointers are only handles to its children.
    m_Flying.AddChild(m_pIcon);
    const std::string amount = StringHelper::FormatNumberWithSeparator(m_Data.amount, ThousandsSeparator());
    m_pText =
        new CTextObject(CVec2(0.0f, 0.0f), m_pFontManager ? m_pFontManager->GetFont(RewardFont) : nullptr,
                        tokens ? amount : "$" + amount);
    m_pText->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    m_pText->SetColour(tokens ? GameColours::Gold : GameColours::Green, 0);
    m_Flying.AddChild(m_pText);
    if (!m_pTransitions)
        return;
    // A pause, the move, a hold at the display.
    m_Flight = m_pTransitions->CreateTransition(0, true);
    // The steps last 0.5 + 1 + 0.5 = 2 seconds, and their value is the share of the path covered.
    m_pTransitions->AddStep(m_Flight, TRANSITION_LINEAR, 0.0f, 0.0f, 0.5f);
    m_pTransitions->AddStep(m_Flight, TRANSITION_QUAD_IN_OUT, 0.0f, 1.0f, 1.0f);
    m_pTransitions->AddStep(m_Flight, TRANSITION_LINEAR, 1.0f, 1.0f, 0.5f);
    m_pTransitions->PauseTransition(m_Flight);
    m_PopIn = m_pTransitions->CreateTransition(0, true);
    // The pop-in takes 0.2 seconds, so it finishes within the flight's opening pause; the back-out
    // curve overshoots full size briefly before settling at 1.
    m_pTransitions->AddStep(m_PopIn, TRANSITION_BACK_OUT, 0.0f, 1.0f, 0.2f);
    m_pTransitions->PauseTransition(m_PopIn);
    m_Flying.SetScale(0.0f, 0.0f);
}

void CCurrencyRewardScreen::Start()
{
    CPuffetsBaseScreen::Start();
    if (!m_pTransitions)
        return;
    m_pTransitions->ResumeTransition(m_Flight);
    m_pTransitions->ResumeTransition(m_PopIn);
}

void CCurrencyRewardScreen::Process(const GameTime& time)
{
    // A valid id implies a transition manager, because Init creates ids only after checking for
    // one.
    if (m_PopIn != InvalidTransition && !m_pTransitions->IsPaused(m_PopIn))
    {
        const float scale = m_pTransitions->GetValue(m_PopIn);
        m_Flying.SetScale(scale, scale);
        // Pausing the finished pop-in makes the test above fail from now on, leaving the final
        // scale in place.
        if (m_pTransitions->IsEnded(m_PopIn))
            m_pTransitions->PauseTransition(m_PopIn);
    }
    // Without a transition manager there is no flight to wait for, so the screen closes on its
    // first frame.
    if (m_Flight == InvalidTransition)
    {
        KillScreen(this);
        return;
    }
    if (!m_pTransitions->IsEnded(m_Flight))
    {
        const float along = m_pTransitions->GetValue(m_Flight);
        // Linear blend: from (100, 200) to (300, 100), a value of 0.5 gives (200, 150).
        m_Flying.SetXY(m_Data.startPosition + (m_Data.targetPosition - m_Data.startPosition) * along);
        return;
    }
    Arrive();
    KillScreen(this);
}

void CCurrencyRewardScreen::Arrive()
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    const bool tokens = m_Data.currencyKind == SCurrencyRewardScreenData::Tokens;
    // A given display is written directly and no event is sent. It is used only when the flight
    // ends, so it must still exist then.
    if (m_Data.targetDisplay)
    {
        const std::string separator = ThousandsSeparator();
        m_Data.targetDisplay->SetAmountText(
            tokens
                ? StringHelper::FormatNumberWithSeparator(static_cast<uint32_t>(profile->Tokens), separator)
                : "$" + StringHelper::FormatNumberWithSeparator(profile->ZedezoMoney, separator));
        return;
    }
    if (!m_pEventManager)
        return;
    // Whoever shows tokens hears of them too.
    if (tokens)
        m_pEventManager->SendEvent(new CTokensUpdated(profile->Tokens));
    m_pEventManager->SendEvent(new CZedezoMoneyUpdated(profile->ZedezoMoney));
}

void CCurrencyRewardScreen::Draw()
{
    m_Flying.Draw(true);
}

void CCurrencyRewardScreen::Uninit()
{
    // This destroys the icon and text, so both handles are cleared at once.
    m_Flying.DestroyChildren();
    m_pIcon = nullptr;
    m_pText = nullptr;
    if (m_pTransitions)
        for (TRANS_ID* id : {&m_Flight, &m_PopIn})
            if (*id != InvalidTransition)
                m_pTransitions->DeleteTransition(*id);
    // Resetting the ids keeps a repeated Uninit from deleting the same transitions twice.
    m_Flight = m_PopIn = InvalidTransition;
    CPuffetsBaseScreen::Uninit();
}
