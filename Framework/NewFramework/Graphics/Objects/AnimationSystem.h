#pragma once

#include "BaseApplication/GameTime.h"
#include "Graphics/Management/StageData.h"
#include "Utilities/BlockPool.h"
#include "Utilities/DeletionWatch.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCompoundSprite;
class CSprite;

enum eAnimationState : int32_t
{
    ANIMATION_PAUSED = 0,
    ANIMATION_PLAYING = 1, // to the end
    ANIMATION_LOOPING = 2,
    ANIMATION_PLAYING_TO_TARGET = 4,
    ANIMATION_PLAYING_BACKWARDS = 5, // to the target
};

// Plays a stage's keyframe timelines on the actors of a compound sprite: one timeline per actor
// (its index among the actors), interpolating position, scale, angle and colour between
// keyframes, with timed events and ended and looped events through the owner. A stage
// definition holds a template without owner; each compound sprite plays its own copy. The
// owner's observers may delete the owner (and so this animation) from inside any event.
class CAnimationSystem : public CWatchedForDeletion
{
public:
    // The smallest step of time that keeps a play short of the very end.
    static constexpr float Epsilon = 1.1920929e-7f;

    explicit CAnimationSystem(CCompoundSprite* owner);
    // A copy for another owner; the keyframes, events and options stay shared.
    CAnimationSystem(const CAnimationSystem& other, CCompoundSprite* owner);
    CAnimationSystem& operator=(const CAnimationSystem&) = delete;
    // From the thread's block pool, like the compound sprite that plays it.
    static void* operator new(size_t size) { return CBlockPool::Allocate(size); }
    static void operator delete(void* animation) noexcept { CBlockPool::Release(animation); }

    // Loading: a timeline per actor index (a longer one replaces an earlier of the same id),
    // a timed event per distinct time (the first added stays), named options.
    void Add(uint32_t id, tKeyframeVector* keyframes);
    void AddTimedEvent(float time, SStageEvent* record);
    void AddOption(SStageOption* option);
    SStageOption* FindOption(const std::string& name) const;
    // The change flags of a timeline, 0 for an empty one, all bits when there is none.
    uint32_t GetTimelineChangeFlags(uint32_t id) const;
    // Of each timeline's first keyframe from 0.001 s on, the earliest.
    const SKeyframe* FindFirstKeyframe() const;

    // Wraps the time into [0, length) (the length itself stays) and applies the keyframes
    // when it changed; recursive also sets it on the nested compounds.
    void SetTime(const float& time, bool recursive);
    void SetSpeed(float speed, bool recursive);
    void Play(bool restart);
    void PlayTo(float target);
    void PlayOnce(bool recursive);
    void PlayLooping(bool recursive);
    void PlayLoopingChildren(bool recursive);
    // Also pauses every nested compound.
    void Pause();
    void PlayReverse(bool recursive, float speed);
    void Process(const GameTime& time);

    float GetLength() const { return m_length; }
    void SetLength(float length) { m_length = length; }
    float GetTime() const { return m_time; }
    float GetSpeed() const { return m_speed; }
    float GetTargetTime() const { return m_targetTime; }
    eAnimationState GetState() const { return m_state; }
    // Asks for the state a step reads first, ahead of the step.
    void Prefetch() const { __builtin_prefetch(&m_state); }

private:
    using tCursor = std::pair<const SKeyframe*, const SKeyframe*>;
    // What the stage loader gives an animation. Copies share it (every popped puffet plays a copy
    // of its stage's); loading into a shared one first takes a copy of its own.
    struct STracks
    {
        std::map<uint32_t, tKeyframeVector*> timelines;
        std::map<float, SStageEvent*> timedEvents;
        std::vector<SStageOption*> options;
    };
    STracks& TracksToChange();

    template <typename Call> void ForNested(Call call);
    // Sends an event through the owner; false when the receiver deleted this animation.
    template <typename Send> bool Report(Send send);
    void ApplyKeyframes();
    void EvaluateTimeline(CSprite* actor, const tKeyframeVector& keys, tCursor& cursor);
    void InterpolateTransform(const SKeyframeTransform& a, const SKeyframeTransform& b, float u);
    void ApplyKeyframeTransform(const SKeyframeTransform& transform, CSprite* actor, uint8_t flags);

    float m_length = 20.0f;
    float m_time = 0.00001f;
    float m_speed = 1.0f;
    float m_appliedTime = -1.0f;
    std::shared_ptr<STracks> m_tracks;
    std::vector<tCursor, TBlockPoolAllocator<tCursor>> m_cursors;
    eAnimationState m_state = ANIMATION_PAUSED;
    float m_targetTime = 0.0f;
    CCompoundSprite* m_owner;
    SKeyframeTransform m_scratch;
};
