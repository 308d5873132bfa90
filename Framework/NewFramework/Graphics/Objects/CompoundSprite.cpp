/*
 * Builds a tree of sprites and nested compounds from a stage definition, then lays it out, steps
 * it and tints it as one object. The actors are owned through m_actors and hang under m_container,
 * while m_nested lists the compounds among them a second time, without owning them. Alignment
 * changes just set m_layoutPending, and the next Draw moves the container once the bounds are
 * known. Animation events go out through the event manager, and since an observer may delete the
 * compound, stepping checks for that before it touches any member again.
 */
#include "Graphics/Objects/CompoundSprite.h"

#include "Events/EventManager.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Objects/AnimationEvents.h"
#include "Graphics/Objects/AnimationSystem.h"

#include <algorithm>

namespace
{
// A timeline that changes one of these channels needs the actor's own transform each step, so such
// an actor must not be baked.
constexpr uint32_t MovingChannels =
    KEYFRAME_CHANGES_POSITION | KEYFRAME_CHANGES_SCALE | KEYFRAME_CHANGES_ANGLE | KEYFRAME_CHANGES_ALIGNMENT;
} // namespace

CCompoundSprite::CCompoundSprite(const CVec2& position, SCompoundSprite* definition, CEventManager* events)
    : CSprite(nullptr, false, position.x, position.y), m_container(new CBasePositionableObject),
      m_events(events)
{
    m_container->SetParent(this);
    SetSpriteKind(SPRITE_KIND_COMPOUND);
    if (definition)
    {
        m_definition = definition;
        BuildFromCompound(definition, true, true);
    }
}

CCompoundSprite::~CCompoundSprite()
{
    // The actors hang under the container, so they go first.
    ClearActors();
    DeleteContainer();
}

void CCompoundSprite::DeleteContainer()
{
    // Null after PreDestroyChildren, which lets the destructor run this a second time without
    // harm.
    if (!m_container)
        return;
    RemoveChild(m_container);
    delete m_container;
    m_container = nullptr;
}

void CCompoundSprite::SetCompound(SCompoundSprite* definition, const bool& calculateBounds,
                                  const bool& bakeStatic)
{
    if (!definition)
        return;
    m_definition = definition;
    BuildFromCompound(definition, calculateBounds, bakeStatic);
    // The new actors have new bounds: the layout is placed again at the next draw.
    m_layoutPending = true;
}

void CCompoundSprite::TakeOutlineOf(const CCompoundSprite& built)
{
    SCompoundSprite* definition = built.m_definition;
    if (!definition)
        return;
    // Drops any actors of an earlier build, since they would not match the bounds copied below.
    ClearActors();
    m_definition = definition;
    SetTexture(definition->texture);
    TakeAlignmentOf(*definition);
    std::copy(std::begin(built.m_bounds), std::end(built.m_bounds), std::begin(m_bounds));
    SetWH(built.GetW(), built.GetH());
    m_layoutPending = true;
}

void CCompoundSprite::TakeAlignmentOf(const SCompoundSprite& definition)
{
    SetAlignment(definition.xAlignment, definition.yAlignment);
    if (definition.xAlignment == SPRITE_ALIGN_CUSTOM || definition.yAlignment == SPRITE_ALIGN_CUSTOM)
        SetCustomAlignmentOffset(definition.customOffset);
}

void CCompoundSprite::ClearActors()
{
    // The animation plays on the actors, so it goes before they do.
    m_animation.reset();
    for (CSprite* actor : m_actors)
        delete actor;
    m_actors.clear();
    m_actorCount = 0;
    // These pointers are also in m_actors and were deleted in the loop above, so the list is just
    // emptied.
    m_nested.clear();
}

void CCompoundSprite::BuildFromCompound(SCompoundSprite* definition, bool calculateBounds, bool bakeStatic)
{
    ClearActors();
    // PreDestroyChildren deletes the container, so a compound that is built again afterwards needs
    // a new one.
    if (!m_container)
    {
        m_container = new CBasePositionableObject;
        m_container->SetParent(this);
    }
    if (definition->animation)
        m_animation = std::make_unique<CAnimationSystem>(*definition->animation, this);
    SetTexture(definition->texture);
    m_actors.reserve(definition->objects.size());
    for (size_t i = 0; i < definition->objects.size(); ++i)
    {
        const CStageObject& object = *definition->objects[i];
        CSprite* actor = nullptr;
        if (object.type == STAGE_OBJECT_SPRITE)
        {
            actor = new CSprite(static_cast<const CSpriteObject&>(object).sprite, false, object.position.x,
                                object.position.y);
            if (object.xAlignment == SPRITE_ALIGN_CUSTOM || object.yAlignment == SPRITE_ALIGN_CUSTOM)
                actor->SetCustomAlignmentOffset(object.customAlignmentPoint);
        }
        else
        {
            // Nested compounds get no event manager, so their animations send no events. Their
            // constructor builds their own actors, which makes this recursive.
            auto* nested = new CCompoundSprite(object.position,
                                               static_cast<const CCompoundObject&>(object).compound, nullptr);
            m_nested.push_back(nested);
            actor = nested;
        }
        actor->SetAlignment(object.xAlignment, object.yAlignment);
        actor->SetAngle(object.angle);
        actor->SetScale(object.scale.x, object.scale.y);
        actor->SetVisible(object.shown);
        actor->SetColour(object.colour, AllCorners);
        actor->SetParent(m_container);
        // The uid is kept as the tag, which is what GetActorByUID searches.
        actor->SetTag(static_cast<uint32_t>(object.uid));
        actor->SetSnapToPixel(false);
        actor->UpdateVerts();
        // Timelines are matched to objects by index, so actors must be created in definition order
        // with none left out. Without an animation all bits are set, the mask test below fails and
        // nothing is baked.
        const uint32_t flags =
            m_animation ? m_animation->GetTimelineChangeFlags(static_cast<uint32_t>(i)) : 0xFFFFFFFFu;
        if (bakeStatic && object.type == STAGE_OBJECT_SPRITE && (flags & MovingChannels) == 0)
            actor->BakeLocalTransform();
        m_actors.push_back(actor);
    }
    m_actorCount = static_cast<uint32_t>(m_actors.size());
    TakeAlignmentOf(*definition);
    if (calculateBounds)
        CalculateBounds(false);
}

void CCompoundSprite::CalculateBounds(bool visibleOnly)
{
    if (m_actors.empty())
    {
        std::fill(std::begin(m_bounds), std::end(m_bounds), 0.0f);
        SetWH(0.0f, 0.0f);
        return;
    }
    // Starts inverted, so the first actor measured replaces all four values. Actors spanning -10
    // to 20 and 5 to 40 give -10 to 40, a width of 50.
    float minX = 100000.0f, minY = 100000.0f, maxX = -100000.0f, maxY = -100000.0f;
    for (const CSprite* actor : m_actors)
    {
        if (visibleOnly && !actor->IsVisible())
            continue;
        minX = std::min(minX, actor->GetMinX());
        minY = std::min(minY, actor->GetMinY());
        maxX = std::max(maxX, actor->GetMaxX());
        maxY = std::max(maxY, actor->GetMaxY());
    }
    m_bounds[0] = minX;
    m_bounds[1] = minY;
    m_bounds[2] = maxX;
    m_bounds[3] = maxY;
    SetWH(maxX - minX, maxY - minY);
}

CSprite* CCompoundSprite::GetActor(uint32_t index) const
{
    return index < m_actors.size() ? m_actors[index] : nullptr;
}

CSprite* CCompoundSprite::GetActorByUID(const unsigned& uid) const
{
    // With duplicate uids the first actor in definition order wins.
    for (CSprite* actor : m_actors)
        if (actor->GetTag() == uid)
            return actor;
    return nullptr;
}

std::string CCompoundSprite::GetTextureName() const
{
    for (const CSprite* actor : m_actors)
        if (actor->GetSpriteInfo() && actor->GetSpriteInfo()->texture)
            return actor->GetSpriteInfo()->texture->m_name;
    return {};
}

void CCompoundSprite::SetAnimationTime(const float& time)
{
    if (m_animation)
        m_animation->SetTime(time, false);
}

void CCompoundSprite::PlayLooping(float time)
{
    // Without an animation of its own the compound does not start its nested compounds either.
    if (!m_animation)
        return;
    m_animation->SetTime(time, false);
    m_animation->PlayLooping(false);
    for (CCompoundSprite* nested : m_nested)
        nested->PlayLooping(time);
}

void CCompoundSprite::PlayNestedLooping(float time)
{
    if (!m_animation)
        return;
    for (CCompoundSprite* nested : m_nested)
        nested->PlayLooping(time);
}

void CCompoundSprite::ApplyLayout()
{
    if (m_container)
    {
        switch (GetXAlignment())
        {
        case SPRITE_ALIGN_CENTRE:
            m_container->SetX(0.0f);
            break;
        case SPRITE_ALIGN_LEFT:
            // Shifts the content so that its left edge lands on the compound's origin. With bounds
            // from -30 to 70, left alignment puts the container at 30 and right alignment at -70.
            m_container->SetX(-m_bounds[0]);
            break;
        case SPRITE_ALIGN_RIGHT:
            m_container->SetX(-m_bounds[2]);
            break;
        case SPRITE_ALIGN_CUSTOM:
            // A custom offset goes into the compound's own matrix through UpdateMatrix, so the
            // container returns to 0 and the shift is not applied twice.
            m_alignmentOffset.x = -GetCustomAlignmentOffset().x;
            m_container->SetX(0.0f);
            break;
        default:
            break;
        }
        switch (GetYAlignment())
        {
        case SPRITE_ALIGN_CENTRE:
            m_container->SetY(0.0f);
            break;
        case SPRITE_ALIGN_TOP:
            m_container->SetY(-m_bounds[1]);
            break;
        case SPRITE_ALIGN_BOTTOM:
            m_container->SetY(-m_bounds[3]);
            break;
        case SPRITE_ALIGN_CUSTOM:
            m_alignmentOffset.y = -GetCustomAlignmentOffset().y;
            m_container->SetY(0.0f);
            break;
        default:
            break;
        }
    }
    // UpdateMatrix returns early on a clean matrix, so a changed alignment offset would be missed
    // without this.
    SetMatrixDirty();
    UpdateMatrix(false);
    m_layoutPending = false;
}

void CCompoundSprite::SetXAlignment(SPRITE_ALIGNMENT alignment)
{
    CSprite::SetXAlignment(alignment);
    // An offset from an earlier custom alignment no longer applies.
    if (alignment != SPRITE_ALIGN_CUSTOM)
        m_alignmentOffset.x = 0.0f;
    // The container moves at the next Draw. Until then its position still reflects the previous
    // alignment.
    m_layoutPending = true;
}

void CCompoundSprite::SetYAlignment(SPRITE_ALIGNMENT alignment)
{
    CSprite::SetYAlignment(alignment);
    if (alignment != SPRITE_ALIGN_CUSTOM)
        m_alignmentOffset.y = 0.0f;
    m_layoutPending = true;
}

void CCompoundSprite::UpdateMatrix(bool updateParents)
{
    if (!IsMatrixDirty())
        return;
    CalculateLocalMatrix();
    // The alignment offset has to be in the local matrix before the parent's matrix is multiplied
    // in below.
    m_matrix.Translate2D(m_alignmentOffset);
    CBasePositionableObject* parent = GetParent();
    if (!parent)
        return;
    // The parent's matrix must be current before it is used. A dirty parent is refreshed even when
    // updateParents is false, and true carries the request on up the chain.
    if (updateParents || parent->IsMatrixDirty())
        parent->UpdateMatrix(updateParents);
    m_matrix = parent->GetMatrix() * m_matrix;
}

void CCompoundSprite::Draw(bool drawChildren)
{
    // A compound that is not drawn keeps its pending layout until a later Draw gets past this
    // test.
    if (!IsDrawn())
        return;
    if (m_layoutPending)
        ApplyLayout();
    else
        UpdateMatrix(false);
    if (drawChildren)
        DrawChildren();
}

void CCompoundSprite::PrefetchAnimation() const
{
    if (m_animation)
        m_animation->Prefetch();
}

bool CCompoundSprite::ProcessAnimation(const GameTime& time)
{
    if (!m_animation)
        return true;
    // An observer may delete this compound during Process. The watch lives on the stack, so it can
    // still be asked afterwards, when no member may be read. Callers must return at once on false.
    CDeletionWatch watch(*this);
    m_animation->Process(time);
    return !watch.IsDeleted();
}

void CCompoundSprite::ProcessAnimated(const GameTime& time)
{
    if (!ProcessAnimation(time))
        return;
    // By index: an observer may have rebuilt the actors.
    for (size_t i = 0; i < m_nested.size(); ++i)
        m_nested[i]->Process(time);
}

void CCompoundSprite::ProcessRecursive(const GameTime& time)
{
    if (!ProcessAnimation(time))
        return;
    // Not this compound's own Process, so nested compounds advance once per pass.
    for (const CBasePositionableObject& child : GetChildren())
        const_cast<CBasePositionableObject&>(child).ProcessRecursive(time);
}

void CCompoundSprite::AddChildToFront(CBasePositionableObject* child)
{
    // The child joins the actors under the container and so follows the alignment layout. Without
    // a container the call does nothing.
    if (m_container)
        m_container->AddChild(child);
}

void CCompoundSprite::SetAlwaysDirty(bool alwaysDirty)
{
    CSprite::SetAlwaysDirty(alwaysDirty);
    for (CSprite* actor : m_actors)
        actor->SetAlwaysDirty(alwaysDirty);
}

void CCompoundSprite::PreDestroyChildren()
{
    while (!m_actors.empty())
    {
        CSprite* actor = m_actors.front();
        // Each actor leaves both lists before it is deleted, so DestroyChildren on the container
        // below does not meet it again.
        m_actors.erase(m_actors.begin());
        if (m_container)
            m_container->RemoveChild(actor);
        actor->DestroyChildren();
        delete actor;
    }
    m_nested.clear();
    // What was added in front of the actors goes with them.
    if (m_container)
        m_container->DestroyChildren();
    DeleteContainer();
}

float CCompoundSprite::GetMinX() const
{
    const float sx = GetScale().x;
    // A negative scale mirrors the bounds, so the opposite edge becomes the minimum. At x 100 with
    // bounds -10 to 30 and scale -2, the minimum is 100 - 60 = 40 and the maximum 100 + 20 = 120.
    return GetX() + sx * (sx > 0.0f ? m_bounds[0] : m_bounds[2]);
}

float CCompoundSprite::GetMaxX() const
{
    const float sx = GetScale().x;
    return GetX() + sx * (sx > 0.0f ? m_bounds[2] : m_bounds[0]);
}

float CCompoundSprite::GetMinY() const
{
    const float sy = GetScale().y;
    return GetY() + sy * (sy > 0.0f ? m_bounds[1] : m_bounds[3]);
}

float CCompoundSprite::GetMaxY() const
{
    const float sy = GetScale().y;
    return GetY() + sy * (sy > 0.0f ? m_bounds[3] : m_bounds[1]);
}

void CCompoundSprite::SetShader(uint64_t shaderId)
{
    for (CSprite* actor : m_actors)
        actor->SetShader(shaderId);
}

void CCompoundSprite::MultiplyActorsByColour()
{
    // The tint is set as a multiplier instead of overwriting the actors' own colours, so setting
    // white again gives a factor of 1 in each channel.
    for (CSprite* actor : m_actors)
        actor->SetColourMultiply(m_colour.r / 255.0f, m_colour.g / 255.0f, m_colour.b / 255.0f,
                                 m_colour.a / 255.0f);
}

void CCompoundSprite::SetColour(const CRGBA& colour, int32_t corner)
{
    // The compound has a single colour, so the corner is ignored here and in the other colour
    // methods.
    m_colour = colour;
    MultiplyActorsByColour();
}

void CCompoundSprite::SetColourRGB(uint8_t r, uint8_t g, uint8_t b, int32_t corner)
{
    m_colour = CRGBA(r, g, b, m_colour.a);
    MultiplyActorsByColour();
}

void CCompoundSprite::SetAlpha(uint8_t alpha, int32_t corner)
{
    m_colour.a = alpha;
    MultiplyActorsByColour();
}

void CCompoundSprite::SetAlpha(float alpha, int32_t corner)
{
    // Truncates, so 0.5 becomes 127 and GetAlpha then returns about 0.498.
    m_colour.a = static_cast<uint8_t>(static_cast<int32_t>(alpha * 255.0f));
    for (CSprite* actor : m_actors)
    {
        if (actor->GetSpriteKind() == SPRITE_KIND_COMPOUND)
        {
            // A nested compound keeps its own red, green and blue and takes over the alpha. Its
            // SetColour then passes the result on to its own actors.
            const CRGBA own = actor->GetColour(AllCorners);
            actor->SetColour(CRGBA(own.r, own.g, own.b, m_colour.a), AllCorners);
        }
        else
            actor->SetColourMultiply(m_colour.r / 255.0f, m_colour.g / 255.0f, m_colour.b / 255.0f,
                                     m_colour.a / 255.0f);
    }
}

CRGBA CCompoundSprite::GetColour(int32_t corner) const
{
    return m_colour;
}

float CCompoundSprite::GetAlpha(int32_t corner) const
{
    return m_colour.a / 255.0f;
}

void CCompoundSprite::SetAlphaRecursive(float alpha, int32_t corner)
{
    SetAlpha(alpha, corner);
    // Actors are children of the container, not of the compound itself, so they are reached
    // through m_actors, apart from the sprite children handled below.
    for (CSprite* actor : m_actors)
        actor->SetAlphaRecursive(alpha, corner);
    ForEachSpriteChild([&](CSprite& sprite) { sprite.SetAlphaRecursive(alpha, corner); });
}

void CCompoundSprite::SetSecondaryColourMultiplyRecursive(const float multiply[4])
{
    SetSecondaryColourMultiply(multiply);
    for (CSprite* actor : m_actors)
        actor->SetSecondaryColourMultiplyRecursive(multiply);
    ForEachSpriteChild([&](CSprite& sprite) { sprite.SetSecondaryColourMultiplyRecursive(multiply); });
}

bool CCompoundSprite::BindTexture()
{
    // Stops at the first actor that succeeds, so later actors are not asked to bind.
    return std::any_of(m_actors.begin(), m_actors.end(), [](CSprite* actor) { return actor->BindTexture(); });
}

void CCompoundSprite::SendTimedEvent(const SStageEvent& record)
{
    if (m_events && record.key == "TimedEvent")
        m_events->SendEvent(CAnimationTimedEvent(this, record.text));
}

void CCompoundSprite::SendEndedEvent()
{
    if (m_events)
        m_events->SendEvent(CAnimationEndedEvent(this));
}

void CCompoundSprite::SendLoopedEvent()
{
    if (m_events)
        m_events->SendEvent(CAnimationLoopedEvent(this));
}
