/*
 * Defines the names for tower types, targeting and flight as list macros and has
 * SKY_BIT_VOCABULARY make a vocabulary from each. The tower list carries two more columns, pro
 * status and counterpart, which are expanded a second and third time into tables of strings built
 * at compile time. As names and tables come from the same rows, one index serves them all and a
 * new row extends each of them together. The functions declared here either fill a convertor the
 * caller passes in or return a shared one that is read-only.
 */
#pragma once

#include "Game/Factories/Vocabulary/Vocabulary.h"

// Tower types, index order fixed by saved games and definition files: X(type, pro status,
// counterpart). Special agents come in pairs (the plain type at an even index, its pro version
// right after it); every other type is "NA" and its own counterpart.
#define SKY_TOWER_TYPES(X)                                                                                   \
    X(TestTower, NA, TestTower)                                                                              \
    X(ZodaZuzeve, NA, ZodaZuzeve)                                                                            \
    X(TackTower, NA, TackTower)                                                                              \
    X(SniperZedezo, NA, SniperZedezo)                                                                        \
    X(BoomerangThrower, NA, BoomerangThrower)                                                                \
    X(ZodizZedezo, NA, ZodizZedezo)                                                                          \
    X(BombTower, NA, BombTower)                                                                              \
    X(IceTower, NA, IceTower)                                                                                \
    X(GlueGunner, NA, GlueGunner)                                                                            \
    X(ZedezoBuccaneer, NA, ZedezoBuccaneer)                                                                  \
    X(ZedezoAce, NA, ZedezoAce)                                                                              \
    X(SuperZedezo, NA, SuperZedezo)                                                                          \
    X(ZedezoApprentice, NA, ZedezoApprentice)                                                                \
    X(ZedezoVillage, NA, ZedezoVillage)                                                                      \
    X(BananaFarm, NA, BananaFarm)                                                                            \
    X(MortarTower, NA, MortarTower)                                                                          \
    X(DartlingGun, NA, DartlingGun)                                                                          \
    X(SpikeFactory, NA, SpikeFactory)                                                                        \
    X(HeliPilot, NA, HeliPilot)                                                                              \
    X(RoadSpikes, NA, RoadSpikes)                                                                            \
    X(ExplodingPineapple, NA, ExplodingPineapple)                                                            \
    X(ZedezoEngineer, NA, ZedezoEngineer)                                                                    \
    X(Puffetchipper, NA, Puffetchipper)                                                                      \
    X(VuduzuVod, NA, VuduzuVod)                                                                              \
    X(MeerkatSpy, NonPro, MeerkatSpyPro)                                                                     \
    X(MeerkatSpyPro, Pro, MeerkatSpy)                                                                        \
    X(TribalTurtle, NonPro, TribalTurtlePro)                                                                 \
    X(TribalTurtlePro, Pro, TribalTurtle)                                                                    \
    X(PortableLake, NonPro, PortableLakePro)                                                                 \
    X(PortableLakePro, Pro, PortableLake)                                                                    \
    X(Pontoon, NonPro, PontoonPro)                                                                           \
    X(PontoonPro, Pro, Pontoon)                                                                              \
    X(PuffetsdayDevice, NonPro, PuffetsdayDevicePro)                                                         \
    X(PuffetsdayDevicePro, Pro, PuffetsdayDevice)                                                            \
    X(AngrySquirrel, NonPro, AngrySquirrelPro)                                                               \
    X(AngrySquirrelPro, Pro, AngrySquirrel)                                                                  \
    X(SuperZedezoStorm, NonPro, SuperZedezoStormPro)                                                         \
    X(SuperZedezoStormPro, Pro, SuperZedezoStorm)                                                            \
    X(BeeKeeper, NonPro, BeeKeeperPro)                                                                       \
    X(BeeKeeperPro, Pro, BeeKeeper)                                                                          \
    X(PuffetberryBush, NonPro, PuffetberryBushPro)                                                           \
    X(PuffetberryBushPro, Pro, PuffetberryBush)                                                              \
    X(Radadactyl, NonPro, RadadactylPro)                                                                     \
    X(RadadactylPro, Pro, Radadactyl)                                                                        \
    X(BananaFarmer, NonPro, BananaFarmerPro)                                                                 \
    X(BananaFarmerPro, Pro, BananaFarmer)                                                                    \
    X(Wexmoor, NonPro, WexmoorPro)                                                                           \
    X(WexmoorPro, Pro, Wexmoor)                                                                              \
    X(WizardLord, NA, WizardLord)                                                                            \
    X(AcePlane, NA, AcePlane)                                                                                \
    X(AircraftCarrier, NA, AircraftCarrier)                                                                  \
    X(PhoenixPlane, NA, PhoenixPlane)                                                                        \
    X(SuperPhoenixPlane, NA, SuperPhoenixPlane)                                                              \
    X(SupplyDropPlane, NA, SupplyDropPlane)                                                                  \
    X(HeliPilotAircraft, NA, HeliPilotAircraft)                                                              \
    X(RadadactylPlane, NA, RadadactylPlane)                                                                  \
    X(RadderdactylPlane, NA, RadderdactylPlane)                                                              \
    X(ZedezoEngineerSentry, NA, ZedezoEngineerSentry)                                                        \
    X(ZedezoEngineerSentryTier4, NA, ZedezoEngineerSentryTier4)                                              \
    X(GameDummy, NA, GameDummy)

// Has to come before the TowerType block below, which reopens the namespace and sizes its tables
// by Count. The list runs from TestTower at index 0 to GameDummy at 59, with the agent pairs at 24
// to 47. A single type inserted before MeerkatSpy would move that pair from 24 and 25 to 25 and
// 26, so the plain form would no longer be at an even index. Rows added after GameDummy move
// nothing, and a new pair there would start at 60, which is even.
SKY_BIT_VOCABULARY(TowerType, SKY_TOWER_TYPES)

#define SKY_TOWER_PRO_STATUS(type, status, counterpart) #status,
#define SKY_TOWER_COUNTERPART(type, status, counterpart) #counterpart,
namespace TowerType
{
// Parallel to Names: entry i belongs to tower type i.
inline constexpr const char* ProStatusNames[Count] = {SKY_TOWER_TYPES(SKY_TOWER_PRO_STATUS)};
// The # operator turns the column into text, so a counterpart is kept as a name and not as an
// index. The compiler does not check that the name is in the list: a misspelt one still builds and
// shows up only when it is looked up. Index 24 (MeerkatSpy) holds "MeerkatSpyPro" here and
// "NonPro" in ProStatusNames, index 25 holds "MeerkatSpy" and "Pro", and index 48 (WizardLord)
// holds its own name and "NA". Both tables need exactly one row per type, since a short one would
// end in null pointers.
inline constexpr const char* CounterpartNames[Count] = {SKY_TOWER_TYPES(SKY_TOWER_COUNTERPART)};

// The Pro form of a special agent (a Pro form is its own); 0 for every other value.
uint64_t ProVersion(uint64_t type);
} // namespace TowerType
#undef SKY_TOWER_PRO_STATUS
#undef SKY_TOWER_COUNTERPART

// Positions follow the order of the entries, across line breaks: First is 0, Strong 3, Any 5 and
// Submerge 10. None is an entry like the others, at position 9, so choosing it is not the same as
// having no mode at all. AnyInRange and Any are separate entries too, as are ManualActive and
// ManualPassive, and code that handles one of a pair does not cover the other by itself.
#define SKY_TARGET_MODES(X)                                                                                  \
    X(First)                                                                                                 \
    X(Last)                                                                                                  \
    X(Close) X(Strong) X(AnyInRange) X(Any) X(ManualActive) X(ManualPassive) X(Arc) X(None) X(Submerge)
// The entries here have one argument where those of the tower list have three, and both lists go
// through the same macro, so the name must stay the first argument of an entry. Each vocabulary
// gets a name of its own because entries may repeat between lists: Type, for one, is an entry of
// the tower filter kinds and of the puffet filter kinds.
SKY_BIT_VOCABULARY(TargetMode, SKY_TARGET_MODES)

// Kinds of tower rules in targeting filters.
#define SKY_TOWER_FILTER_KINDS(X) X(Type)
SKY_BIT_VOCABULARY(TowerFilterKind, SKY_TOWER_FILTER_KINDS)

#define SKY_FLIGHT_MODES(X) X(FollowPath) X(Patrol) X(FollowPlayer) X(LockInPlace) X(RedeployTower) X(Pursuit)
SKY_BIT_VOCABULARY(FlightMode, SKY_FLIGHT_MODES)

// The tower factory's categories 0 to 5.
void RegisterTowerCategories(CFlagStringConvertor& convertor);
// A convertor holding just those categories, built once, for readers outside the tower factory.
const CFlagStringConvertor& TowerCategoryNames();
