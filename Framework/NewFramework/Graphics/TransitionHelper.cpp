/*
 * Runs timed property changes on scene objects: cells are collected into groups, Start gives each
 * idle cell a transition in the registry, and Process turns the transitions' current values into
 * writes on the targets. ApplyStartValue and ApplyValue hold the two halves of what a content type
 * means, the write at the start and the write on each later step. A finished group keeps its ended
 * flag until the next Process, which then removes it or lets Repeat start it again. Groups and
 * their cells sit in vectors, so a pointer or reference to one does not survive the adding or
 * removal of groups.
 */
#include "Graphics/TransitionHelper.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <utf8.h>

namespace
{
// Here t is a weight and is not clamped, so a value outside 0 to 1 carries the result past either
// end. From 100 to 200, t = 0.25 gives 75 + 50 = 125, and t = 1.1 gives about 210.
TransitionVector Mix(const STransitionCell& cell, float t)
{
    TransitionVector mix;
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] = cell.startVector[i] * (1.0f - t) + cell.endVector[i] * t;
    return mix;
}

// Null for a missing node and for one of another type alike, so a cell whose target does not fit
// its content type leaves the target untouched.
template <typename Target> Target* As(const STransitionCell& cell)
{
    return dynamic_cast<Target*>(cell.target.node);
}

void SetQuadColour(CColouredQuad* quad, const TransitionVector& colour)
{
    if (quad)
        quad->SetColour(CColouredQuad::AllCorners, colour[0], colour[1], colour[2], colour[3]);
}

void SetSpriteAlpha(CSprite* sprite, float alpha, bool recursive)
{
    if (!sprite)
        return;
    if (recursive)
        sprite->SetAlphaRecursive(alpha, AllCorners);
    else
        sprite->SetAlpha(alpha, AllCorners);
}

// Scales the sprite so that it is drawn at the size; a sprite without a size keeps its scale.
void SetDrawnSize(CSprite* sprite, float width, float height)
{
    // The zero test guards the divisions. With GetW() at 200, a width of 100 sets the horizontal
    // scale to 0.5.
    if (sprite && sprite->GetW() != 0.0f && sprite->GetH() != 0.0f)
        sprite->SetScale(width / sprite->GetW(), height / sprite->GetH());
}

// The first t × n code points of the text. A text that is not UTF-8 is handed on whole, for the
// text object to report and replace.
std::string TypedText(const std::string& text, float t)
{
    // Validity comes first because utf8::distance throws on malformed input.
    if (!utf8::is_valid(text.begin(), text.end()))
        return text;
    const auto length = static_cast<float>(utf8::distance(text.begin(), text.end()));
    // The count is cut down, not rounded: 5 code points at t = 0.5 give 2, and the last one
    // appears only at t = 1. The clamp keeps an overshooting easing within the text and a negative
    // value out of the unsigned conversion.
    const auto shown = static_cast<size_t>(std::clamp(t, 0.0f, 1.0f) * length);
    return StringHelper::Utf8Substring(text, 0, shown);
}

void SetText(CTextObject* label, const std::string& text)
{
    if (label)
        label->SetText(text);
}

void SetTextColour(CTextObject* label, const TransitionVector& colour)
{
    if (label)
        label->SetColour(CRGBA(colour[0], colour[1], colour[2], colour[3]), 0);
}

// Whole minutes and the seconds left, each as two digits, into the format's two strings.
std::string MinutesAndSeconds(const std::string& format, float t)
{
    // The fraction is dropped and hours are not split off: 125.9 gives "02" and "05", 3725 gives
    // "62" and "05".
    const auto seconds = static_cast<int32_t>(t);
    return StringHelper::Format(format, StringHelper::Format("%02d", seconds / 60),
                                StringHelper::Format("%02d", seconds % 60));
}

void ShowAndPlay(CCompoundSprite* compound, bool loop)
{
    if (!compound)
        return;
    compound->SetVisible(true);
    CAnimationSystem* animation = compound->GetAnimation();
    if (!animation)
        return;
    if (loop)
        animation->PlayLooping(true);
    else
    {
        // A single run is set back to time 0 first, so a repeated group plays it from the
        // beginning again. The looping branch does no such rewind.
        animation->SetTime(0.0f, true);
        animation->PlayOnce(true);
    }
}
} // namespace

CTransitionHelper::CTransitionHelper(CTransitions* registry, const std::string& name, CEventManager* events)
    : m_name(name), m_registry(registry), m_events(events)
{
}

CTransitionHelper::~CTransitionHelper()
{
    // The transitions live in the registry, not in the cells, so they have to be deleted there
    // before the ids are lost.
    for (STransitionGroup& group : m_groups)
        DeleteTransitions(group);
}

// Clearing the active flag keeps a second call from deleting the same transition twice. The
// group's running flag and cell count stay as they were, which is enough because the callers
// discard the group afterwards.
void CTransitionHelper::DeleteTransitions(STransitionGroup& group)
{
    for (STransitionCell& cell : group.cells)
        if (cell.active)
        {
            m_registry->DeleteTransition(cell.transition);
            cell.active = false;
        }
}

int32_t CTransitionHelper::FindGroup(int32_t id, bool create)
{
    if (id == NoGroup)
        return -1;
    // The index is tested before it is decremented, so the unsigned counter stops after element 0
    // and an empty list skips the loop.
    for (size_t i = m_groups.size(); i-- > 0;)
        if (m_groups[i].id == id)
            return static_cast<int32_t>(i);
    if (!create)
        return -1;
    // May move the whole vector, which invalidates pointers from GetGroup. A new group has a
    // repeat limit of 0 and stays in the list after it ends.
    m_groups.emplace_back().id = id;
    return static_cast<int32_t>(m_groups.size() - 1);
}

// The group is returned mutable because its repeat limit and removeWhenEnded are changed directly
// on it. Look it up again after groups are added or removed.
STransitionGroup* CTransitionHelper::GetGroup(int32_t id)
{
    const int32_t index = FindGroup(id, false);
    return index >= 0 ? &m_groups[index] : nullptr;
}

// Only records the cell: it stays idle until the next Start of its group, even when the group is
// already running.
int32_t CTransitionHelper::AddCell(int32_t groupId, eTransitionCellContent contentType,
                                   STransitionTarget target, const std::string& text,
                                   const TransitionVector& startVector, const TransitionVector& endVector,
                                   bool recursive, float startValue, float endValue, float duration,
                                   float delay, bool loopAnimation, TRANSITION_TYPE easing,
                                   bool applyStartValue)
{
    const int32_t index = FindGroup(groupId, true);
    if (index < 0)
        return 0;
    std::vector<STransitionCell>& cells = m_groups[index].cells;
    STransitionCell& cell = cells.emplace_back();
    cell.easing = easing;
    cell.groupId = groupId;
    cell.recursive = recursive;
    cell.loopAnimation = loopAnimation;
    cell.applyStartValue = applyStartValue;
    cell.duration = duration;
    cell.delay = delay;
    cell.startValue = startValue;
    cell.endValue = endValue;
    cell.startVector = startVector;
    cell.endVector = endVector;
    cell.contentType = contentType;
    cell.text = text;
    cell.target = target;
    return static_cast<int32_t>(cells.size() - 1);
}

int32_t CTransitionHelper::AddFadeInCell(int32_t groupId, CBasePositionableObject* sprite, bool recursive,
                                         TRANSITION_TYPE easing, bool applyStartValue, float duration,
                                         float delay)
{
    // Alpha is a scalar cell, so the range 0 to 1 goes into the start and end values and the
    // vectors stay empty.
    return AddCell(groupId, TRANSITION_CELL_SPRITE_ALPHA, sprite, "", {}, {}, recursive, 0.0f, 1.0f, duration,
                   delay, false, easing, applyStartValue);
}

int32_t CTransitionHelper::AddScaleCell(int32_t groupId, CBasePositionableObject* node,
                                        TRANSITION_TYPE easing, bool applyStartValue, float duration,
                                        float delay, const CVec2& startScale, const CVec2& endScale)
{
    // The scales travel in the vectors, and the values 0 to 1 make the transition's value the
    // weight between them: from scale 1 to 2, a value of 0.25 gives 1.25.
    return AddCell(groupId, TRANSITION_CELL_SCALE, node, "", {startScale.x, startScale.y, 0.0f, 0.0f},
                   {endScale.x, endScale.y, 0.0f, 0.0f}, false, 0.0f, 1.0f, duration, delay, false, easing,
                   applyStartValue);
}

int32_t CTransitionHelper::AddShowCell(int32_t groupId, CBasePositionableObject* node, float delay)
{
    // With a duration of 0 the delay is the whole wait. The node is not touched at the start, so
    // it keeps its visibility until the cell finishes.
    return AddCell(groupId, TRANSITION_CELL_SHOW, node, "", {}, {}, false, 0.0f, 1.0f, 0.0f, delay, false,
                   TRANSITION_LINEAR, true);
}

void CTransitionHelper::RemoveGroup(int32_t id)
{
    const int32_t index = FindGroup(id, false);
    if (index < 0)
        return;
    // Must precede the erase, which destroys the cells that hold the transition ids. No end event
    // is sent for a group removed this way.
    DeleteTransitions(m_groups[index]);
    m_groups.erase(m_groups.begin() + index);
}

void CTransitionHelper::Start(int32_t id, float timeScale)
{
    for (STransitionGroup& group : m_groups)
    {
        if (group.id != id)
            continue;
        // Counted afresh, with cells left over from an earlier start included: if one of three is
        // still running, two are started and the count is 3. ProcessCells relies on this number to
        // find the end of the run.
        group.activeCells = 0;
        group.running = true;
        for (STransitionCell& cell : group.cells)
        {
            if (!cell.active)
                StartCell(cell, timeScale);
            ++group.activeCells;
        }
    }
}

void CTransitionHelper::StartCell(STransitionCell& cell, float timeScale)
{
    // The time scale applies to duration and delay alike: at 2, a duration of 0.25 and a delay of
    // 0.5 become 0.5 and 1.
    cell.transition = m_registry->AddTransition(cell.easing, 0, true, cell.startValue, cell.endValue,
                                                cell.duration * timeScale);
    cell.active = true;
    m_registry->SetDelay(cell.transition, TRANSITION_DELAY_TIMED, cell.delay * timeScale);
    // Done before the delay has passed, so the target waits in its start state. Otherwise it keeps
    // its present look until the first value is written.
    if (cell.applyStartValue)
        ApplyStartValue(cell);
}

void CTransitionHelper::ApplyStartValue(STransitionCell& cell)
{
    CBasePositionableObject* node = cell.target.node;
    switch (cell.contentType)
    {
    case TRANSITION_CELL_SPRITE_ALPHA:
        SetSpriteAlpha(As<CSprite>(cell), cell.startValue, cell.recursive);
        break;
    case TRANSITION_CELL_SPRITE_SCALE:
        if (auto* sprite = As<CSprite>(cell))
        {
            sprite->SetScale(cell.startVector[0], cell.startVector[1]);
            // ApplyValue does not set the visibility for scale and size cells, so a hidden sprite
            // stays hidden when applyStartValue is off.
            sprite->SetVisible(true);
        }
        break;
    case TRANSITION_CELL_SPRITE_SIZE:
        if (auto* sprite = As<CSprite>(cell))
        {
            SetDrawnSize(sprite, cell.startVector[0], cell.startVector[1]);
            sprite->SetVisible(true);
        }
        break;
    case TRANSITION_CELL_QUAD_SIZE:
        if (auto* quad = As<CColouredQuad>(cell))
            quad->SetWH(cell.startVector[0], cell.startVector[1]);
        break;
    case TRANSITION_CELL_QUAD_ALPHA:
        if (auto* quad = As<CColouredQuad>(cell))
            quad->SetAlpha(CColouredQuad::AllCorners, cell.startValue);
        break;
    case TRANSITION_CELL_QUAD_COLOUR:
        SetQuadColour(As<CColouredQuad>(cell), cell.startVector);
        break;
    case TRANSITION_CELL_POSITION:
        if (node)
            node->SetXY(cell.startVector[0], cell.startVector[1]);
        break;
    case TRANSITION_CELL_TEXT_TYPEWRITER:
        SetText(As<CTextObject>(cell), "");
        break;
    case TRANSITION_CELL_TEXT_TYPEWRITER_FULL:
        // Unlike the plain typewriter, which begins empty, this one shows the whole text during
        // the delay; the first value after it cuts the text back.
        SetText(As<CTextObject>(cell), cell.text);
        break;
    case TRANSITION_CELL_TEXT_ALPHA:
        if (auto* label = As<CTextObject>(cell))
            label->SetAlpha(cell.startValue);
        break;
    case TRANSITION_CELL_TEXT_COLOUR:
        SetTextColour(As<CTextObject>(cell), cell.startVector);
        break;
    case TRANSITION_CELL_FLOAT:
        if (cell.target.value)
            *cell.target.value = cell.startValue;
        break;
    case TRANSITION_CELL_SCALE:
        if (node)
            node->SetScale(cell.startVector[0], cell.startVector[1]);
        break;
    case TRANSITION_CELL_ANGLE:
        if (node)
            node->SetAngle(cell.startValue);
        break;
    // Nothing to write yet: play, show and hide act on finishing, and channels get their first
    // value from ApplyValue.
    case TRANSITION_CELL_NONE:
    case TRANSITION_CELL_CHANNEL_0:
    case TRANSITION_CELL_CHANNEL_1:
    case TRANSITION_CELL_PLAY_ANIMATION:
    case TRANSITION_CELL_SHOW:
    case TRANSITION_CELL_HIDE:
        break;
    default:
        SKY_LOG("Unhandled transition cell content type: %d.", static_cast<int32_t>(cell.contentType));
        break;
    }
}

// The value t runs from the cell's startValue to its endValue. Alpha, angle, float, channel and
// number cells take it as the property itself, while cells with vectors pass it to Mix as a
// weight, so those need 0 to 1 to travel from start to end.
void CTransitionHelper::ApplyValue(STransitionCell& cell, float t, bool finished)
{
    CBasePositionableObject* node = cell.target.node;
    switch (cell.contentType)
    {
    case TRANSITION_CELL_NONE:
        break;
    case TRANSITION_CELL_SPRITE_ALPHA:
        SetSpriteAlpha(As<CSprite>(cell), t, cell.recursive);
        break;
    case TRANSITION_CELL_SPRITE_SCALE:
        if (auto* sprite = As<CSprite>(cell))
        {
            const TransitionVector scale = Mix(cell, t);
            sprite->SetScale(scale[0], scale[1]);
        }
        break;
    case TRANSITION_CELL_SPRITE_SIZE:
    {
        const TransitionVector size = Mix(cell, t);
        SetDrawnSize(As<CSprite>(cell), size[0], size[1]);
        break;
    }
    // The value is ignored; duration and delay only set how long to wait before playing.
    case TRANSITION_CELL_PLAY_ANIMATION:
        if (finished)
            ShowAndPlay(As<CCompoundSprite>(cell), cell.loopAnimation);
        break;
    case TRANSITION_CELL_QUAD_SIZE:
        if (auto* quad = As<CColouredQuad>(cell))
        {
            const TransitionVector size = Mix(cell, t);
            quad->SetWH(size[0], size[1]);
        }
        break;
    case TRANSITION_CELL_QUAD_ALPHA:
        if (auto* quad = As<CColouredQuad>(cell))
            quad->SetAlpha(CColouredQuad::AllCorners, t);
        break;
    case TRANSITION_CELL_QUAD_COLOUR:
        SetQuadColour(As<CColouredQuad>(cell), Mix(cell, t));
        break;
    case TRANSITION_CELL_POSITION:
        if (node)
        {
            const TransitionVector position = Mix(cell, t);
            node->SetXY(position[0], position[1]);
        }
        break;
    case TRANSITION_CELL_TEXT_TYPEWRITER:
        SetText(As<CTextObject>(cell), TypedText(cell.text, t));
        break;
    case TRANSITION_CELL_TEXT_TYPEWRITER_FULL:
        // The finished test brings the full text whatever the last value is: with an endValue of
        // 0.5, ten code points would otherwise stop at five, as in the plain typewriter.
        SetText(As<CTextObject>(cell), finished ? cell.text : TypedText(cell.text, t));
        break;
    case TRANSITION_CELL_TEXT_ALPHA:
        if (auto* label = As<CTextObject>(cell))
            label->SetAlpha(t);
        break;
    case TRANSITION_CELL_TEXT_COLOUR:
        SetTextColour(As<CTextObject>(cell), Mix(cell, t));
        break;
    // The fraction is cut off, so 41.9 shows as 41.
    case TRANSITION_CELL_TEXT_NUMBER:
        // Negative values read as 0: the value is shown as an unsigned number.
        SetText(As<CTextObject>(cell),
                StringHelper::Format(cell.text, static_cast<uint32_t>(std::max(t, 0.0f))));
        break;
    case TRANSITION_CELL_TEXT_MINUTES_SECONDS:
        SetText(As<CTextObject>(cell), MinutesAndSeconds(cell.text, t));
        break;
    case TRANSITION_CELL_FLOAT:
        if (cell.target.value)
            *cell.target.value = t;
        break;
    case TRANSITION_CELL_CHANNEL_0:
    case TRANSITION_CELL_CHANNEL_1:
        // The channel interface is not a base of the node class, so this is a sideways cast that
        // depends on the node's actual type.
        if (auto* target = As<ITransitionChannelTarget>(cell))
            target->SetChannelValue(cell.contentType == TRANSITION_CELL_CHANNEL_0 ? 0 : 1, t);
        break;
    case TRANSITION_CELL_SCALE:
        if (node)
        {
            const TransitionVector scale = Mix(cell, t);
            node->SetScale(scale[0], scale[1]);
        }
        break;
    case TRANSITION_CELL_ANGLE:
        if (node)
            node->SetAngle(t);
        break;
    case TRANSITION_CELL_SHOW:
    case TRANSITION_CELL_HIDE:
        if (node && finished)
            node->SetVisible(cell.contentType == TRANSITION_CELL_SHOW);
        break;
    default:
        SKY_LOG("Unhandled content type: %d.", static_cast<int32_t>(cell.contentType));
        break;
    }
}

// The time argument is unused, since progress comes from the registry. The loop goes by index
// because both the erase below and the event's receiver can change the vector.
void CTransitionHelper::Process(const GameTime&)
{
    for (size_t i = 0; i < m_groups.size();)
    {
        STransitionGroup& group = m_groups[i];
        // The flag dates from the previous call, so an ended group can still be looked up for one
        // round before it goes.
        if (group.ended && group.removeWhenEnded)
        {
            DeleteTransitions(group);
            m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(i));
            // The index stays put, as the erase has moved the next group into this slot.
            continue;
        }
        // A repeated group is running again by the time of the check below, so its new transitions
        // are read in this same call.
        if (group.ended)
            Repeat(group);
        group.ended = false;
        if (group.running && ProcessCells(group))
        {
            // Both flags are set before the event goes out. Were running cleared afterwards, it
            // would undo a Start made by the receiver.
            group.running = false;
            group.ended = true;
            const int32_t id = group.id;
            // The receiver may add groups, so the reference is not used past this point; it
            // may also delete this helper.
            if (m_events)
            {
                // Has to exist before the event is sent. Once the helper is deleted, even the loop
                // condition would read freed memory, hence the immediate return.
                const CDeletionWatch watch(*this);
                m_events->SendEvent(new CTransitionHelperEvent_TransitionEnded(this, id));
                if (watch.IsDeleted())
                    return;
            }
        }
        ++i;
    }
}

void CTransitionHelper::Repeat(STransitionGroup& group)
{
    // With a limit of 3, the ends of the runs count 1, 2 and 3, and only the first two restart,
    // giving three runs. The count is not reset, so a later Start by hand brings one run more.
    // Repeats use a time scale of 1 even if the first run was stretched.
    if (group.repeatLimit == -1 || ++group.runsDone < group.repeatLimit)
        Start(group.id, 1.0f);
}

bool CTransitionHelper::ProcessCells(STransitionGroup& group)
{
    bool ended = false;
    for (STransitionCell& cell : group.cells)
    {
        // A delayed cell is left alone, which preserves whatever the start value wrote.
        if (!cell.active || m_registry->IsDelayed(cell.transition))
            continue;
        const bool finished = m_registry->IsEnded(cell.transition);
        if (!finished && !m_registry->IsRunning(cell.transition))
            continue; // paused
        // The final value is read and written before the transition is deleted, so the target
        // lands on its end state.
        ApplyValue(cell, m_registry->GetValue(cell.transition), finished);
        if (!finished)
            continue;
        m_registry->DeleteTransition(cell.transition);
        cell.active = false;
        cell.transition = InvalidTransition;
        // Reaches 0 once per run, at the last cell to finish, even when several finish in one
        // call. A group without cells therefore does not end.
        if (--group.activeCells == 0)
            ended = true;
    }
    return ended;
}

// Nodes of other types are passed over, but their children are still visited. Each sprite is set
// without its own recursion, because this walk also reaches the text objects below it.
void SetTreeAlpha(CBasePositionableObject* node, const float& alpha)
{
    if (!node)
        return;
    if (auto* sprite = dynamic_cast<CSprite*>(node))
        sprite->SetAlpha(alpha, AllCorners);
    else if (auto* label = dynamic_cast<CTextObject*>(node))
        label->SetAlpha(alpha);
    // The child list hands out const nodes, so the cast is needed to change them.
    for (const CBasePositionableObject& child : node->GetChildren())
        SetTreeAlpha(const_cast<CBasePositionableObject*>(&child), alpha);
}
