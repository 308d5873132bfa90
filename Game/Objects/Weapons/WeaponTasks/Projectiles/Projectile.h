#pragma once

#include "Events/Observer.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CCompoundSprite;
class CSprite;
struct SCompoundSprite;
struct SSpriteInfo;
struct SWeaponTaskReadContext;

// What a projectile definition sets; clones copy all of it.
struct SProjectileSettings
{
    std::vector<int32_t> CollisionTaskIndices; // empty: every enabled child is fired on a hit
    std::vector<int32_t> TerminateTaskIndices;
    std::map<int32_t, float> PierceGraphics; // persist count → animation time
    int32_t PersistCount = 0;                // further hits allowed; -1 unlimited
    uint32_t CollisionType = 0;
    uint32_t IgnoredStatusEffects = 0; // a puffet with any of these cannot be touched
    bool TerminateOnZeroPersists = true;
    bool RemoveOnRoundEnd = false;
    bool GrowsOnRoundEnd = false;
    bool TerminateOnTowerRemoved = false;
    bool OnlyFireTerminateTasksOnZeroPersists = false;
    uint32_t AmountToGrow = 0;
    uint32_t MaxGrowth = 0;
    float Radius = 5.0f;
    bool HasSpread = false;
    float SpreadAngle = 0.0f; // degrees
    float SpinRate = 0.0f;    // degrees per second
    bool HasLimitedDuration = false;
    bool HasRandomOrientation = false;
    float LimitedDuration = 0.0f; // seconds, before the lifetime modifiers
    bool HasFixedAngle = false;
    bool ForcePersists = false;
    bool CollidesOnlyWithTarget = false;
    bool OnlyCollidePastCutOff = false;
    bool LoopAnimation = true;
};

// The angle of a direction in degrees, from 0 to 360.
float HeadingDegrees(CVec2 direction);

// A task that flies over the map as a sprite and turns every puffet it hits into further tasks
// (its sub-tasks, fired at that puffet). Its movement places it each frame; the puffet manager
// finds what it touches and calls OnCollision. It carries a persist count (further hits), may
// grow at round end, expire, spread its launch direction and spin. Main thread only.
class CProjectile : public CWeaponTask,
                    public CObserver<CRoundEndedEvent>,
                    public CObserver<CTowerRemovedEvent>
{
public:
    // With a frame the display is a sprite of it (none: a sprite that draws nothing).
    CProjectile(CWeaponFactory* factory, SSpriteInfo* frame, float x = 0.0f, float y = 0.0f);
    CProjectile(CWeaponFactory* factory, SCompoundSprite* compound, float x = 0.0f, float y = 0.0f);
    // A new projectile with the source's settings and a display like its own; not the hits, the
    // prepared sub-tasks, the target or the lifetime used. It has its own id.
    CProjectile(const CProjectile& source);
    ~CProjectile() override;

    // The template of a definition: its graphic read first ("GraphicName", else "SpriteFile").
    static std::unique_ptr<CWeaponTask> Make(const SWeaponTaskReadContext& context);
    void ReadKeys(const SWeaponTaskReadContext& context);

    // The process-wide counter every projectile (and volley or chain mark) takes its id from.
    static int32_t NextProjectileID();

    std::unique_ptr<CWeaponTask> Clone() const override;
    void SetDirection(CVec2 direction) override;
    CVec2 GetDirection() const override { return m_Direction; }
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    void Terminate() override;
    CSprite* GetSkinnedSprite() override { return m_pDisplay.get(); }
    void OnMovementEnd() override;
    // A looping movement starts its course again: a new id lets it hit the same puffets again.
    void OnMovementRestart() override;
    void DrawTask() override;
    CPuffet** GetTargetPtr() override { return &m_pTarget; }
    void HandleEvent(CRoundEndedEvent* event, bool& consumed) override;
    void HandleEvent(CTowerRemovedEvent* event, bool& consumed) override;
    using CObserver<CRoundEndedEvent>::HandleEvent;
    using CObserver<CTowerRemovedEvent>::HandleEvent;
    // A hit found by the puffet manager: fires clones of the prepared sub-tasks at the puffet.
    virtual void OnCollision(CPuffet* puffet);

    // An upgrade's new graphic: a display of the same kind only takes it, one of the other kind
    // is replaced (keeping its angle unless the angle is fixed).
    void SetSpriteGraphic(SSpriteInfo* frame);
    void SetCompoundGraphic(SCompoundSprite* compound);

    // Whether the hit list holds the puffet or one of the VAZI-class puffets it came out of.
    bool HasHit(const CPuffet& puffet) const;
    void AddHitPuffet(int32_t id) { m_HitList.push_back(id); }
    float GetGraphicTimeForPierce(int32_t persists) const;
    // Fresh sub-tasks of the listed children that the sub-task filter leaves enabled.
    std::vector<std::unique_ptr<CWeaponTask>> CreateListedSubTasks(const std::vector<int32_t>& indices) const;

    int32_t GetProjectileID() const { return m_ProjectileID; }
    // A volley shares one id, so that its projectiles count as one for the hit-once rules.
    void SetProjectileID(int32_t id) { m_ProjectileID = id; }
    // Whether a hit would count now: hits left, and past the cut-off when it waits for it.
    bool CanHit() const
    {
        return m_Settings.PersistCount != 0 && (!m_Settings.OnlyCollidePastCutOff || m_PastCutOff);
    }
    bool CollidesOnce() const { return m_Settings.CollisionType == CollisionOnce; }
    bool NeverCollides() const { return m_Settings.CollisionType == CollisionNone; }
    CPuffet* GetTarget() const { return m_pTarget; }
    CVec2 GetLastPosition() const { return m_LastPosition; }
    bool IsPastCutOff() const { return m_PastCutOff; }
    CSprite* GetDisplay() const { return m_pDisplay.get(); }
    size_t GetPreparedSubTaskCount() const { return m_PreparedSubTasks.size(); }

    SProjectileSettings m_Settings;

    static constexpr uint32_t CollisionOnce = 1;
    static constexpr uint32_t CollisionContinual = 2;
    static constexpr uint32_t CollisionNone = 4;

protected:
    // Fires a clone of each prepared sub-task at the puffet; true when a fired damage was shrugged
    // off (the puffet's type or its ice ignores it), which stops a projectile.
    bool FirePreparedSubTasks(CPuffet& puffet);

private:
    // The display's kind decides: a compound sprite, else a plain one.
    CCompoundSprite* CompoundDisplay() const;
    void SetDisplay(std::unique_ptr<CSprite> display);
    void ReplaceDisplay(std::unique_ptr<CSprite> display);
    void ApplySpread();
    void StartDisplay();
    void TurnToDirection();
    void UpdateDisplay(const GameTime& time);
    uint32_t NextTowerRandom() const;
    static bool IsBlocked(const CWeaponTask& fired, const CPuffet& puffet);
    void ReactToBlockedHit(CPuffet& puffet);
    // Each task launched from here at the target.
    void FireFresh(std::vector<std::unique_ptr<CWeaponTask>> tasks, CPuffet* target);
    void ReadGraphicForUpgrade(const SWeaponTaskReadContext& context);
    bool IsVuraravoriGame() const;

    int32_t m_ProjectileID;
    std::vector<int32_t> m_HitList; // VAZI-class puffets hit
    float m_Elapsed = 0.0f;
    CVec2 m_LastPosition;
    CVec2 m_Direction;
    std::unique_ptr<CSprite> m_pDisplay;
    CPuffet* m_pTarget = nullptr;
    bool m_PastCutOff = false;
    std::vector<std::unique_ptr<CWeaponTask>> m_PreparedSubTasks;
};
