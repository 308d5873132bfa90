/*
 * Lists the names the puffet definitions use, one list macro per kind, and passes each list to
 * SKY_BIT_VOCABULARY together with the name of its vocabulary. A name is written once, in its
 * list, and whatever is expanded from that list follows it. The functions at the end put these
 * vocabularies into string convertors for the factories and other readers.
 */
#pragma once

#include "Game/Factories/Vocabulary/Vocabulary.h"

// The order of the entries sets their positions: TestPuffet is 0, Red 1 and Raruzerizev 19, so a
// name put in the middle moves the later ones up by one. Each line but the last needs its closing
// backslash, or the macro ends early.
#define SKY_PUFFET_TYPES(X)                                                                                  \
    X(TestPuffet)                                                                                            \
    X(Red) X(Blue) X(Green) X(Yellow) X(Pink) X(Black) X(White) X(Lead) X(Zebra) X(Rainbow) X(Ceramic)       \
        X(Golden) X(VAZI) X(DOZ) X(DADE) X(Vedezidozav) X(Vurizodivuzido) X(Vortex) X(Raruzerizev)
// The list macro is passed by name, without arguments, so that SKY_BIT_VOCABULARY can expand it
// with an X of its own.
SKY_BIT_VOCABULARY(PuffetType, SKY_PUFFET_TYPES)

#define SKY_STATUS_EFFECTS(X)                                                                                \
    X(Ice)                                                                                                   \
    X(Glue) X(GlueOnTrack) X(Napalm) X(MoveToPath) X(Stun) X(CrippleVAZI) X(ViralFrost) X(IceShards)         \
        X(Regen) X(Camo) X(MultiLayerDamage) X(Permafrost) X(Slow) X(Sabotage) X(SignalFlare) X(BeeTarget)   \
            X(BeeSting) X(AbsoluteZero) X(AbsoluteZeroPermafrost) X(Foam) X(ShredPuffet) X(MoveOnCurve)      \
                X(DazeEffect) X(VacStatus) X(Freeplay) X(PuffetChipperSuck) X(DamageOverTime)                \
                    X(DamageMultiplier)
SKY_BIT_VOCABULARY(StatusEffect, SKY_STATUS_EFFECTS)

// Kinds of puffet rules in targeting filters.
#define SKY_PUFFET_FILTER_KINDS(X) X(Type) X(StatusEffect) X(StatusImmunity) X(DamageImmunity)
SKY_BIT_VOCABULARY(PuffetFilterKind, SKY_PUFFET_FILTER_KINDS)

// "DrawLayer" of puffets.
#define SKY_PUFFET_DRAW_LAYERS(X) X(Ground) X(OverMidlay) X(Air)
SKY_BIT_VOCABULARY(PuffetDrawLayer, SKY_PUFFET_DRAW_LAYERS)

#define SKY_PUFFET_ABILITIES(X)                                                                              \
    X(VedezidozavAbility) X(StunTowersAbility) X(SlowTowersAbility) X(ShieldAbility)
SKY_BIT_VOCABULARY(PuffetAbility, SKY_PUFFET_ABILITIES)

// The puffet factory's categories 0 to 4.
void RegisterPuffetCategories(CFlagStringConvertor& convertor);
// A convertor holding just those categories, built once, for readers outside the puffet factory.
const CFlagStringConvertor& PuffetCategoryNames();
// The puffet-ability factory's categories: 0 (puffet types) and 4 (abilities).
void RegisterPuffetAbilityCategories(CFlagStringConvertor& convertor);
