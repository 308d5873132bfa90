/*
 * Works out the village's geometry on plain numbers: where buildings stand, how scrolling wraps,
 * which building is nearest and how the view glides to it. LayOutVillage finds the width of one
 * lap, and the scrolling and search functions take such a width to treat the row as a ring. A
 * building index may therefore lie one step outside the list until WrapScroll or WrapBuildingIndex
 * brings it back. LongestCoveredRun is separate and finds the rows that opaque areas hide. No
 * function keeps state between calls.
 */
#include "Game/Screens/MainMenu/VillageLayout.h"

#include "Graphics/Management/StageData.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

void ApplyParallaxStep(SParallaxLayer& layer, float dx)
{
    // With wrap 2032, offset 1010, rate 0.5 and dx 20, the offset reaches 1020, passes 1016 and
    // becomes -1012. There is one correction per call, so a step has to stay shorter than a wrap.
    layer.offset += dx * layer.rate;
    if (layer.offset >= layer.wrap / 2.0f)
        layer.offset -= layer.wrap;
    else if (layer.offset <= -layer.wrap / 2.0f)
        layer.offset += layer.wrap;
}

std::vector<CVec2> ReadAnchorPoints(const SStageOption* option)
{
    std::vector<CVec2> anchors;
    // The empty list makes LayOutVillage refuse the layout.
    if (!option || option->type != STAGE_OPTION_FLOAT_LIST)
        return anchors;
    const std::vector<float>& numbers = option->floatList;
    for (size_t i = 0; i + 1 < numbers.size(); i += 2)
        anchors.emplace_back(numbers[i], numbers[i + 1]);
    return anchors;
}

std::optional<SVillageLayout> LayOutVillage(std::span<const CVec2> anchors, size_t buildings,
                                            int32_t screenWidth, int32_t screenHeight)
{
    // An odd count needs a third anchor because the width below adds the gap between anchors 1 and
    // 2.
    const size_t anchorsNeeded = buildings % 2 == 1 ? 3 : 2;
    if (buildings < 2 || anchors.size() < anchorsNeeded)
    {
        SKY_LOG("The village needs two buildings and %d anchor points; it has %d and %d and is left empty",
                anchorsNeeded, buildings, anchors.size());
        return std::nullopt;
    }
    const size_t last = anchors.size() - 1;
    const float lap = anchors[last].x - anchors[0].x;
    // Halved as an integer: a width of 1025 gives 512.
    const float centreX = static_cast<float>(screenWidth / 2);
    const float centreY = static_cast<float>(screenHeight / 2);

    SVillageLayout layout;
    size_t anchor = 0;
    int32_t laps = 0;
    for (size_t i = 0; i < buildings; ++i)
    {
        // With anchors at x 0, 233 and 466 a lap is 466, and five buildings stand at 0, 233, 466,
        // 699 and 932 from the centre.
        layout.places.emplace_back(lap * static_cast<float>(laps) + centreX + anchors[anchor].x,
                                   centreY + anchors[anchor].y);
        if (anchor == last)
        {
            ++laps;
            anchor = 1;
        }
        else
            ++anchor;
    }
    // The last building still needs a gap before the first one's copy. For the five above: 932 +
    // 233, plus 233 for the odd count, is 1398, or three path tiles of 466.
    layout.width = (layout.places.back().x - layout.places.front().x) + (anchors[1].x - anchors[0].x);
    if (buildings % 2 == 1)
        layout.width += anchors[2].x - anchors[1].x;
    // Written as a negation so that NaN is refused too.
    if (!(layout.width > 0.0f) || !std::isfinite(layout.width))
    {
        SKY_LOG("The village's anchor points give it a width of %f; it is left empty", layout.width);
        return std::nullopt;
    }
    layout.pathTiles = static_cast<int32_t>((buildings + 1) / 2);
    return layout;
}

void WrapScroll(float& x, int32_t& snapTarget, float dx, float width, int32_t buildings)
{
    x += dx;
    // A width that is zero, negative or NaN leaves the position moved but unwrapped.
    if (!(width > 0.0f))
        return;
    // One remainder in place of a step per lap: a fling of many laps costs the same as one.
    if (x <= -width)
    {
        // With width 1000, -3200 becomes -200, and exactly -2000 becomes 0.
        x = std::fmod(x, width);
        if (x <= -width)
            x += width;
        if (snapTarget >= buildings)
            snapTarget -= buildings;
    }
    if (x > 0.0f)
    {
        // With width 1000, 250 becomes -750, while a whole number of laps stays at 0.
        x = std::fmod(x, width);
        if (x > 0.0f)
            x -= width;
        if (snapTarget < 0)
            snapTarget += buildings;
    }
}

SNearestBuilding FindNearestBuilding(std::span<const float> screenX, float width, float x)
{
    SNearestBuilding best;
    const auto consider = [&](float buildingX, int32_t index)
    {
        const float distance = x - buildingX;
        if (std::fabs(distance) <= std::fabs(best.distance))
            best = {index, distance};
    };
    const int32_t count = static_cast<int32_t>(screenX.size());
    for (int32_t i = 0; i < count; ++i)
        consider(screenX[i], i);
    if (count > 0)
    {
        // With buildings at 0, 300 and 600, width 900 and x 850, the copy at 900 wins with index 3
        // and distance -50, so the glide goes on across the wrap instead of back to 600.
        consider(screenX.front() + width, count);
        consider(screenX.back() - width, -1);
    }
    return best;
}

int32_t WrapBuildingIndex(int32_t index, int32_t buildings)
{
    if (buildings <= 0)
        return 0;
    // The remainder keeps the sign of index: -1 of 5 stays -1 and then becomes 4.
    const int32_t wrapped = index % buildings;
    return wrapped < 0 ? wrapped + buildings : wrapped;
}

std::optional<float> VillageDip(std::span<const float> screenX, std::span<const float> screenY, float width,
                                float centre)
{
    const size_t count = std::min(screenX.size(), screenY.size());
    if (count == 0)
        return std::nullopt;
    const auto dip = [&](float xa, float ya, float xb, float yb) -> std::optional<float>
    {
        // Open on the left, so a building exactly at the centre counts with the pair to its left.
        // Passing also proves xb > xa, so the division below has a divisor above zero.
        if (!(xa < centre && centre <= xb))
            return std::nullopt;
        const float t = (centre - xa) / (xb - xa);
        // Heights 100 and 140 with the centre halfway give 100 - 120 = -20.
        return std::min(ya, yb) - MathHelper::Lerp(ya, yb, t);
    };
    for (size_t i = 0; i + 1 < count; ++i)
        if (const std::optional<float> found = dip(screenX[i], screenY[i], screenX[i + 1], screenY[i + 1]))
            return found;
    const size_t last = count - 1;
    if (const std::optional<float> found = dip(screenX[last] - width, screenY[last], screenX[0], screenY[0]))
        return found;
    return dip(screenX[last], screenY[last], screenX[0] + width, screenY[0]);
}

int32_t FlickTarget(int32_t target, float releaseSpeed)
{
    // A fast move to the right goes one building back. The result may be -1 or the building count.
    if (releaseSpeed >= FlickSpeed)
        return target - 1;
    if (releaseSpeed <= -FlickSpeed)
        return target + 1;
    return target;
}

bool HasTravelled(CVec2 start, CVec2 now)
{
    return (now - start).LengthSquared() >= DragDistance * DragDistance;
}

std::optional<float> SnapStep(float distance, float dt)
{
    const double gap = std::fabs(static_cast<double>(distance));
    if (gap <= SnapTolerance)
        return std::nullopt;
    // Distance 50 moves 8 in 0.016 s; at 0.2 s the step of 100 is cut to 50.
    return static_cast<float>(std::clamp(10.0 * distance * dt, -gap, gap));
}

namespace
{
// Whether the areas (in order of their left edges) that span the rows [top, bottom) cover [minX, maxX]
// without a gap.
bool CoversRows(std::span<const CollisionDetection::SRectBounds> byLeft, float top, float bottom, float minX,
                float maxX)
{
    float reach = minX;
    for (const CollisionDetection::SRectBounds& area : byLeft)
    {
        // The areas are sorted by left edge, so once one starts past reach, no later one can fill
        // the gap.
        if (reach >= maxX || area.minX > reach)
            break;
        if (area.minY <= top && area.maxY >= bottom)
            reach = std::max(reach, area.maxX);
    }
    return reach >= maxX;
}
} // namespace

// Cuts the view at each area's top and bottom, so within a strip an area spans all rows or none,
// then joins neighbouring covered strips. Full-width areas over rows 20 to 60 and 60 to 90 give
// one run from 20 to 90.
std::optional<SRowRun> LongestCoveredRun(const SOpaqueAreas& opaque,
                                         const CollisionDetection::SRectBounds& view)
{
    SOpaqueAreas byLeft = opaque;
    const auto areas = byLeft.areas.begin();
    std::sort(areas, areas + static_cast<std::ptrdiff_t>(byLeft.count),
              [](const auto& a, const auto& b) { return a.minX < b.minX; });
    // Room for two edges from each area the array can hold, plus the view's own two.
    std::array<float, 2 * std::tuple_size_v<decltype(SOpaqueAreas::areas)> + 2> edges;
    size_t count = 0;
    edges[count++] = view.minY;
    edges[count++] = view.maxY;
    for (const CollisionDetection::SRectBounds& area : opaque.Get())
        for (float y : {area.minY, area.maxY})
            if (y > view.minY && y < view.maxY)
                edges[count++] = y;
    const auto end = edges.begin() + static_cast<std::ptrdiff_t>(count);
    std::sort(edges.begin(), end);
    // Equal edges would make strips without height.
    count = static_cast<size_t>(std::unique(edges.begin(), end) - edges.begin());
    std::optional<SRowRun> longest;
    std::optional<SRowRun> run;
    for (size_t i = 0; i + 1 < count; ++i)
    {
        if (!CoversRows(byLeft.Get(), edges[i], edges[i + 1], view.minX, view.maxX))
        {
            run.reset();
            continue;
        }
        if (!run)
            run = SRowRun{edges[i], edges[i]};
        run->bottom = edges[i + 1];
        // Strictly longer, so the upper of two equal runs is kept.
        if (!longest || run->bottom - run->top > longest->bottom - longest->top)
            longest = run;
    }
    return longest;
}
