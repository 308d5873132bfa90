// The menu's top bar and its opening: a fade from black, the intro over the sky, the intro lifting away while
// the village rises, and the top bar popping in item by item.
#include "Game/Screens/MainMenu/MainMenuScreen_Phone.h"

#include "BaseApplication/Input.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/NewSashNotification.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/CompoundSpriteButton.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "IAP/StoreInterface.h"
#include "Math/MathHelper.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>

namespace
{
constexpr CRGBA VillageRankFillColour{137, 233, 12, 255};
constexpr CRGBA VillageRankTextColour{65, 175, 248, 255};
// The menu font's em is 20 points; the rank is written at 14 to sit inside the 16-point bar.
constexpr float VillageRankTextScale = 0.7f;
// ShowSpecial looks this key up in the specials manager; a modifier of exactly 1.0 puts the sale
// layout below on the upgrade shop.
constexpr int32_t VillageSaleSpecial = 113;
constexpr const char* VillageSaleBuildingFile = "upgrades_building_compoundsprite_sale.json";
// Each top-bar item waits its turn, then springs to full size.
constexpr float TopBarPopStagger = 0.2f;
constexpr float TopBarPopSeconds = 0.2f;
// The sash of the play building pulses this long after the opening.
constexpr float VillageSashPulseDelay = 0.5f;
} // namespace

// Has to run before SetUpOpening, which uses the bar and both buttons without null checks. The
// fill and the text are children of the bar and are destroyed with it in DeleteOwnedObjects, so
// the two raw pointers must not be deleted on their own.
void CMainMenuScreen_Phone::BuildTopBar()
{
    const float w = ScreenWidth();
    m_pRankBar = std::make_unique<CSprite>(m_pTextureManager->GetSpriteInfoPtr(SharedSheetName, "probar_bg"),
                                           false, 0.0f, 0.0f);
    // Half the height plus 5 leaves a gap of 5 points above the bar: one 16 points high is centred
    // at y 13. Rounding keeps it on whole points.
    m_pRankBar->SetXY(MathHelper::Round(w / 2.0f), MathHelper::Round(m_pRankBar->GetHalfH() + 5.0f));
    // The fill starts a point inside the bar's left edge.
    m_pRankFill = new CSprite(m_pTextureManager->GetSpriteInfoPtr(SharedSheetName, "probar_fill"), false,
                              1.0f - m_pRankBar->GetHalfW(), 0.0f);
    // Aligned by its left edge, the fill grows only to the right when the rank handler scales it
    // in x.
    m_pRankFill->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    m_pRankFill->SetColour(VillageRankFillColour, CColouredQuad::AllCorners);
    m_pRankFill->SetParent(m_pRankBar.get());
    m_pRankText = new CTextObject(CVec2(0.0f, -2.0f), m_pMainFont, "");
    m_pRankText->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
    m_pRankText->SetScale(VillageRankTextScale, VillageRankTextScale);
    m_pRankText->SetColour(VillageRankTextColour, CColouredQuad::AllCorners);
    m_pRankText->SetParent(m_pRankBar.get());
    // The bar's fill and its text as every rank change sets them.
    CRankUpdated rank;
    // The handler reads the profile and not the event, so an empty event will do. The qualified
    // name calls the base class's version directly, without virtual dispatch.
    CMainMenuScreen::HandleEvent(&rank);

    // This is the purchases flag, not the m_bShopAvailable that IsShopAvailable reads. Both
    // buttons are created with its value at this moment.
    const bool storeOpen = m_pStore && m_pStore->m_bPurchasesEnabled;
    m_pTokensButton.reset(CreateTokensButton(this, storeOpen, 0));
    m_pZedezoMoneyButton.reset(CreateZedezoMoneyButton(this, storeOpen, "ZedezoMoney", true));
}

// Puts each part of the opening in its starting state and creates the transitions paused, so that
// no lift, rise or pop begins before StartLift and PopInTopBar resume them.
void CMainMenuScreen_Phone::SetUpOpening()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float h = ScreenHeight();
    m_IntroState = IntroFade;
    m_FadeTime = 0.0f;
    m_pIntro = std::make_unique<CCompoundSprite>(
        CVec2(static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2)),
        m_pTextureManager->LoadCompound(GetLayoutFolder(), IntroFile, false), nullptr);
    m_pIntro->SetAnimationTime(0.0001f);
    // Centred on the layout's width and height but sized by the full ones, so the black spans the
    // full extent of the screen.
    m_pFadeQuad = std::make_unique<CColouredQuad>(
        static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2),
        static_cast<float>(screen.fullWidth), static_cast<float>(screen.fullHeight));
    m_pFadeQuad->SetColour(0, 0, 0, 255, CColouredQuad::AllCorners);

    // Adds the steps in the order given and hands back the id of the paused transition. The ids
    // are kept in members because DeleteOwnedObjects has to delete them.
    const auto paused = [&](std::initializer_list<CTransitionStep> steps)
    {
        const TRANS_ID id = m_pTransitions->CreateTransition(0, true);
        for (const CTransitionStep& step : steps)
            m_pTransitions->AddStep(id, step.type, step.start, step.end, step.duration);
        m_pTransitions->PauseTransition(id);
        return id;
    };
    const auto step = [](TRANSITION_TYPE type, float start, float end, float duration)
    {
        CTransitionStep made;
        made.type = type;
        made.start = start;
        made.end = end;
        made.duration = duration;
        return made;
    };
    // The second step starts at 0.4, where the first one ends, so the lift does not jump. Together
    // they take 1.2 seconds.
    m_LiftTransition =
        paused({step(TRANSITION_QUAD_IN, 0.0f, 0.4f, 1.0f), step(TRANSITION_QUAD_OUT, 0.4f, 1.0f, 0.2f)});
    // Holds at 0 for 0.2 seconds and then rises for 0.8, so it ends after 1.0 second, ahead of the
    // lift.
    m_RiseTransition =
        paused({step(TRANSITION_LINEAR, 0.0f, 0.0f, 0.2f), step(TRANSITION_BACK_OUT, 0.0f, 1.0f, 0.8f)});

    // The village and its scenery start a screen lower.
    PositionLayers(true, true, h);
    // The lift uses the same sum with a dip that starts at h, so its first frame finds the arrows
    // where they already stand. With h at 320 they wait at 480.
    m_pPreviousArrow->SetY(h / 2.0f + h);
    m_pNextArrow->SetY(h / 2.0f + h);
    for (CPlayerCurrencyButton* button : {m_pTokensButton.get(), m_pZedezoMoneyButton.get()})
    {
        button->SetButtonScale(true, 0.0f, 0.0f);
        button->SetVisible(false);
    }
    m_pRankBar->SetScale(0.0f, 0.0f);
    m_pRankBar->SetVisible(false);
    // m_CurrentIndex must be a valid index whenever there are titles. PopInTopBar shows this title
    // again.
    if (!m_Titles.empty())
        m_Titles[m_CurrentIndex]->HideImmediately();
    // The tokens button first, the rank bar next, the zedezo money last; the fourth (the title) with the
    // first.
    for (size_t j = 0; j < m_PopTransitions.size(); ++j)
        m_PopTransitions[j] =
            paused({step(TRANSITION_LINEAR, 0.0f, 0.0f, static_cast<float>(j % 3) * TopBarPopStagger),
                    step(TRANSITION_BACK_OUT, 0.0f, 1.0f, TopBarPopSeconds)});
}

// Advances the opening by one frame. The states run from IntroFade through IntroPlaying and
// IntroLift to IntroRunning, which lands in the default case and does nothing here.
void CMainMenuScreen_Phone::ProcessOpening(const GameTime& time)
{
    switch (m_IntroState)
    {
    case IntroFade:
        m_FadeTime += time.deltaSeconds;
        // The clamp to 1 keeps a long last frame from taking the alpha below zero, which would
        // wrap in the 8-bit cast. Halfway through the fade 127.5 is cut to 127.
        m_pFadeQuad->SetAlpha(static_cast<uint8_t>(static_cast<int32_t>(
                                  MathHelper::Lerp(255.0f, 0.0f, std::min(m_FadeTime / FadeSeconds, 1.0f)))),
                              CColouredQuad::AllCorners);
        if (m_FadeTime >= FadeSeconds)
        {
            m_pFadeQuad->SetVisible(false);
            m_IntroState = IntroPlaying;
            // The intro's own animation is started here and those of its nested sprites by
            // RestartAnimations, which leaves the sprite it is given alone.
            if (CAnimationSystem* animation = m_pIntro->GetAnimation())
                animation->PlayTo(animation->GetLength() - 0.0001f);
            RestartAnimations(m_pIntro.get(), false);
        }
        break;
    case IntroPlaying:
        // An intro whose layout has no animation goes straight to the lift instead of waiting for
        // a pause that cannot come.
        if (!m_pIntro->GetAnimation() || m_pIntro->GetAnimation()->GetState() == ANIMATION_PAUSED)
            StartLift();
        break;
    case IntroLift:
    {
        const float h = ScreenHeight();
        const float lift = m_pTransitions->GetValue(m_LiftTransition);
        const float rise = m_pTransitions->GetValue(m_RiseTransition);
        // At a lift of 0.4 the intro's centre is at 1.0 h and its alpha is 0.6.
        m_pIntro->SetY(MathHelper::Lerp(0.5f * h, 1.75f * h, lift));
        m_pIntro->SetAlpha(MathHelper::Lerp(1.0f, 0.0f, lift), CColouredQuad::AllCorners);
        const float dip = MathHelper::Lerp(h, 0.0f, rise);
        PositionLayers(true, true, dip);
        m_pPreviousArrow->SetY(h / 2.0f + dip);
        m_pNextArrow->SetY(h / 2.0f + dip);
        // The state stays IntroLift after both have ended, so PopInTopBar runs once a frame until
        // it calls FinishOpening.
        if (m_pTransitions->IsEnded(m_LiftTransition) && m_pTransitions->IsEnded(m_RiseTransition))
            PopInTopBar();
        break;
    }
    default:
        break;
    }
}

// The range check relies on the order of the intro states in their enum: IntroPlaying has to come
// before IntroLift.
void CMainMenuScreen_Phone::ProcessOpeningInput()
{
    // The fade takes no input; a release during the intro skips to the lift.
    if (m_IntroState >= IntroPlaying && m_IntroState < IntroLift && m_pInput->TouchHasFlags(0, TOUCH_ENDED))
    {
        StartLift();
        // Without the reset, the release that skipped the intro could also count as a tap on the
        // menu.
        m_pInput->Reset();
    }
}

// Both transitions have to resume together, because the rise's wait of 0.2 seconds is meant to
// count from the start of the lift.
void CMainMenuScreen_Phone::StartLift()
{
    m_IntroState = IntroLift;
    m_pTransitions->ResumeTransition(m_LiftTransition);
    m_pTransitions->ResumeTransition(m_RiseTransition);
}

// Runs every frame once the lift is over. The first call resumes the four transitions; later calls
// find them no longer paused and only copy their values to the items.
void CMainMenuScreen_Phone::PopInTopBar()
{
    for (TRANS_ID pop : m_PopTransitions)
        if (m_pTransitions->IsPaused(pop))
            m_pTransitions->ResumeTransition(pop);
    const float tokens = m_pTransitions->GetValue(m_PopTransitions[0]);
    m_pTokensButton->SetButtonScale(false, tokens, tokens);
    m_pTokensButton->SetVisible(true);
    m_pTokensButton->SetExtraScale(-tokens, -tokens);
    const float rank = m_pTransitions->GetValue(m_PopTransitions[1]);
    m_pRankBar->SetScale(rank, rank);
    m_pRankBar->SetVisible(true);
    const float money = m_pTransitions->GetValue(m_PopTransitions[2]);
    m_pZedezoMoneyButton->SetButtonScale(false, money, money);
    m_pZedezoMoneyButton->SetVisible(true);
    m_pZedezoMoneyButton->SetExtraScale(money, -money);
    // The fourth transition has no delay and ends after 0.2 seconds, while this method runs on
    // until 0.6. The check for a fully hidden title keeps Show from being called on each of those
    // frames.
    if (m_pTransitions->IsEnded(m_PopTransitions[3]) && !m_Titles.empty() &&
        m_Titles[m_CurrentIndex]->IsFullyHidden())
        m_Titles[m_CurrentIndex]->Show();
    // The money button has the longest delay, so its end is the end of the whole bar. Its final
    // scale has already been set above.
    if (m_pTransitions->IsEnded(m_PopTransitions[2]))
        FinishOpening();
}

// IntroRunning unlocks the join popup and the pending purchases. Start skips its specials and
// statistics while the opening runs, so they are done here instead.
void CMainMenuScreen_Phone::FinishOpening()
{
    m_IntroState = IntroRunning;
    m_pIntro->SetVisible(false);
    m_pInput->Reset();
    ShowStartupPopups(true);
    RefreshSpecials();
    SubmitMedalStatistics();
    // The sash is revealed only if the village stands at the game selection building; otherwise it
    // goes on waiting.
    if (m_pGameSelectionSash && !m_Buildings.empty() &&
        m_Buildings[WrapBuildingIndex(m_NearestIndex, static_cast<int32_t>(m_Buildings.size()))]->GetName() ==
            GameSelectionName &&
        m_pGameSelectionSash->IsWaitingToReveal())
        m_pGameSelectionSash->PlayReveal(VillageSashPulseDelay);
}

// The base class decides whether there is a banner at all. On false the offer members are left
// untouched.
bool CMainMenuScreen_Phone::ShowSpecial(const SSpecial* special)
{
    if (!CMainMenuScreen::ShowSpecial(special))
        return false;
    const float h = ScreenHeight();
    // Button and glow are placed in multiples of the button's width, so they keep their corner at
    // any size: 100 points wide gives x 55 and y -75.
    const float size = m_pOfferButton->GetScaledW();
    m_pOfferButton->SetXY(0.55f * size, -0.75f * size);
    // The glow is there only when its layout loaded.
    if (m_pOfferGlow)
        m_pOfferGlow->SetXY(0.55f * size, -0.75f * size);
    // The vertices are refreshed first so that the width belongs to the current text. The text
    // group's x depends on it: a label 100 points wide gives 93 for types 152 and 153, and 60 by
    // default.
    m_pOfferLabel->RefreshVertices();
    const float label = std::max(0.0f, m_pOfferLabel->GetScaledW());
    float large = -1.0f; // the banner's scale on large phones, for the promotions
    switch (special->type)
    {
    case 152:
    case 153:
        m_pOfferGroup->SetXY(20.0f, h + 5.0f);
        m_pOfferTextGroup->SetXY(0.55f * label + 38.0f, -0.28f * size);
        break;
    // This type leaves the text group where the base class put it.
    case 206:
        m_pOfferGroup->SetXY(30.0f, h - 5.0f);
        large = 0.85f;
        break;
    case 203:
        m_pOfferGroup->SetXY(40.0f, h);
        m_pOfferTextGroup->SetXY(70.0f, MathHelper::Round(-0.3f * size));
        large = 1.0f;
        break;
    default:
        m_pOfferGroup->SetXY(0.0f, h + 5.0f);
        m_pOfferTextGroup->SetXY(0.55f * label + 5.0f, -0.28f * size);
        break;
    }
    // Types that left the value negative keep the scale they already have. Process multiplies
    // m_OfferScale by the pulse each frame.
    if (large > 0.0f)
    {
        const CScreenInfo& screen = *CScreenInfo::GetInstance();
        const bool largePhone = screen.tablet == 0 && ScreenWidth() / screen.contentScale >=
                                                          static_cast<float>(screen.wideLayoutThreshold);
        m_OfferScale = largePhone ? large : 0.75f;
    }
    if (m_pStore && m_pStore->m_bPurchasesEnabled && m_pUpgradeShopBuilding &&
        CSpecialsManager::GetInstance()->GetModifier(VillageSaleSpecial) == 1.0f)
        m_pUpgradeShopBuilding->SetCompound(
            m_pTextureManager->LoadCompound(GetLayoutFolder(), VillageSaleBuildingFile, false), true, true);
    return true;
}
