#pragma once

#include "Events/Event.h"
#include "Math/Transitions/Transitions.h"
#include "Math/Vec2.h"
#include "Utilities/DeletionWatch.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CBasePositionableObject;
class CEventManager;
struct GameTime;

// What a transition cell animates, and with which target kind.
enum eTransitionCellContent : int32_t
{
    TRANSITION_CELL_NONE = 0,
    TRANSITION_CELL_SPRITE_ALPHA = 1,          // sprite
    TRANSITION_CELL_SPRITE_SCALE = 2,          // sprite, shown at the start
    TRANSITION_CELL_SPRITE_SIZE = 3,           // sprite: the drawn size, shown at the start
    TRANSITION_CELL_QUAD_SIZE = 4,             // coloured quad
    TRANSITION_CELL_QUAD_ALPHA = 5,            // coloured quad
    TRANSITION_CELL_QUAD_COLOUR = 6,           // coloured quad
    TRANSITION_CELL_POSITION = 7,              // any node
    TRANSITION_CELL_TEXT_TYPEWRITER = 8,       // text object
    TRANSITION_CELL_TEXT_ALPHA = 9,            // text object
    TRANSITION_CELL_TEXT_COLOUR = 10,          // text object
    TRANSITION_CELL_TEXT_TYPEWRITER_FULL = 11, // text object, the full text set when it finishes
    TRANSITION_CELL_PLAY_ANIMATION = 12,       // compound sprite, shown and played when it finishes
    TRANSITION_CELL_TEXT_NUMBER = 13,          // text object: the format filled with the value
    TRANSITION_CELL_TEXT_MINUTES_SECONDS = 14, // text object: the format filled with "mm" and "ss"
    TRANSITION_CELL_FLOAT = 15,                // a float
    TRANSITION_CELL_CHANNEL_0 = 16,            // an ITransitionChannelTarget node, channel 0
    TRANSITION_CELL_CHANNEL_1 = 17,            // the same, channel 1
    TRANSITION_CELL_SCALE = 18,                // any node
    TRANSITION_CELL_ANGLE = 19,                // any node
    TRANSITION_CELL_SHOW = 20,                 // any node, shown when the cell finishes
    TRANSITION_CELL_HIDE = 21,                 // any node, hidden when the cell finishes
};

// A node with animatable float channels, for cells of types 16 and 17.
class ITransitionChannelTarget
{
public:
    virtual void SetChannelValue(int32_t channel, float value) = 0;

protected:
    ~ITransitionChannelTarget() = default;
};

// A scene node or a float; which one a cell needs follows from its content type.
struct STransitionTarget
{
    STransitionTarget() = default;
    STransitionTarget(CBasePositionableObject* node) : node(node) {}
    STransitionTarget(float* value) : value(value) {}

    CBasePositionableObject* node = nullptr;
    float* value = nullptr;
};

// Four floats mixed by the transition's value: start × (1 - t) + end × t.
using TransitionVector = std::array<float, 4>;

struct STransitionCell
{
    TRANS_ID transition = InvalidTransition; // the registry transition of the current run
    TRANSITION_TYPE easing = TRANSITION_LINEAR;
    int32_t groupId = 0;
    bool active = false;    // a transition of this cell is running
    bool recursive = false; // alpha cells fade the target's whole sprite tree
    bool loopAnimation = false;
    bool applyStartValue = true; // Start writes the start value into the target at once
    float duration = 0.0f;
    float delay = 0.0f;
    float startValue = 0.0f;
    float endValue = 0.0f;
    TransitionVector startVector{};
    TransitionVector endVector{};
    eTransitionCellContent contentType = TRANSITION_CELL_NONE;
    std::string text; // the full text, or the format of number cells
    STransitionTarget target;
};

struct STransitionGroup
{
    int32_t id = 0;
    int32_t activeCells = 0; // cells still running in the current run
    bool running = false;
    bool ended = false; // ended in the last Process
    bool removeWhenEnded = false;
    int32_t repeatLimit = 0; // -1 repeats for ever, n > 0 runs n times in all, 0 runs once
    int32_t runsDone = 0;
    std::vector<STransitionCell> cells;
};

class CTransitionHelper;

// Sent (delivered at once) when the last cell of a group's run has finished.
class CTransitionHelperEvent_TransitionEnded : public IEvent
{
public:
    CTransitionHelperEvent_TransitionEnded(CTransitionHelper* helper, int32_t groupId)
        : helper(helper), groupId(groupId)
    {
    }

    CTransitionHelper* helper;
    int32_t groupId;
};

// Drives properties of scene objects from registry transitions. Animations come in groups:
// starting a group gives each of its cells a transition, each Process writes the transitions'
// values into the targets, and when the last cell finishes the group ends and says so. The
// registry is advanced by its owner; the helper only reads it. Targets are not owned and must
// outlive their cells.
class CTransitionHelper : public CWatchedForDeletion
{
public:
    // Group id -1 means "no group" everywhere.
    static constexpr int32_t NoGroup = -1;

    CTransitionHelper(CTransitions* registry, const std::string& name, CEventManager* events);
    ~CTransitionHelper();
    CTransitionHelper(const CTransitionHelper&) = delete;
    CTransitionHelper& operator=(const CTransitionHelper&) = delete;

    // The index of the last group with the id; with create, a new group when there is none.
    int32_t FindGroup(int32_t id, bool create);
    // The last group with the id, or null.
    STransitionGroup* GetGroup(int32_t id);
    // Returns the cell's index in its group (0 without adding anything for NoGroup).
    int32_t AddCell(int32_t groupId, eTransitionCellContent contentType, STransitionTarget target,
                    const std::string& text, const TransitionVector& startVector,
                    const TransitionVector& endVector, bool recursive, float startValue, float endValue,
                    float duration, float delay, bool loopAnimation, TRANSITION_TYPE easing,
                    bool applyStartValue);
    // A sprite's alpha from 0 to 1.
    int32_t AddFadeInCell(int32_t groupId, CBasePositionableObject* sprite, bool recursive,
                          TRANSITION_TYPE easing, bool applyStartValue, float duration, float delay);
    int32_t AddScaleCell(int32_t groupId, CBasePositionableObject* node, TRANSITION_TYPE easing,
                         bool applyStartValue, float duration, float delay, const CVec2& startScale,
                         const CVec2& endScale);
    // Shows the node after the delay.
    int32_t AddShowCell(int32_t groupId, CBasePositionableObject* node, float delay);
    void RemoveGroup(int32_t id);

    // Runs every group with the id, durations and delays stretched by timeScale. Cells still
    // running from an earlier start keep their transitions.
    void Start(int32_t id, float timeScale);
    void Process(const GameTime& time);

    const std::string& GetName() const { return m_name; }
    const std::vector<STransitionGroup>& GetGroups() const { return m_groups; }

private:
    void StartCell(STransitionCell& cell, float timeScale);
    void ApplyStartValue(STransitionCell& cell);
    // Writes the value into the target; finished is set on the cell's last frame.
    void ApplyValue(STransitionCell& cell, float t, bool finished);
    // True when the group's run ended in this call.
    bool ProcessCells(STransitionGroup& group);
    // Starts an ended group again while its repeat limit allows.
    void Repeat(STransitionGroup& group);
    void DeleteTransitions(STransitionGroup& group);

    std::string m_name;
    CTransitions* m_registry;
    CEventManager* m_events;
    std::vector<STransitionGroup> m_groups;
};

// Sets the alpha of the node when it is a sprite or a text object, then of its children,
// depth first.
void SetTreeAlpha(CBasePositionableObject* node, const float& alpha);
