#pragma once

#include "AdServer/AdInterface.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the ad network has for a placement of one format.
enum class eAdFill : int32_t
{
    Available = 0,
    NoFill = 1,
    Capped = 2,
};

// "available", "nofill" or "capped".
std::optional<eAdFill> ParseAdFill(const std::string& text);

// The platform object ads are presented on. It shows the ad for the given seconds and then
// calls the finish it was handed (on the main thread).
class IAdViewController
{
public:
    virtual ~IAdViewController() = default;
    virtual void PresentAd(eAdFormat format, const std::string& placement, float seconds,
                           std::function<void()> finished) = 0;
};

class IMediationRewardedReceiver
{
public:
    virtual ~IMediationRewardedReceiver() = default;
    virtual void RewardedVideoHasChangedAvailability(bool available) = 0;
    virtual void DidReceiveReward(const std::string& placement, float amount) = 0;
    virtual void DidFailToShow(const std::string& error) = 0;
    virtual void DidOpen() {}
    virtual void DidClick() {}
    virtual void DidClose() = 0;
};

class IMediationInterstitialReceiver
{
public:
    virtual ~IMediationInterstitialReceiver() = default;
    virtual void DidLoad() = 0;
    virtual void DidFailToLoad(const std::string& error) = 0;
    virtual void DidOpen() = 0;
    virtual void DidClose() = 0;
    virtual void DidFailToShow(const std::string& error) = 0;
    virtual void DidClick() {}
    virtual void DidShow() {}
};

class IMediationOfferwallReceiver
{
public:
    virtual ~IMediationOfferwallReceiver() = default;
    virtual void OfferwallHasChangedAvailability(bool available) = 0;
    virtual void OfferwallDidShow() = 0;
    virtual void OfferwallDidFailToShow(const std::string& error) = 0;
    // Answers whether the credits were taken.
    virtual bool DidReceiveOfferwallCredits(const json_spirit::mObject& credits) = 0;
    virtual void DidFailToReceiveOfferwallCredits(const std::string& error) = 0;
    virtual void OfferwallDidClose() = 0;
};

// The ad-mediation SDK of this machine: no network, no ad networks. Per format it has an ad or
// none (or the placement is capped), as its knobs say; an interstitial loads after a delay; a
// shown ad is presented on the view controller for the ad's seconds and then pays its amount
// (a rewarded video's reward, an offer wall's credits) and closes. Every consent, metadata and
// user-id call is recorded. Its callbacks come from a worker thread when told so, as a real
// SDK's may. One for the process; main thread but for the callbacks.
class CLocalMediationSdk
{
public:
    static constexpr float DefaultAmount = 25.0f;
    static constexpr float DefaultAdSeconds = 5.0f;

    static CLocalMediationSdk& GetInstance();
    // Back to a new SDK: knobs, records, receivers and the view controller forgotten.
    static void Reset();

    // The application's view controller; without one the SDK cannot show.
    static void SetViewController(IAdViewController* controller);
    static IAdViewController* GetViewController();

    // The knobs "fill" (bool or a fill's name), "delay", "amount" and "seconds" of the first
    // provider object named "mediation" in an "adManager" configuration; a knob of the wrong
    // type is logged and keeps its default.
    void ReadKnobs(const json_spirit::mObject& config);
    void SetFill(eAdFormat format, eAdFill fill) { m_Fill[format] = fill; }
    // Wins over the configuration's fill for that format.
    void OverrideFill(eAdFormat format, eAdFill fill) { m_FillOverride[format] = fill; }
    void SetDelay(float seconds) { m_Delay = seconds; }
    void SetAmount(float amount) { m_Amount = amount; }
    void SetAdSeconds(float seconds) { m_AdSeconds = seconds; }
    void SetCallbacksFromWorkerThread(bool worker) { m_bWorkerCallbacks = worker; }
    eAdFill GetFill(eAdFormat format) const;
    float GetAdSeconds() const { return m_AdSeconds; }

    void SetClientSideCallbacks(bool enabled);
    void SetConsent(bool consent);
    void SetMetaData(const std::string& key, const std::string& value);
    void SetUserId(const std::string& userId);
    void TrackReachability();
    void Init(const std::string& appKey, const std::vector<std::string>& adUnits);
    void InitAdQuality(const std::string& appKey, const std::string& userId);

    void SetRewardedReceiver(IMediationRewardedReceiver* receiver) { m_pRewarded = receiver; }
    void SetInterstitialReceiver(IMediationInterstitialReceiver* receiver) { m_pInterstitial = receiver; }
    void SetOfferwallReceiver(IMediationOfferwallReceiver* receiver) { m_pOfferwall = receiver; }

    bool HasRewardedVideo() const { return GetFill(ADFORMAT_REWARDED) == eAdFill::Available; }
    bool IsRewardedVideoCappedForPlacement(const std::string& placement) const;
    void ShowRewardedVideo(IAdViewController* controller, const std::string& placement);
    void LoadInterstitial();
    void ShowInterstitial(IAdViewController* controller);
    bool HasOfferwall() const { return GetFill(ADFORMAT_OFFERWALL) == eAdFill::Available; }
    void ShowOfferwall(IAdViewController* controller);

    // Answers the interstitial loads whose delay has passed.
    void Process(float seconds);

    bool IsInitialised() const { return m_bInitialised; }
    const std::string& GetUserId() const { return m_UserId; }
    std::optional<bool> GetConsent() const { return m_Consent; }
    // Each metadata key's last value.
    const std::map<std::string, std::string>& GetMetaData() const { return m_MetaData; }
    // Every call that configured the SDK, in order: "consent NO", "metadata KEY=VALUE",
    // "userId ID", "reachability", "init KEY UNIT,UNIT", "adQuality KEY ID".
    const std::vector<std::string>& GetCalls() const { return m_Calls; }

private:
    void Deliver(std::function<void()> callback) const;
    // False, with the failure delivered, when there is no view controller or an ad shows.
    bool Present(IAdViewController* controller, eAdFormat format, const std::string& placement,
                 std::function<void(const std::string& error)> failed, std::function<void()> finished);

    std::map<eAdFormat, eAdFill> m_Fill;
    std::map<eAdFormat, eAdFill> m_FillOverride;
    float m_Delay = 0.0f;
    float m_Amount = DefaultAmount;
    float m_AdSeconds = DefaultAdSeconds;
    bool m_bWorkerCallbacks = false;
    bool m_bInitialised = false;
    std::optional<bool> m_Consent;
    std::string m_UserId;
    std::map<std::string, std::string> m_MetaData;
    std::vector<std::string> m_Calls;
    IMediationRewardedReceiver* m_pRewarded = nullptr;
    IMediationInterstitialReceiver* m_pInterstitial = nullptr;
    IMediationOfferwallReceiver* m_pOfferwall = nullptr;
    // Seconds left of each interstitial load asked for.
    std::vector<float> m_Loads;
    bool m_bShowing = false;
};
