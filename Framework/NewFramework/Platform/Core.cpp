/*
 * Supplies the system services of the game on Linux, from clocks, ids and language to browser,
 * clipboard, dialogs, proxy settings and thread identity, by way of POSIX calls, SDL, environment
 * variables and files. Shared state sits in namespace variables guarded by mutexes or held in
 * atomics. Clipboard and dialog calls first ask whether a window system or a real display exists,
 * and otherwise use a local copy, the log or an empty answer. Order matters in two places: the
 * vendor id is empty until it is loaded or set, and alerts raised with a display wait until
 * PresentPendingAlerts runs.
 */
#include "Platform/Core.h"

#include "BaseApplication/LegacyFeatures.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/UrlHelper.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <thread>
#include <time.h>
#include <vector>

namespace
{
// Guards the clock's installation, so that a reader never meets a clock being destroyed.
std::mutex syntheticClockLock;
// Not owned: the clock's constructor sets it and its destructor clears it. Null means that the
// system clocks are read.
const CSyntheticClock* syntheticClock = nullptr;

std::mutex threadTableLock;
// Each slot holds the thread registered under that index, and a default id marks a free slot.
// Being atomic, the slots can be read without the lock, which only the writers take.
std::atomic<std::thread::id> threadTable[CCore::ThreadTableSize];

// 0 means that no boot time has been worked out yet.
std::atomic<uint64_t> bootTimeCache{0};

std::mutex vendorLock;
std::mutex attributionTokenLock;
std::string attributionToken;
std::string vendorId;

std::mutex urlOpenerLock;
// While empty, addresses go to the system's browser.
CCore::URLOpener urlOpener;

// Stands in for the window system's clipboard while no window exists (headless runs).
std::mutex localClipboardLock;
std::string localClipboard;

// An alert on its way from ShowAlert to PresentPendingAlerts.
struct SPendingAlert
{
    std::string message;
    std::string title;
};
std::mutex pendingAlertsLock;
std::vector<SPendingAlert> pendingAlerts;

std::atomic<bool> autoLockEnabled{true};
std::atomic<uint32_t> ratingEvents{0};

constexpr size_t ProxyHostBufferSize = 4096;

// Whether the window system is up, so that its clipboard, screen saver and dialogs exist.
bool HasWindowSystem()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// A display a person looks at, not SDL's offscreen or dummy drivers.
bool HasDisplay()
{
    if (!HasWindowSystem())
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// The first file that opens decides: if it lacks the key, the answer is "" and the second file is
// not tried. A line VERSION_ID="22.04" gives 22.04 for the key VERSION_ID.
std::string ReadOSReleaseValue(const std::string& key)
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"})
    {
        std::ifstream file(path);
        if (!file.is_open())
            continue;
        std::string line;
        while (std::getline(file, line))
        {
            // Including the "=" keeps the key VERSION from matching a line that starts with
            // VERSION_ID.
            if (line.rfind(key + "=", 0) != 0)
                continue;
            std::string value = line.substr(key.size() + 1);
            // The length test keeps a lone quote from counting as both the opening and the closing
            // one.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
        return "";
    }
    return "";
}

// "fr_CA.UTF-8@euro" (or a LANGUAGE list "fr_CA:en") as "fr-CA".
std::string LocaleToLanguageTag(const std::string& locale)
{
    const std::string first = locale.substr(0, locale.find(':'));
    std::string tag = first.substr(0, first.find_first_of(".@"));
    // The encoding is already cut off here, so "C.UTF-8" counts as "C" and names no language.
    if (tag.empty() || tag == "C" || tag == "POSIX")
        return "";
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

constexpr const char* VendorIDFile = "VendorID";

// "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX" in upper-case hex, as the system writes its ids.
bool IsUUID(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Only the length, the dash positions and the hex digits are tested; lower-case digits and
        // any version digit pass.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

std::string MakeRandomUUID()
{
    uint8_t bytes[16] = {};
    // A failed or short read gives "", which tells LoadVendorID that no id could be made.
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return "";
    // Byte 6 keeps its low four bits, so 0xAB becomes 0x4B and the third group starts with 4. Byte
    // 8 keeps its low six, so 0xFF becomes 0xBF and the fourth group starts with 8, 9, A or B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static const char hex[] = "0123456789ABCDEF";
    std::string uuid;
    for (int i = 0; i < 16; ++i)
    {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, the 36
        // characters that IsUUID expects.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            uuid += '-';
        uuid += hex[bytes[i] >> 4];
        uuid += hex[bytes[i] & 0xF];
    }
    return uuid;
}

// A missing, unreadable or malformed file all read as "", and LoadVendorID then makes a new id.
std::string ReadStoredVendorID(CBaseFileIO& fileIO)
{
    if (!fileIO.FileExists(VendorIDFile, fileIO.DocumentPolicy))
        return "";
    std::unique_ptr<IFile> file(fileIO.OpenFile(VendorIDFile, fileIO.DocumentPolicy, FILE_READ));
    std::string text;
    if (!file || !file->ReadString(text))
        return "";
    // Cuts at the first line end, so a file saved with a final newline still passes the length
    // test.
    text = text.substr(0, text.find_first_of("\r\n"));
    return IsUUID(text) ? text : "";
}

struct SLegacyMatchIDs
{
    int32_t gameId = 0;
    int32_t subId = 0;
};

// The identifiers each legacy matchmaking server profile expects; other profiles have none.
SLegacyMatchIDs LegacyMatchIDs()
{
    switch (LegacyFeatures::MatchmakingServerProfile())
    {
    case 0:
        return {7, 34};
    case 1:
        return {3, 5};
    default:
        return {};
    }
}

bool OpenInBrowser(const std::string& url)
{
    // SDL starts xdg-open with an argument vector: no shell ever reads the address.
    if (SDL_OpenURL(url.c_str()) == 0)
        return true;
    SKY_LOG("Cannot open a browser: %s", std::string(SDL_GetError()));
    return false;
}

// The first proxy variable set: the game's traffic is HTTPS, so its own variable comes first.
bool ReadProxySetting(std::string& host, int32_t& port)
{
    // An empty variable counts as unset. The first one with text settles the matter: if it does
    // not parse, the later ones are not tried.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"})
        if (const char* setting = std::getenv(name); setting && *setting)
            return ParseProxyAddress(setting, host, port);
    return false;
}

// Blocks until the box is dismissed. If SDL cannot show it, the text goes to the log so that it is
// not lost.
void ShowMessageBox(const std::string& message, const std::string& title)
{
    const SDL_MessageBoxButtonData dismiss = {
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Dismiss"};
    const SDL_MessageBoxData box = {
        SDL_MESSAGEBOX_INFORMATION, nullptr, title.c_str(), message.c_str(), 1, &dismiss, nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        CLogger::GetInstance()->Log("Alert: %s: %s", title, message);
}

double ClockSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
} // namespace

// Now() runs under the lock, so the clock cannot be destroyed during the call. The mutex is not
// recursive, so Now() must not ask CCore for the time itself.
double CCore::GetTime()
{
    {
        std::lock_guard<std::mutex> lock(syntheticClockLock);
        if (syntheticClock)
            return syntheticClock->Now();
    }
    return ClockSeconds(CLOCK_MONOTONIC);
}

int64_t CCore::GetCalendarTime()
{
    {
        std::lock_guard<std::mutex> lock(syntheticClockLock);
        // Whole seconds, rounded down: a synthetic time of 1.9 gives CalendarStart + 1.
        if (syntheticClock)
            return CSyntheticClock::CalendarStart + static_cast<int64_t>(std::floor(syntheticClock->Now()));
    }
    return static_cast<int64_t>(std::time(nullptr));
}

CSyntheticClock::CSyntheticClock(double start) : m_now(start)
{
    std::lock_guard<std::mutex> lock(syntheticClockLock);
    SKY_ASSERT(!syntheticClock, "Only one synthetic clock may run at a time");
    syntheticClock = this;
}

CSyntheticClock::~CSyntheticClock()
{
    std::lock_guard<std::mutex> lock(syntheticClockLock);
    // Only the installed clock removes itself; destroying any other leaves the installed one
    // running.
    if (syntheticClock == this)
        syntheticClock = nullptr;
}

// Boot time is the wall clock minus the time since boot, sleep included: 1,000,000 ms now and
// 400,000 ms up give 600,000. The first result is kept, so later changes of the wall clock do not
// move it and all threads see the same value. If the wall clock is not ahead of the uptime,
// nothing is stored, 0 is returned and the next call tries again.
uint64_t CCore::GetBootTimeMS()
{
    double now = ClockSeconds(CLOCK_REALTIME) * 1000.0;
    double up = ClockSeconds(CLOCK_BOOTTIME) * 1000.0;
    if (now > up)
    {
        uint64_t boot = static_cast<uint64_t>(std::llround(now - up));
        uint64_t expected = 0;
        bootTimeCache.compare_exchange_strong(expected, boot);
    }
    return bootTimeCache.load();
}

std::string CCore::GetErrorString(int32_t errorNumber)
{
    char buffer[512];
    // GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    // Adds the symbolic name, as in "No such file or directory (ENOENT)". It is null for an
    // unknown number, and the suffix is then left out.
    const char* name = strerrorname_np(errorNumber);
    std::string described = text ? text : "";
    if (name)
        described += std::string(" (") + name + ")";
    return described;
}

std::string CCore::GetVendorID()
{
    std::lock_guard<std::mutex> lock(vendorLock);
    return vendorId;
}

std::string CCore::GetAttributionToken()
{
    std::lock_guard<std::mutex> lock(attributionTokenLock);
    return attributionToken;
}

// A refused token also clears the one stored before. The empty text passes both tests, so the
// inner call goes one level deep, and it comes before the lock is taken because locking the mutex
// twice would hang.
void CCore::SetAttributionToken(const std::string& token)
{
    const bool visible = std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
    if (!visible || token.size() > MaxAttributionTokenLength)
    {
        SKY_LOG("The attribution token is refused: only visible ASCII, at most %d characters",
                static_cast<int32_t>(MaxAttributionTokenLength));
        return SetAttributionToken("");
    }
    std::lock_guard<std::mutex> lock(attributionTokenLock);
    attributionToken = token;
}

void CCore::SetVendorID(const std::string& id)
{
    std::lock_guard<std::mutex> lock(vendorLock);
    vendorId = id;
}

// Makes and writes an id only when no usable one is stored, so it stays the same from run to run.
// Without random bytes the function leaves the current id as it was.
void CCore::LoadVendorID(CBaseFileIO& fileIO)
{
    std::string id = ReadStoredVendorID(fileIO);
    if (id.empty())
    {
        id = MakeRandomUUID();
        if (id.empty())
        {
            SKY_LOG("The system gave no random bytes for a vendor id");
            return;
        }
        const SFileIOResult result = fileIO.WriteWholeFile(VendorIDFile, fileIO.DocumentPolicy, id.data(),
                                                           id.size(), IFile::WRITE_SYNC);
        // The id still serves this run; the next one makes another.
        if (result.status != FILEIO_SUCCESS)
            SKY_LOG("Cannot keep the vendor id: %s", result.message);
    }
    SetVendorID(id);
}

std::string CCore::GetDeviceModel()
{
    utsname names{};
    return uname(&names) == 0 ? names.machine : "";
}

std::string CCore::GetOSVersion()
{
    return ReadOSReleaseValue("VERSION_ID");
}

int32_t CCore::GetOSFeatureFlags()
{
    return ModernOSFeatureFlags;
}

namespace
{
std::atomic<int32_t> s_TrackingStatus{0};
} // namespace

int32_t CCore::GetTrackingAuthorisationStatus()
{
    return s_TrackingStatus.load();
}

void CCore::SetTrackingAuthorisationStatus(int32_t status)
{
    s_TrackingStatus.store(status);
}

// The first variable that names a language wins: with LANGUAGE unset, LC_ALL "C" and LANG
// "de_DE.UTF-8" the answer is "de-DE".
std::string CCore::GetPreferredLanguage()
{
    // The order gettext reads them in; "C" and "POSIX" name no language.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (!value)
            continue;
        const std::string language = LocaleToLanguageTag(value);
        if (!language.empty())
            return language;
    }
    return "";
}

bool CCore::OpenURL(const std::string& url)
{
    if (url.empty())
        return false;
    if (ContainsControlCharacter(url))
    {
        SKY_LOG("Refused to open an address holding control characters");
        return false;
    }
    // The scheme is taken from the escaped text, so what is checked is exactly what gets opened.
    const std::string escaped = PercentEscapeURL(url);
    const std::string scheme = GetURLScheme(escaped);
    if (scheme != "http" && scheme != "https")
    {
        // Only the scheme is logged: the rest may carry tokens.
        SKY_LOG("Refused to open an address with the scheme '%s': only web pages open", scheme);
        return false;
    }
    // The opener is copied and the lock released before the call, so an opener may take its time
    // or call SetURLOpener without a deadlock.
    URLOpener opener;
    {
        std::lock_guard<std::mutex> lock(urlOpenerLock);
        opener = urlOpener;
    }
    return opener ? opener(escaped) : OpenInBrowser(escaped);
}

void CCore::SetURLOpener(URLOpener opener)
{
    std::lock_guard<std::mutex> lock(urlOpenerLock);
    urlOpener = std::move(opener);
}

bool CCore::HasClipboardText()
{
    // The choice is made at each call, so text kept locally before the window system starts is not
    // visible once it runs.
    if (HasWindowSystem())
        return SDL_HasClipboardText() == SDL_TRUE;
    std::lock_guard<std::mutex> lock(localClipboardLock);
    return !localClipboard.empty();
}

std::string CCore::GetClipboardText()
{
    if (HasWindowSystem())
    {
        // SDL hands over memory that the caller must release with SDL_free, so the text is copied
        // first.
        char* text = SDL_GetClipboardText();
        std::string copy = text ? text : "";
        SDL_free(text);
        return copy;
    }
    std::lock_guard<std::mutex> lock(localClipboardLock);
    return localClipboard;
}

void CCore::SetClipboardText(const std::string& text)
{
    if (HasWindowSystem())
    {
        if (SDL_SetClipboardText(text.c_str()) != 0)
            SKY_LOG("Cannot set the clipboard: %s", std::string(SDL_GetError()));
        return;
    }
    std::lock_guard<std::mutex> lock(localClipboardLock);
    localClipboard = text;
}

void CCore::Share(const std::string& message, const std::string& url)
{
    if (message.empty() && url.empty())
    {
        SKY_LOG("Trying to share with no parameters!!!");
        return;
    }
    // With both parts given they are joined by a space; with one, that part is used alone.
    const std::string text = message.empty() ? url : url.empty() ? message : message + " " + url;
    CLogger::GetInstance()->Log("Shared to the clipboard: %s", text);
    SetClipboardText(text);
}

// With a display the alert is only queued, because SDL wants message boxes on the thread that runs
// its video, while this call may come from another.
void CCore::ShowAlert(const std::string& message, const std::string& title)
{
    if (!HasDisplay())
    {
        CLogger::GetInstance()->Log("Alert: %s: %s", title, message);
        return;
    }
    std::lock_guard<std::mutex> lock(pendingAlertsLock);
    pendingAlerts.push_back({message, title});
}

void CCore::PresentPendingAlerts()
{
    std::vector<SPendingAlert> alerts;
    {
        std::lock_guard<std::mutex> lock(pendingAlertsLock);
        // Emptying the list first means that no lock is held while a box waits for the user.
        // Alerts raised in the meantime are kept for the next call.
        alerts.swap(pendingAlerts);
    }
    for (const SPendingAlert& alert : alerts)
        ShowMessageBox(alert.message, alert.title);
}

// Returns the index of the chosen label. There is no value without a display or labels, when the
// dialog fails, or when it is closed without a choice.
std::optional<size_t> CCore::AskChoice(const std::string& title, const std::string& message,
                                       const std::vector<std::string>& labels, size_t escapeButton)
{
    if (!HasDisplay() || labels.empty())
        return std::nullopt;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < labels.size(); ++i)
    {
        // Return presses button 0. An escapeButton beyond the labels leaves Escape without a
        // button, and 0 puts both keys on the first one.
        Uint32 flags = i == 0 ? Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u;
        if (i == escapeButton)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The button data points into the label strings, so labels must stay unchanged until the
        // box has closed.
        buttons.push_back({flags, static_cast<int>(i), labels[i].c_str()});
    }
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, nullptr, title.c_str(), message.c_str(),
                                    static_cast<int>(buttons.size()), buttons.data(), nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
    {
        SKY_LOG("Cannot ask \"%s\": %s", title, std::string(SDL_GetError()));
        return std::nullopt;
    }
    if (pressed < 0)
        return std::nullopt;
    return static_cast<size_t>(pressed);
}

void CCore::SetAutoLockEnabled(bool enabled)
{
    // Stored even without a window system, so IsAutoLockEnabled reports the last request. Such a
    // request is not passed to SDL later by this code.
    autoLockEnabled = enabled;
    if (!HasWindowSystem())
        return;
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

bool CCore::IsAutoLockEnabled()
{
    return autoLockEnabled;
}

void CCore::LogRatingEvent()
{
    ++ratingEvents;
}

uint32_t CCore::GetRatingEventCount()
{
    return ratingEvents;
}

std::string CCore::GetProxyHost()
{
    std::string host;
    int32_t port = -1;
    if (!ReadProxySetting(host, port) || host.size() >= ProxyHostBufferSize)
        return "";
    return host;
}

int32_t CCore::GetProxyPort()
{
    std::string host;
    int32_t port = -1;
    // If parsing fails, the result is -1 whatever was written to port.
    return ReadProxySetting(host, port) ? port : -1;
}

int32_t CCore::GetLegacyMatchGameID()
{
    return LegacyMatchIDs().gameId;
}

int32_t CCore::GetLegacyMatchSubID()
{
    return LegacyMatchIDs().subId;
}

void CCore::SetThreadName(const std::string& name)
{
    // Linux allows 15 characters and a terminator, and pthread_setname_np fails for longer names,
    // so "RenderWorkerThread" becomes "RenderWorkerThr". strncpy adds no terminator when it fills
    // its count, hence the explicit one.
    char shortName[16];
    std::strncpy(shortName, name.c_str(), 15);
    shortName[15] = 0;
    pthread_setname_np(pthread_self(), shortName);
}

void CCore::SetThreadID(int32_t id)
{
    // The cast turns a negative id into a huge number (-1 becomes 4294967295), so one comparison
    // rejects both ends of the range.
    if (static_cast<uint32_t>(id) >= ThreadTableSize)
    {
        SKY_ASSERT(false, "Trying to set invalid thread ID");
        return;
    }
    std::lock_guard<std::mutex> lock(threadTableLock);
    // The calling thread takes the slot over from whichever thread held it.
    threadTable[id].store(std::this_thread::get_id());
}

// To be called by the registered thread itself before it ends: a later thread may be given the
// same system id and would otherwise be taken for it. A thread without a slot changes nothing.
void CCore::ClearThreadID()
{
    std::lock_guard<std::mutex> lock(threadTableLock);
    int32_t index = GetThreadID();
    if (index >= 0)
        threadTable[index].store(std::thread::id());
}

// Gives the lowest slot that holds the calling thread, or -1 when it is not registered. It must
// not take threadTableLock, because ClearThreadID calls it with that lock held.
int32_t CCore::GetThreadID()
{
    std::thread::id self = std::this_thread::get_id();
    for (int32_t i = 0; i < ThreadTableSize; ++i)
        if (threadTable[i].load() == self)
            return i;
    return -1;
}

bool CCore::IsThread(int32_t id)
{
    // The range test comes first, so an invalid id gives false and never indexes the table.
    return static_cast<uint32_t>(id) < ThreadTableSize &&
           threadTable[id].load() == std::this_thread::get_id();
}
