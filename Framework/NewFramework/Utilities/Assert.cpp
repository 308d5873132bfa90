/*
 * Turns a failed check into a log line and an analytics event, then hands the result back so the
 * caller can decide how to go on; a check that holds returns before any of this work.
 */
#include "Utilities/Assert.h"

#include "Analytics/JZAnalytics.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

bool _WMAssert(bool condition, const char* message, const char* file, const char* function, int line)
{
    if (condition)
        return true;
    // Null texts become empty ones, since formatting a null pointer with %s is undefined.
    std::string text = StringHelper::Format("%s in %s %s, line %d", message ? message : "", file ? file : "",
                                            function ? function : "", line);
    CLogger::GetInstance()->LogWithLocation("Framework/NewFramework/Platform/Shared/Assert",
                                            "bool _WMAssert(bool, const char *, const char *, const char *, int)",
                                            41, "%s", text);
    SAnalyticsEvent event("WMAssert");
    event.AddParameter("message", message ? message : "");
    event.AddParameter("file", file ? file : "");
    event.AddParameter("function", function ? function : "");
    event.AddParameter("line", StringHelper::Format("%d", line));
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Assert, 2);
    return false;
}
