#pragma once

#include "AdServer/AdManager.h"
#include "Events/Observer.h"
#include "Game/Managers/SpecialsManager.h"
#include "IAP/StoreInterface.h"
#include "Networking/WMAPI/WMLinearTasks.h"
#include "Networking/WMAPI/WMSKUSettings.h"

#include <cstdint>
#include <optional>
#include <string>

class CGameSystemPointers;
class CSpecialEvents;

// Seconds between two settings retries of a reachable device.
inline constexpr float SettingsRetryInterval = 10.0f;

// One frame of the settings retry, until settings have arrived from a download and while none
// runs: a reachable device counts the timer down by the frame step and asks for the attempt
// after the last failed one each time it runs out; an unreachable one with neither downloaded
// nor kept settings asks at once for the attempt that reads the kept copies. Nothing without a
// static host.
void ProcessSettingsRetry(WMSKUSettings& settings, bool settingsReceived, bool reachable, float step,
                          float& retryTimer);

// The game's answers to its services: what a bought product grants, which subscription content
// is on, and the reactions to the remote settings, the specials, rewarded ads and the device id.
// The application owns one and makes it the store's delegate. Main thread.
class CGameServiceReactions : public CStoreInterfaceDelegate,
                              public CObserver<CIAPSubscriptionEvent>,
                              public CObserver<CSpecialsLoadedEvent>,
                              public CObserver<CAdRewardEvent>,
                              public CObserver<WMSKUSettingsAvailableEvent>,
                              public CObserver<WMSKUSettingsCacheAvailableEvent>,
                              public CObserver<WMSKUSettingsUpdatedEvent>,
                              public CObserver<WMLinearTasks::CWMRetrievedUDIDEvent>
{
public:
    static constexpr const char* AdCurrencyName = "zedezomoney";
    static constexpr const char* AdCurrencyLabel = "Rewards";
    static constexpr const char* AdGameCode = "ZLT5";
    // The platform's ad providers among its feature flags.
    static constexpr uint32_t AdProviderMask = 0x30;
    // The cross-promotion index, below the static host.
    static constexpr const char* CrossPromotionIndexPath = "/appdocs/4/appdocs/xpromo";
    // The store alert's title.
    static constexpr uint32_t StoreAlertTitle = 3089;
    // One minute of grace before a subscription counts as expired.
    static constexpr int64_t SubscriptionGraceMs = 60000;

    // saveProfile is the application's mark that saves the profile at the end of the frame.
    CGameServiceReactions(CGameSystemPointers& pointers, CSpecialEvents* specialEvents, bool& saveProfile);

    // Joins the event manager for every reaction but the ad reward (the device id's set-up
    // joins that one).
    void SubscribeReactions(CEventManager* events);

    // Purchases and subscriptions.
    void ProductPurchased(std::string productId) override;
    // The player hears why the purchase did not go through.
    void ProductPurchaseError(const SStoreError& error) override;
    // A profile write has succeeded since the last grant (or nothing was granted): the store may
    // finish the purchases delivered so far.
    bool AreGrantsSaved() const;
    void SetSubscriptionContent(const std::string& productId, bool on);
    void HandleEvent(CIAPSubscriptionEvent* event) override;
    static uint32_t ProductAmountZedezoMoney(const std::string& productId);
    static uint32_t ProductAmountTokens(const std::string& productId);
    void GrantAllTowerLevels();

    // Remote settings, specials, ad rewards, the device id.
    void OnSettingsReady();
    void HandleEvent(CSpecialsLoadedEvent* event) override;
    void HandleEvent(CAdRewardEvent* event) override;
    void HandleEvent(WMSKUSettingsAvailableEvent* event) override;
    void HandleEvent(WMSKUSettingsCacheAvailableEvent* event) override;
    void HandleEvent(WMSKUSettingsUpdatedEvent* event) override;
    void HandleEvent(WMLinearTasks::CWMRetrievedUDIDEvent* event) override;
    void ReadSiblingGameURL();
    // Downloads the promotions of our other apps unless that runs or is over for this run.
    static void StartCrossPromotion();
    // The network tuning of the downloaded settings; never of the kept ones.
    static void ApplyNetworkConfig();
    // The web API's switch to the dedicated time service: "settings"/"use_fast_time", off when
    // the member is missing, unchanged without a "settings" object.
    void ReadFastTimeSetting();
    // The settings-updated notice leaves out the crucible and mix-and-match.
    void SetupEventManagers(bool withCycleRewardEvents = true);

    const std::string& GetSiblingGameURL() const { return m_SiblingGameURL; }
    // Settings arrived from a download; ends the per-frame settings retry.
    bool m_bSettingsReceived = false;

private:
    void GrantTowerLevelUp();
    void GrantSuperComboPack();
    void GrantTowerSkin(const std::string& productId);
    void ReplaceEventList();
    // The ad manager takes the downloaded "adManager" once it has its currency and no
    // configuration; without one it stays unconfigured until the next settings.
    void ConfigureAds();
    void ConvertProAgent(uint64_t type, bool proSpecialOn);
    // The XP of a path's first or last gateway of the type; nullopt without a definition or gateways.
    std::optional<float> GatewayXP(uint64_t type, uint32_t path, bool last) const;
    void MarkTowerFactoryForRebuild();
    void SendZedezoMoneyUpdated();

    CGameSystemPointers& m_Pointers;
    CSpecialEvents* m_pSpecialEvents;
    bool& m_bSaveProfile;
    std::string m_SiblingGameURL;
    // The profile's count of saved writes just after the last grant.
    std::optional<uint64_t> m_GrantSaveMark;
};
