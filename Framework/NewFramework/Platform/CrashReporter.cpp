#include "Platform/CrashReporter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace
{
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t SignalCount = std::size(FatalSignals);
constexpr size_t KeptLines = 32;
constexpr size_t LineBytes = 256;
constexpr size_t PathBytes = 4096;
constexpr size_t ValuesBytes = 4096;

// Written under the lock by the reporter's callers, read without it by the handler: a crash
// while a line is being copied shows that line torn, nothing worse.
struct SCrashState
{
    std::mutex lock;
    std::map<std::string, std::string> values;
    char path[PathBytes] = {};
    char valuesText[ValuesBytes] = {};
    char lines[KeptLines][LineBytes] = {};
    std::atomic<uint32_t> linesWritten{0};
    struct sigaction previous[SignalCount] = {};
    bool installed = false;
    // The first fatal signal writes the log; one raised while it is handled (a sanitizer's
    // abort after its report) leaves it as it is.
    std::atomic<bool> crashing{false};
};

SCrashState& State()
{
    static SCrashState* state = new SCrashState; // never destroyed: a crash may come at exit
    return *state;
}

void CopyText(char* to, size_t capacity, const std::string& text)
{
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(to, text.data(), length);
    to[length] = '\0';
}

// The handler's helpers: only write(2) and plain memory reads.
void Write(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0)
    {
        const ssize_t written = write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

void WriteNumber(int fd, int value)
{
    char digits[12];
    size_t at = sizeof(digits);
    digits[--at] = '\0';
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do
    {
        digits[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && at > 1);
    if (value < 0)
        digits[--at] = '-';
    Write(fd, digits + at);
}

const char* SignalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void WriteCrashLog(int signal)
{
    SCrashState& state = State();
    const int fd = open(state.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    Write(fd, "Skyrally crashed: signal ");
    WriteNumber(fd, signal);
    Write(fd, " (");
    Write(fd, SignalName(signal));
    Write(fd, ")\n");
    Write(fd, state.valuesText);
    Write(fd, "Last log lines:\n");
    const uint32_t written = state.linesWritten.load();
    for (uint32_t i = written > KeptLines ? written - KeptLines : 0; i < written; ++i)
    {
        Write(fd, state.lines[i % KeptLines]);
        Write(fd, "\n");
    }
    close(fd);
}

// The handler that was there before gets the signal as the kernel gave it, so that a sanitizer
// still writes its report; the default one ends the process.
void PassOn(int signal, siginfo_t* info, void* context, const struct sigaction& previous)
{
    // A fault raised again once this handler returns goes straight to the earlier handler.
    sigaction(signal, &previous, nullptr);
    if (previous.sa_flags & SA_SIGINFO)
    {
        if (previous.sa_sigaction)
            previous.sa_sigaction(signal, info, context);
    }
    else if (previous.sa_handler == SIG_DFL)
        // Blocked while this handler runs: the default action comes as soon as it returns.
        raise(signal);
    else if (previous.sa_handler != SIG_IGN)
        previous.sa_handler(signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    SCrashState& state = State();
    if (!state.crashing.exchange(true))
        WriteCrashLog(signal);
    errno = savedErrno;
    for (size_t i = 0; i < SignalCount; ++i)
        if (FatalSignals[i] == signal)
            PassOn(signal, info, context, state.previous[i]);
}

// The stack a thread's fatal signals are handled on, so that a stack overflow is still
// reported; freed when the thread ends.
class CSignalStack
{
public:
    CSignalStack()
    {
        stack_t current = {};
        if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
            return; // the thread has one already (a sanitizer's)
        m_memory = std::make_unique<char[]>(Size);
        stack_t stack = {};
        stack.ss_sp = m_memory.get();
        stack.ss_size = Size;
        if (sigaltstack(&stack, nullptr) != 0)
            m_memory.reset();
    }
    ~CSignalStack()
    {
        if (!m_memory)
            return;
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    CSignalStack(const CSignalStack&) = delete;
    CSignalStack& operator=(const CSignalStack&) = delete;

private:
    // Room for this handler and for a sanitizer's report after it.
    static constexpr size_t Size = 256 * 1024;
    std::unique_ptr<char[]> m_memory;
};

void RebuildValuesText(SCrashState& state)
{
    std::string text;
    for (const auto& [key, value] : state.values)
        text += key + ": " + value + "\n";
    CopyText(state.valuesText, ValuesBytes, text);
}
} // namespace

void CCrashReporter::Start(const std::string& logPath)
{
    SCrashState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    CopyText(state.path, PathBytes, logPath);
    if (state.installed)
        return;
    state.installed = true;
    PrepareThread();
    struct sigaction action = {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < SignalCount; ++i)
        sigaction(FatalSignals[i], &action, &state.previous[i]);
}

void CCrashReporter::PrepareThread()
{
    thread_local CSignalStack stack;
}

void CCrashReporter::SetCustomValue(const std::string& key, const std::string& value)
{
    SCrashState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.values[key] = value;
    RebuildValuesText(state);
}

void CCrashReporter::SetUserIdentifier(const std::string& userId)
{
    SetCustomValue("user", userId);
}

void CCrashReporter::Log(const std::string& line)
{
    SCrashState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    const uint32_t index = state.linesWritten.load();
    CopyText(state.lines[index % KeptLines], LineBytes, line);
    state.linesWritten.store(index + 1);
}
