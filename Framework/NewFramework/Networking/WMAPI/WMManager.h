#pragma once

#include "Networking/WMAPI/Impl/WMMessages.h"
#include "Networking/WMAPI/WMBlackboards.h"
#include "Networking/WMAPI/WMError.h"
#include "Networking/WMAPI/WMSession.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

class CBaseFileIO;
class CEventManager;
class CTextureManager;
class WMCrossPromo;
class WMModulePayment;
class WMModuleUtility;

// The web-API modules, each made on first use.
struct WMModules
{
    WMModules();
    ~WMModules();
    WMModules(WMModules&&) noexcept;
    WMModules& operator=(WMModules&&) noexcept;

    std::unique_ptr<WMModuleUtility> utility;
    std::unique_ptr<WMModulePayment> payment;
};

// The one way into the web API: this build's identity towards it (app and SKU numbers, client
// key, environment), the account session, the modules and the clock every timed feature reads,
// corrected by the server's. Process-wide, never destroyed. Main thread.
class WMManager
{
public:
    static WMManager* GetInstance();

    // Stores the identity, makes the blackboard, an empty module set and the cross-promotion,
    // and sets up the session for the environment. Nothing is checked: an empty key or SKU 0 is
    // taken as it is. The texture manager and platform key are the cross-promotion's.
    void Init(const int& appId, const int& skuId, const std::string& clientKey, int environment,
              CBaseFileIO* fileIO, CTextureManager* textureManager, CEventManager* events,
              const std::string& platform, WMSessionFunction sessionFunction);

    WMSession* GetSession() const { return m_pSession.get(); }
    // The promotions of our other apps; made by Init, null before.
    WMCrossPromo* GetCrossPromo() const { return m_pCrossPromo.get(); }
    WMModules& GetModules() { return m_Modules; }
    WMModuleUtility* GetUtilityModule();
    WMModulePayment* GetPaymentModule();
    SWMManagerBlackboard* GetBlackboard() const { return m_pBlackboard.get(); }
    CBaseFileIO* GetFileIO() const { return m_pFileIO; }
    const std::string& GetClientKey() const { return m_ClientKey; }
    int32_t GetAppID() const { return m_AppID; }
    int32_t GetSkuID() const { return m_SkuID; }
    // Any environment but production.
    bool IsDevelopment() const { return m_bDevelopment; }
    // Seconds since 1970 when the manager was made; part of every nonce.
    time_t GetCreationTime() const { return m_CreationTime; }
    // The device's vendor id once the start-up has looked it up; empty before.
    const std::string& GetDeviceID() const { return m_DeviceID; }
    void SetDeviceID(const std::string& deviceId) { m_DeviceID = deviceId; }

    // UTC milliseconds: the device's clock corrected by the server's once a time reply has come
    // (server time - device time when it came), the device's own before. Never blocks.
    uint64_t GetServerTime() const;
    bool IsServerTimeSynced() const { return m_bSynced; }
    // Asks the server for its time unless a request is already out; reset first forgets the
    // last answer. A failed attempt is repeated twice at once; after that the clock stays as it
    // was.
    void SyncServerTime(bool reset);
    void RequestServerTime();
    void ClearServerTimeSync() { m_bSynced = false; }
    // The reply handler of the time request.
    void OnServerTime(const WMError* error, WMResponseUtilityTime time);
    bool IsServerTimeRequestPending() const { return m_bTimeRequestPending; }
    // Server time - device time at the last sync; 0 before any.
    int64_t GetServerTimeOffsetMS() const;
    // The error of the last failed time attempt, kept until a reply succeeds.
    const std::optional<WMError>& GetLastServerTimeError() const { return m_LastTimeError; }

    // Back to its state at construction (tests, and a process that starts over).
    void Reset();

private:
    WMManager();
    ~WMManager();

    CBaseFileIO* m_pFileIO = nullptr;
    int32_t m_AppID = 0;
    int32_t m_SkuID = 0;
    std::string m_ClientKey;
    bool m_bDevelopment = false;
    uint64_t m_ServerTime = 0;
    uint64_t m_LocalTimeAtSync = 0;
    time_t m_CreationTime = 0;
    bool m_bSynced = false;
    bool m_bTimeRequestPending = false;
    int32_t m_TimeRetryCount = 0;
    std::optional<WMError> m_LastTimeError;
    std::unique_ptr<WMSession> m_pSession;
    std::shared_ptr<WMCrossPromo> m_pCrossPromo;
    WMModules m_Modules;
    std::unique_ptr<SWMManagerBlackboard> m_pBlackboard;
    std::string m_DeviceID;
};
