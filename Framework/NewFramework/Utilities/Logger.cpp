/*
 * Formats log messages into buffers shared by all threads and hands each finished line to the
 * registered outputs in order of registration. One lock covers the buffers, the output list and
 * the delivery, so lines from different threads do not mix. The logger keeps plain pointers and
 * does not delete outputs: one must stay alive until it is removed.
 */
#include "Utilities/Logger.h"

#include "Analytics/JZAnalytics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// A back end that logs from inside the logger would deadlock on the logger's lock: lines
// logged while this thread is already delivering one are dropped.
thread_local bool insideLogger = false;

// Only the guard that found the flag clear resets it; a nested guard leaves it set for the outer
// call still delivering.
struct ReentryGuard
{
    bool entered;
    ReentryGuard() : entered(!insideLogger) { insideLogger = true; }
    ~ReentryGuard()
    {
        if (entered)
            insideLogger = false;
    }
};

const char* BaseName(const char* path)
{
    if (!path)
        return "";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}
} // namespace

CLogger* CLogger::GetInstance()
{
    // The instance is not destroyed at exit, so static destructors can still log.
    static CLogger* instance = new CLogger();
    return instance;
}

void CLogger::AddOutput(ILogOutput* output)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_outputs.push_back(output);
}

void CLogger::RemoveOutput(ILogOutput* output)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // An output added twice gets each line twice, and one removal drops both entries.
    m_outputs.erase(std::remove(m_outputs.begin(), m_outputs.end(), output), m_outputs.end());
}

void CLogger::RemoveAllOutputs()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_outputs.clear();
}

void CLogger::Deliver(const char* line)
{
    for (ILogOutput* output : m_outputs)
        output->Write(line);
}

void CLogger::LogWithLocationArgs(const char* file, const char* function, int line, const char* format,
                                  const StringHelper::FormatArg* args, size_t count)
{
    // The guard must come before the lock: a nested call returns here instead of waiting on a
    // mutex its own thread holds.
    ReentryGuard guard;
    if (!guard.entered)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    // The message keeps three bytes of its buffer spare, as the line format expects.
    StringHelper::FormatInto(m_message, BufferSize - 2, format, args, count);
    const char* base = BaseName(file);
    const char* fn = function ? function : "";
    const StringHelper::FormatArg lineArgs[] = {base, line, fn, static_cast<const char*>(m_message)};
    StringHelper::FormatInto(m_line, BufferSize, ">> %s:%d %s %s", lineArgs, 4);
    Deliver(m_line);
    // The lock is still held here because m_message is shared; another thread's log call would
    // overwrite it.
    JZAnalytics::GetInstance()->Log("ERROR: %s(%d) %s %s", base, line, fn, static_cast<const char*>(m_message));
}

void CLogger::LogArgs(const char* format, const StringHelper::FormatArg* args, size_t count)
{
    ReentryGuard guard;
    if (!guard.entered)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    time_t now = time(nullptr);
    // The date prefix is rebuilt only when the second changes; the initial -1 makes the first call
    // build it. It takes 20 characters of the 32-byte buffer.
    if (now != m_prefixSecond)
    {
        struct tm local;
        localtime_r(&now, &local);
        m_prefixLength = strftime(m_prefix, sizeof m_prefix, "%d/%m/%y %H:%M:%S > ", &local);
        m_prefixSecond = now;
    }
    // The prefix is copied without its terminator, and the message starts right behind it with the
    // buffer size reduced to match.
    std::memcpy(m_timestamped, m_prefix, m_prefixLength);
    StringHelper::FormatInto(m_timestamped + m_prefixLength, BufferSize - m_prefixLength, format, args, count);
    Deliver(m_timestamped);
}

void CStderrLogOutput::Write(const char* line)
{
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
}

CFileLogOutput::CFileLogOutput(const std::string& path, uint64_t maxBytes)
    : m_file(std::fopen(path.c_str(), "w")), m_maxBytes(maxBytes)
{
}

CFileLogOutput::~CFileLogOutput()
{
    if (m_file)
        std::fclose(m_file);
}

void CFileLogOutput::Write(const char* line)
{
    if (!m_file)
        return;
    const uint64_t length = std::strlen(line) + 1;
    // The newline counts too: with 90 of 100 bytes used, a 9-character line still fits, but a
    // 10-character one closes the file.
    if (m_written + length > m_maxBytes)
    {
        std::fprintf(m_file, "The log reached its limit of %llu bytes; later lines are not written here\n",
                     static_cast<unsigned long long>(m_maxBytes));
        std::fclose(m_file);
        m_file = nullptr;
        return;
    }
    m_written += length;
    std::fputs(line, m_file);
    std::fputc('\n', m_file);
    // Lines reach the disk at once: the log is most useful after a crash.
    std::fflush(m_file);
}
