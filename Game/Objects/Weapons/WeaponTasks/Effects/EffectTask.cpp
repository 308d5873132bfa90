/*
 * Shows a plain sprite or an animated compound with a sound, and launches its sub-tasks when it
 * ends. Make picks the kind of display, which upgrades can replace only within that kind; ReadKeys
 * fills the settings, and FireAt places, turns and starts the display. The task either draws the
 * display itself or hangs it on a tower, holding a reference to that tower until the removal event
 * or its own destruction detaches it. Process advances the animation and ends the task by loop
 * count or duration.
 */
#include "Game/Objects/Weapons/WeaponTasks/Effects/EffectTask.h"

#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskGraphics.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// A play stops this much short of the animation's end, so that its last frame stays shown.
constexpr float EffectPlayShortfall = 0.005f;
constexpr uint32_t DrawLayerCategory = 6;

CCompoundSprite* AsCompound(CSprite* sprite)
{
    // The kind tag is what makes the static cast valid; null and plain sprites both give null.
    return sprite && sprite->GetSpriteKind() == SPRITE_KIND_COMPOUND ? static_cast<CCompoundSprite*>(sprite)
                                                                     : nullptr;
}

std::unique_ptr<CSprite> MakeEffectCompound(SCompoundSprite* compound)
{
    auto display = std::make_unique<CCompoundSprite>(CVec2(), compound, nullptr);
    // Hidden until FireAt shows it.
    display->SetVisible(false);
    return display;
}

std::unique_ptr<CSprite> MakeEffectSprite(SSpriteInfo* frame)
{
    return std::make_unique<CSprite>(frame, false, 0.0f, 0.0f);
}

// "Explosion.json" and "ANGRY_SQUIRREL", exactly as written, are the two sounds an effect plays.
bool ReadEffectSound(const SWeaponTaskReadContext& context, int32_t& cue)
{
    std::string audio;
    if (!context.Reader->ReadIfPresent(audio, "Audio"))
        return false;
    if (audio == "Explosion.json")
        cue = SoundCue::EXPLOSION;
    else if (audio == "ANGRY_SQUIRREL")
        cue = SoundCue::ANGRY_SQUIRREL;
    // Any other name leaves the cue unchanged but still counts as given.
    return true;
}
} // namespace

CEffectTask::CEffectTask(CWeaponFactory* factory) : CWeaponTask(factory) {}

CEffectTask::CEffectTask(SCompoundSprite* compound, CWeaponFactory* factory) : CWeaponTask(factory)
{
    if (compound)
        m_pDisplay = MakeEffectCompound(compound);
}

CEffectTask::CEffectTask(SSpriteInfo* frame, CWeaponFactory* factory) : CWeaponTask(factory)
{
    if (frame)
        m_pDisplay = MakeEffectSprite(frame);
}

// The observer base is built anew and the attached tower is not copied, so cloning an attached
// effect neither subscribes the clone nor takes another tower reference.
CEffectTask::CEffectTask(const CEffectTask& source)
    : CWeaponTask(source), CObserver<CTowerRemovedEvent>(), Duration(source.Duration), Scale(source.Scale),
      AnimationStartTime(source.AnimationStartTime), LoopCount(source.LoopCount),
      LoopForever(source.LoopForever), UseDirection(source.UseDirection),
      HasFixedPosition(source.HasFixedPosition), AppliedToTower(source.AppliedToTower),
      SoundCue(source.SoundCue)
{
    if (source.HasFixedPosition)
        FixedPosition = source.FixedPosition;
    // The display has a single owner, so the copy makes its own from the same compound or frame.
    // Scale and visibility are not carried over from the source's display; FireAt sets them.
    if (CCompoundSprite* compound = source.GetCompoundDisplay())
        m_pDisplay = MakeEffectCompound(compound->GetCompound());
    else if (source.m_pDisplay)
        m_pDisplay = MakeEffectSprite(source.m_pDisplay->GetSpriteInfo());
}

CEffectTask::~CEffectTask()
{
    // Must run while m_pDisplay still exists: the tower may hold it as a child, and the members
    // are destroyed only after this body.
    DetachFromTower();
}

std::unique_ptr<CWeaponTask> CEffectTask::Make(const SWeaponTaskReadContext& context)
{
    // "SpriteFile" wins over "Graphic"; an empty "SpriteFile" counts as absent.
    std::string spriteFile;
    std::string graphic;
    context.Reader->ReadIfPresent(spriteFile, "SpriteFile");
    if (!spriteFile.empty())
        return std::make_unique<CEffectTask>(LoadTaskSpriteFile(context, spriteFile), context.Factory);
    if (context.Reader->ReadIfPresent(graphic, "Graphic"))
        return std::make_unique<CEffectTask>(FindTaskFrame(context, graphic, "Graphic"), context.Factory);
    SKY_LOG("%s: an \"Effect\" names neither \"SpriteFile\" nor \"Graphic\"; the node makes no task",
            context.Definition);
    return nullptr;
}

void CEffectTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    // For a new definition Make has already built the display from these two keys, so only an
    // upgrade replaces the graphic here.
    if (context.Mode != eTaskReadMode::New)
    {
        std::string spriteFile;
        std::string graphic;
        if (reader.ReadIfPresent(spriteFile, "SpriteFile") && !spriteFile.empty())
            SetCompoundGraphic(LoadTaskSpriteFile(context, spriteFile));
        else if (reader.ReadIfPresent(graphic, "Graphic"))
            SetSpriteGraphic(FindTaskFrame(context, graphic, "Graphic"));
    }
    ReadEffectSound(context, SoundCue);
    reader.ReadIfPresent(Scale, "Scale");
    reader.ReadIfPresent(LoopCount, "LoopCount");
    reader.ReadFlagsIfPresent(m_DrawLayers, "DrawLayer", context.Factory, DrawLayerCategory);
    reader.ReadIfPresent(UseDirection, "UseDirection");
    reader.ReadIfPresent(AppliedToTower, "AppliedToTower");
    std::vector<double> position;
    if (reader.ReadIfPresent(position, "Position"))
    {
        // Numbers after the second are ignored: [10, 20, 5] gives (10, 20).
        if (position.size() >= 2)
            SetPosition(static_cast<float>(position[0]), static_cast<float>(position[1]));
        else
            SKY_LOG("%s: \"Position\" needs two numbers; the effect shows where it is fired",
                    context.Definition);
    }
    reader.ReadIfPresent(LoopForever, "LoopForever");
    reader.ReadIfPresent(Duration, "Duration");
    reader.ReadIfPresent(AnimationStartTime, "AnimationStartTime");
}

std::unique_ptr<CWeaponTask> CEffectTask::Clone() const
{
    return std::make_unique<CEffectTask>(*this);
}

CCompoundSprite* CEffectTask::GetCompoundDisplay() const
{
    return AsCompound(m_pDisplay.get());
}

float CEffectTask::GetShownAngle() const
{
    // AttachToTower sets the display's own angle to 0, so while attached the tower's angle is the
    // one that shows.
    if (m_pAttachedTower)
        return m_pAttachedTower->GetAngle();
    return m_pDisplay ? m_pDisplay->GetAngle() : 0.0f;
}

void CEffectTask::SetPosition(float x, float y)
{
    FixedPosition = CVec2(x, y);
    // From here on FireAt ignores the position it is given, and an effect applied to a tower goes
    // to the task's own tower instead of the one at that point.
    HasFixedPosition = true;
}

void CEffectTask::SetCompoundGraphic(SCompoundSprite* compound)
{
    // A display made from a plain frame stays one: the compound is then ignored.
    CCompoundSprite* display = GetCompoundDisplay();
    if (!compound || !display)
        return;
    display->SetCompound(compound, true, false);
    display->SetVisible(false);
}

void CEffectTask::SetSpriteGraphic(SSpriteInfo* frame)
{
    // The mirror case: a compound display does not take a plain frame.
    if (!frame || !m_pDisplay || GetCompoundDisplay())
        return;
    m_pDisplay->SetSpriteInfo(frame, false);
    m_pDisplay->SetVisible(false);
}

void CEffectTask::FireAt(CPuffet* /*target*/, CVec2 position, CVec2 direction)
{
    if (!m_pDisplay)
        return;
    SetXY(HasFixedPosition ? FixedPosition : position);
    // The child link is a raw pointer; m_pDisplay stays the owner.
    AddChild(m_pDisplay.get());
    m_pDisplay->SetUniformScale(Scale, false);
    m_pDisplay->SetVisible(true);
    if (UseDirection)
    {
        // atan2 gives -pi to pi, and a full turn is added to negative results. Direction (1, 0)
        // gives 0 and then 90 degrees; (0, -1) gives -90, then 270, then 360. A display at angle 0
        // therefore faces (0, -1), and Terminate takes the same 90 off to get a direction back.
        float radians = std::atan2(direction.y, direction.x);
        if (radians < 0.0f)
            radians += 6.2831855f;
        m_pDisplay->SetAngle(radians * 180.0f / std::numbers::pi_v<float> + 90.0f);
    }
    C_GameSFXManager::GetInstance()->PlayCue(SoundCue);
    StartAnimation();
    if (!AppliedToTower)
        return;
    CGameSystemPointers* registry = GetSystemPointers();
    CTowerManager* towers = registry ? registry->m_pTowerManager : nullptr;
    if (HasFixedPosition)
        AttachToTower(GetTower());
    else if (towers)
        AttachToTower(towers->GetTowerAtPoint(true, false, position.x, position.y));
}

void CEffectTask::StartAnimation()
{
    CCompoundSprite* compound = GetCompoundDisplay();
    CAnimationSystem* animation = compound ? compound->GetAnimation() : nullptr;
    if (!animation)
        return;
    // The start time is set before playing begins. For an animation of length 2 that does not loop
    // forever, PlayTo gets 1.995.
    animation->SetTime(AnimationStartTime, false);
    if (LoopForever)
        animation->PlayLooping(false);
    else
        animation->PlayTo(animation->GetLength() - EffectPlayShortfall);
    // Nested compounds loop whatever LoopForever says; only the outer animation's state counts
    // towards LoopCount in Process.
    for (CCompoundSprite* nested : compound->GetNestedCompounds())
        if (CAnimationSystem* nestedAnimation = nested->GetAnimation())
            nestedAnimation->PlayLooping(false);
}

void CEffectTask::AttachToTower(CBaseTower* tower)
{
    if (!tower)
        return;
    // Paired with the RemoveReference in DetachFromTower: a second attachment without a detach
    // between them would lose track of the first tower's reference.
    tower->AddReference();
    m_pAttachedTower = tower;
    // On the tower the display is drawn by it and takes its place and turn.
    tower->AddChild(m_pDisplay.get());
    m_pDisplay->SetXY(0.0f, 0.0f);
    m_pDisplay->SetAngle(0.0f);
    // The subscription lets HandleEvent let go of the tower when it is removed before the effect
    // ends.
    CGameSystemPointers* registry = GetSystemPointers();
    if (registry && registry->m_pEventManager)
        CObserver<CTowerRemovedEvent>::Subscribe(registry->m_pEventManager);
}

void CEffectTask::DetachFromTower()
{
    if (!m_pAttachedTower)
        return;
    // The display is taken off only if this tower is still its parent.
    if (m_pDisplay && m_pDisplay->GetParent() == m_pAttachedTower)
        m_pAttachedTower->RemoveChild(m_pDisplay.get());
    m_pAttachedTower->RemoveReference();
    // Null makes a second call return at once, so the destructor can follow a detach already done
    // by HandleEvent.
    m_pAttachedTower = nullptr;
}

void CEffectTask::Process(const GameTime& time)
{
    if (IsTerminated() || !m_pDisplay)
        return;
    m_pDisplay->Process(time);
    CCompoundSprite* compound = GetCompoundDisplay();
    CAnimationSystem* animation = compound ? compound->GetAnimation() : nullptr;
    // A paused animation counts as one finished play. With LoopCount 3 the first two pauses start
    // it again from AnimationStartTime and the third ends the task. A LoopCount of 0 sets no
    // limit.
    if (LoopCount > 0 && !LoopForever && animation && animation->GetState() == ANIMATION_PAUSED)
    {
        if (--LoopCount == 0)
            Terminate();
        else
        {
            animation->SetTime(AnimationStartTime, false);
            animation->Play(false);
        }
    }
    // A Duration of 0 or less at the start means no time limit. With 0.1 and frames of 0.04 s it
    // goes 0.06, 0.02, -0.02 and the task ends in the third frame. The second test skips the
    // countdown when the loop count has just ended the task.
    if (Duration > 0.0f && !IsTerminated())
    {
        Duration -= time.deltaSeconds;
        if (Duration < 0.0f)
        {
            Duration = -1.0f;
            Terminate();
        }
    }
}

void CEffectTask::DrawTask()
{
    UpdateMatrix(false);
    // A display hung on a tower is drawn by the tower, so drawing it here too would show it twice.
    if (m_pDisplay && !AppliedToTower)
        m_pDisplay->Draw(true);
}

void CEffectTask::Terminate()
{
    // Loop count, duration and tower removal all lead here; the test keeps a later call from
    // launching the sub-tasks again.
    if (IsTerminated())
        return;
    // The sub-tasks leave the way the display faces.
    const CVec2 direction = CVec2::FromAngle(GetShownAngle() - 90.0f, 1.0f);
    for (std::unique_ptr<CWeaponTask>& child : MakeChildTasks(*this))
        LaunchChildTask(*this, std::move(child), nullptr, GetXY(), direction);
    // Comes last, so the sub-tasks are launched from a task that does not yet count as terminated.
    CWeaponTask::Terminate();
}

void CEffectTask::HandleEvent(CTowerRemovedEvent* event)
{
    // The event can concern another tower, which leaves this effect alone.
    if (!m_pAttachedTower || event->Tower != m_pAttachedTower)
        return;
    // Must come before the detach: the sub-tasks' direction is taken from the tower's angle, which
    // GetShownAngle reads only while the tower is attached. Afterwards it would fall back to the
    // display's own angle.
    Terminate();
    DetachFromTower();
}
