#pragma once

// Reports a failed check (log line and a "WMAssert" analytics event) and returns the
// condition; execution always continues.
bool _WMAssert(bool condition, const char* message, const char* file, const char* function, int line);

#define SKY_ASSERT(condition, message) _WMAssert((condition), (message), __FILE__, __PRETTY_FUNCTION__, __LINE__)
