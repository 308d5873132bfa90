/*
 * Holds the web-API identity, session and modules, and keeps a clock corrected by the server's.
 * Init fills in the identity and rebuilds the modules, but leaves the clock and device id alone;
 * Reset clears those too. A time sync runs from SyncServerTime through the utility module to
 * OnServerTime, which either stores a pair of server and device times or asks again. GetServerTime
 * then applies the difference of that pair to the device's current time.
 */
#include "Networking/WMAPI/WMManager.h"

#include "Networking/WMAPI/Modules/WMModulePayment.h"
#include "Networking/WMAPI/Modules/WMModuleUtility.h"
#include "Networking/WMAPI/WMCrossPromo.h"
#include "Utilities/Logger.h"
#include "Utilities/UTCClock.h"

namespace
{
// The first attempt of a sync and two retries.
constexpr int32_t MaxTimeRetries = 2;
constexpr int ProductionEnvironment = 3;
} // namespace

// Defined here, where the module classes are complete: the unique pointers need the full types to
// delete what they own.
WMModules::WMModules() = default;
WMModules::~WMModules() = default;
WMModules::WMModules(WMModules&&) noexcept = default;
WMModules& WMModules::operator=(WMModules&&) noexcept = default;

WMManager* WMManager::GetInstance()
{
    static WMManager* instance = new WMManager();
    return instance;
}

// The session exists from the start, so that the analytics front end may ask it for the user id
// from any thread without racing its creation.
WMManager::WMManager() : m_CreationTime(std::time(nullptr)), m_pSession(std::make_unique<WMSession>()) {}
WMManager::~WMManager() = default;

// The creation time is the one field left as it was, so nonces keep the same value for it after a
// reset. The session is replaced, not emptied, so pointers from an earlier GetSession are no
// longer valid.
void WMManager::Reset()
{
    m_pFileIO = nullptr;
    m_AppID = 0;
    m_SkuID = 0;
    m_ClientKey.clear();
    m_bDevelopment = false;
    m_ServerTime = 0;
    m_LocalTimeAtSync = 0;
    m_bSynced = false;
    m_bTimeRequestPending = false;
    m_TimeRetryCount = 0;
    m_LastTimeError.reset();
    m_pSession = std::make_unique<WMSession>();
    m_pCrossPromo.reset();
    m_Modules = WMModules();
    m_pBlackboard.reset();
    m_DeviceID.clear();
}

void WMManager::Init(const int& appId, const int& skuId, const std::string& clientKey, int environment,
                     CBaseFileIO* fileIO, CTextureManager* textureManager, CEventManager* events,
                     const std::string& platform, WMSessionFunction sessionFunction)
{
    m_AppID = appId;
    m_SkuID = skuId;
    m_ClientKey = clientKey;
    m_bDevelopment = environment != ProductionEnvironment;
    m_pFileIO = fileIO;
    m_pBlackboard = std::make_unique<SWMManagerBlackboard>();
    m_Modules = WMModules();
    m_pCrossPromo = std::make_shared<WMCrossPromo>(this, fileIO, textureManager, platform);
    GetSession()->Init(appId, skuId, clientKey, events, environment, std::move(sessionFunction));
}

WMModuleUtility* WMManager::GetUtilityModule()
{
    if (!m_Modules.utility)
        m_Modules.utility = std::make_unique<WMModuleUtility>();
    return m_Modules.utility.get();
}

WMModulePayment* WMManager::GetPaymentModule()
{
    if (!m_Modules.payment)
        m_Modules.payment = std::make_unique<WMModulePayment>();
    return m_Modules.payment.get();
}

uint64_t WMManager::GetServerTime() const
{
    const auto now = static_cast<uint64_t>(GetUTCTimeMS());
    // Unsigned arithmetic wraps, so a server behind the device works too: with server 5000 and
    // device 7000 at the sync, a device time of 7500 gives 5500.
    return m_bSynced ? now + m_ServerTime - m_LocalTimeAtSync : now;
}

int64_t WMManager::GetServerTimeOffsetMS() const
{
    // Does not look at the synced flag: after the sync is cleared it still gives the last offset,
    // although GetServerTime no longer applies it.
    return static_cast<int64_t>(m_ServerTime - m_LocalTimeAtSync);
}

void WMManager::SyncServerTime(bool reset)
{
    // While a request is out the call changes nothing, even with reset set; the retry count of the
    // running sync must not restart.
    if (m_bTimeRequestPending)
        return;
    if (reset)
        m_bSynced = false;
    m_TimeRetryCount = 0;
    RequestServerTime();
}

void WMManager::RequestServerTime()
{
    m_bTimeRequestPending = true;
    GetUtilityModule()->RequestTime([this](const WMError* error, WMResponseUtilityTime time)
                                    { OnServerTime(error, time); });
}

void WMManager::OnServerTime(const WMError* error, WMResponseUtilityTime time)
{
    m_bTimeRequestPending = false;
    if (error)
    {
        m_LastTimeError = *error;
        // Counts from 0: attempts 0 and 1 are followed by another request and attempt 2 ends the
        // sync, three requests in all.
        const int32_t attempt = m_TimeRetryCount++;
        SKY_LOG("Server time: attempt %d failed (code %d, %s)", attempt + 1, error->code, error->reason);
        if (attempt < MaxTimeRetries)
            RequestServerTime();
        return;
    }
    m_LastTimeError.reset();
    m_ServerTime = time.date.time;
    m_LocalTimeAtSync = static_cast<uint64_t>(GetUTCTimeMS());
    m_bSynced = true;
    SKY_LOG("Server time synced: offset %lld ms", static_cast<long long>(GetServerTimeOffsetMS()));
}
