/*
 * Runs the menu's village, an endlessly wrapping strip of buildings. Init builds the scenery,
 * buildings and titles and scrolls to the saved offset, Process moves everything and hands the
 * name title from one building to the next, and Draw layers it from sky to fade. The base's
 * processing flag can stop the per-frame work, while the opening state decides whether touches go
 * to the opening or to the village. m_NearestIndex follows the building at the middle of the
 * screen and is wrapped before it is used as a subscript; m_CurrentIndex is the wrapped index
 * whose title is up.
 */
#include "Game/Screens/MainMenu/MainMenuScreen_Phone.h"

#include "Events/EventManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/NewSashNotification.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameSelect/QuickPlayPuffets.h"
#include "Game/Screens/MainMenu/MainMenuScreenData.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/CompoundSpriteButton.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderSystem.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>

namespace
{
// Where the village stood when the menu last closed; a new menu opens there.
float VillageScrollX = 0.0f;
} // namespace

CMainMenuScreen_Phone::CMainMenuScreen_Phone(CGameSystemPointers* pointers) : CMainMenuScreen(pointers) {}

CMainMenuScreen_Phone::~CMainMenuScreen_Phone()
{
    // Uninit makes the same call, so after a normal close this is the second run and must find
    // nothing left to delete.
    DeleteVillage();
}

float CMainMenuScreen_Phone::ScreenWidth()
{
    return static_cast<float>(CScreenInfo::GetInstance()->width);
}

float CMainMenuScreen_Phone::ScreenHeight()
{
    return static_cast<float>(CScreenInfo::GetInstance()->height);
}

// Halves as an integer before converting, so a width of 1025 gives 512, not 512.5. The
// nearest-building lookups in Init and ButtonPressed use the same middle.
float CMainMenuScreen_Phone::HalfWidth()
{
    return static_cast<float>(CScreenInfo::GetInstance()->width / 2);
}

float CMainMenuScreen_Phone::HalfHeight()
{
    return static_cast<float>(CScreenInfo::GetInstance()->height / 2);
}

float CMainMenuScreen_Phone::GetSavedScrollX()
{
    return VillageScrollX;
}

// Changes only the stored offset; a village that is already open is not scrolled by this.
void CMainMenuScreen_Phone::SetSavedScrollX(float x)
{
    VillageScrollX = x;
}

void CMainMenuScreen_Phone::Init(const IScreenData* data)
{
    CMainMenuScreen::Init(data);
    CObserver<CTowerUnlockedEvent>::Subscribe(m_pEventManager);
    CObserver<SProfileRefreshedEvent>::Subscribe(m_pEventManager);
    // The cast gives null for a missing packet and for one of another type, so both open the menu
    // without the opening.
    const auto* packet = dynamic_cast<const SMainMenuScreenData*>(data);
    m_bOpening = packet && packet->fromSplash;

    // The welcome popup's pictures stay at hand until the player has seen it.
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (profile && !profile->HasViewedScreenHelp(WelcomeHelpName))
        StartUsingAsset(CAssetBag::Texture, WelcomeSheetName);
    StartUsingAsset(CAssetBag::Texture, GetMenuSheet());
    StartUsingAsset(CAssetBag::Texture, SharedSheetName);
    StartUsingAsset(CAssetBag::Texture, NewSharedSheetName);

    BuildScenery();
    BuildControls();
    BuildTopBar();
    CreateQuickPlayButton();
    BuildBuildings();
    BuildClouds();

    UpdateScreenPositions();
    // The saved offset has to be applied before the nearest building is looked up, or the first
    // title would belong to a building that is not in the middle.
    ScrollBy(VillageScrollX);
    m_NearestIndex = FindNearestBuilding(static_cast<float>(CScreenInfo::GetInstance()->width / 2)).index;
    m_CurrentIndex = WrapBuildingIndex(m_NearestIndex, static_cast<int32_t>(m_Buildings.size()));
    if (!m_Titles.empty())
        m_Titles[m_CurrentIndex]->ShowImmediately();
    // Building 0 is the one place where the menu opens without sliding the quick-play button in.
    if (m_CurrentIndex != 0 && m_pQuickPlay)
        m_pQuickPlay->AnimateIn();

    CreateOfferButton();
    // Without the opening the menu is interactive at once, so popups and specials start here. The
    // banner must exist by then, because RefreshSpecials hides it first.
    if (m_bOpening)
        SetUpOpening();
    else
    {
        ShowStartupPopups(false);
        RefreshSpecials();
    }
}

void CMainMenuScreen_Phone::Uninit()
{
    CMainMenuScreen::Uninit();
    CObserver<CTowerUnlockedEvent>::Unsubscribe(m_pEventManager);
    CObserver<SProfileRefreshedEvent>::Unsubscribe(m_pEventManager);
    // Comes after both unsubscriptions, so no tower or profile event can reach buildings that are
    // already deleted.
    DeleteVillage();
}

void CMainMenuScreen_Phone::Process(const GameTime& time)
{
    if (!m_bProcessingEnabled)
        return;
    CMainMenuScreen::Process(time);
    // Opening the play menu stops the menu until it closes again.
    if (!m_bProcessingEnabled)
        return;

    if (m_pIntro && m_IntroState != IntroRunning)
        m_pIntro->Process(time);
    for (CCompoundSprite* layer : {m_pSky.get(), m_pFarHills.get(), m_pHillBase.get()})
        if (layer)
            layer->Process(time);
    for (CSpriteButton* arrow : {m_pPreviousArrow.get(), m_pNextArrow.get()})
        if (arrow)
            arrow->Process(time);
    if (m_pQuickPlay)
        m_pQuickPlay->Process(time);
    for (CPlayerCurrencyButton* button : {m_pZedezoMoneyButton.get(), m_pTokensButton.get()})
        if (button)
            button->Process(time);
    for (const std::unique_ptr<CCompoundSpriteButton>& building : m_Buildings)
        building->ProcessRecursive(time);
    for (const std::unique_ptr<CBuildingName>& title : m_Titles)
        title->Process(time);

    // Each cloud passes through one wrap in 30 s divided by its rate.
    for (const std::unique_ptr<CSprite>& cloud : m_Clouds)
        if (const SScenery* scenery = FindScenery(cloud.get()))
            ApplyParallax(cloud.get(), -(time.deltaSeconds * scenery->parallax.wrap) / 30.0f);

    ProcessCentring();
    // The old title must be fully out before the index moves, since the index also says which
    // title is being watched. The new index is read at the hand-over, so buildings passed while
    // the old title was hiding are skipped.
    if (m_IntroState == IntroRunning && m_bTitleHiding && m_Titles[m_CurrentIndex]->IsFullyHidden())
    {
        m_CurrentIndex = WrapBuildingIndex(m_NearestIndex, static_cast<int32_t>(m_Buildings.size()));
        m_Titles[m_CurrentIndex]->Show();
        m_bTitleHiding = false;
    }
    ProcessQuickPlay();
    ProcessOpening(time);

    ReleaseLoadedMenuTextures();
    HideViewedAgentSash();
    // The glide steps after this frame's centring, which therefore sees the new position on the
    // next frame.
    if (m_bSnapping)
        StepSnap(time.deltaSeconds);
}

void CMainMenuScreen_Phone::ProcessInput(const GameTime& time)
{
    // A shop or popup opened over the village takes the touches: the village stands still under
    // it, so a swipe through a shop's cards neither glides it nor opens a building.
    if (HasRunningChildScreen())
        return;
    CMainMenuScreen::ProcessInput(time);
    // Cleared after the base has handled the offer banner, so the one-press limit in ButtonPressed
    // starts afresh for the village's controls.
    m_bPressedThisPass = false;
    if (m_IntroState != IntroRunning)
    {
        ProcessOpeningInput();
        return;
    }
    ProcessVillageInput(time);
}

// A child in any state other than running does not hold the touches back.
bool CMainMenuScreen_Phone::HasRunningChildScreen() const
{
    return std::any_of(GetChildren().begin(), GetChildren().end(),
                       [](const CBaseScreen* child) { return child->GetState() == STATE_RUNNING; });
}

void CMainMenuScreen_Phone::Draw()
{
    CMainMenuScreen::Draw();
    // The scenery runs far past the screen's edges on both sides: only what can show is recorded.
    const CollisionDetection::SRectBounds view = CRenderManager::ViewBounds();
    const CCullScope culling(view);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const int32_t fullWidth = screen.fullWidth;
    const int32_t fullHeight = screen.fullHeight;
    const float scissorBottom = m_pHillBase->GetY() + 45.0f;
    const float groundTop = GroundTop(view);
    // The sky's layers show only above the scissor's bottom and above the hill base's ground, which
    // is drawn over them: the scissor stops there too, for the pictures that are not cut.
    const float inset = static_cast<float>((fullHeight - screen.height) / 2);
    // With a full size of 1136 x 768 around a 960 x 640 screen, the left edge is -88, the top -64
    // and the width 1136, so the margins outside the screen are drawn too.
    RenderSystem::PushScissor(static_cast<float>(-(fullWidth - screen.width) / 2), -inset,
                              static_cast<float>(fullWidth), std::min(scissorBottom, groundTop + inset));
    {
        // The highest of the three limits wins: with the view ending at 640, the hill base at 380
        // (scissor bottom 425) and the ground at 410, the layers are culled below 410.
        const float skyLayersBottom = std::min({view.maxY, scissorBottom, groundTop});
        const CCullScope aboveGround({view.minX, view.maxX, view.minY, skyLayersBottom});
        {
            const CCullScope aboveFarHills(
                {view.minX, view.maxX, view.minY, SkyBottom(view, skyLayersBottom)});
            m_pSky->Draw(true);
        }
        // Drawn back to front: clouds pass before the far hills, the opening's sprite covers the
        // clouds, and the trees cover them all.
        DrawWrapped(m_pFarHills.get());
        for (const std::unique_ptr<CSprite>& cloud : m_Clouds)
            DrawWrapped(cloud.get());
        if (m_pIntro && m_IntroState != IntroRunning)
            m_pIntro->Draw(true);
        DrawWrapped(m_pTrees.get());
    }
    // Must end before the hill base is drawn, or the ground would be cut off at the sky's limit.
    RenderSystem::PopScissor();

    DrawHillBase(view);
    DrawWrapped(m_pHilltops.get());
    // The path is drawn a second time one village width away to hide the seam. With a width of
    // 4000, a layer at -2500 gets its copy 4000 to the right, one at -500 gets it 4000 to the
    // left.
    const float x = m_VillageLayer.GetX();
    DrawShifted(m_pPathLayer.get(), 0.0f);
    DrawShifted(m_pPathLayer.get(), x < -m_VillageWidth / 2.0f ? m_VillageWidth : -m_VillageWidth);
    DrawBuildings();

    if (m_pQuickPlay)
        m_pQuickPlay->Draw(true);
    m_pPreviousArrow->Draw(true);
    m_pNextArrow->Draw(true);
    for (CPlayerCurrencyButton* button : {m_pZedezoMoneyButton.get(), m_pTokensButton.get()})
        if (button)
            button->Draw(true);
    if (m_pRankBar)
        m_pRankBar->Draw(true);
    for (const std::unique_ptr<CBuildingName>& title : m_Titles)
        title->Draw(true);
    if (m_pOfferGroup)
        m_pOfferGroup->Draw(true);
    // Last, so that the fade covers the buttons and the banner as well.
    if (m_pFadeQuad)
        m_pFadeQuad->Draw(true);
}

void CMainMenuScreen_Phone::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    if (!button || m_bPressedThisPass)
        return;
    // Set before the base call, so a press arriving while this one is handled is dropped. It is
    // cleared again at the end for a button with no branch here, which lets another button act in
    // the same pass; "ThirdPartyServices" keeps it set.
    m_bPressedThisPass = true;
    CMainMenuScreen::ButtonPressed(button, callback);
    if (m_pQuickPlay && button == static_cast<CBaseButton*>(m_pQuickPlay.get()))
    {
        // A press while the button is still sliding does nothing but still uses up the pass.
        if (m_pQuickPlay->IsIn())
            m_pQuickPlay->Pop();
    }
    else if (button == m_pPreviousArrow.get())
        SnapTo(FindNearestBuilding(static_cast<float>(CScreenInfo::GetInstance()->width / 2)).index - 1);
    else if (button == m_pNextArrow.get())
        SnapTo(FindNearestBuilding(static_cast<float>(CScreenInfo::GetInstance()->width / 2)).index + 1);
    else if (button == m_pCentralButton.get())
        OpenCentralBuilding();
    else if (button->GetName() == "Present" || button->GetName() == "Postie")
    {
        // The screen opened depends on the building in the middle, which is not settled during a
        // glide, so the press is ignored then.
        if (!m_bSnapping && !m_Buildings.empty())
        {
            const int32_t nearest =
                WrapBuildingIndex(m_NearestIndex, static_cast<int32_t>(m_Buildings.size()));
            OpenSubItemScreen(button->GetName(), m_Buildings[nearest]->GetName());
        }
    }
    else if (button->GetName() != "ThirdPartyServices")
        m_bPressedThisPass = false;
}

void CMainMenuScreen_Phone::OnPopupShown()
{
    m_pPreviousArrow->SetVisible(false);
    m_pNextArrow->SetVisible(false);
    if (m_pQuickPlay && m_pQuickPlay->IsIn())
        m_pQuickPlay->SlideOut();
}

// Brings back the arrows alone; the quick-play button that OnPopupShown slid out is not touched
// here.
void CMainMenuScreen_Phone::OnPopupHidden()
{
    m_pPreviousArrow->SetVisible(true);
    m_pNextArrow->SetVisible(true);
}

// Answers for the building in the middle only, with the screen's centre, (480, 320) on a 960 x 640
// screen. On false the point is left unchanged.
bool CMainMenuScreen_Phone::FindTouchTarget(const std::string& name, CVec2& point) const
{
    // A building is opened through the middle of the screen while it stands there.
    if (m_Buildings.empty() || m_bSnapping || m_IntroState != IntroRunning)
        return false;
    const int32_t nearest = WrapBuildingIndex(m_NearestIndex, static_cast<int32_t>(m_Buildings.size()));
    if (m_Buildings[nearest]->GetName() != name)
        return false;
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    point = {static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2)};
    return true;
}
