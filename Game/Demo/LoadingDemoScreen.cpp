/*
 * Shows a small menu-like scene and, once its timer runs out, hands a second screen to a
 * transition screen as both loader and target. The second screen simulates its load: StartLoading
 * starts a clock and a music change, ProcessLoaderFrame advances the clock and logs the change of
 * track, and IsLoadFinished compares the clock with a fixed time. The first screen needs the
 * game's registry; without it nothing is built or opened.
 */
#include "Game/Demo/LoadingDemoScreen.h"

#include "BaseApplication/ScreenManager.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Application/SplashStartUpWork.h"
#include "Game/Managers/GameMusicManager.h"
#include "Game/Objects/UI/FillBar.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Objects/UI/Spinner.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr const char* DemoSheets[] = {"newshared", "shared_sheet", "in_game_hud", "ui"};

// The game lists these sheets for its splash screen, which the demo goes without.
void LoadDemoSheets(CTextureManager& textures)
{
    // Both screens call this, so the check keeps the second from reading the list again.
    if (!textures.TextureExists("newshared"))
        textures.LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
}

// Null both when the app is not the game and when the game has no registry; callers must check.
CGameSystemPointers* GameRegistry(CApp* app)
{
    auto* game = dynamic_cast<CSkyrallyGame*>(app);
    return game ? game->GetSystemPointers() : nullptr;
}
} // namespace

CLoadingDemoScreen::CLoadingDemoScreen() : CPuffetsBaseScreen(Name, nullptr) {}

void CLoadingDemoScreen::LoadAssets()
{
    // The sheets must be listed before the loop asks for them by name.
    LoadDemoSheets(*m_pTextureManager);
    for (const char* sheet : DemoSheets)
        StartUsingAsset(CAssetBag::Texture, sheet);
}

void CLoadingDemoScreen::Init(const IScreenData* data)
{
    // Where the screens opened through the loading screen stand: beneath it.
    m_priority = STransitionScreenData().targetPriority;
    // The constructor passed a null registry, so it is filled in here, before the base's Init
    // runs.
    m_pSystemPointers = GameRegistry(m_pApp);
    CPuffetsBaseScreen::Init(data);
    // The scene stays empty in this case, and Process tests the same pointer, so the second screen
    // is not opened either.
    if (!m_pSystemPointers)
    {
        SKY_LOG("Loading demo: the game has no registry; nothing to show");
        return;
    }
    StartMenuAudio(*m_pSystemPointers);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // The halves are whole numbers: a width of 569 gives 284, not 284.5.
    const CVec2 centre(static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2));
    m_Scene.AddChild(CreateTokensButton(nullptr, true, 0));
    m_Scene.AddChild(CreateZedezoMoneyButton(nullptr, true, "ZedezoMoney", true));
    auto* bar = new CFillBar(m_pTextureManager);
    bar->SetXY(centre.x, centre.y + 30.0f);
    bar->SetProgress(FillProgress);
    m_Scene.AddChild(bar);
    auto* spinner =
        new CSpinner(m_pTextureManager->GetSpriteInfoPtr("newshared", "newshared_loading_spinner"),
                     CSpinner::DefaultStepInterval, CSpinner::DefaultStepAngle);
    spinner->SetXY(centre.x, centre.y - 30.0f);
    m_Scene.AddChild(spinner);
}

CLoadingDemoScreen::~CLoadingDemoScreen()
{
    m_Scene.DestroyChildren();
}

void CLoadingDemoScreen::Process(const GameTime& time)
{
    CPuffetsBaseScreen::Process(time);
    m_Scene.ProcessRecursive(time);
    m_Elapsed += time.deltaSeconds;
    // With frames of 0.25 seconds this opens on the fourth call. The elapsed time goes on growing,
    // so m_Opened is what stops a second opening.
    if (!m_Opened && m_Elapsed >= OpenAfter && m_pSystemPointers)
        OpenSecondScreen();
}

void CLoadingDemoScreen::OpenSecondScreen()
{
    m_Opened = true;
    SKY_LOG("Loading demo: opening the second screen through the loading screen");
    auto target = std::make_unique<CLoadingDemoSecondScreen>(m_pSystemPointers);
    STransitionScreenData data;
    // The loader and the target are the same object. The plain pointer has to be taken before the
    // move below, which leaves the local pointer empty; ownership travels with data.target alone.
    data.loader = target.get();
    data.target = std::move(target);
    // Added to the screen manager, not as a child of this screen.
    m_pScreenManager->AddChildScreen(new CTransitionScreen(m_pSystemPointers), &data, 0,
                                     CTransitionScreen::Priority);
}

void CLoadingDemoScreen::Draw()
{
    m_Scene.Draw(true);
}

CLoadingDemoSecondScreen::CLoadingDemoSecondScreen(CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(Name, pointers)
{
}

void CLoadingDemoSecondScreen::LoadAssets()
{
    LoadDemoSheets(*m_pTextureManager);
    StartUsingAsset(CAssetBag::Texture, "ui");
}

void CLoadingDemoSecondScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float width = static_cast<float>(screen.fullWidth);
    const float height = static_cast<float>(screen.fullHeight);
    auto* ground = new CColouredQuad(width / 2.0f, height / 2.0f, width, height);
    ground->SetColour(CRGBA(134, 195, 94, 255), 4);
    m_Scene.AddChild(ground);
    m_Scene.AddChild(new CSprite(m_pTextureManager->GetSpriteInfoPtr("ui", "panel"), false,
                                 static_cast<float>(screen.width / 2),
                                 static_cast<float>(screen.height / 2)));
}

CLoadingDemoSecondScreen::~CLoadingDemoSecondScreen()
{
    m_Scene.DestroyChildren();
}

void CLoadingDemoSecondScreen::Draw()
{
    m_Scene.Draw(true);
}

void CLoadingDemoSecondScreen::StartLoading()
{
    SKY_LOG("Loading demo: the second screen starts loading");
    m_Loading = true;
    m_LoadingElapsed = 0.0f;
    // Noted before the new track is requested, so that ProcessLoaderFrame can tell when the
    // current track changes.
    m_HeardTrack = C_GameMusicManager::GetInstance()->GetCurrentTrack();
    C_GameMusicManager::GetInstance()->PlayMusic(GameTrack);
}

void CLoadingDemoSecondScreen::ProcessLoaderFrame(const GameTime& time)
{
    // Time counts only after StartLoading, so frames that come earlier do not shorten the load.
    if (m_Loading)
        m_LoadingElapsed += time.deltaSeconds;
    // The new track replaces the old one once the old one has faded out.
    const std::string& track = C_GameMusicManager::GetInstance()->GetCurrentTrack();
    // Remembering the new name makes each change log once, not every frame.
    if (track != m_HeardTrack)
    {
        SKY_LOG("Loading demo: the music is now '%s'", track);
        m_HeardTrack = track;
    }
}

bool CLoadingDemoSecondScreen::IsLoadFinished()
{
    // False until StartLoading has run. With frames of 0.5 seconds it turns true after the third
    // ProcessLoaderFrame; the music change is not waited for.
    return m_Loading && m_LoadingElapsed >= LoadingTime;
}
