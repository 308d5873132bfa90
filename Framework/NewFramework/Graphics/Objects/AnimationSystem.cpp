/*
 * Moves a playhead along keyframe timelines and writes the resulting transforms to the owner's
 * actors. Process advances the time according to the play state, SetTime wraps it and calls
 * ApplyKeyframes, and that hands each timeline with an existing actor to EvaluateTimeline. Copies
 * share the tracks, while time, speed, state and cursors belong to one copy. Loading calls
 * therefore go through TracksToChange. An event may delete this object, so code after Report must
 * check its result before touching a member.
 */
#include "Graphics/Objects/AnimationSystem.h"

#include "BaseApplication/LegacyFeatures.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/Logger.h"

#include <cmath>

CAnimationSystem::CAnimationSystem(CCompoundSprite* owner)
    : m_tracks(std::make_shared<STracks>()), m_owner(owner)
{
}

// The copied cursors stay usable because both animations point into the same keyframe vectors. The
// applied time is copied too, so a SetTime that lands on it writes nothing to the new owner's
// actors.
CAnimationSystem::CAnimationSystem(const CAnimationSystem& other, CCompoundSprite* owner)
    : CWatchedForDeletion(other), m_length(other.m_length), m_time(other.m_time), m_speed(other.m_speed),
      m_appliedTime(other.m_appliedTime), m_tracks(other.m_tracks), m_cursors(other.m_cursors),
      m_state(other.m_state), m_targetTime(other.m_targetTime), m_owner(owner), m_scratch(other.m_scratch)
{
}

CAnimationSystem::STracks& CAnimationSystem::TracksToChange()
{
    // The copy duplicates the maps of pointers, not the keyframes, events or options they point
    // to.
    if (m_tracks.use_count() > 1)
        m_tracks = std::make_shared<STracks>(*m_tracks);
    return *m_tracks;
}

void CAnimationSystem::Add(uint32_t id, tKeyframeVector* keyframes)
{
    auto [at, inserted] = TracksToChange().timelines.try_emplace(id, keyframes);
    if (!inserted)
    {
        if (LegacyFeatures::AnimationTimelineWarnings())
            SKY_LOG("Timeline with id '%d' already exists.  Sizes: old[%d] / new[%d].", id,
                    at->second->size(), keyframes->size());
        // Equal lengths keep the earlier timeline: 3 keys followed by 5 leaves the 5, while 5
        // followed by another 5 leaves the first.
        if (keyframes->size() > at->second->size())
            at->second = keyframes;
    }
    // Added for a repeated id as well, so there are at least as many cursors as timelines.
    // ApplyKeyframes indexes them by position without a bounds check.
    m_cursors.emplace_back(nullptr, nullptr);
}

void CAnimationSystem::AddTimedEvent(float time, SStageEvent* record)
{
    TracksToChange().timedEvents.try_emplace(time, record);
}

void CAnimationSystem::AddOption(SStageOption* option)
{
    TracksToChange().options.push_back(option);
}

SStageOption* CAnimationSystem::FindOption(const std::string& name) const
{
    for (SStageOption* option : m_tracks->options)
        if (option->name == name)
            return option;
    return nullptr;
}

uint32_t CAnimationSystem::GetTimelineChangeFlags(uint32_t id) const
{
    auto found = m_tracks->timelines.find(id);
    if (found == m_tracks->timelines.end())
    {
        if (LegacyFeatures::AnimationTimelineWarnings())
            SKY_LOG(
                "No timeline found for id '%d', may indicate that json is mangled (duplicate timeline ids).",
                id);
        return 0xFFFFFFFFu;
    }
    // The first keyframe's flags speak for the whole timeline, as in EvaluateTimeline.
    return found->second->empty() ? 0 : found->second->front().changeFlags;
}

const SKeyframe* CAnimationSystem::FindFirstKeyframe() const
{
    const SKeyframe* earliest = nullptr;
    // Stops at a timeline's first key from 0.001 s on, which is its earliest as long as the keys
    // are in ascending time. On equal times the lower id wins.
    for (const auto& [id, keys] : m_tracks->timelines)
        for (const SKeyframe& key : *keys)
            if (key.time >= 0.001f)
            {
                if (!earliest || key.time < earliest->time)
                    earliest = &key;
                break;
            }
    return earliest;
}

template <typename Call> void CAnimationSystem::ForNested(Call call)
{
    if (!m_owner)
        return;
    for (CCompoundSprite* nested : m_owner->GetNestedCompounds())
        if (CAnimationSystem* animation = nested->GetAnimation())
            call(*animation);
}

void CAnimationSystem::SetTime(const float& time, bool recursive)
{
    // The exact length is kept because wrapping would turn it into 0 and show the first frame at
    // the end of a play. With length 2, a time of 4.5 becomes 0.5 and -0.25 becomes 1.75.
    if (time == m_length)
        m_time = m_length;
    else if (m_length > 0.0f)
        m_time = time - std::floor(time / m_length) * m_length;
    else
        m_time = 0.0f; // a stage without length stays at its start
    // An unchanged time also ends the call for the nested compounds, even when recursive is set.
    if (m_time == m_appliedTime)
        return;
    ApplyKeyframes();
    if (recursive)
    {
        // Hands on the unwrapped time so that each nested animation wraps by its own length: 5 s
        // becomes 1 s in a length of 4 and 2 s in a length of 3.
        const float requested = time;
        ForNested([requested](CAnimationSystem& nested) { nested.SetTime(requested, true); });
    }
}

void CAnimationSystem::SetSpeed(float speed, bool recursive)
{
    m_speed = speed;
    if (recursive)
        ForNested([speed](CAnimationSystem& nested) { nested.SetSpeed(speed, true); });
}

void CAnimationSystem::Play(bool restart)
{
    // Without restart, time and speed stay as they are, so a paused animation resumes where it
    // stood.
    if (!restart)
    {
        m_state = ANIMATION_PLAYING;
        return;
    }
    m_time = Epsilon;
    m_speed = 1.0f;
    // For lengths of 4 s and more the float subtraction rounds back to the length itself. SetTime
    // keeps that value, so the play does not wrap to the start in either case.
    m_targetTime = m_length - Epsilon;
    m_state = ANIMATION_PLAYING_TO_TARGET;
}

void CAnimationSystem::PlayTo(float target)
{
    // The current time is kept. A target that already lies behind it ends the play at the next
    // Process, which puts the time on the target.
    m_speed = 1.0f;
    m_state = ANIMATION_PLAYING_TO_TARGET;
    m_targetTime = target;
}

void CAnimationSystem::PlayOnce(bool recursive)
{
    // Unlike Play(true), this continues from the current time.
    m_speed = 1.0f;
    m_state = ANIMATION_PLAYING_TO_TARGET;
    m_targetTime = m_length - Epsilon;
    if (recursive)
        ForNested([](CAnimationSystem& nested) { nested.PlayOnce(true); });
}

void CAnimationSystem::PlayLooping(bool recursive)
{
    m_state = ANIMATION_LOOPING;
    if (recursive)
        ForNested([](CAnimationSystem& nested) { nested.PlayLooping(true); });
}

void CAnimationSystem::PlayLoopingChildren(bool recursive)
{
    ForNested([recursive](CAnimationSystem& nested) { nested.PlayLooping(recursive); });
}

void CAnimationSystem::Pause()
{
    m_state = ANIMATION_PAUSED;
    ForNested([](CAnimationSystem& nested) { nested.Pause(); });
}

void CAnimationSystem::PlayReverse(bool recursive, float speed)
{
    m_state = ANIMATION_PLAYING_BACKWARDS;
    m_speed = speed;
    // Steps back first so that a play standing at the start wraps to the end: 0 with length 20
    // becomes 19.995. Process adds delta times speed in this state too, so running backwards needs
    // a negative speed.
    SetTime(m_time - 0.005f, false);
    m_targetTime = 0.005f;
    if (recursive)
        ForNested([speed](CAnimationSystem& nested) { nested.PlayReverse(true, speed); });
}

template <typename Send> bool CAnimationSystem::Report(Send send)
{
    if (!m_owner)
        return true;
    // The watch lives on the stack and so can still be asked after the animation is gone.
    CDeletionWatch watch(*this);
    send(*m_owner);
    return !watch.IsDeleted();
}

void CAnimationSystem::Process(const GameTime& gameTime)
{
    // Kept because SetTime overwrites m_time, and the search for timed events needs both ends of
    // the step.
    const float before = m_time;
    const float step = gameTime.deltaSeconds * m_speed;
    const auto ended = [](CCompoundSprite& owner) { owner.SendEndedEvent(); };
    switch (m_state)
    {
    case ANIMATION_PLAYING:
    case ANIMATION_PLAYING_TO_TARGET:
    {
        const float end = m_state == ANIMATION_PLAYING ? m_length : m_targetTime;
        float time = before + step;
        if (time >= end)
        {
            time = end;
            // Paused before the report, so a state set by the receiver is kept. SetTime below
            // still moves the time to the end point.
            m_state = ANIMATION_PAUSED;
            if (!Report(ended))
                return;
        }
        SetTime(time, false);
        break;
    }
    case ANIMATION_LOOPING:
        SetTime(before + step, false);
        if (!Report([](CCompoundSprite& owner) { owner.SendLoopedEvent(); }))
            return;
        break;
    case ANIMATION_PLAYING_BACKWARDS:
    {
        float time = before + step;
        if (time <= m_targetTime)
        {
            time = m_targetTime;
            m_state = ANIMATION_PAUSED;
            // Restores forward speed, so a later Play(false) does not inherit the backward one.
            m_speed = 1.0f;
            if (!Report(ended))
                return;
        }
        SetTime(time, false);
        break;
    }
    default:
        break;
    }
    if (!m_owner)
        return;
    // Events passed on this step; none when playing backwards or wrapping round.
    const std::map<float, SStageEvent*>& timedEvents = m_tracks->timedEvents;
    // Covers times after the old one up to and including the new one. A step from 0.9 to 1.1 sends
    // events at 1.0 and 1.1, but not one at 0.9.
    for (auto it = timedEvents.upper_bound(before); it != timedEvents.end() && it->first <= m_time; ++it)
        if (!Report([&record = *it->second](CCompoundSprite& owner) { owner.SendTimedEvent(record); }))
            return;
}

void CAnimationSystem::ApplyKeyframes()
{
    if (m_owner)
    {
        size_t position = 0;
        for (auto& [id, keys] : m_tracks->timelines)
        {
            // Cursors follow the map's id order, so the position must advance even when the actor
            // is missing.
            tCursor& cursor = m_cursors[position++];
            if (CSprite* actor = m_owner->GetActor(id))
                EvaluateTimeline(actor, *keys, cursor);
        }
    }
    m_appliedTime = m_time;
}

void CAnimationSystem::EvaluateTimeline(CSprite* actor, const tKeyframeVector& keys, tCursor& cursor)
{
    if (keys.empty() || keys.front().changeFlags == 0)
        return;
    const float t = m_time;
    // The cursor holds the keys on either side of the time, and null stands for before the first
    // or after the last. While it still fits, no search is needed.
    auto& [previous, next] = cursor;
    size_t searchFrom = 0;
    bool fits = false;
    if (previous && next && previous->time <= t && t < next->time)
        fits = true;
    else if (previous && !next && t >= previous->time)
        fits = true;
    else if (!previous && next && t <= next->time)
        fits = true;
    else if (previous && next && t >= next->time)
    {
        if (next == &keys.back())
        {
            cursor = {next, nullptr};
            fits = true;
        }
        else
            searchFrom = static_cast<size_t>(previous->index);
    }
    if (!fits)
    {
        previous = next = nullptr;
        // Relies on ascending times. With keys at 0, 1 and 2, a time of 1.5 gives the keys at 1
        // and 2, and a time of 1 gives the key at 1 for both.
        for (size_t i = searchFrom; i < keys.size(); ++i)
        {
            if (keys[i].time <= t)
                previous = &keys[i];
            if (keys[i].time >= t)
            {
                next = &keys[i];
                break;
            }
        }
    }

    const uint8_t flags = keys.front().changeFlags;
    if (flags == KEYFRAME_CHANGES_VISIBILITY)
    {
        if (previous)
            actor->SetVisible(previous->transform.visible);
        else if (next)
            ApplyKeyframeTransform(next->transform, actor, next->changeFlags);
    }
    else if (next)
    {
        // The same key on both sides would make the division below one by zero.
        if (!previous || previous == next)
            ApplyKeyframeTransform(next->transform, actor, next->changeFlags);
        else
        {
            // With keys at 1 and 3, a time of 1.5 gives 0.25, so a position going from 10 to 50
            // becomes 20.
            InterpolateTransform(previous->transform, next->transform,
                                 (t - previous->time) / (next->time - previous->time));
            ApplyKeyframeTransform(m_scratch, actor, next->changeFlags);
        }
    }
    else if (previous)
        ApplyKeyframeTransform(previous->transform, actor, previous->changeFlags);
}

void CAnimationSystem::InterpolateTransform(const SKeyframeTransform& a, const SKeyframeTransform& b, float u)
{
    m_scratch.visible = a.visible;
    // The other scratch fields keep old values here, which is harmless because
    // ApplyKeyframeTransform stops at a hidden transform before reading them.
    if (!a.visible)
        return;
    m_scratch.position = a.position + (b.position - a.position) * u;
    m_scratch.scale = a.scale + (b.scale - a.scale) * u;
    // Blends the plain numbers: 350 to 10 runs down through 180 and does not cross 360.
    m_scratch.angle = a.angle + (b.angle - a.angle) * u;
    if (a.colour == b.colour)
        m_scratch.colour = a.colour;
    else
    {
        // Works in float so that falling channels come out right, then cuts the fraction: 0 to 255
        // at 0.5 gives 127.
        auto lerp = [u](uint8_t from, uint8_t to)
        { return static_cast<int>(static_cast<float>(from) + (static_cast<float>(to) - from) * u); };
        m_scratch.colour = CRGBA(lerp(a.colour.r, b.colour.r), lerp(a.colour.g, b.colour.g),
                                 lerp(a.colour.b, b.colour.b), lerp(a.colour.a, b.colour.a));
    }
    // Alignment cannot be blended, so the earlier key's holds until the next key is reached.
    m_scratch.xAlignment = a.xAlignment;
    m_scratch.yAlignment = a.yAlignment;
}

void CAnimationSystem::ApplyKeyframeTransform(const SKeyframeTransform& transform, CSprite* actor,
                                              uint8_t flags)
{
    actor->SetVisible(transform.visible);
    if (flags == 0 || !transform.visible)
        return;
    actor->SetXY(transform.position.x, transform.position.y);
    actor->SetAngle(transform.angle);
    actor->SetScale(transform.scale.x, transform.scale.y);
    // Without these flags the actor keeps the alignment and colour it got elsewhere.
    if (flags & KEYFRAME_CHANGES_ALIGNMENT)
        actor->SetAlignment(transform.xAlignment, transform.yAlignment);
    if (flags & KEYFRAME_CHANGES_COLOUR)
        actor->SetColour(transform.colour, AllCorners);
}
