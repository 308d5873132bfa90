/*
 * Loads a map's paths, mask, props and definition, and decides where towers may stand on it. Load
 * brings the parts in one after another, because the play area depends on the mask's offset and
 * the .map file hands data on to the paths, props and towers. Placement questions turn a tower,
 * circle or rectangle into an SFootprint in mask positions and pass it to CheckFootprint, which
 * returns the first reason to refuse; only tower queries go on to test for other towers. Updating
 * and drawing are passed on to the prop manager.
 */
#include "Game/Objects/Maps/Map.h"

#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/MapVocabulary.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/PathManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Masks/MapMaskHelper.h"
#include "Game/Objects/Maps/Paths/PathModifiers.h"
#include "Game/Objects/Maps/PropManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/TextureManager.h"
#include "Utilities/FlagStringConvertor.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <exception>

namespace
{
constexpr float MapWidth = 480.0f;
constexpr float MapHeight = 320.0f;
constexpr int32_t HalfMapWidth = 240;
constexpr const char* SideHudSheet = "in_game_hud";
constexpr const char* SideHudBackground = "side_hud_bg";

// Integer points, divisions toward zero.
float SideHudWidthFor(const CScreenInfo& screen)
{
    const int32_t usable = screen.width;
    // Above a width of 568 the result shrinks by half of the excess: a width of 600 gives 48 - 16
    // = 32.
    const int32_t reach = 48 - (usable - 568) / 2;
    if (!screen.hasInsets)
        return usable < 569 ? 48.0f : static_cast<float>(reach);
    // The inset on one side limits the result: with 700 points in full and 600 usable the inset is
    // 50, so the reach of 32 is returned; with 640 in full it is 20, and 20 is returned.
    const int32_t inset = (screen.fullWidth - usable) / 2;
    return static_cast<float>(inset < reach ? inset : reach);
}

const CFlagStringConvertor& MapEffectNames()
{
    static const CFlagStringConvertor names = []
    {
        CFlagStringConvertor convertor;
        RegisterMapEffectCategories(convertor);
        return convertor;
    }();
    return names;
}

// One marker list of the map file, each element [[x, y], angle].
std::vector<SEntryMarker> ReadMarkerList(const json_spirit::mArray& list, const CVec2& offset)
{
    std::vector<SEntryMarker> markers;
    JSON_PropertyReader elements;
    elements.PropertyArray = &list;
    for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i)
    {
        json_spirit::mArray marker, position;
        elements.ReadAt(marker, i);
        JSON_PropertyReader parts;
        parts.PropertyArray = &marker;
        SEntryMarker entry;
        parts.ReadAt(position, 0);
        parts.ReadAt(entry.Angle, 1);
        JSON_PropertyReader coordinates;
        coordinates.PropertyArray = &position;
        double x = 0.0, y = 0.0;
        coordinates.ReadAt(x, 0);
        coordinates.ReadAt(y, 1);
        entry.Position = {static_cast<float>(x + static_cast<double>(offset.x)),
                          static_cast<float>(y + static_cast<double>(offset.y))};
        markers.push_back(entry);
    }
    return markers;
}
} // namespace

// A footprint in mask positions (already divided by the map scale): a circle or a rectangle.
struct CMap::SFootprint
{
    bool Round = true;
    CVec2 Centre;
    float Radius = 0.0f;
    float MinX = 0.0f, MaxX = 0.0f, MinY = 0.0f, MaxY = 0.0f;

    static SFootprint Circle(const CVec2& centre, float radius)
    {
        const float scale = CScreenInfo::GetInstance()->mapScale;
        SFootprint shape;
        // With a map scale of 2, a radius of 20 becomes 10 mask positions.
        shape.Centre = centre / scale;
        shape.Radius = radius / scale;
        return shape;
    }
    static SFootprint Rect(float minX, float maxX, float minY, float maxY)
    {
        const float scale = CScreenInfo::GetInstance()->mapScale;
        SFootprint shape;
        shape.Round = false;
        shape.MinX = minX / scale;
        shape.MaxX = maxX / scale;
        shape.MinY = minY / scale;
        shape.MaxY = maxY / scale;
        // CheckCrucible looks for towers around the centre, so a rectangle needs one as well.
        shape.Centre = {shape.MinX + (shape.MaxX - shape.MinX) / 2.0f,
                        shape.MinY + (shape.MaxY - shape.MinY) / 2.0f};
        return shape;
    }

    bool IsOn(const CMapMask& mask, int flag, CMapMaskModifier** out) const
    {
        return Round ? mask.IsCircleOnFlag(Centre, Radius, flag, out)
                     : mask.IsRectOnFlag(MinX, MaxX, MinY, MaxY, flag, out);
    }
    bool IsOver(const CMapMask& mask, int flag, CMapMaskModifier** out) const
    {
        return Round ? mask.IsCircleOverFlag(Centre, Radius, flag, out)
                     : mask.IsRectOverFlag(MinX, MaxX, MinY, MaxY, flag, out);
    }
    // Any water under the footprint: a rectangle's test hands its modifier on only when out
    // holds none yet.
    bool IsOverWater(const CMapMask& mask, CMapMaskModifier** out) const
    {
        if (Round)
            return IsOver(mask, MAP_MASK_WATER, out);
        CMapMaskModifier* found = nullptr;
        const bool over = IsOver(mask, MAP_MASK_WATER, &found);
        if (out && !*out && found)
            *out = found;
        return over;
    }
    bool IsInside(const SPlayArea& area) const
    {
        // The lower edges belong to the area and the upper ones do not: in an area from 0 to 480,
        // a circle of radius 10 fits at x = 10 but not at x = 470.
        if (Round)
            return Centre.x - Radius >= area.MinX && Centre.y - Radius >= area.MinY &&
                   Centre.x + Radius < area.MaxX && Centre.y + Radius < area.MaxY;
        return MinX >= area.MinX && MinY >= area.MinY && MaxX < area.MaxX && MaxY < area.MaxY;
    }
};

const char* PlacementRefusalName(ePlacementRefusal refusal)
{
    // Without a default case a compiler can warn when a new refusal has no name here; the return
    // after the switch answers for values outside the enumeration.
    switch (refusal)
    {
    case ePlacementRefusal::None:
        return "none";
    case ePlacementRefusal::PlayArea:
        return "play area";
    case ePlacementRefusal::Water:
        return "water";
    case ePlacementRefusal::Land:
        return "land";
    case ePlacementRefusal::Path:
        return "path";
    case ePlacementRefusal::OffPath:
        return "off path";
    case ePlacementRefusal::Blocked:
        return "blocked";
    case ePlacementRefusal::Crucible:
        return "crucible";
    case ePlacementRefusal::Overlap:
        return "overlap";
    }
    return "unknown";
}

CMap::CMap(CGameSystemPointers* systemPointers)
    : m_pSystemPointers(systemPointers), m_pProps(std::make_unique<CPropManager>())
{
    m_pProps->SetGameSystemPointers(systemPointers);
}

CMap::~CMap() = default;

// The files of a map share its folder's name: "pond" gives LevelFolder followed by "pond/pond",
// and an extension is added to that.
std::string CMap::LevelPath(const std::string& name)
{
    return LevelFolder + name + "/" + name;
}

// Goes through all parts even when one fails, and returns true only if each succeeded; after
// false, whatever did load stays in place. Without a path manager the result is false.
bool CMap::Load(const std::string& name, bool skipStartingTowers, const CVec2& offset, bool reverse,
                bool withOppositeDirection)
{
    m_Name = name;
    const std::string base = LevelPath(name);
    CPathManager* paths = m_pSystemPointers ? m_pSystemPointers->m_pPathManager : nullptr;
    const bool pathsOk = paths && paths->Load(base, offset, reverse, withOppositeDirection);
    const bool maskOk = CMapMaskHelper::Load(base + ".mask", m_Mask,
                                             m_pSystemPointers ? m_pSystemPointers->m_pFileIO : nullptr);
    if (maskOk)
        m_Mask.SetOffset(offset);
    const bool propsOk = m_pProps->Load(name, offset);
    // Needs the mask's offset, so it comes after SetOffset.
    m_PlayArea = GetPlayArea();
    bool definitionOk = true;
    // An exception from the definition ends only its own reading: the steps of LoadMapFile done
    // before it keep their effect, and Load returns false.
    try
    {
        LoadMapFile(base + ".map", skipStartingTowers, reverse, offset);
    }
    catch (const std::exception& problem)
    {
        SKY_LOG("Map file \"%s.map\" is malformed: %s", base.c_str(), problem.what());
        definitionOk = false;
    }
    return pathsOk && maskOk && propsOk && definitionOk;
}

void CMap::LoadMapFile(const std::string& path, bool skipStartingTowers, bool reverse, const CVec2& offset)
{
    CJSONWrapper json(m_pSystemPointers ? m_pSystemPointers->m_pFileIO : nullptr);
    const json_spirit::mObject definition = json.ReadObject(path, false);
    JSON_PropertyReader reader;
    // The reader is given a pointer, so definition has to outlive the calls below.
    reader.PropertyObject = &definition;
    LoadBossPath(reader);
    LoadModifiers(reader, reverse);
    reader.ReadIfPresent(m_Music, "Music");
    LoadEntryMarkers(reader);
    LoadEffects(reader);
    if (!skipStartingTowers)
        LoadStartingTowers(reader, offset);
}

void CMap::LoadBossPath(JSON_PropertyReader& reader)
{
    CPathManager* paths = m_pSystemPointers ? m_pSystemPointers->m_pPathManager : nullptr;
    if (!paths)
        return;
    int32_t bossSpawn = -1;
    CPath* bossPath = nullptr;
    // A BossSpawn that cannot be read falls back to the current spawn path like a missing one;
    // caught here, it does not stop the rest of the map file from loading.
    try
    {
        if (reader.ReadIfPresent(bossSpawn, "BossSpawn"))
            bossPath = paths->GetPath(bossSpawn, -1, true);
        else
            bossPath = paths->GetCurrentSpawnPath();
    }
    catch (const JSON_PropertyException&)
    {
        bossPath = paths->GetCurrentSpawnPath();
    }
    if (CPuffetManager* puffets = m_pSystemPointers->m_pPuffetManager)
        puffets->SetBossPath(bossPath);
}

void CMap::LoadModifiers(JSON_PropertyReader& reader, bool reverse)
{
    json_spirit::mArray modifiers;
    CPathManager* paths = m_pSystemPointers ? m_pSystemPointers->m_pPathManager : nullptr;
    if (!reader.ReadIfPresent(modifiers, "Modifiers") || !paths)
        return;
    const CPathModifierFactory factory(m_ModifierSeed);
    for (size_t i = 0; i < modifiers.size(); ++i)
    {
        // get_obj throws on a value of another type, which would end the reading of the whole map
        // file, so such an element is skipped.
        if (modifiers[i].type() != json_spirit::obj_type)
        {
            SKY_LOG("Map modifiers array element %d is not an object", static_cast<int32_t>(i));
            continue;
        }
        paths->AddModifier(factory.Create(modifiers[i].get_obj(), reverse));
    }
}

void CMap::LoadEntryMarkers(JSON_PropertyReader& reader)
{
    const auto readList = [&](const char* key, std::vector<SEntryMarker>& markers)
    {
        json_spirit::mArray list;
        const bool present = reader.ReadIfPresent(list, key);
        // Assigned even when the key is missing, so no markers of an earlier load are left.
        markers = ReadMarkerList(list, m_Mask.GetOffset());
        return present;
    };
    // The normal lists come first, since the fast-track lists may copy them.
    readList("entryMarkers", m_EntryMarkers);
    readList("reverseEntryMarkers", m_ReverseEntryMarkers);
    // Fast-track games show the normal arrows unless the map gives their own (an empty list too).
    if (!readList("FTentryMarkers", m_FTEntryMarkers))
        m_FTEntryMarkers = m_EntryMarkers;
    if (!readList("FTreverseEntryMarkers", m_FTReverseEntryMarkers))
        m_FTReverseEntryMarkers = m_ReverseEntryMarkers;
}

void CMap::LoadEffects(JSON_PropertyReader& reader)
{
    // Reset first, so a map that names no effects has none; the props are told in either case.
    m_Effects = 0;
    reader.ReadFlagsIfPresent(m_Effects, "Effects", &MapEffectNames(), 0);
    m_pProps->SetMapEffects(m_Effects);
}

void CMap::LoadStartingTowers(JSON_PropertyReader& reader, const CVec2& offset)
{
    json_spirit::mObject onNewGame;
    if (!reader.ReadIfPresent(onNewGame, "OnNewGame"))
        return;
    JSON_PropertyReader game;
    game.PropertyObject = &onNewGame;
    json_spirit::mArray towers;
    if (!game.ReadIfPresent(towers, "Towers"))
        return;
    JSON_PropertyReader list;
    list.PropertyArray = &towers;
    for (int32_t i = 0; i < static_cast<int32_t>(towers.size()); ++i)
        PlaceStartingTower(list, i, offset);
}

void CMap::PlaceStartingTower(JSON_PropertyReader& list, int32_t index, const CVec2& offset)
{
    json_spirit::mObject entry;
    list.ReadAt(entry, index);
    JSON_PropertyReader reader;
    reader.PropertyObject = &entry;
    std::string type;
    std::vector<double> position;
    std::vector<uint32_t> upgrades;
    reader.Read(type, "Type");
    reader.Read(position, "Position");
    reader.Read(upgrades, "Upgrades");
    // The first two elements are read below, so a shorter array has to stop here; further elements
    // are ignored.
    if (position.size() < 2)
    {
        SKY_LOG("Starting tower %d (%s) of map \"%s\" has no [x, y] position: skipped", index, type.c_str(),
                m_Name.c_str());
        return;
    }
    CTowerFactory* factory = m_pSystemPointers->m_pTowerFactory;
    CTowerManager* towers = m_pSystemPointers->m_pTowerManager;
    // Held by a unique_ptr, so a tower made while there is no tower manager is freed on the early
    // return.
    std::unique_ptr<CBaseTower> tower = factory ? factory->InstantiateByName(type + ".tower", 0) : nullptr;
    if (!tower || !towers)
    {
        SKY_LOG("Starting tower %d of map \"%s\": no \"%s.tower\" or no tower manager: skipped", index,
                m_Name.c_str(), type.c_str());
        return;
    }
    tower->SetXY(static_cast<float>(position[0]) + offset.x, static_cast<float>(position[1]) + offset.y);
    tower->m_CanBeSold = false;
    // The manager's all-towers list holds it from here on.
    CBaseTower* placed = tower.release();
    // One count for each of the two paths: [2, 1] gives two levels on path 0 and one on path 1. A
    // missing count is 0, and the first upgrade refused ends its path.
    for (uint32_t path = 0; path < 2; ++path)
    {
        const uint32_t count = path < upgrades.size() ? upgrades[path] : 0;
        for (uint32_t level = 0; level < count; ++level)
            if (!towers->UpgradeTower(placed, path, false))
                break;
    }
    placed->SetRangeColour(CRGBA(0, 0, 0, 64));
    towers->Add(placed);
    if (CAircraftManager* aircraft = m_pSystemPointers ? m_pSystemPointers->m_pAircraftManager : nullptr)
        aircraft->AddPlacedTowerAircraft(*placed);
}

float GetSideHudWidth()
{
    return SideHudWidthFor(*CScreenInfo::GetInstance());
}

float GetSideHudScale(float width)
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    if (!screen.hasInsets)
        return 1.0f;
    if (width <= 0.0f)
    {
        SKY_LOG("GetSideHudScale: width %f is not positive", static_cast<double>(width));
        return 1.0f;
    }
    // Half of the total inset is added to the width: 700 points in full, 600 usable and a width of
    // 50 give 1 + 50 / 50 = 2.
    return 1.0f + static_cast<float>(screen.fullWidth - screen.width) * 0.5f / width;
}

SPlayArea CMap::ComputePlayArea(const CScreenInfo& screen, float sideBackgroundWidth, float offsetX)
{
    const int32_t half = screen.width / 2;
    // The map's 480 by 320 points, centred across the screen: a width of 568 gives 44 to 524.
    SPlayArea area{static_cast<float>(half - HalfMapWidth), static_cast<float>(half + HalfMapWidth), 0.0f,
                   MapHeight};
    const bool sideHud = screen.tablet == 0 && static_cast<float>(screen.width) / screen.mapScale >=
                                                   static_cast<float>(screen.wideLayoutThreshold);
    if (!sideHud)
        return area;
    area.MinX = std::max(offsetX, 0.0f);
    // The room left beside the HUD, at most 480: a screen width of 568, a background of 150 and a
    // HUD width of 48 leave 466. MinX is added after the limit, so an offset of 44 gives 44 to
    // 510.
    area.MaxX =
        std::min(static_cast<float>(screen.width) - sideBackgroundWidth + SideHudWidthFor(screen), MapWidth) +
        area.MinX;
    return area;
}

SPlayArea CMap::GetPlayArea() const
{
    // Without the sprite (a headless game) the side HUD covers nothing; the error sprite's size
    // must not stand in for it.
    float sideBackgroundWidth = 0.0f;
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    if (textures && textures->SpriteExists(SideHudSheet, SideHudBackground))
        sideBackgroundWidth = textures->GetSpriteInfoPtr(SideHudSheet, SideHudBackground)->w;
    return ComputePlayArea(*CScreenInfo::GetInstance(), sideBackgroundWidth, m_Mask.GetOffset().x);
}

CVec2 CMap::ClampToPlayArea(const CVec2& point) const
{
    // std::clamp needs an upper bound no lower than the lower one; if the area is inverted, the
    // inner max makes the result the minimum edge.
    return {std::clamp(point.x, m_PlayArea.MinX, std::max(m_PlayArea.MinX, m_PlayArea.MaxX)),
            std::clamp(point.y, m_PlayArea.MinY, std::max(m_PlayArea.MinY, m_PlayArea.MaxY))};
}

// The circle rule of SFootprint::IsInside turned round, in positions not divided by the map scale:
// touching an upper edge already counts as outside.
bool CMap::IsOutsidePlayArea(const CVec2& centre, float radius) const
{
    return centre.x - radius < m_PlayArea.MinX || centre.y - radius < m_PlayArea.MinY ||
           centre.x + radius >= m_PlayArea.MaxX || centre.y + radius >= m_PlayArea.MaxY;
}

CMap::SFootprint CMap::FootprintOf(const CBaseTower& tower) const
{
    const STowerProperties& properties = tower.m_Properties;
    if (properties.UseRadiusPlacement)
        return SFootprint::Circle(tower.GetXY(), properties.PlacementRadius);
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    tower.GetPlacementRect(x, y, width, height);
    return SFootprint::Rect(x, x + width, y, y + height);
}

bool CMap::CanPlaceTower(const CBaseTower* tower, CMapMaskModifier** out) const
{
    return FindPlacementRefusal(tower, out) == ePlacementRefusal::None;
}

// The ground is judged before the other towers, so Overlap is reported only where the ground would
// do. A null tower is logged and refused as Blocked, and without a tower manager no overlap is
// looked for.
ePlacementRefusal CMap::FindPlacementRefusal(const CBaseTower* tower, CMapMaskModifier** out) const
{
    if (!tower)
    {
        SKY_LOG("CMap::CanPlaceTower: no tower");
        return ePlacementRefusal::Blocked;
    }
    const STowerProperties& properties = tower->m_Properties;
    const ePlacementRefusal refusal =
        CheckFootprint(FootprintOf(*tower), properties.CanBePlacedOnLand, properties.CanBePlacedInWater,
                       properties.CanBePlacedOnPath, out);
    if (refusal != ePlacementRefusal::None)
        return refusal;
    const CTowerManager* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerManager : nullptr;
    return towers && towers->OverlapsAnyTower(*tower) ? ePlacementRefusal::Overlap : ePlacementRefusal::None;
}

// Judges the ground only: towers already standing there are not tested for overlap, unlike in
// CanPlaceTower.
bool CMap::CanPlaceCircle(const CVec2& centre, bool canLand, bool canWater, bool onPath,
                          CMapMaskModifier** out, float radius) const
{
    return CheckFootprint(SFootprint::Circle(centre, radius), canLand, canWater, onPath, out) ==
           ePlacementRefusal::None;
}

bool CMap::CanPlaceRect(float minX, float maxX, float minY, float maxY, bool canLand, bool canWater,
                        bool onPath, CMapMaskModifier** out) const
{
    return CheckFootprint(SFootprint::Rect(minX, maxX, minY, maxY), canLand, canWater, onPath, out) ==
           ePlacementRefusal::None;
}

// Asks the mask for water without looking at the WaterToCrucible rule, so the caller has to know
// whether water counts as crucible. A null tower gives false.
bool CMap::IsTowerInCrucible(const CBaseTower* tower, CMapMaskModifier** out) const
{
    return tower && FootprintOf(*tower).IsOn(m_Mask, MAP_MASK_WATER, out);
}

// The tests run in a fixed order, and the first that fails names the refusal: path placement by
// itself, then play area, then water or crucible, then blocked cells.
ePlacementRefusal CMap::CheckFootprint(const SFootprint& shape, bool canLand, bool canWater, bool onPath,
                                       CMapMaskModifier** out) const
{
    // Path placement is settled by the track test alone; neither the play area nor blocked cells
    // are looked at.
    if (onPath)
        return shape.IsOver(m_Mask, MAP_MASK_TRACK, out) ? ePlacementRefusal::None
                                                         : ePlacementRefusal::OffPath;
    // Towers at home on land and water answer only to blocked cells here.
    if (!(canLand && canWater))
    {
        if (!shape.IsInside(m_PlayArea))
            return ePlacementRefusal::PlayArea;
        // With WaterToCrucible in force, water is judged by CheckCrucible alone. Otherwise a
        // water-only tower must be on water, and a land-only one must have none under it; a tower
        // allowed neither is refused as Land.
        const CGameRules* rules = m_pSystemPointers ? m_pSystemPointers->m_pGameRules : nullptr;
        if (rules && rules->WaterToCrucible)
        {
            const ePlacementRefusal crucible = CheckCrucible(shape, canLand, out);
            if (crucible != ePlacementRefusal::None)
                return crucible;
        }
        else if (canWater && !shape.IsOn(m_Mask, MAP_MASK_WATER, out))
            return ePlacementRefusal::Land;
        else if (canLand && shape.IsOverWater(m_Mask, out))
            return ePlacementRefusal::Water;
        else if (!canLand && !canWater)
            return ePlacementRefusal::Land;
    }
    // No out is passed from here on, so a modifier found by the water tests stays with the caller.
    if (!shape.IsOver(m_Mask, MAP_MASK_BLOCKED, nullptr))
        return ePlacementRefusal::None;
    // Lane cells are blocked too: name the lane.
    return shape.IsOver(m_Mask, MAP_MASK_TRACK, nullptr) ? ePlacementRefusal::Path
                                                         : ePlacementRefusal::Blocked;
}

// Called only once the game rules are known to be set, so m_pSystemPointers and m_pGameRules are
// used unchecked.
ePlacementRefusal CMap::CheckCrucible(const SFootprint& shape, bool canLand, CMapMaskModifier** out) const
{
    if (!canLand)
        return ePlacementRefusal::Crucible;
    if (shape.IsOn(m_Mask, MAP_MASK_WATER, out))
    {
        const CTowerManager* towers = m_pSystemPointers->m_pTowerManager;
        if (!towers)
            return ePlacementRefusal::None;
        const CGameRules& rules = *m_pSystemPointers->m_pGameRules;
        std::vector<CBaseTower*> nearby;
        towers->GetTowersInRange(nearby, shape.Centre.x, shape.Centre.y, rules.CrucibleRangeCheck);
        uint32_t marked = 0;
        // With a limit of 2, one marked tower in range still allows the placement and the second
        // refuses it; towers in range that are not marked do not count.
        for (const CBaseTower* tower : nearby)
            if (tower->m_IsInCrucible && ++marked >= rules.CrucibleLimit)
                return ePlacementRefusal::Crucible;
        return ePlacementRefusal::None;
    }
    // Reached when the footprint is not on the crucible: having some of it underneath is refused,
    // having none is fine.
    return shape.IsOverWater(m_Mask, out) ? ePlacementRefusal::Crucible : ePlacementRefusal::None;
}

void CMap::AddMaskModifier(CMapMaskModifier* modifier)
{
    if (modifier)
        m_Mask.AddModifier(modifier);
}

void CMap::RemoveMaskModifier(CMapMaskModifier* modifier)
{
    m_Mask.RemoveModifier(modifier);
}

void CMap::Update(const GameTime& time)
{
    m_pProps->Process(time);
}

// Separate methods let a caller draw other things between the layers; 16 is drawn together with 1,
// directly after it, and not after 8.
void CMap::DrawPropLayers1And16()
{
    m_pProps->Draw(1);
    m_pProps->Draw(16);
}

void CMap::DrawPropLayer2()
{
    m_pProps->Draw(2);
}

void CMap::DrawPropLayer4()
{
    m_pProps->Draw(4);
}

void CMap::DrawPropLayer8()
{
    m_pProps->Draw(8);
}
