#pragma once

#include <string>

// The crash reporter of this platform: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) it writes a crash log to a local file and sends nothing. The log holds the signal,
// the custom values, the user id and the last log lines. Everything the handler writes is
// prepared beforehand in fixed buffers, so the handler itself only calls async-signal-safe
// functions; then the handler that was installed before gets the signal as it came (a
// sanitizer's, which writes its own report, or the default one that ends the process). The
// handler runs on the thread's alternate signal stack, so that a stack overflow is reported too.
// Callable from any thread.
class CCrashReporter
{
public:
    // Installs the handlers once, and readies the calling thread; a later call only moves the log.
    static void Start(const std::string& logPath);
    // Gives the calling thread its alternate signal stack, unless it has one; every thread the
    // program starts calls it first.
    static void PrepareThread();
    static void SetCustomValue(const std::string& key, const std::string& value);
    static void SetUserIdentifier(const std::string& userId);
    // Keeps the line among the last ones, cut to a fixed length.
    static void Log(const std::string& line);
};
