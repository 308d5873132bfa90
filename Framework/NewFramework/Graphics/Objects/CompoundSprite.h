#pragma once

#include "Graphics/Objects/Sprite.h"
#include "Utilities/DeletionWatch.h"

#include <memory>
#include <string>
#include <vector>

class CAnimationSystem;
class CEventManager;
struct SCompoundSprite;
struct SStageEvent;

// A picture made of several parts, built from a stage definition: its actors (sprites and
// nested compound sprites) hang under one container node, whose position carries the layout
// of the compound's alignment, and its animation plays the stage's timelines on them. The
// compound draws nothing itself; its actors draw as its descendants. An observer of its
// animation events may delete it from inside the event.
class CCompoundSprite : public CSprite, public CWatchedForDeletion
{
public:
    // With a definition the actors are built at once, bounds computed and static sprites baked.
    // The event manager, when given, receives the animation's events.
    CCompoundSprite(const CVec2& position, SCompoundSprite* definition, CEventManager* events);
    ~CCompoundSprite() override;

    // Rebuilds the actors and the animation from another definition (null is ignored).
    void SetCompound(SCompoundSprite* definition, const bool& calculateBounds, const bool& bakeStatic);
    // Takes the definition, bounds, size and alignment of a built compound without building any
    // actors or animation: for a picture that is never drawn, where only its extent is read.
    void TakeOutlineOf(const CCompoundSprite& built);
    void ClearActors();
    // The union of the actors' extents (only visible ones when asked) as the compound's size.
    void CalculateBounds(bool visibleOnly);

    CSprite* GetActor(uint32_t index) const;
    CSprite* GetActorByUID(const unsigned& uid) const;
    const std::vector<CCompoundSprite*>& GetNestedCompounds() const { return m_nested; }
    CAnimationSystem* GetAnimation() const { return m_animation.get(); }
    // Asks for the animation's state ahead of a step that is a few objects away.
    void PrefetchAnimation() const;
    SCompoundSprite* GetCompound() const { return m_definition; }
    uint32_t GetActorCount() const { return m_actorCount; }
    // min x, min y, max x, max y in the container's space.
    const float* GetBounds() const { return m_bounds; }
    // The name of the first actor's texture; empty when no actor has one.
    std::string GetTextureName() const;

    void SetAnimationTime(const float& time);
    // Loops from the time, nested compounds too; nothing without an animation.
    void PlayLooping(float time);
    void PlayNestedLooping(float time);

    void Draw(bool drawChildren) override;
    // A compound has no vertices of its own: its alignment is the container's layout, so the
    // sprite's alignment offset must not be applied on top.
    void UpdateVerts() override { m_vertsDirty = false; }
    // Without an animation or nested compounds there is nothing to step.
    void Process(const GameTime& time) override
    {
        if (m_animation || !m_nested.empty())
            ProcessAnimated(time);
    }
    void ProcessRecursive(const GameTime& time) override;
    void AddChildToFront(CBasePositionableObject* child) override;
    void UpdateMatrix(bool updateParents) override;
    void SetAlwaysDirty(bool alwaysDirty) override;
    void PreDestroyChildren() override;
    void SetXAlignment(SPRITE_ALIGNMENT alignment) override;
    void SetYAlignment(SPRITE_ALIGNMENT alignment) override;
    float GetMinX() const override;
    float GetMinY() const override;
    float GetMaxX() const override;
    float GetMaxY() const override;
    void SetShader(uint64_t shaderId) override;

    // The compound colour multiplies the actors' drawn colours.
    using CSprite::SetColour;
    using CSprite::SetColourRGB;
    void SetColour(const CRGBA& colour, int32_t corner) override;
    void SetColourRGB(uint8_t r, uint8_t g, uint8_t b, int32_t corner) override;
    void SetAlphaRecursive(float alpha, int32_t corner) override;
    void SetAlpha(float alpha, int32_t corner) override;
    void SetAlpha(uint8_t alpha, int32_t corner) override;
    CRGBA GetColour(int32_t corner) const override;
    float GetAlpha(int32_t corner) const override;
    void SetSecondaryColourMultiplyRecursive(const float multiply[4]) override;
    // The first actor that can bind its texture does.
    bool BindTexture() override;

    // The animation's events, sent only with an event manager; a timed event only when its
    // key is "TimedEvent". A looping animation sends one every step, so they come from the stack.
    void SendTimedEvent(const SStageEvent& record);
    void SendEndedEvent();
    void SendLoopedEvent();

private:
    // False when an observer of the animation's events deleted this compound.
    bool ProcessAnimation(const GameTime& time);
    void ProcessAnimated(const GameTime& time);
    void BuildFromCompound(SCompoundSprite* definition, bool calculateBounds, bool bakeStatic);
    void TakeAlignmentOf(const SCompoundSprite& definition);
    // Places the container for the alignment, once the bounds are known.
    void ApplyLayout();
    void MultiplyActorsByColour();
    void DeleteContainer();

    // A step reads these two first: kept on one cache line.
    std::unique_ptr<CAnimationSystem> m_animation;
    std::vector<CCompoundSprite*> m_nested;
    CBasePositionableObject* m_container;
    CEventManager* m_events;
    std::vector<CSprite*, TBlockPoolAllocator<CSprite*>> m_actors;
    SCompoundSprite* m_definition = nullptr;
    uint32_t m_actorCount = 0;
    float m_bounds[4] = {};
    CRGBA m_colour{255, 255, 255, 255};
    bool m_layoutPending = true;
};
