#pragma once

#include "Game/Factories/PuffetInfo.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Graphics/Objects/CompoundSprite.h"

#include <boost/container/flat_map.hpp>
#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>

class CGameSystemPointers;
class CPath;
class CProjectile;
class ITowerStatModifier;
class CStatusEffect;

// A ring of the last N ids, oldest overwritten first.
template <uint32_t N> struct SIdRing
{
    uint32_t Ids[N] = {};
    uint32_t Count = 0;
    uint32_t Next = 0;

    void Push(uint32_t id)
    {
        Ids[Next] = id;
        Next = (Next + 1) % N;
        if (Count < N)
            ++Count;
    }
    bool Contains(uint32_t id) const
    {
        for (uint32_t i = 0; i < Count; ++i)
            if (Ids[i] == id)
                return true;
        return false;
    }
    // Every id held, in storage order.
    template <uint32_t M> void PushAllInto(SIdRing<M>& target) const
    {
        for (uint32_t i = 0; i < Count; ++i)
            target.Push(Ids[i]);
    }
};

// One live enemy: travels its path, takes typed damage, carries status effects and changes its
// picture with its health. The puffet manager owns it; others hold plain pointers and learn of
// its end from the manager's events and the Popped flag.
class CPuffet final : public CCompoundSprite
{
public:
    // The effects by type, walked in ascending type every step: kept side by side, and the
    // usual few inside the puffet itself so a step needs no trip to a separate block.
    using tStatusEffects =
        boost::container::flat_map<uint32_t, CStatusEffect*, std::less<uint32_t>,
                                   boost::container::small_vector<std::pair<uint32_t, CStatusEffect*>, 3>>;

    // Location flags the puffet reads.
    static constexpr uint32_t LOCATION_ON_GAP = 0x4;
    static constexpr uint32_t LOCATION_UNDERGROUND = 0x8;
    static constexpr uint32_t LOCATION_HIDDEN = 0x10;
    static constexpr uint32_t LOCATION_SPEED_MULT = 0x20;
    // Draw layer while underground between two nodes.
    static constexpr uint32_t DRAW_LAYER_UNDERGROUND = 8;
    // Skin bit of the regrow look.
    static constexpr int32_t SKIN_REGROW = 2;

    // Puffets send no animation events: nothing in the game listens for them, and a looping
    // picture would send one every step.
    CPuffet(SCompoundSprite* definition, float x, float y);
    ~CPuffet() override;

    // The sprite's animation, then the play's step.
    void Process(const GameTime& time) override;
    // The effects and the move along the path without the sprite's animation: the step of a game
    // that nothing draws, whose outcome never reads the animation.
    void ProcessPlay(const GameTime& time);

    // The definition's numbers, read by every query for every candidate.
    uint32_t GetType() const { return Info ? Info->Type : 0; }
    uint32_t GetRPE() const { return Info ? Info->RPE : 0; }
    float GetRadius() const { return Info ? Info->Radius : 0.0f; }
    float GetHitRadiusAddon() const { return Info ? Info->HitAddon : 0.0f; }
    // "BaseSpeed" × ("SpeedMultiplier" + the rules' speed multiplier of the round); no effects.
    float GetSpeed() const;
    void MoveAlongPath(float seconds, float speed);
    void ApplyDamage(uint32_t damageTypes, bool ignoreImmunity, float amount);
    // Health times the round's multiplier, through the damage rules (the picture, the damaged
    // news) but with no hit's sound: a spawn is no hit.
    void ScaleHealthAtSpawn(float multiplier);

    // Takes the effect, or deletes it when one of its type is held or, unforced, it is refused.
    void AddStatusEffect(CStatusEffect* effect, const bool& force);
    void RemoveStatusEffects(uint32_t typeMask);
    // False: removes every effect. True (a layer is lost): effects with a layer count lose one
    // and those left with none are removed.
    void ReleaseStatusEffects(bool layerLost);
    CStatusEffect* GetStatusEffect(uint32_t type) const;
    bool HasStatusEffect(uint32_t typeMask) const { return (ActiveEffects & typeMask) != 0; }
    const tStatusEffects& GetStatusEffects() const { return StatusEffects; }

    void SetSkin(int32_t skin);
    bool IsInHitRing(uint32_t id) const { return HitByIds.Contains(id); }
    // Whether a hit-once projectile has touched this puffet already: its id is among the recent
    // ones, or it has hit this puffet or a VAZI-class puffet this one came out of.
    bool HasBeenHitBy(const CProjectile* projectile) const;
    // The cash of this puffet's pops as the hitting weapon's "CashPerPop" modifiers make it.
    void UpdateCashValue(const ITowerStatModifier& modifiers);
    bool HasReachedEnd() const;
    // Asked of every candidate of a target query: the location flags, mostly clear, go first.
    bool IsUnderground() const
    {
        return (LocationFlags & LOCATION_UNDERGROUND) != 0 && GetType() < PuffetType::VAZI;
    }
    bool IsCovered() const
    {
        return (LocationFlags & (LOCATION_HIDDEN | LOCATION_UNDERGROUND)) != 0 && GetType() < PuffetType::Golden;
    }
    void DrawWithEffects();
    void AttachToHolder(CBasePositionableObject* object);
    float GetGraphicFrameForHealth(int32_t health) const;
    CCompoundSprite* GetSpriteForHealth(int32_t health) const;
    // Switches to the compound of a damage level, restarting its looping animation (its outline
    // when the puffet is not drawn).
    void ShowDamageSprite(CCompoundSprite* sprite);
    // Places the puffet on a path at a distance and fills its location.
    void PlaceOnPath(CPath* path, float distance);

    // The sprite's position without a virtual call (puffets keep the base's position): queries
    // read it for every candidate.
    const CVec2& Position() const { return CBasePositionableObject::GetXY(); }
    void SetXYZ(float x, float y, float z) override;
    void SetXY(float x, float y) override;
    using CBasePositionableObject::SetXY;
    void SetX(float x) override;
    void SetY(float y) override;
    // How far along its path the puffet is.
    float GetDistance() const { return Distance; }
    void SetDistance(float distance)
    {
        NoteGeometryEdit();
        Distance = distance;
    }
    // Counts every change of any puffet's position or distance on this thread: the puffet
    // manager keeps copies of them for its queries while the count stands still.
    static uint64_t GeometryEdits() { return ThreadGeometryEdits; }
    uint32_t GetId() const { return Id; }
    CBasePositionableObject* GetHolder() { return &Holder; }
    // The process-wide id counter (tests and the harness hash never read ids).
    static uint32_t LastIssuedId();
    // Asks for the object's lines from its start through the fields every step reads, ahead of
    // its step.
    void Prefetch() const;
    // Asks for what the grid reads of the puffet: its position, its definition and its distance.
    void PrefetchGeometry() const
    {
        __builtin_prefetch(&Position());
        __builtin_prefetch(&Info);
        __builtin_prefetch(&Distance);
    }

    // What every step reads comes first and together, so a step touches few cache lines of
    // each puffet.
    SPuffetInfo* Info = nullptr;
    CPath* Path = nullptr;
    CGameSystemPointers* SystemPointers = nullptr;
    SPathLocation Location;
    uint32_t LocationFlags = 0;
    uint32_t ActiveEffects = 0;
    uint32_t DrawLayer = 1;
    int32_t Skin = 0;
    float Health = 1.0f;
    float DamageMultiplier = 1.0f;
    float TimeAlive = 0.0f;
    bool Removed = false;
    bool PathMoveSuspended = false;
    bool Held = false;
    bool Popped = false;
    bool IsBoss = false;
    // Read with Popped and Removed by every target query's candidate.
    bool Targetable = true;
    // Out of play for good, and deleted at the manager's next step: a query until then passes
    // it over even where the grid still names it.
    bool Retired = false;

private:
    float Distance = 0.0f;
    // The heading in degrees of the last direction it was worked out for: a path's direction
    // holds along a whole segment, so most moves reuse it.
    CVec2 HeadingDirection{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    float HeadingDegrees = 0.0f;
    uint32_t StatusEffectEdits = 0; // counts insertions and removals, so a walk knows its iterator holds
    tStatusEffects StatusEffects;
    CBasePositionableObject Holder;
    uint32_t Id;

public:
    uint32_t UpgradeToType = 0;
    uint32_t StatusImmunity = 0;
    uint32_t DamageImmunity = 0;
    uint32_t Abilities = 0;
    // Set while the puffet is deleted without leaving play (the game is cleared): its effects go
    // without acting on the game.
    bool Discarded = false;
    // False in a game that nothing draws: the puffet's pictures are then outlines, their extent
    // without actors or animation.
    bool Drawn = true;
    bool GivesCash = true;
    float ChildEffectScale = 1.0f;
    int32_t BaseCashValue = 1;
    float CashValue = 1.0f;
    SPoppedByTower PoppedByTower;
    uint32_t LastDamageType = 0;
    // Read by hits and pops only.
    SIdRing<16> AncestorIds;
    SIdRing<20> HitByIds;

private:
    int32_t CurrentRound() const;
    float SpeedInRound(int32_t round) const;
    void MoveAlongPathInRound(float seconds, float speed, int32_t round);
    void SendDamagedEvent(bool damaged, float amount);
    static void PlayCue(int32_t cue);
    void TakeDamage(uint32_t damageTypes, bool ignoreImmunity, float amount, bool isHit);
    void UpdatePictureForHealth(float effective, bool isHit);
    void RemoveEffectAt(tStatusEffects::iterator found);
    void UpdateVisibilityUnderground(bool wasOpen);
    float PathHeadingDegrees();

    static void NoteGeometryEdit() { ++ThreadGeometryEdits; }

    static thread_local uint64_t ThreadGeometryEdits;
};
