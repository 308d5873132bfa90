#pragma once

#include "Events/Event.h"

#include <string>

class CCompoundSprite;

// What a compound sprite's animation reports to its event manager.

// A timed event of the stage whose key is "TimedEvent" was passed.
class CAnimationTimedEvent : public IEvent
{
public:
    CAnimationTimedEvent(CCompoundSprite* sprite, std::string text)
        : m_sprite(sprite), m_text(std::move(text))
    {
    }

    CCompoundSprite* m_sprite;
    std::string m_text;
};

// A play to the end or to a target has finished.
class CAnimationEndedEvent : public IEvent
{
public:
    explicit CAnimationEndedEvent(CCompoundSprite* sprite) : m_sprite(sprite) {}

    CCompoundSprite* m_sprite;
};

// Sent on every step of a looping animation.
class CAnimationLoopedEvent : public IEvent
{
public:
    explicit CAnimationLoopedEvent(CCompoundSprite* sprite) : m_sprite(sprite) {}

    CCompoundSprite* m_sprite;
};
