#pragma once

#include "Game/Screens/MainMenu/MainMenuScreen_Phone.h"

#include "Game/Screens/MainMenu/VillageBuildings.h"
#include "Graphics/Objects/CompoundSpriteButton.h"
#include "Platform/Core.h"
#include "TestPaths.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The village as the game makes it, over the shipped sheets and stages on a 480 × 320 phone, with
// its building list and track lists read from the test's own asset folder (the shipped ones unless a
// test writes others). The screens it opens come from the test's table, where stand-ins take the
// place of the play menu and the upgrade shop. Touches carry the times of a synthetic clock.
class VillageTest : public EndOfGameTest
{
protected:
    class PlayMenuStandIn : public AskedPopup
    {
    public:
        explicit PlayMenuStandIn(CGameSystemPointers* pointers) : AskedPopup(pointers, "GameSelectionScreen")
        {
        }
    };
    class UpgradeShopStandIn : public AskedPopup
    {
    public:
        explicit UpgradeShopStandIn(CGameSystemPointers* pointers) : AskedPopup(pointers, "UpgradeShop") {}
    };
    class Village : public CMainMenuScreen_Phone
    {
    public:
        Village(CGameSystemPointers* pointers, std::span<const SScreenEntry> table)
            : CMainMenuScreen_Phone(pointers)
        {
            m_ScreenTable = table;
            // The start-up jobs, whose first starts a thread, have tests of their own.
            m_pStartUpTasks = std::make_shared<CompoundTask>();
        }
        using CMainMenuScreen::m_TexturesToUnload;
        // As a banner whose glow's layout did not load.
        void DropOfferGlow()
        {
            if (!m_pOfferGlow)
                return;
            m_pOfferGlow->GetParent()->RemoveChild(m_pOfferGlow);
            delete std::exchange(m_pOfferGlow, nullptr);
        }
    };

    static constexpr float Width = 480.0f;
    static constexpr float Centre = 240.0f;
    static constexpr CVec2 Middle{Centre, 160.0f};

    VillageTest()
    {
        services.app.m_pEventManager = &p.events;
        // The stand-ins come first: the table's first entry of a name makes the screen.
        table.insert(table.begin(), {{"GameSelectionScreen", &MakeScreen<PlayMenuStandIn>},
                                     {"UpgradeShop", &MakeScreen<UpgradeShopStandIn>}});
        for (const char* file :
             {VillageBuildingFile, "Assets/JSON/tracklist.json", "Assets/JSON/coop_tracklist.json"})
            WriteAsset(file, ShippedText(file));
        CMainMenuScreen_Phone::SetSavedScrollX(0.0f);
        // The start-up popups have tests of their own: these players have seen the welcome.
        p.Profile().SetViewedScreenHelp(CMainMenuScreen::WelcomeHelpName);
    }
    ~VillageTest() override
    {
        parent->DestroyScreenTree();
        parent = new PopupParent();
        services.app.m_pEventManager = nullptr;
        CMainMenuScreen_Phone::SetSavedScrollX(0.0f);
    }

    static std::string ShippedText(const std::string& path)
    {
        std::ifstream in(std::string(SKYRALLY_ASSET_ROOT) + "/" + path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteAsset(const std::string& path, const std::string& text)
    {
        p.t.folder.Write(TestFileIO::AssetFolder() + path, text);
    }
    // A building list of n plain buildings, the shipped play building's stage for each.
    static std::string Buildings(int32_t n)
    {
        std::string list;
        for (int32_t i = 0; i < n; ++i)
            list +=
                std::string(i ? "," : "") + R"({"Screen": ")" +
                (i == 0 ? "GameSelectionScreen" : "UpgradeShop") +
                R"(", "SpriteFile": "main_menu_building_play.json", "Name": "LOC_BUILDING_PLAY", "Type": "Compound"})";
        return R"({"Buildings": [)" + list + "]}";
    }

    // The menu, started and through its first frame (its buttons placed), opened from the splash
    // when asked (then it plays its opening).
    Village* OpenVillage(bool fromSplash = false)
    {
        parent->CopyPointers(services.app);
        parent->m_pFileIO = p.t.io.get();
        const SMainMenuScreenData data(fromSplash);
        auto* village = new Village(&p.registry, table);
        Open(village, &data);
        Tick();
        return village;
    }
    void RunSeconds(float seconds)
    {
        for (float t = 0.0f; t < seconds - Step / 2.0f; t += Step)
            Tick();
    }
    // A frame, and the touch clock a frame on.
    void Tick()
    {
        Frame();
        clock.Advance(Step);
    }

    // A finger that comes down in one frame and lifts in the next, where it came down.
    void TapOverAFrame(CVec2 at)
    {
        Press(at);
        Tick();
        Release(at);
        Tick();
    }
    // A tap on the next arrow, and the glide it starts to its end.
    void GlideToTheNextBuilding(const CMainMenuScreen_Phone& village)
    {
        const std::optional<CVec2> next = village.GetNextArrow()->GetScreenCentre();
        ASSERT_TRUE(next);
        TapOverAFrame(*next);
        RunSeconds(2.0f);
    }
    void Press(CVec2 at) { input.TouchBegan(0, Finger, 0, at.x, at.y, 1.0f); }
    void Move(CVec2 to) { input.TouchMoved(0, Finger, 0, to.x, to.y, 1.0f); }
    void Release(CVec2 at) { input.TouchEnded(0, Finger, 0, at.x, at.y); }

    static constexpr TouchKey Finger = 7;
    CSyntheticClock clock{100.0};
};
