#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/RGBA.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAnimationSystem;
class CTexture;
struct SCompoundSprite;
struct SSpriteInfo;

// The records of a stage file: what a compound sprite is made of and how it moves.

enum eStageObjectType : int32_t
{
    STAGE_OBJECT_SPRITE = 1,
    STAGE_OBJECT_COMPOUND = 2,
};

// One actor of a stage with its initial placement.
class CStageObject
{
public:
    explicit CStageObject(eStageObjectType type) : type(type) {}
    virtual ~CStageObject() = default;
    // Whether the sprite or nested compound it shows was found.
    virtual bool IsValid() const = 0;

    eStageObjectType type;
    int32_t uid = 0;
    CVec2 position;
    CVec2 customAlignmentPoint;
    CVec2 scale{1.0f, 1.0f}; // negative components flip an axis
    SPRITE_ALIGNMENT xAlignment = SPRITE_ALIGN_CENTRE;
    SPRITE_ALIGNMENT yAlignment = SPRITE_ALIGN_CENTRE;
    float angle = 0.0f; // degrees
    CRGBA colour{255, 255, 255, 255};
    bool shown = true;
};

class CSpriteObject : public CStageObject
{
public:
    CSpriteObject() : CStageObject(STAGE_OBJECT_SPRITE) {}
    bool IsValid() const override { return sprite != nullptr; }

    SSpriteInfo* sprite = nullptr;
};

class CCompoundObject : public CStageObject
{
public:
    CCompoundObject() : CStageObject(STAGE_OBJECT_COMPOUND) {}
    bool IsValid() const override { return compound != nullptr; }

    SCompoundSprite* compound = nullptr;
};

// Channels of a timeline, as bits of its change flags.
enum eKeyframeChange : uint8_t
{
    KEYFRAME_CHANGES_POSITION = 1,
    KEYFRAME_CHANGES_SCALE = 2,
    KEYFRAME_CHANGES_ANGLE = 4,
    KEYFRAME_CHANGES_ALIGNMENT = 8,
    KEYFRAME_CHANGES_COLOUR = 16,
    KEYFRAME_CHANGES_VISIBILITY = 32,
};

// What a keyframe sets on its actor.
struct SKeyframeTransform
{
    CVec2 position;
    CVec2 scale{1.0f, 1.0f};
    float angle = 0.0f;
    SPRITE_ALIGNMENT xAlignment = SPRITE_ALIGN_CENTRE;
    SPRITE_ALIGNMENT yAlignment = SPRITE_ALIGN_CENTRE;
    CRGBA colour{255, 255, 255, 255};
    bool visible = true;
};

struct SKeyframe
{
    float time = 0.0f; // seconds from the start
    int32_t index = 0; // position in the sorted timeline
    SKeyframeTransform transform;
    uint8_t changeFlags = 0; // eKeyframeChange bits; the same in every keyframe of a timeline
};

// One actor's keyframes, sorted by time.
using tKeyframeVector = std::vector<SKeyframe>;

// A timed event of a stage; a compound sprite reports those whose key is "TimedEvent".
struct SStageEvent
{
    float time = 0.0f;
    std::string key;
    std::string text;
};

enum eStageOptionType : int32_t
{
    STAGE_OPTION_NONE = 0,
    STAGE_OPTION_FLOAT = 1,
    STAGE_OPTION_UNSIGNED = 2,
    STAGE_OPTION_INTEGER = 3,
    STAGE_OPTION_FLOAT_PAIR = 4,
    STAGE_OPTION_UNSIGNED_LIST = 5,
    STAGE_OPTION_FLOAT_LIST = 6,
};

// A named value a stage file carries for the game (its "customvariables"); the field of its
// type holds the value.
struct SStageOption
{
    std::string name;
    eStageOptionType type = STAGE_OPTION_NONE;
    float floatValue = 0.0f;
    uint32_t unsignedValue = 0;
    int32_t integerValue = 0;
    CVec2 floatPair;
    std::vector<uint32_t> unsignedList;
    std::vector<float> floatList;
};

// The definition of a compound sprite, read from its stage file once and shared by every
// compound sprite built from it. It owns the actors, the keyframes, events and options that
// its animation template points at.
struct SCompoundSprite
{
    SCompoundSprite();
    ~SCompoundSprite();
    SCompoundSprite(const SCompoundSprite&) = delete;
    SCompoundSprite& operator=(const SCompoundSprite&) = delete;

    std::string name; // the file name; the registry key once registered
    std::string directory;
    int32_t lookupCount = 0;
    std::vector<std::unique_ptr<CStageObject>> objects;
    std::unique_ptr<CAnimationSystem> animation;
    // The texture of the last actor.
    CTexture* texture = nullptr;
    SPRITE_ALIGNMENT xAlignment = SPRITE_ALIGN_CENTRE;
    SPRITE_ALIGNMENT yAlignment = SPRITE_ALIGN_CENTRE;
    CVec2 customOffset;

    std::vector<std::unique_ptr<tKeyframeVector>> timelines;
    std::vector<std::unique_ptr<SStageEvent>> events;
    std::vector<std::unique_ptr<SStageOption>> options;
};
