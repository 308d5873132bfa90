/*
 * Runs the launch as a chain of states, at most one per frame, so that the long work falls into
 * single frames between those that draw the logo. Init builds the logo and loads the first sound
 * sets, Start sets the animation going, and Process walks from the hold through the preload, the
 * logo's end and the menu services to the close-down, which opens the main menu. m_Elapsed serves
 * both timed waits and is set to 0 before each. Without a logo its states pass straight on, so a
 * missing layout still leads to the menu.
 */
#include "Game/Screens/MainMenu/JZSplashScreen.h"

#include "BaseApplication/ScreenManager.h"
#include "Game/Application/SplashStartUpWork.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/MainMenu/MainMenuScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

namespace
{
// Process-wide, as at launch until the first frame and the first sound.
bool s_FirstFrameSeen = false;
bool s_SoundPlayed = false;

// How far before its end the logo's animation is brought to rest: one of 2 s stops at 1.9999 s.
constexpr float LogoRestOffset = 0.0001f;
} // namespace

CJZSplashScreen::CJZSplashScreen(CGameSystemPointers* pointers) : CPuffetsBaseScreen(ScreenName, pointers) {}

// Defaulted here because the unique_ptr needs the complete CCompoundSprite to delete it, and the
// header only declares that class.
CJZSplashScreen::~CJZSplashScreen() = default;

void CJZSplashScreen::ForgetProcessFlags()
{
    s_FirstFrameSeen = false;
    s_SoundPlayed = false;
}

// The menu's two sheets load while the logo plays.
void CJZSplashScreen::LoadAssets()
{
    StartUsingAsset(CAssetBag::Texture, LogoSheet);
    StartUsingAsset(CAssetBag::Texture, CMainMenuScreen::GetMenuSheet());
    StartUsingAsset(CAssetBag::Texture, CMainMenuScreen::GetIntroSheet());
}

void CJZSplashScreen::Init(const IScreenData* data)
{
    if (m_pTextureManager)
        CMainMenuScreen::NoteHolidayLookShipped(*m_pTextureManager);
    CPuffetsBaseScreen::Init(data);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    SCompoundSprite* layout =
        m_pTextureManager ? m_pTextureManager->LoadCompound(LayoutFolder, LayoutFile, false) : nullptr;
    if (layout)
    {
        m_pLogo = std::make_unique<CCompoundSprite>(
            CVec2(static_cast<float>(screen.width) * 0.5f, static_cast<float>(screen.height) * 0.5f), layout,
            nullptr);
        m_pLogo->UpdateMatrix(false);
    }
    else
        SKY_LOG("Splash: no logo layout %s%s; the splash shows nothing", LayoutFolder, LayoutFile);
    C_GameSFXManager& effects = *C_GameSFXManager::GetInstance();
    effects.Init(m_pSystemPointers);
    effects.LoadSounds(eSoundSet::Global, true);
    effects.LoadSounds(eSoundSet::Menu, true);
    m_State = Hold;
    m_Elapsed = 0.0f;
}

void CJZSplashScreen::Uninit()
{
    CPuffetsBaseScreen::Uninit();
    m_pLogo.reset();
}

void CJZSplashScreen::Start()
{
    CPuffetsBaseScreen::Start();
    if (m_pLogo && m_pLogo->GetAnimation())
    {
        m_pLogo->GetAnimation()->SetTime(0.0f, true);
        m_pLogo->GetAnimation()->PlayOnce(true);
    }
    m_Elapsed = 0.0f;
}

void CJZSplashScreen::Process(const GameTime& time)
{
    CPuffetsBaseScreen::Process(time);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // A copy to change: the base has been given the real time, while the logo and the states below
    // go by step.
    GameTime step = time;
    // However long the loading before it took, the first frame of the process moves nothing.
    if (!s_FirstFrameSeen)
    {
        step.deltaSeconds = 0.0f;
        s_FirstFrameSeen = true;
    }
    CAnimationSystem* animation = m_pLogo ? m_pLogo->GetAnimation() : nullptr;
    if (m_pLogo)
    {
        // Set again each frame, so the logo stays in the middle when the screen's size changes.
        m_pLogo->SetXY(static_cast<float>(screen.width) * 0.5f, static_cast<float>(screen.height) * 0.5f);
        m_pLogo->Process(step);
    }
    switch (m_State)
    {
    case Hold:
        m_Elapsed += step.deltaSeconds;
        // With frames of 0.25 s the first of the process counts 0, the second brings 0.25 and the
        // third 0.5, which ends the hold. The preload then runs on the fourth.
        if (m_Elapsed >= HoldTime)
            m_State = Preload;
        break;
    case Preload:
        RunSplashPreload(*m_pSystemPointers);
        m_State = RestLogo;
        break;
    case RestLogo:
        if (animation)
            animation->PlayTo(animation->GetLength() - LogoRestOffset);
        m_State = WaitForLogo;
        break;
    case WaitForLogo:
        // A paused animation has reached the rest point given in RestLogo. Until then the state
        // stays, and each frame checks whether the sound is due.
        if (animation && animation->GetState() != ANIMATION_PAUSED)
        {
            if (animation->GetTime() > SoundTime)
                PlaySoundOnce();
            break;
        }
        m_State = MenuServices;
        // The close-down counts from 0, since the two states in between add nothing.
        m_Elapsed = 0.0f;
        break;
    case MenuServices:
        RunSplashMenuServices(*m_pSystemPointers);
        m_State = Settle;
        break;
    case Settle:
        m_State = CloseDown;
        break;
    case CloseDown:
        StepCloseDown(step.deltaSeconds);
        break;
    default:
        break;
    }
}

void CJZSplashScreen::PlaySoundOnce()
{
    if (s_SoundPlayed)
        return;
    s_SoundPlayed = true;
    C_GameSFXManager::GetInstance()->PlayCue(SoundCue::SCHWING);
}

// The logo vanishes once the time is over, and the menu comes a few blank frames later, once.
void CJZSplashScreen::StepCloseDown(float step)
{
    if (m_Elapsed > CloseDownTime)
    {
        // The count before this frame: 0, 1 and 2 are the blank frames and 3 opens the menu. Draw
        // needs a count of 0, so the first counted frame is already blank.
        const int32_t before = m_CloseDownCount++;
        if (before >= BlankFrames && !m_bMenuOpened)
            OpenMainMenu();
    }
    // Added after the comparison, so a frame's own step counts only from the next frame on.
    m_Elapsed += step;
}

// The menu replaces every screen of the manager, this splash with them.
void CJZSplashScreen::OpenMainMenu()
{
    // Set before the attempt, so that a failed one is not repeated every frame.
    m_bMenuOpened = true;
    CPuffetsBaseScreen* menu =
        MakeScreenFromTable(m_ScreenTable, CMainMenuScreen::ScreenName, CurrentParadigm(), m_pSystemPointers);
    if (!menu || !m_pScreenManager)
    {
        // There is a menu to delete when only the screen manager is missing; nothing else owns it
        // then. Deleting null does nothing.
        delete menu;
        SKY_LOG("Splash: no main menu to open; the splash stays");
        return;
    }
    const SMainMenuScreenData data(true);
    m_pScreenManager->AddChildScreen(menu, &data, ADD_KILL_EXISTING, MenuPriority);
}

void CJZSplashScreen::Draw()
{
    if (m_pLogo && m_CloseDownCount == 0)
        m_pLogo->Draw(true);
}
