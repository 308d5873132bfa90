#pragma once

// Base of every event. The event manager owns an event from the moment it is sent or queued
// and deletes it after delivery.
class IEvent
{
public:
    virtual ~IEvent() = default;

    // A queued persistent event that nobody received waits for the next frame instead of being
    // deleted.
    virtual bool IsPersistent() const { return false; }
};
