#pragma once

#include <string>

// The crash reporter of this platform: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) it writes a crash log to a local file and sends nothing. The log holds the signal,
// the custom values, the user id and the last log lines. Everything the handler writes is
// prepared beforehand in fixed buffers, so the handler itself only calls async-signal-safe
// functions; then the handler that was installed before runs (a sanitizer's, or the default
// one that ends the process). Callable from any thread.
class CCrashReporter
{
public:
    // Installs the handlers once; a later call only moves the log.
    static void Start(const std::string& logPath);
    static void SetCustomValue(const std::string& key, const std::string& value);
    static void SetUserIdentifier(const std::string& userId);
    // Keeps the line among the last ones, cut to a fixed length.
    static void Log(const std::string& line);
};
