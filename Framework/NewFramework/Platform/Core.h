#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CBaseFileIO;

// Engine threads that register themselves in the thread table.
enum THREAD_ID : int32_t
{
    THREAD_NONE = 0,
    THREAD_RENDER = 1,
    THREAD_TEX_LOADER = 2,
    THREAD_NET_CONNECTION = 3,
    THREAD_HTTP_CONSUMER = 4,
    THREAD_NETWORK_TRANSPORT = 5,
};

// Small operating-system services used throughout the engine. Callable from any thread unless
// said otherwise.
class CCore
{
public:
    static constexpr int ThreadTableSize = 6;
    // Bits 4 and 5: the system offers the services that arrived with its tenth major version.
    static constexpr int32_t ModernOSFeatureFlags = 48;

    using URLOpener = std::function<bool(const std::string& url)>;

    // Seconds of a monotonic clock, or of the synthetic clock while one exists.
    static double GetTime();
    // Whole seconds since 1970: the system's calendar, or while a synthetic clock exists, its
    // seconds counted from a fixed date, so that a repeated run reads the same dates.
    static int64_t GetCalendarTime();

    static uint64_t GetBootTimeMS();
    // The system's text for the error number, followed by its name: "No space left on device (ENOSPC)".
    static std::string GetErrorString(int32_t errorNumber);

    // Device and system facts.
    static std::string GetDeviceModel();
    static std::string GetOSVersion();
    static int32_t GetOSFeatureFlags();
    // The player's answer to the system's ad-tracking question: 0 not asked (the default), 1
    // restricted, 2 denied, 3 authorised.
    static constexpr int32_t TrackingAuthorised = 3;
    static int32_t GetTrackingAuthorisationStatus();
    static void SetTrackingAuthorisationStatus(int32_t status);
    static std::string GetPreferredLanguage();
    static std::string GetVendorID();
    static void SetVendorID(const std::string& vendorId);
    // Reads the device's vendor id from the documents folder, or makes one (a random UUID)
    // and keeps it there, so that it stays the same from launch to launch.
    static void LoadVendorID(CBaseFileIO& fileIO);

    // Opens a web page in the user's browser. Only http and https addresses without control
    // characters are handed on; anything else is refused with a log line. Tests may install
    // their own opener in place of the browser.
    static bool OpenURL(const std::string& url);
    static void SetURLOpener(URLOpener opener);

    // Main thread: the clipboard and the screen saver belong to the window system.
    static bool IsClipboardSupported() { return true; }
    static bool HasClipboardText();
    static std::string GetClipboardText();
    static void SetClipboardText(const std::string& text);
    static bool CanShare() { return true; }
    // The desktop's share outbox: the message and the address are logged and put on the
    // clipboard, ready to paste wherever the player wants to share them.
    static void Share(const std::string& message, const std::string& url);
    // A message box over the window, shown by the main thread when it next handles window
    // events; without a display the alert is logged instead.
    static void ShowAlert(const std::string& message, const std::string& title);
    static void PresentPendingAlerts();
    // Asks a person in a message box over the window and waits for the answer: the index of the
    // button pressed (Return presses the first, Escape the one given), or nothing without a
    // display or when the box is closed without an answer (the caller decides). Main thread.
    static std::optional<size_t> AskChoice(const std::string& title, const std::string& message,
                                           const std::vector<std::string>& labels, size_t escapeButton);
    static void SetAutoLockEnabled(bool enabled);
    static bool IsAutoLockEnabled();

    static void LogRatingEvent();
    static uint32_t GetRatingEventCount();

    // The system's HTTP proxy, from https_proxy or http_proxy (either case): "" and -1 when
    // none is set.
    static std::string GetProxyHost();
    static int32_t GetProxyPort();
    // The platform's install-attribution token: the one the launcher was given (its
    // --attribution-token), empty by default. A token of anything but visible ASCII, or longer
    // than MaxAttributionTokenLength, is refused with a log line and leaves it empty.
    static constexpr size_t MaxAttributionTokenLength = 4096;
    static std::string GetAttributionToken();
    static void SetAttributionToken(const std::string& token);

    // Identifiers of the legacy matchmaking messages for the configured server profile.
    static int32_t GetLegacyMatchGameID();
    static int32_t GetLegacyMatchSubID();

    // Names the calling thread; the OS keeps at most 15 bytes of it.
    static void SetThreadName(const std::string& name);
    static void SetThreadID(int32_t id);
    static void ClearThreadID();
    static int32_t GetThreadID();
    static bool IsThread(int32_t id);
};

// A clock that moves only when told, for runs that must repeat exactly (the launcher's fixed
// frame time, tests). While one exists, CCore::GetTime reads it on every thread: the network,
// HTTP and render threads read it while the owner moves it.
class CSyntheticClock
{
public:
    // The calendar's second at the synthetic clock's 0: 2024-01-01 00:00:00 UTC.
    static constexpr int64_t CalendarStart = 1704067200;

    explicit CSyntheticClock(double start = 0.0);
    ~CSyntheticClock();
    CSyntheticClock(const CSyntheticClock&) = delete;
    CSyntheticClock& operator=(const CSyntheticClock&) = delete;

    void Set(double seconds) { m_now.store(seconds); }
    void Advance(double seconds) { m_now.fetch_add(seconds); }
    double Now() const { return m_now.load(); }

private:
    std::atomic<double> m_now;
};
