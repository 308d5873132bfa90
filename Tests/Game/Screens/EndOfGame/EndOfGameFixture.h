#pragma once

#include "BaseApplication/ScreenManager.h"
#include "Game/Factories/GameRules.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Support/ProfileRegistry.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"

#include <memory>
#include <string>
#include <vector>

// A stand-in for the shops' popups, which later work builds: it keeps what it was asked and answers
// nothing by itself.
class AskedPopup : public CPopupScreenBase
{
public:
    explicit AskedPopup(CGameSystemPointers* pointers, const char* name) : CPopupScreenBase(name, pointers) {}
    void ButtonPressed(CBaseButton*, SButtonCB&) override {}
};
class TestBuyPopup : public AskedPopup
{
public:
    explicit TestBuyPopup(CGameSystemPointers* pointers) : AskedPopup(pointers, "BuyPopup") {}
};
class TestShopPopUp : public AskedPopup
{
public:
    explicit TestShopPopUp(CGameSystemPointers* pointers) : AskedPopup(pointers, "ShopPopUp") {}
};

// The in-game popups over a game record, its rules and a player profile in their registry, with a
// screen manager for the loading screens they start. A game screen stands in the registry only when
// a test puts it there (it is never initialised: the popups read its flags).
class EndOfGameTest : public PopupTest
{
protected:
    EndOfGameTest()
    {
        p.registry.m_pLoc = &loc;
        p.registry.m_pInput = &input;
        p.registry.m_pTransitions = &transitions;
        p.registry.m_pScreenManager = manager;
        p.registry.m_pGameProfile = &record;
        p.registry.m_pGameRules = &rules;
        p.registry.m_pRoundManager = &rounds;
        record.m_MapName = "zedezo_lane";
    }
    ~EndOfGameTest() override
    {
        // The popups go while the registry they read still stands.
        parent->DestroyScreenTree();
        parent = new PopupParent();
        manager->DestroyScreenTree();
        p.registry.m_pGameProfile = nullptr;
        p.registry.m_pGameRules = nullptr;
        p.registry.m_pRoundManager = nullptr;
        p.registry.m_pGameScreen = nullptr;
        p.registry.m_pScreenManager = nullptr;
        p.registry.m_pLoc = nullptr;
        p.registry.m_pInput = nullptr;
        p.registry.m_pTransitions = nullptr;
    }

    void UseGameScreen(bool coop)
    {
        game.m_bCoopGame = coop;
        p.registry.m_pGameScreen = &game;
    }
    // The game's screens with the shops' stand-ins in place of the shops, or without the shops.
    void UseShops(bool buy, bool shop)
    {
        table.clear();
        for (const SScreenEntry& entry : GetGameScreens())
            if (std::string(entry.Name) != "BuyPopup" && std::string(entry.Name) != "ShopPopUp")
                table.push_back(entry);
        if (buy)
            table.push_back({"BuyPopup", &MakeScreen<TestBuyPopup>});
        if (shop)
            table.push_back({"ShopPopUp", &MakeScreen<TestShopPopUp>});
    }
    // The remote "settings" value, as the local settings give it.
    void Settings(const std::string& settings)
    {
        json_spirit::mValue value;
        ASSERT_TRUE(json_spirit::read(R"({"settings": )" + settings + "}", value));
        int32_t appID = 9;
        int32_t skuID = 902;
        WMSKUSettings& skuSettings = *WMSKUSettings::GetInstance();
        skuSettings.Init(&p.registry, appID, skuID, {}, "Assets", [](bool) {});
        skuSettings.ApplyLocalSettings(value.get_obj());
    }
    // An answer of a popup this one opened, or a press of one of its own buttons by name.
    template <typename Popup> void Answer(Popup& popup, const std::string& name)
    {
        CSpriteButton button(&input, name, nullptr, false, 0.0f, 0.0f);
        SButtonCB callback;
        popup.ButtonPressed(&button, callback);
    }
    template <typename Popup> void Press(Popup& popup, CBaseButton* button)
    {
        ASSERT_NE(button, nullptr);
        SButtonCB callback;
        popup.ButtonPressed(button, callback);
    }
    // Frames until the popup has hidden its buttons and opened the child; the child, started (its
    // sheets never count as uploaded here).
    CBaseScreen* RunUntilChild(CBaseScreen& popup, const std::string& name)
    {
        for (int i = 0; i < 320 && !popup.FindChildScreen(name); ++i)
            Frame();
        CBaseScreen* child = popup.FindChildScreen(name);
        if (child && child->GetState() == CBaseScreen::STATE_LOADING)
            child->Start();
        return child;
    }
    // A frame as the screen manager runs it: closed screens are uninitialised and deleted at its end.
    // Their sheets never count as loaded here, so a closed screen waits for nothing.
    void Frame()
    {
        PopupTest::Frame();
        StopWaitingScreens(*parent);
        parent->DeleteStoppedScreens();
    }
    static void StopWaitingScreens(CBaseScreen& screen)
    {
        for (CBaseScreen* child : screen.GetChildren())
        {
            if (child->GetState() == CBaseScreen::STATE_WAITING)
                child->SetState(CBaseScreen::STATE_STOPPED);
            StopWaitingScreens(*child);
        }
    }
    // Frames until the screen of the name has gone from over; whether it has.
    bool RunUntilGone(const CBaseScreen& over, const std::string& name)
    {
        for (int i = 0; i < 400 && over.FindChildScreen(name); ++i)
            Frame();
        return over.FindChildScreen(name) == nullptr;
    }
    bool HasLoadingScreen() const
    {
        return manager->FindChildScreen(CTransitionScreen::ScreenName) != nullptr;
    }
    // Frames until the popup has gone and a loading screen stands; whether one does.
    bool RunUntilLoadingScreen()
    {
        for (int i = 0; i < 400 && !HasLoadingScreen(); ++i)
            Frame();
        return HasLoadingScreen();
    }

    ProfileRegistry p;
    SGameRulesInfo rulesInfo;
    CGameRules rules{rulesInfo};
    CGameProfile record{&p.registry};
    CRoundManager rounds{&p.registry};
    CGameScreen game{&p.registry};
    // Deletes itself with its tree.
    CScreenManager* manager = new CScreenManager(services.app);
    std::vector<SScreenEntry> table{GetGameScreens().begin(), GetGameScreens().end()};
};
