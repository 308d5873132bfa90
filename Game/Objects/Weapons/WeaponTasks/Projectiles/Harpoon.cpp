/*
 * Flies a projectile that drags a rope from its launch point and delivers its payload when its
 * movement ends instead of on contact. FireAt records the rope's start and the target, and Process
 * rebuilds the two-point rope once the base class has moved the harpoon. Hits on the way only
 * spend the persist count, and OnMovementEnd launches newly made child tasks at the remembered
 * target.
 */
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Harpoon.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskGraphics.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/ProjectileKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/Sprite.h"

namespace
{
constexpr float RopeWidth = 1.0f;
// The harpoon's picture lies diagonally in its frame.
constexpr float HarpoonLaunchAngleOffset = 135.0f;
// Along the rope the head points away from the launch point.
constexpr float RopeAngleOffset = 180.0f;
constexpr float HarpoonDisplayOffsetY = 2.0f;
const CRGBA RopeColour(255, 255, 255, 255);
} // namespace

CHarpoon::CHarpoon(CWeaponFactory* factory, SSpriteInfo* frame, float x, float y)
    : CProjectile(factory, frame, x, y), m_Rope(CVec2(), RopeColour)
{
}

CHarpoon::CHarpoon(CWeaponFactory* factory, SCompoundSprite* compound, float x, float y)
    : CProjectile(factory, compound, x, y), m_Rope(CVec2(), RopeColour)
{
}

// The new rope gets its frame in FireAt and its points in Process, so nothing of the source's rope
// has to be carried over.
CHarpoon::CHarpoon(const CHarpoon& source)
    : CProjectile(source), m_RopeStart(source.m_RopeStart), m_Rope(CVec2(), RopeColour),
      m_pRopeFrame(source.m_pRopeFrame)
{
    m_HarpoonTarget.Set(source.m_HarpoonTarget.Get(), EventManager());
}

CHarpoon::~CHarpoon() = default;

std::unique_ptr<CWeaponTask> CHarpoon::Make(const SWeaponTaskReadContext& context)
{
    return MakeProjectileTemplate<CHarpoon>(context);
}

std::unique_ptr<CWeaponTask> CHarpoon::Clone() const
{
    return std::make_unique<CHarpoon>(*this);
}

CEventManager* CHarpoon::EventManager() const
{
    return GetSystemPointers() ? GetSystemPointers()->m_pEventManager : nullptr;
}

void CHarpoon::FireAt(CPuffet* target, CVec2 position, CVec2 direction)
{
    // The base call places the task, so GetXY() below is the launch point. It also turns the task,
    // and the angle set below replaces that one: a launch to the right has heading 0 and gives
    // 135.
    CProjectile::FireAt(target, position, direction);
    m_RopeStart = GetXY();
    m_HarpoonTarget.Set(target, EventManager());
    if (CSprite* display = GetDisplay())
    {
        SetAngle(HeadingDegrees(GetDirection()) + HarpoonLaunchAngleOffset);
        display->SetY(HarpoonDisplayOffsetY);
    }
    if (!target)
        Terminate();
    m_pRopeFrame = FindRopeFrame();
    m_Rope.SetFrame(m_pRopeFrame);
}

SSpriteInfo* CHarpoon::FindRopeFrame() const
{
    static bool missLogged = false;
    return FindKindFrame(*this, RopeFrame, "Harpoon", missLogged);
}

void CHarpoon::Process(const GameTime& time)
{
    // The base class must move the harpoon first, or the rope would end where it was a frame ago.
    // Its turn to the flight direction is overridden below: a harpoon straight to the right of its
    // start has heading 0 and gets angle 180.
    CProjectile::Process(time);
    m_Rope.Clear();
    m_Rope.AddPoint(m_RopeStart, RopeWidth);
    m_Rope.AddPoint(GetXY(), RopeWidth);
    m_Rope.Rebuild();
    SetAngle(HeadingDegrees(GetXY() - m_RopeStart) + RopeAngleOffset);
}

void CHarpoon::OnCollision(CPuffet* puffet)
{
    if (!puffet || m_Settings.PersistCount == 0)
        return;
    if (m_Settings.PersistCount > 0)
    {
        // Read before the decrement: a count of 1 drops to 0 and ends the harpoon here, without a
        // hit-list entry or a new target for the movement. A count of -1 skips this block and is
        // never used up.
        const bool last = m_Settings.PersistCount == 1;
        --m_Settings.PersistCount;
        if (last && m_Settings.TerminateOnZeroPersists)
        {
            Terminate();
            return;
        }
    }
    if (CollidesOnce() && puffet->GetType() >= PuffetType::VAZI)
        AddHitPuffet(static_cast<int32_t>(puffet->GetId()));
    if (CWeaponTaskMovement* movement = GetMovement())
        movement->ResetTarget(puffet);
}

// The payload goes where the target is now; the movement decides whether the harpoon ends.
void CHarpoon::OnMovementEnd()
{
    CPuffet* target = m_HarpoonTarget.Get();
    if (!target)
    {
        Terminate();
        return;
    }
    // These children are made now, not cloned from the prepared set, and start at the target's
    // position rather than the harpoon's.
    for (std::unique_ptr<CWeaponTask>& child : MakeChildTasks(*this))
        LaunchChildTask(*this, std::move(child), target, target->Position(), GetDirection());
}

void CHarpoon::DrawTask()
{
    // Drawn before the projectile so that the harpoon lies over the rope's end.
    if (m_pRopeFrame)
        m_Rope.Draw(true);
    CProjectile::DrawTask();
}
