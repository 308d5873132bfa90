#pragma once

#include "Events/Event.h"

#include <string>

// The last link the game was opened with, as the platform layer hands it over; the game's own
// code reads it when it wants it.
class COpenedURL
{
public:
    static void Set(const std::string& url);
    static std::string Get();
};

// Sent when the game was opened with a link; the link itself is in COpenedURL.
class CEvent_AppHandledURL : public IEvent
{
};
