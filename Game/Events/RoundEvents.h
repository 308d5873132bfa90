#pragma once

#include "Events/Event.h"

#include <cstdint>

// News of the round flow. The round manager sends the start; the game screen (or the simulation
// harness standing in for it) sends the end and the set.
class CBaseRoundEvent : public IEvent
{
public:
    explicit CBaseRoundEvent(int32_t round) : Round(round) {}
    int32_t Round;
};

class CRoundStartedEvent : public CBaseRoundEvent
{
public:
    CRoundStartedEvent(int32_t round, float duration) : CBaseRoundEvent(round), Duration(duration) {}
    float Duration;
};

// Round is the round just finished; Extra is the screen's second value (0 unless it says otherwise).
class CRoundEndedEvent : public CBaseRoundEvent
{
public:
    explicit CRoundEndedEvent(int32_t round, int32_t extra = 0) : CBaseRoundEvent(round), Extra(extra) {}
    int32_t Extra;
};

// The round number was set directly (a resumed game); Round is the number just set.
class CRoundSetEvent : public CBaseRoundEvent
{
public:
    using CBaseRoundEvent::CBaseRoundEvent;
};

// The game speed went to fast forward or back.
class CFastForwardUpdated : public IEvent
{
public:
    explicit CFastForwardUpdated(bool on) : On(on) {}
    bool On;
};

// A game won on a track (daily quests count these): its type, its difficulty and the track's
// difficulty class (0 "Beginner" to 4 "Extreme").
class CTrackCompletedEvent : public IEvent
{
public:
    CTrackCompletedEvent(int32_t gameType, int32_t difficulty, int32_t mapDifficulty)
        : GameType(gameType), Difficulty(difficulty), MapDifficulty(mapDifficulty)
    {
    }
    int32_t GameType;
    int32_t Difficulty;
    int32_t MapDifficulty;
};
