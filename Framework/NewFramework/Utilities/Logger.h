#pragma once

#include "Utilities/FormatArg.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <mutex>
#include <vector>

// Channels of analytics events; assertion reports travel on Assert.
enum class eAnalyticsChannel : int32_t
{
    Global = 0,
    AlwaysSend = 1,
    Gameplay = 2,
    Network = 3,
    Account = 4,
    Framework = 5,
    Assert = 6,
    Vyrn = 7
};

inline constexpr int AnalyticsChannelCount = 8;
inline constexpr const char* AnalyticsChannelNames[AnalyticsChannelCount] = {
    "global", "alwaysSend", "gameplay", "network", "account", "framework", "assert", "vyrn"};

// A destination of finished log lines. Write is called with the logger's lock held, one line
// at a time; an output must not log from inside Write.
class ILogOutput
{
public:
    virtual ~ILogOutput() = default;
    virtual void Write(const char* line) = 0;
};

// The process-wide log. Located lines (">> file:line function message") are the failure
// reports of the whole system and also go to the analytics log; timestamped lines serve the
// networking code.
class CLogger
{
public:
    static constexpr size_t BufferSize = 20480;

    static CLogger* GetInstance();

    template <typename... Args>
    void LogWithLocation(const char* file, const char* function, int line, const char* format, const Args&... args)
    {
        if (!format)
            return;
        const StringHelper::FormatArg list[sizeof...(Args) + 1] = {StringHelper::FormatArg(args)...,
                                                                    StringHelper::FormatArg(0)};
        LogWithLocationArgs(file, function, line, format, list, sizeof...(Args));
    }

    template <typename... Args> void Log(const char* format, const Args&... args)
    {
        if (!format || !*format)
            return;
        const StringHelper::FormatArg list[sizeof...(Args) + 1] = {StringHelper::FormatArg(args)...,
                                                                    StringHelper::FormatArg(0)};
        LogArgs(format, list, sizeof...(Args));
    }

    void AddOutput(ILogOutput* output);
    void RemoveOutput(ILogOutput* output);
    void RemoveAllOutputs();

private:
    CLogger() = default;

    void LogWithLocationArgs(const char* file, const char* function, int line, const char* format,
                             const StringHelper::FormatArg* args, size_t count);
    void LogArgs(const char* format, const StringHelper::FormatArg* args, size_t count);
    void Deliver(const char* line);

    std::mutex m_lock;
    std::vector<ILogOutput*> m_outputs;
    char m_message[BufferSize] = {};
    char m_line[BufferSize] = {};
    char m_timestamped[BufferSize] = {};
    time_t m_prefixSecond = -1;
    char m_prefix[32] = {};
    size_t m_prefixLength = 0;
};

// Writes every line to standard error.
class CStderrLogOutput : public ILogOutput
{
public:
    void Write(const char* line) override;
};

// Writes every line to a file, replacing what an earlier run left there, until the file holds
// maxBytes: a last line says so, and later lines are not written.
class CFileLogOutput : public ILogOutput
{
public:
    static constexpr uint64_t DefaultMaxBytes = 32ull * 1024 * 1024;

    explicit CFileLogOutput(const std::string& path, uint64_t maxBytes = DefaultMaxBytes);
    ~CFileLogOutput() override;
    CFileLogOutput(const CFileLogOutput&) = delete;
    CFileLogOutput& operator=(const CFileLogOutput&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    void Write(const char* line) override;

private:
    std::FILE* m_file;
    uint64_t m_maxBytes;
    uint64_t m_written = 0;
};

#define SKY_LOG(...) CLogger::GetInstance()->LogWithLocation(__FILE__, __PRETTY_FUNCTION__, __LINE__, __VA_ARGS__)
