#include "Platform/Core.h"

#include "Utilities/Assert.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <time.h>

namespace
{
std::mutex timeSourceLock;
std::function<double()> timeSource;

std::mutex threadTableLock;
std::atomic<std::thread::id> threadTable[CCore::ThreadTableSize];

std::atomic<uint64_t> bootTimeCache{0};

std::mutex vendorLock;
std::string vendorId;

struct SProxySetting
{
    std::string host;
    int32_t port = -1;
};

// Reads "[scheme://][user@]host[:port][/...]".
SProxySetting ReadProxySetting()
{
    SProxySetting proxy;
    const char* value = nullptr;
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"})
    {
        value = std::getenv(name);
        if (value && *value)
            break;
    }
    if (!value || !*value)
        return proxy;
    std::string text = value;
    size_t scheme = text.find("://");
    if (scheme != std::string::npos)
        text.erase(0, scheme + 3);
    text = text.substr(0, text.find('/'));
    size_t at = text.rfind('@');
    if (at != std::string::npos)
        text.erase(0, at + 1);
    size_t colon = text.rfind(':');
    size_t bracket = text.rfind(']');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket))
    {
        std::string digits = text.substr(colon + 1);
        text.erase(colon);
        if (!digits.empty() && digits.size() <= 5 &&
            digits.find_first_not_of("0123456789") == std::string::npos)
        {
            int32_t port = std::stoi(digits);
            proxy.port = (port >= 1 && port <= 65535) ? port : -1;
        }
    }
    proxy.host = text;
    return proxy;
}

double ClockSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
} // namespace

double CCore::GetTime()
{
    {
        std::lock_guard<std::mutex> lock(timeSourceLock);
        if (timeSource)
            return timeSource();
    }
    return ClockSeconds(CLOCK_MONOTONIC);
}

void CCore::SetTimeSource(std::function<double()> source)
{
    std::lock_guard<std::mutex> lock(timeSourceLock);
    timeSource = std::move(source);
}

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
    return text ? text : "";
}

std::string CCore::GetProxyHost()
{
    return ReadProxySetting().host;
}

int32_t CCore::GetProxyPort()
{
    return ReadProxySetting().port;
}

std::string CCore::GetVendorID()
{
    std::lock_guard<std::mutex> lock(vendorLock);
    return vendorId;
}

void CCore::SetVendorID(const std::string& id)
{
    std::lock_guard<std::mutex> lock(vendorLock);
    vendorId = id;
}

void CCore::SetThreadName(const std::string& name)
{
    char shortName[16];
    std::strncpy(shortName, name.c_str(), 15);
    shortName[15] = 0;
    pthread_setname_np(pthread_self(), shortName);
}

void CCore::SetThreadID(int32_t id)
{
    if (static_cast<uint32_t>(id) >= ThreadTableSize)
    {
        SKY_ASSERT(false, "Trying to set invalid thread ID");
        return;
    }
    std::lock_guard<std::mutex> lock(threadTableLock);
    threadTable[id].store(std::this_thread::get_id());
}

void CCore::ClearThreadID()
{
    std::lock_guard<std::mutex> lock(threadTableLock);
    int32_t index = GetThreadID();
    if (index >= 0)
        threadTable[index].store(std::thread::id());
}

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
    return static_cast<uint32_t>(id) < ThreadTableSize &&
           threadTable[id].load() == std::this_thread::get_id();
}
