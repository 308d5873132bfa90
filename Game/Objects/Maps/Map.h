#pragma once

#include "Game/Objects/Maps/Masks/MapMask.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBaseTower;
class CMapMaskModifier;
class CPropManager;
class CScreenInfo;
class JSON_PropertyReader;
struct GameTime;

// An arrow showing where puffets enter; the position includes the map offset.
struct SEntryMarker
{
    CVec2 Position;
    float Angle = 0.0f;

    bool operator==(const SEntryMarker&) const = default;
};

// Why a footprint may not stand where it is, the first rule it breaks.
enum class ePlacementRefusal
{
    None,
    PlayArea, // reaches out of the play area
    Water,    // a land tower over water
    Land,     // a water tower not wholly on water
    Path,     // over the lane (whose cells are blocked too)
    OffPath,  // a tower that stands on the lane does not touch it
    Blocked,  // over a blocked cell
    Crucible, // crosses the crucible area's border, or the area holds its limit of towers nearby
    Overlap,  // overlaps another tower
};

// The word the harness prints for a refusal: "play area", "water", "path", ...
const char* PlacementRefusalName(ePlacementRefusal refusal);

// The map of the game being played: its files (path graph, placement mask, props and the map
// definition), its music, entry arrows, effect switches and starting towers, the rectangle
// towers may stand in, and the placement rules. The game screen makes one per game and
// publishes it in the registry. Map files are in map units (480 x 320); everything here is at
// its file position plus the map offset given to Load. Main thread only.
class CMap
{
public:
    static constexpr const char* LevelFolder = "Assets/JSON/LevelDefinitions/";
    static constexpr const char* DefaultMusic = "main.mp3";

    explicit CMap(CGameSystemPointers* systemPointers);
    ~CMap();
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    // The path graph (through the path manager), the mask at the offset, the props and the map
    // definition. True when the graph, the mask and the props loaded; every step runs even after
    // one failed. A malformed definition is logged with the file's name, the parts read before
    // the fault stay, and the answer is false.
    bool Load(const std::string& name, bool skipStartingTowers, const CVec2& offset, bool reverse,
              bool withOppositeDirection);
    // "Assets/JSON/LevelDefinitions/<name>/<name>", the files without their endings.
    static std::string LevelPath(const std::string& name);

    // The rectangle towers may stand in on the current screen.
    SPlayArea GetPlayArea() const;
    // The play area for a screen, the width of the side HUD's background sprite and the mask's
    // offset x.
    static SPlayArea ComputePlayArea(const CScreenInfo& screen, float sideBackgroundWidth, float offsetX);
    const SPlayArea& GetLoadedPlayArea() const { return m_PlayArea; }
    const CVec2& GetOffset() const { return m_Mask.GetOffset(); }
    CVec2 ClampToPlayArea(const CVec2& point) const;
    // The circle is not wholly inside the play area (positions unscaled).
    bool IsOutsidePlayArea(const CVec2& centre, float radius) const;

    // The tower's footprint passes the mask rules and overlaps no other tower. out, when given,
    // receives the mask modifier that decided a mask test.
    bool CanPlaceTower(const CBaseTower* tower, CMapMaskModifier** out) const;
    // The same rules naming the first one broken (None when the tower may stand there).
    ePlacementRefusal FindPlacementRefusal(const CBaseTower* tower, CMapMaskModifier** out) const;
    bool CanPlaceCircle(const CVec2& centre, bool canLand, bool canWater, bool onPath, CMapMaskModifier** out,
                        float radius) const;
    bool CanPlaceRect(float minX, float maxX, float minY, float maxY, bool canLand, bool canWater,
                      bool onPath, CMapMaskModifier** out) const;
    // The tower's footprint lies wholly on water cells (the crucible area) or in a water modifier.
    bool IsTowerInCrucible(const CBaseTower* tower, CMapMaskModifier** out) const;

    // Not owned: their creators remove them before deleting them.
    void AddMaskModifier(CMapMaskModifier* modifier);
    void RemoveMaskModifier(CMapMaskModifier* modifier);

    void Update(const GameTime& time);
    void DrawPropLayers1And16();
    void DrawPropLayer2();
    void DrawPropLayer4();
    void DrawPropLayer8();

    // The seed of the map's randomised path modifiers: the game's seed.
    void SetModifierSeed(uint32_t seed) { m_ModifierSeed = seed; }

    const std::string& GetName() const { return m_Name; }
    const std::string& GetMusic() const { return m_Music; }
    uint32_t GetEffects() const { return m_Effects; }
    const std::vector<SEntryMarker>& GetEntryMarkers() const { return m_EntryMarkers; }
    const std::vector<SEntryMarker>& GetReverseEntryMarkers() const { return m_ReverseEntryMarkers; }
    const std::vector<SEntryMarker>& GetFTEntryMarkers() const { return m_FTEntryMarkers; }
    const std::vector<SEntryMarker>& GetFTReverseEntryMarkers() const { return m_FTReverseEntryMarkers; }
    CMapMask& GetMask() { return m_Mask; }
    const CMapMask& GetMask() const { return m_Mask; }
    CPropManager& GetProps() { return *m_pProps; }

private:
    struct SFootprint;

    // Reads the definition; a malformed one throws the property reader's exceptions.
    void LoadMapFile(const std::string& path, bool skipStartingTowers, bool reverse, const CVec2& offset);
    void LoadBossPath(JSON_PropertyReader& reader);
    void LoadModifiers(JSON_PropertyReader& reader, bool reverse);
    void LoadEntryMarkers(JSON_PropertyReader& reader);
    void LoadEffects(JSON_PropertyReader& reader);
    void LoadStartingTowers(JSON_PropertyReader& reader, const CVec2& offset);
    // Short lists skip the tower, logged; a missing upgrade count is 0.
    void PlaceStartingTower(JSON_PropertyReader& list, int32_t index, const CVec2& offset);

    SFootprint FootprintOf(const CBaseTower& tower) const;
    ePlacementRefusal CheckFootprint(const SFootprint& shape, bool canLand, bool canWater, bool onPath,
                                     CMapMaskModifier** out) const;
    ePlacementRefusal CheckCrucible(const SFootprint& shape, bool canLand, CMapMaskModifier** out) const;

    std::string m_Name;
    std::string m_Music = DefaultMusic;
    CGameSystemPointers* m_pSystemPointers;
    std::unique_ptr<CPropManager> m_pProps;
    CMapMask m_Mask;
    SPlayArea m_PlayArea;
    std::vector<SEntryMarker> m_EntryMarkers;
    std::vector<SEntryMarker> m_ReverseEntryMarkers;
    std::vector<SEntryMarker> m_FTEntryMarkers;
    std::vector<SEntryMarker> m_FTReverseEntryMarkers;
    uint32_t m_Effects = 0;
    uint32_t m_ModifierSeed = 1; // until the game's seed is set: as the round factory's, never a clock
};

// Width of the side HUD's visible border on the current screen.
float GetSideHudWidth();
// Stretch of the side HUD background on screens with insets (1 without).
float GetSideHudScale(float width);
