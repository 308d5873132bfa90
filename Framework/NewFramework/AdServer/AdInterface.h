#pragma once

#include <cstdint>
#include <map>
#include <string>

class C_AdManager;

// The order matters: a currency's state is the highest state of its ad systems.
enum eAdState : int32_t
{
    ADSTATE_NULL = 0,
    ADSTATE_INIT = 1,
    ADSTATE_FETCHING = 2,
    ADSTATE_NOFILL = 3,
    ADSTATE_ADREADY = 4,
    ADSTATE_PLAYING = 5,
};

enum eAdFormat : int32_t
{
    ADFORMAT_INTERSTITIAL = 0,
    ADFORMAT_REWARDED = 1,
    ADFORMAT_OFFERWALL = 2,
};

enum eAdConsent : int32_t
{
    CONSENT_UNKNOWN = 0,
    CONSENT_DENIED = 1,
    CONSENT_GIVEN = 2,
};

enum eAdAudience : int32_t
{
    ADS_GAMEAUDIENCE_CHILDREN = 0,
    ADS_GAMEAUDIENCE_MIXED = 1,
    ADS_GAMEAUDIENCE_ADULT = 2,
};

struct sAdPrivacyData
{
    eAdAudience audience = ADS_GAMEAUDIENCE_MIXED;
    eAdConsent consent = CONSENT_UNKNOWN;
    bool childDirected = true;
    bool trackingAuthorised = false;
};

// Names what the ad being shown rewards; also the local placement key a system maps to a
// provider placement.
using tRewardTypeKey = std::string;

struct sCurrencyData
{
    std::string name;
    std::string label;
    eAdFormat format = ADFORMAT_REWARDED;
};

struct sAdProviderData
{
    std::string name;
    std::string appID;
    std::string adID;
};

// "INIT", "FETCH", "NOFILL", "ADREADY", "PLAYING", else "UNKNOWN".
const char* AdStateName(int32_t state);

// One provider's ad system for one currency, owned by the manager. The concrete system starts
// its SDK and reports what happens through the On* operations, on the main thread; each report
// moves the state and reaches the manager's listeners.
class C_AdInterface
{
public:
    C_AdInterface(std::string providerName, C_AdManager* manager, const sCurrencyData& currency);
    virtual ~C_AdInterface() = default;
    C_AdInterface(const C_AdInterface&) = delete;
    C_AdInterface& operator=(const C_AdInterface&) = delete;

    virtual bool IsInitialised() const { return m_bInitialised; }
    virtual void AppEnteredBackground() {}
    virtual void AppBecameActive() {}
    virtual void ShowTestSuite() {}
    virtual void FetchAd(const std::string& placementKey) {}
    virtual bool ShowInterstitial() = 0;
    virtual bool ShowRewardedAd(const tRewardTypeKey& key) = 0;
    virtual bool ShowOfferwall() { return false; }
    virtual void Update(float seconds) {}

    // By format; false for a format no system shows.
    bool ShowAds(const tRewardTypeKey& key);

    void OnInitialised();
    void OnFetchStarted();
    void OnAdReady();
    void OnNoFill();
    void OnAdStarted();
    void OnAdEnded(bool failed);
    void OnFailedToShow();
    void OnReward(uint32_t amount);

    // The provider placement for a local key: its mapping, else the default placement.
    std::string GetPlacementName(const std::string& key) const;

    const std::string& GetProviderName() const { return m_ProviderName; }
    eAdFormat GetFormat() const { return m_Format; }
    const std::string& GetCurrency() const { return m_Currency; }
    eAdState GetState() const { return m_State; }
    C_AdManager* GetManager() const { return m_pManager; }
    const std::string& GetRewardKey() const { return m_RewardKey; }

    // The manager counts it down and asks for no fetch while it is above 0.
    float m_RetryTimer = 0.0f;
    std::string m_DefaultPlacementName;
    std::map<std::string, std::string> m_PlacementNameMapping;

protected:
    std::string m_ProviderName;
    bool m_bInitialised = false;
    eAdFormat m_Format;
    std::string m_Currency;
    C_AdManager* m_pManager;
    std::string m_RewardKey;
    eAdState m_State = ADSTATE_NULL;
};
