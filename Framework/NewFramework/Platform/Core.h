#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

// Small operating-system services used throughout the engine.
class CCore
{
public:
    static constexpr int ThreadTableSize = 6;

    // Seconds of a monotonic clock. Tests may install their own time source.
    static double GetTime();
    static void SetTimeSource(std::function<double()> source);

    static uint64_t GetBootTimeMS();
    static std::string GetErrorString(int32_t errorNumber);

    // The system's HTTP proxy, from https_proxy or http_proxy (either case): "" and -1 when
    // none is set.
    static std::string GetProxyHost();
    static int32_t GetProxyPort();

    static std::string GetVendorID();
    static void SetVendorID(const std::string& vendorId);

    // Names the calling thread; the OS keeps at most 15 bytes of it.
    static void SetThreadName(const std::string& name);
    static void SetThreadID(int32_t id);
    static void ClearThreadID();
    static int32_t GetThreadID();
    static bool IsThread(int32_t id);
};
