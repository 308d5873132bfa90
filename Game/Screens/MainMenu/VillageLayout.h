#pragma once

#include "Math/CollisionDetection/CollisionDetection.h"
#include "Math/Vec2.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct SStageOption;

// The main menu village's geometry, kept apart from the scene objects so that its rules can be
// checked on plain numbers. The village is a row of buildings that repeats every W points; its
// scroll position X stays in (-W, 0].

// One scenery layer's horizontal drift: its offset from the screen centre, how much of the
// village's movement it follows and the distance after which its picture repeats.
struct SParallaxLayer
{
    float offset = 0.0f;
    float rate = 0.0f;
    float wrap = 0.0f;
};

// The wrap a layer gets when its stage does not say.
inline constexpr float DefaultParallaxWrap = 2032.0f;
// A path tile is this wide and carries two buildings.
inline constexpr float PathTileWidth = 466.0f;

// Moves the layer by dx times its rate, then wraps its offset once into (-wrap/2, wrap/2).
void ApplyParallaxStep(SParallaxLayer& layer, float dx);

// The (x, y) pairs of a stage's "AnchorPoints" list; an odd count drops its last number.
std::vector<CVec2> ReadAnchorPoints(const SStageOption* option);

// Where the buildings stand in the village layer, how wide one lap of the village is and how
// many path tiles it takes.
struct SVillageLayout
{
    std::vector<CVec2> places;
    float width = 0.0f;
    int32_t pathTiles = 0;
};

// Buildings go on the path's anchors in order, lap after lap: anchor 0 only for the first
// building, since the last anchor of a lap is anchor 0 of the next. Empty (logged) when the
// buildings cannot make a village: fewer than two, fewer than two anchors (three for an odd
// count), or a lap that does not run to the right.
std::optional<SVillageLayout> LayOutVillage(std::span<const CVec2> anchors, size_t buildings,
                                            int32_t screenWidth, int32_t screenHeight);

// Adds dx to the scroll position and wraps it into (-width, 0]; a snap target on a wrapped copy
// (-1 or the building count) moves to the building it copies when the village wraps that way.
void WrapScroll(float& x, int32_t& snapTarget, float dx, float width, int32_t buildings);

// The building nearest a screen x, with the signed distance from it to x. A later building wins
// a tie; the wrapped copies come last: index n (building 0 one lap right), then -1 (the last
// building one lap left). Index -1 and distance 1e37 without buildings.
struct SNearestBuilding
{
    int32_t index = -1;
    float distance = 1e37f;
};
SNearestBuilding FindNearestBuilding(std::span<const float> screenX, float width, float x);

// An index of -1..n brought into 0..n-1.
int32_t WrapBuildingIndex(int32_t index, int32_t buildings);

// How far the village moves up (never positive, y grows downward) so that the path at the screen
// centre stands as high as the higher of the two buildings around it; empty when no pair of
// neighbours (the last and the first across the wrap included) brackets the centre.
std::optional<float> VillageDip(std::span<const float> screenX, std::span<const float> screenY, float width,
                                float centre);

// A release carries the target one building on when the finger moved this fast, in points a second.
inline constexpr float FlickSpeed = 500.0f;
int32_t FlickTarget(int32_t target, float releaseSpeed);

// A touch that travelled this far (or further) from where it began is a drag, not a tap.
inline constexpr float DragDistance = 10.0f;
bool HasTravelled(CVec2 start, CVec2 now);

// One frame of the glide towards the centre: ten times the distance per second, never past it;
// empty once the building is within a point of the centre.
inline constexpr float SnapTolerance = 1.0f;
std::optional<float> SnapStep(float distance, float dt);

// A run of screen rows, from its top to the row past it.
struct SRowRun
{
    float top = 0.0f;
    float bottom = 0.0f;
};
// Screen areas drawn fully opaque, gathered without allocating: areas past its capacity are left
// out, which only lets them cover less.
struct SOpaqueAreas
{
    std::array<CollisionDetection::SRectBounds, 32> areas;
    size_t count = 0;

    void Add(const CollisionDetection::SRectBounds& area)
    {
        if (count < areas.size())
            areas[count++] = area;
    }
    std::span<const CollisionDetection::SRectBounds> Get() const { return {areas.data(), count}; }
};
// The longest run of the view's rows that the areas cover across the view's whole width: nothing
// drawn before them shows there. None when they cover no row.
std::optional<SRowRun> LongestCoveredRun(const SOpaqueAreas& opaque,
                                         const CollisionDetection::SRectBounds& view);
