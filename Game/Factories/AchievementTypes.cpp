/*
 * Maps achievement type names to their positions and to the id strings derived from them. One
 * constant name table defines which types exist and in what order, and both lookups start from it:
 * a search turns a name into its index, and the id builder uses that same search to reject unknown
 * names. Ids are then composed by a naming rule, with a small table of fixed ids consulted first
 * and a second list that selects a different prefix. Everything is constant data without mutable
 * state, so calls need no setup and no particular order.
 */
#include "Game/Factories/AchievementTypes.h"

#include <algorithm>

namespace
{
// The position of a name is its index, so inserting or reordering entries renumbers the types
// after that point. The size comes from Count: one name too many fails to compile, but one too few
// compiles and leaves empty entries at the end, so change Count together with the list.
constexpr std::array<std::string_view, AchievementTypes::Count> TypeNames = {
    "VaziAssassin", "DOZBrawler", "DADEinator", "Steeley", "HardBaked", "Infrared", "Zarodazeze", "Poppable",
    "NighZarodazeze", "50Tokens", "Moneybags", "PointyBits", "FastAndFurious", "ZedezoTycoon", "LongLived",
    "VAZIMauler", "AlwaysOn", "TrackStar", "MissionAccomplished", "UltimateAgent", "UltimateSpecialist", "FullHouse",
    "VAZIMadness", "OnlyOne", "SpecialAgentsOnly", "FastTrack", "ShortLived", "ZedezoTown", "CovertPops",
    "WizardLord", "NoEscape", "10Random", "50Random", "100Random", "200Random", "250Random", "AchievementZedezoLane",
    "AchievementBrickWall", "AchievementWorkshop", "AchievementParkPath", "AchievementTheRink",
    "AchievementSpaceTruckin", "AchievementPuffetCircles", "AchievementArchipelago", "AchievementSnakeRiver",
    "AchievementDockside", "AchievementSlalom", "AchievementMountMagma", "AchievementSwitch",
    "AchievementLightningScar", "AchievementClock", "AchievementCastle", "AchievementDeathValley",
    "AchievementDragStrip", "AchievementMainStreet", "AchievementPuffettoniumLab", "AchievementDoubleDoubleCross",
    "AchievementOneDirection", "AchievementPuffetsOfClubs", "AchievementArtfulDodgers", "AchievementLobby",
    "AchievementDownTheDrain", "AchievementZFactor", "AchievementTheEye", "AchievementReverse",
    "AchievementTheGreatDivide", "AchievementJungle", "AchievementFireworks", "AchievementTunnels",
    "AchievementZFactorCoop", "AchievementJungleCoop", "AchievementSouthCoastCoop", "AchievementSnakeRiverCoop",
    "AchievementTheEyeCoop", "AchievementTheGreatDivideCoop", "AchievementCastleCoop", "AchievementUnfairShareCoop",
    "AchievementAlpineLake", "AchievementAlpineLakeCoop", "AchievementSpiderMapCoop", "AchievementCashMoney",
    "AchievementCashMoneyCoop", "AchievementHauntedSwampCoop", "AchievementDownTheDrainCoop",
    "AchievementCountryRoad", "AchievementUTurn", "AchievementCountryRoadCoop", "AchievementUTurnCoop",
    "AchievementMaze", "AchievementTreetops", "AchievementTreetopsCoop", "AchievementPatch", "AchievementPatchCoop",
    "AchievementScorchedEarth", "AchievementScorchedEarthCoop", "AchievementChallengerDeep",
    "AchievementChallengerDeepCoop", "AchievementIceFlow", "AchievementIceFlowCoop", "AchievementGrotto",
    "AchievementGrottoCoop", "Achievement3TimesAround", "AchievementLavaFields", "AchievementLavaFieldsCoop",
    "AchievementRinkRevenge", "AchievementRinkRevengeCoop", "AchievementRunway", "AchievementRunwayCoop",
    "AchievementDuneSea", "AchievementDuneSeaCoop", "AchievementWaterHazard", "AchievementWaterHazardCoop",
    "AchievementSkullPeak", "AchievementLongRange", "AchievementLongRangeCoop", "4OfAKind", "PerfectWeek",
    "Centurion", "AchievementCheckers", "AchievementCheckersCoop", "AchievementCryptKeeper",
    "AchievementCryptKeeperCoop", "AchievementCandyland", "AchievementCandylandCoop", "AchievementExpressShipping",
    "AchievementPyramids", "AchievementTarPit", "AchievementWattleTrees", "AchievementWattleTreesCoop",
    "AchievementSprintTrack", "AchievementSprintTrackCoop", "AchievementBattleKnot", "AchievementBattleKnotCoop",
    "AchievementRiverRapids", "AchievementHearthside", "AchievementHearthsideCoop", "AchievementAncientTomb",
    "AchievementAncientTombCoop", "AchievementFloodedLane", "AchievementFloodedLaneCoop", "AchievementWalkInThePark",
    "AchievementWalkInTheParkCoop", "AchievementSixFeet", "AchievementSixFeetCoop", "AchievementSnowyBackyard",
    "AchievementSnowyBackyardCoop", "AchievementBenguela", "AchievementBenguelaCoop", "AchievementRabbitHoles",
    "AchievementRabbitHolesCoop", "AchievementSiege", "AchievementSiegeCoop", "AchievementWeb", "AchievementWebCoop",
    "AchievementPresentDelivery", "AchievementPresentDeliveryCoop", "AchievementBloom", "AchievementBloomCoop",
    "AchievementVillageShore", "AchievementVillageShoreCoop", "AchievementForestPath", "AchievementForestPathCoop",
    "AchievementTrickOrTreat", "AchievementTrickOrTreatCoop", "AchievementHeadInTheClouds",
    "AchievementHeadInTheCloudsCoop", "AchievementOasis", "AchievementOasisCoop", "AchievementSnowman",
    "AchievementSnowmanCoop", "AchievementForgottenGarden", "AchievementForgottenGardenCoop",
    "AchievementToxicWaste", "AchievementCarpark", "AchievementCarparkCoop", "AchievementAutumnLeaves",
    "AchievementAutumnLeavesCoop", "AchievementIgloos", "AchievementIgloosCoop", "AchievementBigfoot",
    "AchievementBigfootCoop", "AchievementDaffodils", "AchievementDaffodilsCoop", "AchievementTidalPools",
    "AchievementTidalPoolsCoop", "AchievementLandsEnd", "AchievementLandsEndCoop", "AchievementDayOfTheUndead",
    "AchievementDayOfTheUndeadCoop", "AchievementToyland", "AchievementToylandCoop", "AchievementNazcaLines",
    "AchievementNazcaLinesCoop", "AchievementEggHunt", "AchievementEggHuntCoop", "AchievementCampfire",
    "AchievementTributaries", "AchievementTributariesCoop", "AchievementDanceFloor", "AchievementDanceFloorCoop",
    "AchievementLonelyHeart", "AchievementLonelyHeartCoop", "AchievementThroneRoom", "AchievementThroneRoomCoop",
    "AchievementBobsleighRun", "AchievementBobsleighRunCoop", "AchievementMosaic", "AchievementMosaicCoop",
    "AchievementFastTrack", "AchievementFastTrackCoop", "AchievementDarkDungeon", "AchievementDarkDungeonCoop"};

// Types whose id does not follow the rule.
struct SIdException
{
    // Must match the entry in TypeNames exactly, including case; otherwise the row is never
    // reached.
    std::string_view type;
    // The complete id, prefix included, returned as it stands with nothing added.
    std::string_view id;
};
// Rows differ from the rule in various ways: AchievementPyramids would become
// ZLT5_PyramidsOlympian but is ZLT5_Pyramids, OnlyOne has the prefix ZLT_, and VaziAssassin
// changes only in case.
constexpr SIdException Exceptions[] = {
    {"VaziAssassin", "ZLT5_VAZIAssassin"},
    {"50Tokens", "ZLT5_TokenAffection"},
    {"FastAndFurious", "ZLT5_FastandFurious"},
    {"OnlyOne", "ZLT_OnlyOne"},
    {"10Random", "ZLT5_SomewhatRandom"},
    {"50Random", "ZLT5_IncreasinglyRandom"},
    {"100Random", "ZLT5_PersistentlyRandom"},
    {"200Random", "ZLT5_AmazinglyRandom"},
    {"250Random", "ZLT5_EntirelyRandom"},
    {"AchievementMountMagma", "ZLT5_MountMagma"},
    {"AchievementPuffettoniumLab", "ZLT5_PuffettoniumOlympian"},
    {"AchievementReverse", "ZLT5_Reverse"},
    {"AchievementTheGreatDivide", "ZLT5_GreatDivideOlympian"},
    {"AchievementExpressShipping", "ZLT5_ExpressShipping"},
    {"AchievementPyramids", "ZLT5_Pyramids"},
    {"AchievementTarPit", "ZLT5_TarPit"},
    {"AchievementPresentDelivery", "ZLT5_PresentDelivery"},
    {"AchievementBloom", "ZLT5_Bloom"},
    {"AchievementSnowman", "ZLT5_Snowman"},
    {"AchievementSnowmanCoop", "ZLT5_CoopSnowman"},
};

// Types that follow the rule under the prefix "ZLT5HD_".
constexpr std::string_view HdTypes[] = {
    "AchievementHearthside",    "AchievementHearthsideCoop",    "AchievementAncientTomb",
    "AchievementAncientTombCoop", "AchievementWalkInThePark",   "AchievementWalkInTheParkCoop",
    "AchievementSixFeet",       "AchievementSixFeetCoop",       "AchievementSnowyBackyard",
    "AchievementSnowyBackyardCoop", "AchievementBenguela",      "AchievementBenguelaCoop",
    "AchievementRabbitHoles",   "AchievementRabbitHolesCoop",
};

// Both the test for the rule's longer form and the number of characters cut from the front, so the
// two can't drift apart.
constexpr std::string_view AchievementPrefix = "Achievement";
} // namespace

// Hands out the table itself, not a copy. It is a compile-time constant, so the reference and the
// views in it stay valid for the whole run.
const std::array<std::string_view, AchievementTypes::Count>& AchievementTypes::Names()
{
    return TypeNames;
}

// Linear, case-sensitive search over the table; "VaziAssassin" gives 0, "50Tokens" gives 9, and an
// unlisted name gives -1.
int32_t AchievementTypes::IndexOf(std::string_view typeName)
{
    // Finds the first match, so a name entered twice would always yield the lower index.
    const auto found = std::ranges::find(TypeNames, typeName);
    return found == TypeNames.end() ? -1 : static_cast<int32_t>(found - TypeNames.begin());
}

// Tries the sources in a fixed order: known name, fixed id, then prefix and rule. The result is a
// new string owned by the caller.
std::string AchievementTypes::IdOf(std::string_view typeName)
{
    // Without this check the rule would build a plausible id for any text. It also means a row in
    // Exceptions or HdTypes has no effect until its type is in TypeNames.
    if (IndexOf(typeName) < 0)
        return "";
    // Runs before the rule, so a type in both Exceptions and HdTypes would get its fixed id.
    for (const SIdException& exception : Exceptions)
        if (exception.type == typeName)
            return std::string(exception.id);
    // Only the prefix depends on this; the rest of the id is built the same way for both groups.
    const bool hd = std::ranges::find(HdTypes, typeName) != std::end(HdTypes);
    const std::string prefix = hd ? "ZLT5HD_" : "ZLT5_";
    // AchievementCastle becomes ZLT5_CastleOlympian, and AchievementSixFeetCoop becomes
    // ZLT5HD_SixFeetCoopOlympian, with Coop kept before the suffix. The test guarantees that the
    // cut lies within the name.
    if (typeName.starts_with(AchievementPrefix))
        return prefix + std::string(typeName.substr(AchievementPrefix.size())) + "Olympian";
    // Names without the leading word keep their full text and get no suffix: Steeley becomes
    // ZLT5_Steeley.
    return prefix + std::string(typeName);
}
