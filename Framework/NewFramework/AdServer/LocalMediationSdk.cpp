/*
 * Simulates an ad-mediation SDK inside the process: configured fills decide whether an ad exists,
 * and the outcomes go to three receiver interfaces. A show passes through Present, which lets one
 * ad run at a time, and through Deliver, which picks the thread of the callback. Interstitial
 * loads wait in m_Loads until Process has counted their delay down, so Process has to be called
 * regularly when the delay is above zero.
 */
#include "AdServer/LocalMediationSdk.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <memory>
#include <thread>

namespace
{
std::unique_ptr<CLocalMediationSdk> s_pSdk;
IAdViewController* s_pViewController = nullptr;

// Searches depth first: the object itself, then the objects in its two provider arrays; the first
// match wins. The result points into the caller's configuration and is valid only while that
// lives.
const json_spirit::mObject* FindMediationProvider(const json_spirit::mObject& object)
{
    auto name = object.find("name");
    if (name != object.end() && name->second.type() == json_spirit::str_type &&
        name->second.get_str() == "mediation")
        return &object;
    for (const char* key : {"providerList", "providers"})
    {
        auto list = object.find(key);
        if (list == object.end() || list->second.type() != json_spirit::array_type)
            continue;
        for (const json_spirit::mValue& element : list->second.get_array())
            if (element.type() == json_spirit::obj_type)
                if (const json_spirit::mObject* found = FindMediationProvider(element.get_obj()))
                    return found;
    }
    return nullptr;
}

// A number at least 0 under the key, or nothing (logged when present and not one).
std::optional<float> ReadKnobNumber(const json_spirit::mObject& provider, const char* key)
{
    auto found = provider.find(key);
    if (found == provider.end())
        return std::nullopt;
    const json_spirit::mValue& value = found->second;
    // Integers count too, so 3 and 3.0 both give 3.0f. The type is tested before get_real is
    // called, and -1 is refused like a wrong type.
    const bool number = value.type() == json_spirit::int_type || value.type() == json_spirit::real_type;
    if (number && value.get_real() >= 0.0)
        return static_cast<float>(value.get_real());
    SKY_LOG("[Ads] The local mediation's \"%s\" is not a number of at least 0; the default stays", key);
    return std::nullopt;
}

// A bool can say only available or no fill; a cap needs the string "capped".
std::optional<eAdFill> ReadFillKnob(const json_spirit::mValue& value)
{
    if (value.type() == json_spirit::bool_type)
        return value.get_bool() ? eAdFill::Available : eAdFill::NoFill;
    if (value.type() == json_spirit::str_type)
        return ParseAdFill(value.get_str());
    return std::nullopt;
}
} // namespace

std::optional<eAdFill> ParseAdFill(const std::string& text)
{
    if (text == "available")
        return eAdFill::Available;
    if (text == "nofill")
        return eAdFill::NoFill;
    if (text == "capped")
        return eAdFill::Capped;
    return std::nullopt;
}

CLocalMediationSdk& CLocalMediationSdk::GetInstance()
{
    if (!s_pSdk)
        s_pSdk = std::make_unique<CLocalMediationSdk>();
    return *s_pSdk;
}

// The view controller lies outside the SDK object and is cleared with it, so it has to be set
// again before the next ad can show.
void CLocalMediationSdk::Reset()
{
    s_pSdk.reset();
    s_pViewController = nullptr;
}

void CLocalMediationSdk::SetViewController(IAdViewController* controller)
{
    s_pViewController = controller;
}

IAdViewController* CLocalMediationSdk::GetViewController()
{
    return s_pViewController;
}

void CLocalMediationSdk::ReadKnobs(const json_spirit::mObject& config)
{
    const json_spirit::mObject* provider = nullptr;
    for (const auto& [key, value] : config)
        if (!provider && value.type() == json_spirit::obj_type)
            provider = FindMediationProvider(value.get_obj());
    if (!provider)
        return;
    if (auto fill = provider->find("fill"); fill != provider->end())
    {
        // One knob sets all three formats. Overrides are kept in a separate map, so reading a
        // configuration after OverrideFill does not undo them.
        if (const std::optional<eAdFill> parsed = ReadFillKnob(fill->second))
            for (eAdFormat format : {ADFORMAT_INTERSTITIAL, ADFORMAT_REWARDED, ADFORMAT_OFFERWALL})
                m_Fill[format] = *parsed;
        else
            SKY_LOG("[Ads] The local mediation's \"fill\" is not a bool, \"available\", \"nofill\" or "
                    "\"capped\"; it has ads");
    }
    m_Delay = ReadKnobNumber(*provider, "delay").value_or(m_Delay);
    m_Amount = ReadKnobNumber(*provider, "amount").value_or(m_Amount);
    m_AdSeconds = ReadKnobNumber(*provider, "seconds").value_or(m_AdSeconds);
}

// With "fill" false and an override of Capped for rewarded videos, those are Capped and
// interstitials NoFill; with neither set, there is an ad.
eAdFill CLocalMediationSdk::GetFill(eAdFormat format) const
{
    if (auto found = m_FillOverride.find(format); found != m_FillOverride.end())
        return found->second;
    auto found = m_Fill.find(format);
    return found == m_Fill.end() ? eAdFill::Available : found->second;
}

void CLocalMediationSdk::SetClientSideCallbacks(bool enabled)
{
    m_Calls.push_back(std::string("clientSideCallbacks ") + (enabled ? "YES" : "NO"));
}

void CLocalMediationSdk::SetConsent(bool consent)
{
    m_Consent = consent;
    m_Calls.push_back(std::string("consent ") + (consent ? "YES" : "NO"));
}

void CLocalMediationSdk::SetMetaData(const std::string& key, const std::string& value)
{
    m_MetaData[key] = value;
    m_Calls.push_back("metadata " + key + "=" + value);
}

void CLocalMediationSdk::SetUserId(const std::string& userId)
{
    m_UserId = userId;
    m_Calls.push_back("userId " + userId);
}

void CLocalMediationSdk::TrackReachability()
{
    m_Calls.push_back("reachability");
}

void CLocalMediationSdk::Init(const std::string& appKey, const std::vector<std::string>& adUnits)
{
    std::string units;
    for (const std::string& unit : adUnits)
        units += (units.empty() ? "" : ",") + unit;
    m_Calls.push_back("init " + appKey + " " + units);
    m_bInitialised = true;
}

void CLocalMediationSdk::InitAdQuality(const std::string& appKey, const std::string& userId)
{
    m_Calls.push_back("adQuality " + appKey + " " + userId);
}

bool CLocalMediationSdk::IsRewardedVideoCappedForPlacement(const std::string& placement) const
{
    return GetFill(ADFORMAT_REWARDED) == eAdFill::Capped;
}

void CLocalMediationSdk::Deliver(std::function<void()> callback) const
{
    if (!m_bWorkerCallbacks)
    {
        callback();
        return;
    }
    // The join makes the caller wait: the callback runs on another thread, yet callbacks stay in
    // order and do not overlap the caller's code.
    std::thread worker(std::move(callback));
    worker.join();
}

bool CLocalMediationSdk::Present(IAdViewController* controller, eAdFormat format,
                                 const std::string& placement,
                                 std::function<void(const std::string& error)> failed,
                                 std::function<void()> finished)
{
    if (!controller || m_bShowing)
    {
        const std::string error = controller ? "an ad is already showing" : "no view controller";
        Deliver([failed = std::move(failed), error] { failed(error); });
        return false;
    }
    // Set before PresentAd, since a controller that finishes inside the call clears the flag; set
    // afterwards, it would stay true and block later shows.
    m_bShowing = true;
    controller->PresentAd(format, placement, m_AdSeconds,
                          [this, finished = std::move(finished)]
                          {
                              // Cleared before the callback, so a receiver may show the next ad
                              // from its close.
                              m_bShowing = false;
                              Deliver(finished);
                          });
    return true;
}

void CLocalMediationSdk::ShowRewardedVideo(IAdViewController* controller, const std::string& placement)
{
    IMediationRewardedReceiver* receiver = m_pRewarded;
    if (!receiver)
        return;
    // Copied now, so a SetAmount while the ad runs does not change what this ad pays.
    const float amount = m_Amount;
    Present(
        controller, ADFORMAT_REWARDED, placement,
        [receiver](const std::string& error) { receiver->DidFailToShow(error); },
        [receiver, placement, amount]
        {
            receiver->DidReceiveReward(placement, amount);
            receiver->DidClose();
        });
}

// With no delay, Process(0.0f) answers the load inside this call; with a delay of 2 it waits until
// later Process calls add up to 2 seconds.
void CLocalMediationSdk::LoadInterstitial()
{
    m_Loads.push_back(m_Delay);
    Process(0.0f);
}

void CLocalMediationSdk::ShowInterstitial(IAdViewController* controller)
{
    IMediationInterstitialReceiver* receiver = m_pInterstitial;
    if (!receiver)
        return;
    if (Present(
            controller, ADFORMAT_INTERSTITIAL, "interstitial",
            [receiver](const std::string& error) { receiver->DidFailToShow(error); },
            [receiver] { receiver->DidClose(); }))
        Deliver([receiver] { receiver->DidOpen(); });
}

void CLocalMediationSdk::ShowOfferwall(IAdViewController* controller)
{
    IMediationOfferwallReceiver* receiver = m_pOfferwall;
    if (!receiver)
        return;
    // Cut to a whole number, 12.7 to 12, and stored as an integer because AdMediationBridge
    // accepts no real number as credits.
    const int64_t credits = static_cast<int64_t>(m_Amount);
    const bool presented = Present(
        controller, ADFORMAT_OFFERWALL, "offerwall",
        [receiver](const std::string& error) { receiver->OfferwallDidFailToShow(error); },
        [receiver, credits]
        {
            receiver->DidReceiveOfferwallCredits({{"credits", credits}, {"totalCreditsFlag", false}});
            receiver->OfferwallDidClose();
        });
    if (presented)
        Deliver([receiver] { receiver->OfferwallDidShow(); });
}

void CLocalMediationSdk::Process(float seconds)
{
    for (float& left : m_Loads)
        left -= seconds;
    // Loads still waiting move to the front, so the due ones form the tail. After Process(1.0f),
    // delays of 1.0 and 3.0 have become 0.0 and 2.0: one answer, one load kept.
    const auto due = std::partition(m_Loads.begin(), m_Loads.end(), [](float left) { return left > 0.0f; });
    const size_t answers = static_cast<size_t>(m_Loads.end() - due);
    // Erased before the callbacks, because a receiver may ask for a new load and so change
    // m_Loads. Without a receiver, due loads are dropped unanswered.
    m_Loads.erase(due, m_Loads.end());
    IMediationInterstitialReceiver* receiver = m_pInterstitial;
    // The fill is read when the load falls due, not when it was asked for; Capped counts as no
    // fill.
    const bool filled = GetFill(ADFORMAT_INTERSTITIAL) == eAdFill::Available;
    for (size_t i = 0; receiver && i < answers; ++i)
        Deliver([receiver, filled] { filled ? receiver->DidLoad() : receiver->DidFailToLoad("no fill"); });
}
