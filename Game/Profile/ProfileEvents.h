#pragma once

#include "Events/Event.h"

// The profile was replaced as a whole: loaded at start-up or by a reload, or taken from the
// cloud copy. Screens that show it redraw.
class SProfileRefreshedEvent : public IEvent
{
};
