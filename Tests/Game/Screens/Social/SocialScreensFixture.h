#pragma once

#include "Platform/GameCenter/GameCenterInterface.h"
#include "Platform/GameCenter/GameCenterManager.h"
#include "Platform/MainThreadQueue.h"
#include "Support/RenderRecording.h"
#include "Support/SheetFixture.h"
#include "Support/TestFileIO.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"
#include "TestPaths.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The texture loads and unloads and the draws recorded this frame, for tests that are no render
// recording.
struct SocialTextureCommands : RenderRecording
{
    using RenderRecording::Batches;
    using RenderRecording::Reset;
    using RenderRecording::TextureCommands;
    void TestBody() override {}
};

// The game service, with every range it is asked for kept.
class SocialTestService : public CGameCenterInterface
{
public:
    struct SRangeRequest
    {
        std::string board;
        uint32_t first;
        uint32_t count;
        uint32_t scope;
        bool operator==(const SRangeRequest&) const = default;
    };
    void LoadScores(const std::string& board, uint32_t first, uint32_t count, uint32_t scope) override
    {
        requests.push_back({board, first, count, scope});
        CGameCenterInterface::LoadScores(board, first, count, scope);
    }
    std::vector<SRangeRequest> requests;
};

// The test's folders, made before the content services so that the texture manager finds the
// photos the game service caches there.
struct SocialTestFolders
{
    TestFileIO files;
};

// The social popups over the local game service on a social file of the test's choosing (player
// A's fixture by default) in a temporary documents folder, signed in and reachable, with its queue
// run by the test; the popups read and cache files in that folder too.
class SocialScreensTest : public SocialTestFolders, public EndOfGameTest
{
protected:
    class SocialApp : public CApp
    {
    public:
        std::string GetGameCode() const override { return "test"; }
    };

    SocialScreensTest()
    {
        parent->m_pFileIO = files.io.get();
        parent->m_pScreenManager = manager;
        parent->m_pApp = &services.app;
        p.registry.m_pApp = &services.app;
        manager->m_pFileIO = files.io.get();
        p.registry.m_pTextureManager = services.app.m_pTextureManager;
        p.registry.m_pFontManager = &fonts;
        p.registry.m_pFileIO = files.io.get();
        app.m_pFileIO = files.io.get();
        SetReachable(true);
        service.Initialise();
        settings.lookUpInvitations = false;
        SocialTextureCommands::Reset();
    }
    ~SocialScreensTest() override
    {
        parent->DestroyScreenTree();
        parent = new PopupParent();
        // The screens go while the service they listen to stands.
        manager->DestroyScreenTree();
        manager = new CScreenManager(services.app);
        p.registry.m_pGameCenter = nullptr;
        p.registry.m_pApp = nullptr;
        p.registry.m_pTextureManager = nullptr;
        p.registry.m_pFontManager = nullptr;
        SocialTextureCommands::Reset();
    }

    // The network as the game service and the screens' application see it.
    void SetReachable(bool reachable)
    {
        app.SetReachability(reachable ? 1 : 0);
        services.app.SetReachability(reachable ? 1 : 0);
    }
    // Every popup goes; a new parent stands in for the old.
    void ClearScreens()
    {
        parent->DestroyScreenTree();
        parent = new PopupParent();
        parent->CopyPointers(services.app);
        parent->m_pFileIO = files.io.get();
        parent->m_pScreenManager = manager;
        parent->m_pApp = &services.app;
        parent->m_pGameCenter = p.registry.m_pGameCenter;
    }
    std::filesystem::path Documents() const { return files.folder / TestFileIO::DocumentFolder(); }
    void UseSocialFile(const std::string& json)
    {
        std::filesystem::create_directories(Documents());
        std::ofstream(Documents() / "social.json") << json;
    }
    void UseFixture(const char* name)
    {
        std::ifstream in(std::filesystem::path(SKYRALLY_TEST_DATA_DIR) / "Social" / name);
        UseSocialFile(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // Signs in, with every friend's photo cached.
    void SignIn()
    {
        service.Configure(settings);
        service.SetApp(&app);
        service.Authenticate(false);
        RunQueue(3);
        service.LoadFriendIds();
        RunQueue(2);
        // A range of the friends' scores queues their photos.
        service.LoadScores("ZLT5_Popped", 1, 100, 1);
        for (int i = 0; i < 10; ++i)
        {
            RunQueue(2);
            service.DownloadFriendAvatars();
        }
        service.requests.clear();
        parent->m_pGameCenter = &service;
        manager->m_pGameCenter = &service;
        p.registry.m_pGameCenter = &service;
    }
    void RunQueue(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            app.GetMainThreadQueue()->RunDue(now += 1.0);
    }
    // A frame with the service's queue.
    void SocialFrame()
    {
        Frame();
        RunQueue();
    }
    template <typename Screen> Screen* OpenSocial(Screen* screen, const IScreenData* data)
    {
        Open(screen, data);
        EXPECT_TRUE(RunUntil(*screen, CPopupScreenBase::POPUP_STATIC));
        return screen;
    }
    // A press of a button of the popup, by name, as its delegate hears it.
    template <typename Popup> void PressNamed(Popup& popup, const std::string& name)
    {
        CSpriteButton button(&input, name, nullptr, false, 0.0f, 0.0f);
        SButtonCB tap;
        tap.event = BUTTON_EVENT_TAPPED;
        popup.ButtonPressed(&button, tap);
    }
    // Photos are cached at the low size class.
    ScopedQuality quality{QUALITY_LOW};
    SocialApp app;
    SocialTestService service;
    SGameCenterSettings settings;
    double now = 0.0;
};
