/*
 * Gives the mediation bridge tests a working ad manager over a local SDK, with no real ads. A test
 * builds a MediationWorld, adds currencies through it, then fetches and shows through the manager.
 * A shown ad stays open in the held controller until the test finishes it, and the listener
 * records what the manager reports back.
 */
#pragma once

#include "AdServer/AdManager.h"
#include "AdServer/MediationAdInterface.h"
#include "BaseApplication/App.h"
#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Networking/WMAPI/WMManager.h"
#include "Support/ProfileRegistry.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A view controller that holds each presented ad until the test ends it.
struct HeldAdViewController : IAdViewController
{
    // The length in seconds is ignored, so no timer ends the ad. Only one callback is held:
    // presenting again before Finish() drops the earlier one.
    void PresentAd(eAdFormat format, const std::string& placement, float seconds,
                   std::function<void()> finished) override
    {
        presented.push_back(placement);
        finish = std::move(finished);
    }
    // Empties the member before the callback runs, so an ad presented from inside it keeps its own
    // callback. With no ad held, the call throws std::bad_function_call.
    void Finish() { std::exchange(finish, nullptr)(); }
    std::vector<std::string> presented;
    std::function<void()> finish;
};

// What a listener heard, and on which thread.
struct ThreadNotingListener : IAdListener
{
    explicit ThreadNotingListener(C_AdManager* manager) : IAdListener(manager) {}
    void Note(const std::string& line)
    {
        heard.push_back(line);
        // Pushed together with the line, so equal indexes in both vectors describe one call until
        // a test clears either.
        threads.push_back(std::this_thread::get_id());
    }
    void AdStarted() override { Note("started"); }
    void AdEnded(bool failed, eAdFormat) override { Note(failed ? "ended failed" : "ended"); }
    void AdAvailable() override { Note("available"); }
    void AdUnavailable() override { Note("unavailable"); }
    void AdFailedToShow() override { Note("failedToShow"); }
    void AdRewardReceived(const std::string& currency, uint32_t amount) override
    {
        // The currency is left out: 2 of any currency reads "reward 2".
        Note("reward " + std::to_string(amount));
    }
    std::vector<std::string> heard;
    std::vector<std::thread::id> threads;
};

// A manager set up as the game sets it up, over a fresh local mediation SDK and bridge.
struct MediationWorld
{
    class App : public CApp
    {
    public:
        std::string GetGameCode() const override { return "test"; }
    };

    explicit MediationWorld(bool withViewController = true)
    {
        // The bridge and the SDK outlive a single test, so state left by an earlier one is dropped
        // before this world is wired up.
        AdMediationBridge::Shutdown();
        CLocalMediationSdk::Reset();
        if (withViewController)
            CLocalMediationSdk::SetViewController(&controller);
        app.SetReachability(2);
        services.m_pEventManager = &events;
        ads.SetUp("ZLT5", &services, 0x30);
    }
    ~MediationWorld()
    {
        // Runs before the members are destroyed, so the SDK is reset while the controller it was
        // pointed at still exists.
        AdMediationBridge::Shutdown();
        CLocalMediationSdk::Reset();
        // The device id lives in a singleton and would otherwise carry over into the next test's
        // user id.
        WMManager::GetInstance()->SetDeviceID("");
    }
    CLocalMediationSdk& Sdk() { return CLocalMediationSdk::GetInstance(); }
    // A currency of the format with one mediation system.
    C_AdInterface& AddMediation(const std::string& currency, eAdFormat format = ADFORMAT_REWARDED,
                                const std::string& appKey = "app-key")
    {
        const sCurrencyData data{currency, "Rewards", format};
        ads.AddCurrency(data);
        return *ads.AddAdSystem(data, {C_AdManager::MediationProviderName, appKey, ""});
    }

    App app;
    CEventManager events;
    IBasePointers services;
    HeldAdViewController controller;
    // Declared last because it takes the addresses of app and events; it is therefore also
    // destroyed before them.
    C_AdManager ads{&app, &events};
};
