/*
 * Holds the vocabularies of weapon definition files as X-macro lists, each expanded into
 * enumerators, a name table and a count. WeaponType and TaskType are index vocabularies, so a
 * value is one position in the list; the others are bit vocabularies whose values can be combined
 * in a mask. In DamageType, Piercing is 1, Fire 2 and Explosive 4, so Piercing with Explosive is
 * 5. Position decides the value in both kinds, so a name inserted mid-list changes the value of
 * each one after it. RegisterWeaponCategories hands the tables to a convertor, through which the
 * weapon factory turns file text into these values.
 */
#pragma once

#include "Game/Factories/Vocabulary/Vocabulary.h"

// Weapon types: the name of a weapon definition file is its type. Index order is fixed by
// definition files and cached upgrade trees.
#define SKY_WEAPON_TYPES(X)                                                                                                                               \
    X(TestWeapon)                                                                                                                                         \
    X(ZodaZuzeve) X(TackTower) X(SniperZedezo) X(BoomerangThrower) X(ZodizZedezo) X(BombTower) X(IceTower) X(                                             \
        GlueGunner) X(ZedezoBuccaneer) X(ZedezoAce) X(SuperZedezo) X(ZedezoApprentice) X(ZedezoVillage) X(BananaFarm) X(MortarTower)                      \
        X(DartlingGun) X(SpikeFactory) X(RoadSpikes) X(HeliPilot) X(ExplodingPineapple) X(MeerkatSpy) X(                                                  \
            MeerkatSpyPro) X(MeerkatSpyBlaster) X(MeerkatSpyProAddBase) X(PortableLake) X(PortableLakePro) X(ReleaseSeaMonster)                           \
            X(SeaMonster) X(Pontoon) X(PontoonPro) X(PuffetsdayDevice) X(PuffetsdayDevicePro) X(SuperZedezoStorm) X(SuperZedezoStormPro) X(               \
                Radadactyl) X(RadadactylPlane) X(RadadactylPlaneResetPops) X(RadadactylPlaneRestoreAmmo) X(RadadactylPro)                                 \
                X(RadderdactylPlane) X(RadderdactylPlaneResetPops) X(RadderdactylPlaneWhirlwind) X(RadderdactylPlaneRestoreAmmo) X(                       \
                    WizardLord) X(WizardLordChainLightning) X(WizardLordDragonbreath)                                                                     \
                    X(WizardLordFireball) X(WizardLordSummonPhoenix) X(SuperPhoenixPlane) X(WizardLordWhirlwind) X(BananaFarmer) X(                       \
                        BananaFarmerPro) X(BananaSkinCannon) X(BananaSkinCannonShutOff) X(NailGun)                                                        \
                        X(Puffetchipper) X(VuduzuVod) X(GlueOnTrack) X(SpikeOPult) X(Juggernaut) X(                                                       \
                            TripleDarts) X(SuperZedezoFanClub) X(RingOfFire) X(BladeMaelstrom)                                                            \
                            X(SupplyDrop) X(GlaiveRiccochet) X(GlaiveLord) X(TurboCharge) X(SupplyDropPlane) X(                                           \
                                DoubleShot) X(FlashBomb) X(SabotageSupplyLines) X(ClusterBombs) X(VAZIMauler) X(VAZIAssassin) X(DoubleRange)              \
                                X(IceShards) X(ViralFrost) X(ArcticWind) X(AbsoluteZero) X(GlueStrike) X(AircraftCarrier) X(GrapeShot) X(                 \
                                    CannonShip) X(CrowsNest) X(VAZITakedown) X(SpectreBomb) X(SpectreDart) X(PineapplePresent)                            \
                                    X(GroundZero) X(ZedezoAceStrafe) X(SunGod) X(Temple) X(RoboZedezoLeft) X(                                             \
                                        RoboZedezoRight) X(TechTerrorLeft) X(TechTerrorRight) X(PuffetAnnihilation)                                       \
                                        X(ChainLightning) X(Whirlwind) X(Fireball) X(SeekingBolt) X(Dragonbreath) X(                                      \
                                            SummonPhoenix) X(PhoenixPlane) X(CallToArms) X(ZedezoBank) X(PopAndAwe) X(RayOfDoom) X(HydraRocketPods)       \
                                            X(PuffetAreaDenialSystem) X(RocketStorm) X(RocketStormRockets) X(                                             \
                                                SpikeStorm) X(SpikeBall) X(SpikeMines) X(VAZISHREDR) X(DartStorm) X(EnergyBeacon)                         \
                                                X(TempleSacrifice) X(templeExplosion1) X(templeExplosion2) X(templeExplosion3) X(                         \
                                                    templeExplosion4) X(templeExplosion5)                                                                 \
                                                    X(templeFreeze1) X(templeFreeze2) X(templeFreeze3) X(templeFreeze4) X(templeFreeze5) X(               \
                                                        templeGlue1) X(templeGlue2) X(templeGlue3) X(templeGlue4)                                         \
                                                        X(templeGlue5) X(templeSharp1) X(templeSharp2) X(templeSharp3) X(templeSharp4) X(templeSharp5) X( \
                                                            templeWind1) X(templeWind2) X(templeWind3) X(templeWind4)                                     \
                                                            X(templeWind5) X(ZedezoBuccaneerAircraft) X(AircraftCarrierStrafe) X(TribalTurtleCoconut) X(  \
                                                                TribalTurtleSpear) X(TribalTurtleCoconutPro) X(TribalTurtleSpearPro)                      \
                                                                X(WexmoorPushback) X(WexmoorPushbackPro) X(AngrySquirrel) X(                              \
                                                                    AngrySquirrelAngry) X(AngrySquirrelPro) X(AngrySquirrelAngryPro)                      \
                                                                    X(BeeKeeper) X(ShadowDouble) X(BeeKeeperPro) X(Swarm) X(                              \
                                                                        PuffetberryBush) X(PuffetberryBushPro) X(PuffetberryBushCreepers)                 \
                                                                        X(MachineGun) X(RocketArrayFirst) X(RocketArrayLast) X(                           \
                                                                            RocketArrayClosest) X(RocketArrayStrongest) X(RazorRotors)                    \
                                                                            X(Downdraft) X(Redeploy) X(                                                   \
                                                                                VitalSupplies) X(EvilTemple) X(FanClubDart)                               \
                                                                                X(SpawnTurret) X(SpawnTurretTier4) X(                                     \
                                                                                    SentryGun) X(SentryLegs) X(CleansingFoam)                             \
                                                                                    X(Overclock) X(SentryGunTier4) X(                                     \
                                                                                        PuffetTrap) X(PuffetchipperCollect) X(PuffetchipperLead)          \
                                                                                        X(PuffetchipperVazi) X(PuffetchipperSupaVac) X(                   \
                                                                                            VuduzuVodBallistic) X(VuduzuVodFirstStrike)                   \
                                                                                            X(VuduzuVodPulse) X(                                          \
                                                                                                VuduzuVodSupport) X(VuduzuVodRadioactive)                 \
                                                                                                X(VuduzuVodSubmerge) X(                                   \
                                                                                                    PuffetScrambler) X(TowerBoost)                        \
                                                                                                    X(CrucibleBoost) X(                                   \
                                                                                                        GenericCrucibleBoost)                             \
                                                                                                        X(PuffetHuntDrop) X(                              \
                                                                                                            AgentDrop) X(BossBane)                        \
                                                                                                            X(BossChill) X(                               \
                                                                                                                BossBlast)                                \
                                                                                                                X(BossWeaken)
// The list is far longer than the 64 bits of a mask, so weapon types are plain indices and must
// not be combined with bit operations. Counting starts at TestWeapon = 0, then ZodaZuzeve = 1 and
// TackTower = 2, so 0 is a real weapon type and cannot serve as a marker for no weapon. A new name
// belongs at the very end, after BossWeaken, where it takes the old value of Count and leaves the
// existing indices alone. The enumerator's spelling is also the text in the name table, including
// the lower-case start of the temple names.
SKY_INDEX_VOCABULARY(WeaponType, SKY_WEAPON_TYPES)

#define SKY_DAMAGE_TYPES(X)                                                                                  \
    X(Piercing) X(Fire) X(Explosive) X(Plasma) X(Juggernaut) X(VAZIMauler) X(Ice) X(Foam)
SKY_BIT_VOCABULARY(DamageType, SKY_DAMAGE_TYPES)

#define SKY_TASK_TYPES(X)                                                                                    \
    X(Projectile)                                                                                            \
    X(MultiFire) X(Damage) X(StatusEffect) X(RemoveStatusEffect) X(AreaOfEffect) X(RandomFire) X(TimerFire)  \
        X(Effect) X(TextEffect) X(PuffetSpawnedEvent) X(RayIntersect) X(ChainTasks) X(Collectable)           \
            X(LaunchAircraft) X(TowerModifier) X(Harpoon) X(Sacrifice) X(AddChildSprite) X(ChangeTerrain)    \
                X(CreateTower) X(ResetPopCount) X(EnableNextWeaponSlot) X(EnableWeaponSlot) X(ResetCooldown) \
                    X(RedeployTower) X(ChangeSubtaskEnabled) X(CollectCollectables) X(RestoreAmmo)           \
                        X(FireTaskAtLocation) X(OverclockTask) X(RPEProjectile) X(TrapPuffet)                \
                            X(DamageSpread) X(TowerBoost)
SKY_INDEX_VOCABULARY(TaskType, SKY_TASK_TYPES)

#define SKY_COLLISION_TYPES(X) X(Once) X(Continual) X(None)
SKY_BIT_VOCABULARY(CollisionType, SKY_COLLISION_TYPES)

// "Operation" of task upgrades.
#define SKY_UPGRADE_OPERATIONS(X) X(SelectByLocation) X(SelectByType) X(Adjust) X(Replace)
SKY_BIT_VOCABULARY(UpgradeOperation, SKY_UPGRADE_OPERATIONS)

#define SKY_MOVEMENT_TYPES(X)                                                                                \
    X(Forward)                                                                                               \
    X(RotateAroundTower) X(GoToTarget) X(Target) X(MotionCurve) X(ReturnToSender) X(MoveToTouch)             \
        X(BeeMovement) X(BeeSwarmMovement)
SKY_BIT_VOCABULARY(MovementType, SKY_MOVEMENT_TYPES)

// "DrawLayer" of weapon tasks.
#define SKY_TASK_DRAW_LAYERS(X) X(UnderTowers) X(Ground) X(FullScreen) X(Text)
SKY_BIT_VOCABULARY(TaskDrawLayer, SKY_TASK_DRAW_LAYERS)

// "Mask" of terrain changes: what the changed area becomes for tower placement.
#define SKY_TERRAIN_TYPES(X) X(BlockTower) X(PathTower) X(Water)
SKY_BIT_VOCABULARY(TerrainType, SKY_TERRAIN_TYPES)

// "FireMode" of status effects.
#define SKY_FIRE_MODES(X)                                                                                    \
    X(FireOnApply)                                                                                           \
    X(FireOnPop) X(FireOnRemove) X(FireNormal) X(FireOnCommand) X(FireOnLastPop) X(RemoveOnLastApply)
SKY_BIT_VOCABULARY(FireMode, SKY_FIRE_MODES)

// The weapon factory's categories 0 to 8.
void RegisterWeaponCategories(CFlagStringConvertor& convertor);
