#pragma once

#include "Events/Event.h"

#include <cstdint>

// Sent to the main thread when the render thread has uploaded buffer data for a sender.
class CVBODataEvent : public IEvent
{
public:
    explicit CVBODataEvent(uint32_t senderId) : m_senderId(senderId) {}
    uint32_t m_senderId;
};

// Sent to the main thread when the render thread has made a GL buffer for a sender.
class CVBOCreatedEvent : public IEvent
{
public:
    CVBOCreatedEvent(uint32_t senderId, uint32_t target, uint32_t buffer)
        : m_senderId(senderId), m_target(target), m_buffer(buffer)
    {
    }
    uint32_t m_senderId;
    uint32_t m_target; // eBufferTarget
    uint32_t m_buffer;
};
