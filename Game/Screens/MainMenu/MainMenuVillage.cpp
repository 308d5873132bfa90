// The village's scenery, scrolling, input and drawing.
#include "Game/Screens/MainMenu/MainMenuScreen_Phone.h"

#include "BaseApplication/Input.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/NewSashNotification.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Screens/GameSelect/QuickPlayPuffets.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/CompoundSpriteButton.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Render/RenderManager.h"
#include "Math/MathHelper.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace
{
constexpr const char* VillageArrowSprite = "main_menu_left_arrow";
constexpr const char* VillagePopSprite = "main_menu_pop";
constexpr const char* VillageQuickPlayIcon = "quick_play_icon";
constexpr uint8_t VillageArrowAlpha = 128;
// The nearest building shrinks this much while the middle of the screen is held.
constexpr float PressedBuildingScale = 0.98f;
// Far hills follow the village's rise this little while the opening lifts it.
constexpr float OpeningFarHillsRate = 0.025f;

constexpr const char* VillageTreeFiles[] = {"main_menu_trees_01.json", "main_menu_trees_02.json",
                                            "main_menu_trees_03.json"};
// Paired by index with VillageTreeFiles. The values are relative to the layer, which ApplyParallax
// later centres on the screen.
constexpr float VillageTreeX[] = {-161.0f, 202.0f, 539.0f};
// The values are offset, rate and wrap, in the order in which AddParallaxFromOptions and
// BuildClouds fill them.
constexpr SParallaxLayer VillageTreeParallax{0.0f, 0.5f, 1000.0f};
constexpr const char* VillageHilltopFiles[] = {"main_menu_hilltop_01.json", "main_menu_hilltop_02.json",
                                               "main_menu_hilltop_03.json", "main_menu_hilltop_04.json"};
// The four pieces stand 510 apart. The copy one wrap of 2032 further on starts at 1267, 502 after
// the last piece, so the seam is 8 tighter than the other gaps.
constexpr float VillageHilltopX[] = {-765.0f, -255.0f, 255.0f, 765.0f};
constexpr SParallaxLayer VillageHilltopParallax{0.0f, 0.7f, 2032.0f};

// Whether a screen point lies on the sprite's picture (a mirrored one included).
bool IsOnVillageSprite(const CSprite& sprite, CVec2 point)
{
    // Measured from the sprite's centre with the edges included: a sprite at x 100 that is 40 wide
    // takes 80 to 120. A negative width without fabs would match no point.
    return std::fabs(point.x - sprite.GetX()) <= std::fabs(sprite.GetScaledW()) / 2.0f &&
           std::fabs(point.y - sprite.GetY()) <= std::fabs(sprite.GetScaledH()) / 2.0f;
}

// Gives null when the sprite has no animation, the option is missing or it has another type, so a
// caller may read floatValue after a plain null check.
const SStageOption* FindVillageStageFloat(const CCompoundSprite& sprite, const char* name)
{
    const CAnimationSystem* animation = sprite.GetAnimation();
    const SStageOption* option = animation ? animation->FindOption(name) : nullptr;
    return option && option->type == STAGE_OPTION_FLOAT ? option : nullptr;
}
} // namespace

// Creates the layers first and registers their parallax afterwards, because the registration
// stores their raw addresses. The anchors come last, read from the path's own options.
void CMainMenuScreen_Phone::BuildScenery()
{
    const std::string folder = GetLayoutFolder();
    const auto compound = [&](const char* file, CVec2 at)
    {
        return std::make_unique<CCompoundSprite>(at, m_pTextureManager->LoadCompound(folder, file, false),
                                                 nullptr);
    };
    const auto row = [&](std::span<const char* const> files, std::span<const float> xs)
    {
        auto layer = std::make_unique<CBasePositionableObject>();
        // release() hands the piece over to its parent layer. DeleteVillage calls DestroyChildren
        // on that layer before it frees it.
        for (size_t i = 0; i < files.size(); ++i)
            compound(files[i], {xs[i], 0.0f}).release()->SetParent(layer.get());
        return layer;
    };
    const CVec2 centre{HalfWidth(), HalfHeight()};
    m_pSky = compound(SkyFile, centre);
    RestartAnimations(m_pSky.get(), true);
    m_pFarHills = compound(FarHillsFile, centre);
    m_pTrees = row(VillageTreeFiles, VillageTreeX);
    m_pHillBase = compound(HillBaseFile, centre);
    m_pHilltops = row(VillageHilltopFiles, VillageHilltopX);
    m_pPathDefinition = compound(PathFile, centre);
    // The path layer starts empty and gets no parallax entry: ScrollBy moves it in full step with
    // the village.
    m_pPathLayer = std::make_unique<CBasePositionableObject>();

    AddParallaxFromOptions(m_pSky.get());
    AddParallaxFromOptions(m_pFarHills.get());
    // Trees and hilltops are plain nodes without stage options of their own, so their rate and
    // wrap come from the constants above.
    AddParallax(m_pTrees.get(), VillageTreeParallax);
    AddParallaxFromOptions(m_pHillBase.get());
    AddParallax(m_pHilltops.get(), VillageHilltopParallax);
    m_Anchors = ReadAnchorPoints(m_pPathDefinition->GetAnimation()
                                     ? m_pPathDefinition->GetAnimation()->FindOption("AnchorPoints")
                                     : nullptr);
}

void CMainMenuScreen_Phone::BuildControls()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    // Centred on the screen, half its width and three quarters of its height. On a 1280 by 720
    // screen it spans x 320 to 960, which leaves the arrows at 64 and 1216 outside it.
    m_pCentralButton = std::make_unique<CColouredButton>(m_pInput, CentralButtonName, true, HalfWidth(),
                                                         HalfHeight(), w / 2.0f, 3.0f * h / 4.0f);
    m_pCentralButton->AddDelegate(TapDelegate());
    const auto arrow = [&](const char* name, float x)
    {
        auto button = std::make_unique<CSpriteButton>(
            m_pInput, name, m_pTextureManager->GetSpriteInfoPtr(GetMenuSheet(), VillageArrowSprite), true,
            MathHelper::Round(x), MathHelper::Round(h / 2.0f));
        button->SetAlpha(VillageArrowAlpha, CColouredQuad::AllCorners);
        button->AddDelegate(TapDelegate());
        return button;
    };
    m_pPreviousArrow = arrow(PreviousArrowName, 0.05f * w);
    m_pNextArrow = arrow(NextArrowName, 0.95f * w);
    // Both arrows share one left-pointing picture; the negative scale mirrors it for the right
    // side.
    m_pNextArrow->SetScaleX(-1.0f);
}

// Also called by ProcessQuickPlay once a button has popped, so it has to replace an existing
// button as well as make the first one.
void CMainMenuScreen_Phone::CreateQuickPlayButton()
{
    // Frees the old button before the new one is constructed. Assignment alone would keep both
    // alive while the constructor runs.
    m_pQuickPlay.reset();
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // The last argument is a random draw shifted right by one, so that a full 32-bit value still
    // fits a non-negative int32_t: 0xFFFFFFFF becomes 0x7FFFFFFF.
    m_pQuickPlay = std::make_unique<CQuickPlayPuffets>(
        m_pInput, QuickPlayName, m_pTransitions,
        m_pTextureManager->LoadCompound(GetLayoutFolder(), QuickPlayFile, false), nullptr, nullptr,
        m_pTextureManager->GetSpriteInfoPtr(GetMenuSheet(), VillagePopSprite),
        static_cast<int32_t>(m_CosmeticRandom.Next() >> 1));
    m_pQuickPlay->AttachIcon(new CSprite(
        m_pTextureManager->GetSpriteInfoPtr(SharedSheetName, VillageQuickPlayIcon), false, 0.0f, -5.0f));
    // A fixed distance from the bottom right corner: 1040, 560 on a 1280 by 720 screen.
    m_pQuickPlay->SetXY(static_cast<float>(screen.width - 240), static_cast<float>(screen.height - 160));
    m_pQuickPlay->AddDelegate(TapDelegate());
    m_pQuickPlay->SnapOut();
}

// A missing or non-float option falls back to a rate of 0 or to DefaultParallaxWrap, so a layout
// file may leave out either one.
void CMainMenuScreen_Phone::AddParallaxFromOptions(CCompoundSprite* sprite)
{
    const SStageOption* rate = FindVillageStageFloat(*sprite, "ScrollRate");
    const SStageOption* wrap = FindVillageStageFloat(*sprite, "WrapAt");
    AddParallax(sprite,
                {0.0f, rate ? rate->floatValue : 0.0f, wrap ? wrap->floatValue : DefaultParallaxWrap});
}

// An object that is already listed has its settings replaced, which keeps one entry per object.
// The list does not own the objects, so entries must go when the objects do.
void CMainMenuScreen_Phone::AddParallax(CBasePositionableObject* object, const SParallaxLayer& parallax)
{
    if (SScenery* scenery = FindScenery(object))
        scenery->parallax = parallax;
    else
        m_Scenery.push_back({object, parallax});
}

// One search by address serves both FindScenery overloads: a const list yields a pointer to const,
// a mutable list a pointer through which the offset can be changed.
template <typename Scenery>
auto* CMainMenuScreen_Phone::FindIn(Scenery& scenery, const CBasePositionableObject* object)
{
    const auto found = std::find_if(scenery.begin(), scenery.end(),
                                    [object](const SScenery& layer) { return layer.object == object; });
    return found == scenery.end() ? nullptr : &*found;
}

CMainMenuScreen_Phone::SScenery* CMainMenuScreen_Phone::FindScenery(const CBasePositionableObject* object)
{
    return FindIn(m_Scenery, object);
}

const CMainMenuScreen_Phone::SScenery*
CMainMenuScreen_Phone::FindScenery(const CBasePositionableObject* object) const
{
    return FindIn(m_Scenery, object);
}

float CMainMenuScreen_Phone::GetWrap(const CBasePositionableObject* layer) const
{
    const SScenery* scenery = FindScenery(layer);
    return scenery ? scenery->parallax.wrap : 0.0f;
}

// A layer without a parallax entry stays in the middle of the screen. A dx of 0 places a layer
// without scrolling it, as BuildClouds does.
void CMainMenuScreen_Phone::ApplyParallax(CBasePositionableObject* object, float dx)
{
    SScenery* scenery = FindScenery(object);
    if (!scenery)
    {
        object->SetX(HalfWidth());
        return;
    }
    // The offset lives in the entry from call to call, and x is worked out afresh from it, so the
    // object's own x never serves as input.
    ApplyParallaxStep(scenery->parallax, dx);
    object->SetX(HalfWidth() + scenery->parallax.offset);
}

// Needs the buildings in place already, because the wrap distance is measured from their
// positions.
void CMainMenuScreen_Phone::BuildClouds()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // One wrap of the clouds spans the village: as far as from the first building to one past the last.
    float wrap = 0.0f;
    if (m_Buildings.size() >= 2)
    {
        const float first = m_Buildings.front()->GetX();
        // Buildings at 0, 500 and 1000 give 1000 + 500 = 1500. The gap between the first two
        // stands in for the gap from the last building back to the first. With fewer than two
        // buildings the wrap stays 0.
        wrap = (m_Buildings.back()->GetX() - first) + (m_Buildings[1]->GetX() - first);
    }
    for (int32_t i = 0; i < CloudCount; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "cloud_0%d", static_cast<int>(m_CosmeticRandom.Next() % 4 + 1));
        const float x = MathHelper::Lerp(0.0f, static_cast<float>(screen.width), m_CosmeticRandom.NextUnit());
        // Keeps the clouds within the top fifth of the screen.
        const float y =
            MathHelper::Lerp(0.0f, 0.2f * static_cast<float>(screen.height), m_CosmeticRandom.NextUnit());
        auto cloud =
            std::make_unique<CSprite>(m_pTextureManager->GetSpriteInfoPtr(GetMenuSheet(), name), false, x, y);
        // z keeps the cloud's own height; the village's rise is added to it.
        cloud->SetZ(y);
        cloud->SetScale(2.0f, 2.0f);
        const float rate = MathHelper::Lerp(0.4f, 0.45f, m_CosmeticRandom.NextUnit());
        const float slot = wrap / static_cast<float>(CloudCount);
        // Gives each cloud a slot of its own and jitters it by up to half a slot either way, so
        // the clouds look random but do not all bunch up. With slots of 300, cloud 2 lands between
        // 450 and 750.
        const float offset = slot * static_cast<float>(i) +
                             MathHelper::Lerp(-slot / 2.0f, slot / 2.0f, m_CosmeticRandom.NextUnit());
        AddParallax(cloud.get(), {offset, rate, wrap});
        ApplyParallax(cloud.get(), 0.0f);
        // Moving the unique_ptr leaves the sprite at the same address, so the pointer registered
        // with AddParallax stays valid.
        m_Clouds.push_back(std::move(cloud));
    }
}

// Caches where each building's centre is on the screen. The nearest-building search, the dip, the
// glide and the drawing all read this cache, so it must be refreshed whenever the village layer
// moves. m_ScreenX needs an element for each building.
void CMainMenuScreen_Phone::UpdateScreenPositions()
{
    const float x = m_VillageLayer.GetX();
    for (size_t i = 0; i < m_Buildings.size(); ++i)
        m_ScreenX[i] = x + m_Buildings[i]->GetX();
}

// Moves the whole scene by dx: the village and its path in full, the other layers through their
// parallax. Drags and glides both come through here, which keeps the layers in step.
void CMainMenuScreen_Phone::ScrollBy(float dx)
{
    // Without a village only the scenery is placed.
    if (!HasVillage())
        dx = 0.0f;
    float x = m_VillageLayer.GetX();
    WrapScroll(x, m_SnapTarget, dx, m_VillageWidth, static_cast<int32_t>(m_Buildings.size()));
    m_VillageLayer.SetX(x);
    m_pPathLayer->SetX(x + HalfWidth());
    // Placing the scenery without a village must not overwrite the saved position.
    if (HasVillage())
        SetSavedScrollX(x);
    for (CBasePositionableObject* layer :
         {static_cast<CBasePositionableObject*>(m_pSky.get()),
          static_cast<CBasePositionableObject*>(m_pFarHills.get()), m_pTrees.get(),
          static_cast<CBasePositionableObject*>(m_pHillBase.get()), m_pHilltops.get()})
        ApplyParallax(layer, dx);
    for (const std::unique_ptr<CSprite>& cloud : m_Clouds)
        ApplyParallax(cloud.get(), dx);
    // The order matters: the village's height is worked out from the screen positions refreshed
    // here.
    UpdateScreenPositions();
    UpdateVillageHeight();
}

// Works on the cached screen positions. The index may name a wrapped copy outside the list, so
// callers pass it through WrapBuildingIndex before they index with it.
SNearestBuilding CMainMenuScreen_Phone::FindNearestBuilding(float x) const
{
    return ::FindNearestBuilding(m_ScreenX, m_VillageWidth, x);
}

void CMainMenuScreen_Phone::UpdateVillageHeight()
{
    // When there is no dip to apply, the layers keep the height they have.
    if (const std::optional<float> dip = VillageDip(m_ScreenX, m_PlaceY, m_VillageWidth, HalfWidth()))
        PositionLayers(false, false, *dip);
}

// Shifts the layers vertically by dip, and the sky not at all. With a middle of 360 and a dip of
// 100, the trees at their own rate of 0.5 go to 410. With fixedRates they go to 460 and the far
// hills to 362.5.
void CMainMenuScreen_Phone::PositionLayers(bool skipClouds, bool fixedRates, float dip)
{
    const auto rateOf = [&](const CBasePositionableObject* layer, float fixed)
    {
        const SScenery* scenery = FindScenery(layer);
        return fixedRates ? fixed : (scenery ? scenery->parallax.rate : 0.0f);
    };
    const float middle = HalfHeight();
    m_VillageLayer.SetY(dip);
    m_pPathLayer->SetY(middle + dip);
    m_pFarHills->SetY(middle + dip * rateOf(m_pFarHills.get(), OpeningFarHillsRate));
    m_pTrees->SetY(middle + dip * rateOf(m_pTrees.get(), 1.0f));
    m_pHilltops->SetY(middle + dip);
    m_pHillBase->SetY(middle + dip);
    if (skipClouds)
        return;
    // Starts from the stored z on each call, so repeated calls do not add up.
    for (const std::unique_ptr<CSprite>& cloud : m_Clouds)
        cloud->SetY(cloud->GetZ() + dip * rateOf(cloud.get(), 1.0f));
}

// Takes one step of the glide towards m_SnapTarget and ends the glide when SnapStep has no step
// left to give.
void CMainMenuScreen_Phone::StepSnap(float dt)
{
    const int32_t count = static_cast<int32_t>(m_Buildings.size());
    if (count == 0)
    {
        m_bSnapping = false;
        return;
    }
    // The target may lie outside the list, meaning a copy beyond either end. With five buildings,
    // target 5 is building 0 one village width to the right, and -1 is building 4 one width to the
    // left. The glide thus carries on in its direction instead of running back across the village.
    float target = m_ScreenX[WrapBuildingIndex(m_SnapTarget, count)];
    if (m_SnapTarget < 0)
        target -= m_VillageWidth;
    else if (m_SnapTarget >= count)
        target += m_VillageWidth;
    // The distance is what the village must still move: a target at 900 with the middle at 640
    // gives -260, a scroll to the left.
    if (const std::optional<float> step = SnapStep(HalfWidth() - target, dt))
        ScrollBy(*step);
    else
        m_bSnapping = false;
}

// Only sets the glide up; StepSnap does the moving. The target need not be a valid list index,
// since StepSnap wraps it.
void CMainMenuScreen_Phone::SnapTo(int32_t target)
{
    m_SnapTarget = target;
    m_bSnapping = true;
}

std::optional<float> CMainMenuScreen_Phone::WrappedCopyShift(const CBasePositionableObject* object) const
{
    const SScenery* scenery = FindScenery(object);
    if (!scenery)
        return std::nullopt;
    // The copy goes on the side the layer has moved away from: with a wrap of 1000, a layer at
    // -200 gets its copy at 800.
    return object->GetX() < 0.0f ? scenery->parallax.wrap : -scenery->parallax.wrap;
}

// The second draw fills the part of the screen that the layer has scrolled off. An object without
// a parallax entry is drawn once.
void CMainMenuScreen_Phone::DrawWrapped(CBasePositionableObject* object)
{
    DrawShifted(object, 0.0f);
    if (const std::optional<float> shift = WrappedCopyShift(object))
        DrawShifted(object, *shift);
}

namespace
{
// The screen areas the sprites under a node draw fully opaque, moved dx along.
void AddOpaqueAreas(const CBasePositionableObject& node, float dx, SOpaqueAreas& opaque)
{
    for (const CBasePositionableObject& child : node.GetChildren())
    {
        // Skips everything below a hidden child too, since the recursion comes after this test.
        if (!child.IsVisible())
            continue;
        // Asking for the area brings the sprite's placement up to date, as drawing it would.
        if (auto* sprite = dynamic_cast<CSprite*>(const_cast<CBasePositionableObject*>(&child)))
            if (const std::optional<CollisionDetection::SRectBounds> area = sprite->OpaqueScreenArea())
                opaque.Add({area->minX + dx, area->maxX + dx, area->minY, area->maxY});
        AddOpaqueAreas(child, dx, opaque);
    }
}
} // namespace

SOpaqueAreas CMainMenuScreen_Phone::OpaqueAreas(CBasePositionableObject* layer) const
{
    SOpaqueAreas opaque;
    if (!layer->IsVisible())
        return opaque;
    AddOpaqueAreas(*layer, 0.0f, opaque);
    // Adds the areas of the copy that DrawWrapped also draws. The count is taken before the loop
    // because Add raises it; reading it live would make copies of the copies.
    if (const std::optional<float> shift = WrappedCopyShift(layer))
        for (size_t i = 0, count = opaque.count; i < count; ++i)
        {
            const CollisionDetection::SRectBounds& area = opaque.areas[i];
            opaque.Add({area.minX + *shift, area.maxX + *shift, area.minY, area.maxY});
        }
    return opaque;
}

const CSprite* CMainMenuScreen_Phone::FindGround() const
{
    // The ground is the hill base's widest picture: an opaque fill that runs along the village.
    const CSprite* ground = nullptr;
    for (uint32_t i = 0; i < m_pHillBase->GetActorCount(); ++i)
        if (const CSprite* actor = m_pHillBase->GetActor(i);
            actor && (!ground || std::fabs(actor->GetScaledW()) > std::fabs(ground->GetScaledW())))
            ground = actor;
    // A hidden ground gives null; the next widest picture is not tried in its place.
    return ground && ground->IsVisible() ? ground : nullptr;
}

// The y from which the ground fills the full width of the view. The view's bottom edge is returned
// when the ground is missing, hidden or too short to reach both sides, which means that it covers
// nothing.
float CMainMenuScreen_Phone::GroundTop(const CollisionDetection::SRectBounds& view) const
{
    const CSprite* ground = FindGround();
    if (!ground)
        return view.maxY;
    const float x = m_pHillBase->GetX();
    const bool spansView = x + ground->GetMinX() <= view.minX && x + ground->GetMaxX() >= view.maxX;
    return spansView ? m_pHillBase->GetY() + ground->GetMinY() : view.maxY;
}

// Finds how far down the sky can still be seen above bottom, given the opaque rows of the far
// hills.
float CMainMenuScreen_Phone::SkyBottom(const CollisionDetection::SRectBounds& view, float bottom) const
{
    SOpaqueAreas farHills = OpaqueAreas(m_pFarHills.get());
    // Only what is drawn of them hides the sky: nothing of them is drawn below the bottom.
    for (size_t i = 0; i < farHills.count; ++i)
        farHills.areas[i].maxY = std::min(farHills.areas[i].maxY, bottom);
    const std::optional<SRowRun> covered =
        LongestCoveredRun(farHills, {view.minX, view.maxX, view.minY, bottom});
    // The covered rows count only if they reach the bottom, since otherwise sky would show beneath
    // them. With a bottom of 700, rows 400 to 700 give 400, while rows 300 to 600 leave the answer
    // at 700.
    return covered && covered->bottom >= bottom ? covered->top : bottom;
}

// Finds the rows of ground that the hilltops hide completely, or nothing if the hill base has to
// be drawn in one piece.
std::optional<SRowRun>
CMainMenuScreen_Phone::GroundBeneathHilltops(const CollisionDetection::SRectBounds& view) const
{
    const CSprite* ground = FindGround();
    const float groundTop = GroundTop(view);
    // The ground is cut only as a fill is, and every other picture of the hill base must lie below the cut,
    // where it is drawn once.
    if (!ground || groundTop >= view.maxY || !ground->GetSpriteInfo() ||
        std::fabs(ground->GetScaledW()) < FillStretch * ground->GetSpriteInfo()->frameWidth)
        return std::nullopt;
    const std::optional<SRowRun> covered = LongestCoveredRun(OpaqueAreas(m_pHilltops.get()), view);
    if (!covered || covered->top <= groundTop)
        return std::nullopt;
    // With rows 500 to 600 hidden, a picture whose top is at 580 would lose a part or be drawn in
    // both passes, so it prevents the cut. One that starts at 600 falls wholly in the lower pass.
    for (uint32_t i = 0; i < m_pHillBase->GetActorCount(); ++i)
        if (const CSprite* actor = m_pHillBase->GetActor(i);
            actor && actor != ground && actor->IsVisible() &&
            m_pHillBase->GetY() + actor->GetMinY() < covered->bottom)
            return std::nullopt;
    return covered;
}

void CMainMenuScreen_Phone::DrawHillBase(const CollisionDetection::SRectBounds& view)
{
    // The hilltops are drawn over the hill base: where their opaque rows cross the view, its ground is cut
    // around them, drawn above and below.
    const std::optional<SRowRun> hidden = GroundBeneathHilltops(view);
    if (!hidden)
    {
        m_pHillBase->Draw(true);
        return;
    }
    {
        // With a view from 0 to 720 and rows 500 to 600 hidden, the passes cover 0 to 500 and 600
        // to 720. The braces end this scope before the next one opens, so the two limits are never
        // in force together.
        const CCullScope above({view.minX, view.maxX, view.minY, hidden->top});
        m_pHillBase->Draw(true);
    }
    const CCullScope below({view.minX, view.maxX, hidden->bottom, view.maxY});
    m_pHillBase->Draw(true);
}

void CMainMenuScreen_Phone::DrawBuildings()
{
    m_VillageLayer.UpdateMatrix(false);
    const float right = static_cast<float>(CScreenInfo::GetInstance()->width) + CullMargin;
    // Runs backwards, so building 0 is drawn last and lies over its neighbours where they overlap.
    // The test before the decrement also copes with an empty list.
    for (size_t i = m_Buildings.size(); i-- > 0;)
    {
        CCompoundSpriteButton& building = *m_Buildings[i];
        const float x = building.GetX();
        float left = m_ScreenX[i] - building.GetHalfW();
        float shift = 0.0f;
        // A building wholly off one side is tried one village width over: in a village 3000 wide,
        // a left edge at 2900 becomes -100 and the building shows at the left of the screen.
        if (left > right)
            shift = -m_VillageWidth;
        else if (left + building.GetScaledW() < -CullMargin)
            shift = m_VillageWidth;
        left += shift;
        if (left < right && left + building.GetScaledW() >= -CullMargin)
        {
            building.SetX(x + shift);
            building.Draw(true);
            // The shift is for drawing alone. Left in place, it would corrupt the positions that
            // UpdateScreenPositions reads.
            building.SetX(x);
        }
    }
}

// Handles the first touch: buttons first, then dragging while it is held, then the glide when it
// is lifted.
void CMainMenuScreen_Phone::ProcessVillageInput(const GameTime& time)
{
    // Once the quick play button has popped, the village ignores touches until ProcessQuickPlay
    // has replaced the button.
    if (m_pQuickPlay && (m_pQuickPlay->HasPopped() || m_pQuickPlay->IsPopFinished()))
        return;
    const bool held = m_pInput->TouchHasFlags(0, TOUCH_DOWN);
    const bool released = m_pInput->TouchHasFlags(0, TOUCH_ENDED);
    const CVec2 start = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN));
    const CVec2 now = ToVec2(m_pInput->GetTouchPosition(0, held ? TOUCH_SAMPLE_CURRENT : TOUCH_SAMPLE_ENDED));
    // Judged by where the touch began, so a finger that slides off an arrow still does not drag
    // the village.
    const bool onArrow =
        held && (IsOnVillageSprite(*m_pPreviousArrow, start) || IsOnVillageSprite(*m_pNextArrow, start));
    // A finger that lands on a gliding village catches it: lifting that finger opens nothing.
    if (m_pInput->TouchHasFlags(0, TOUCH_BEGAN))
        m_bTouchCaughtGlide = m_bSnapping;
    // A touch that has travelled is a drag and must not press buttons. Skipping the pass also
    // leaves m_NearestIndex as it was before the drag, which the release code below relies on.
    if (!(held || released) || onArrow || !HasTravelled(start, now))
        ProcessButtonPass(time);
    // Cleared after the button pass, so that a tap handled there still finds the flag set if it
    // reaches OpenCentralBuilding.
    if (released)
        m_bTouchCaughtGlide = false;
    if (!HasVillage())
        return;

    if (held && !onArrow)
    {
        m_bSnapping = false;
        // On the first frame of a touch, m_LastTouch still holds the previous touch's position,
        // and scrolling by the difference would make the village jump.
        if (!m_pInput->TouchHasFlags(0, TOUCH_BEGAN))
            ScrollBy(now.x - m_LastTouch.x);
        m_LastTouch = now;
    }
    else if (released && !m_bSnapping)
    {
        // Reached only when no glide is running, so a glide that the button pass has just started
        // keeps its target.
        const int32_t count = static_cast<int32_t>(m_Buildings.size());
        const int32_t nearestAtPass = WrapBuildingIndex(m_NearestIndex, count);
        SnapTo(FindNearestBuilding(HalfWidth()).index);
        // A quick release carries the village one building further, unless the finger already brought another
        // building to the middle. Buildings are compared, not their copies: a drag that wraps the village
        // finds building 0's copy where building 0 was.
        if (WrapBuildingIndex(m_SnapTarget, count) == nearestAtPass)
        {
            // Adding the frame time lengthens a very short touch, so its speed is not overstated.
            // Began at 2.00, ended at 2.18 with a frame of 0.02 makes 0.2 seconds; a move of 100
            // is then a speed of 500, positive to the right.
            const double seconds = m_pInput->GetTouchTime(0, TOUCH_SAMPLE_ENDED) + time.deltaSeconds -
                                   m_pInput->GetTouchTime(0, TOUCH_SAMPLE_BEGAN);
            m_SnapTarget = FlickTarget(m_SnapTarget, static_cast<float>((now.x - start.x) / seconds));
        }
        // Comes last because the touch times are read from the input just above.
        m_pInput->Reset();
    }
}

// Runs the controls, then refreshes m_NearestIndex and the buildings' sizes.
void CMainMenuScreen_Phone::ProcessButtonPass(const GameTime& time)
{
    m_pCentralButton->UpdateMatrixRecursive();
    m_pCentralButton->ProcessRecursive(time);
    // The touch areas before the button beneath them, as a pass over the tree goes.
    for (const SSubItemButton& item : m_SubItems)
        item.button->ProcessInput();
    m_pCentralButton->ProcessInput();
    m_pPreviousArrow->ProcessInput();
    m_pNextArrow->ProcessInput();
    if (m_pQuickPlay)
        m_pQuickPlay->ProcessInput();
    for (CPlayerCurrencyButton* button : {m_pZedezoMoneyButton.get(), m_pTokensButton.get()})
        if (button)
            button->ProcessInput();
    m_NearestIndex = FindNearestBuilding(HalfWidth()).index;
    const int32_t count = static_cast<int32_t>(m_Buildings.size());
    // -1 matches no building, so the loop below also returns a building to full size once the
    // press ends.
    const int32_t pressed =
        m_pCentralButton->IsPressedLookApplied() ? WrapBuildingIndex(m_NearestIndex, count) : -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const float scale = i == pressed ? PressedBuildingScale : 1.0f;
        m_Buildings[i]->SetScale(scale, scale);
    }
}

// Reacts when the building nearest the middle is no longer the current one: hides the old title
// and reveals the new building's sash. m_CurrentIndex is left unchanged, so this can run again on
// later calls, hence the two guards.
void CMainMenuScreen_Phone::ProcessCentring()
{
    if (m_Buildings.empty())
        return;
    const int32_t nearest = WrapBuildingIndex(m_NearestIndex, static_cast<int32_t>(m_Buildings.size()));
    if (nearest == m_CurrentIndex)
        return;
    // Once: a second Hide would start the shrinking letters again.
    if (!m_bTitleHiding)
        m_Titles[m_CurrentIndex]->Hide();
    m_bTitleHiding = true;
    const std::string& name = m_Buildings[nearest]->GetName();
    CNewSashNotification* sash = name == GameSelectionName      ? m_pGameSelectionSash
                                 : name == "TowerInfoScreen"    ? m_pTowerInfoSash
                                 : name == "SpecialAgentScreen" ? m_pAgentSash
                                                                : nullptr;
    if (sash && sash->IsWaitingToReveal())
        sash->PlayReveal(0.0f);
}

void CMainMenuScreen_Phone::ProcessQuickPlay()
{
    if (!m_pQuickPlay || m_Buildings.empty())
        return;
    // While a child screen is open the button is left where it is.
    if (!HasOpenChild())
    {
        if (WrapBuildingIndex(m_NearestIndex, static_cast<int32_t>(m_Buildings.size())) == 0)
            m_pQuickPlay->SlideOut();
        else
            m_pQuickPlay->SlideIn();
    }
    // The visibility test makes this happen once per button: it is hidden before the screen opens,
    // and a fresh button then takes its place.
    if (m_pQuickPlay->IsPopFinished() && m_pQuickPlay->IsVisible())
    {
        m_pQuickPlay->SetVisible(false);
        OpenChildScreen(this, m_Buildings.front()->GetName(), m_pSystemPointers, nullptr, 0, -1.0f);
        CreateQuickPlayButton();
    }
}

// Opens nothing while the village glides or when the touch had caught a glide, as the building in
// the middle may not be the one the player meant. The nearest building is looked up anew, because
// m_NearestIndex dates from the last button pass.
void CMainMenuScreen_Phone::OpenCentralBuilding()
{
    if (m_Buildings.empty() || m_bSnapping || m_bTouchCaughtGlide)
        return;
    const int32_t index =
        WrapBuildingIndex(FindNearestBuilding(HalfWidth()).index, static_cast<int32_t>(m_Buildings.size()));
    OpenBuilding(m_Buildings[index].get());
}

void CMainMenuScreen_Phone::DeleteVillage()
{
    // Takes the owner by reference and leaves it null, so deleting a village that was never built,
    // or was already deleted, does no harm here.
    const auto destroy = [](auto& owner)
    {
        if (owner)
            owner->DestroyChildren();
        owner.reset();
    };
    destroy(m_pSky);
    destroy(m_pFarHills);
    destroy(m_pHillBase);
    destroy(m_pPathDefinition);
    m_pQuickPlay.reset();
    destroy(m_pHilltops);
    destroy(m_pPathLayer);
    destroy(m_pTrees);
    m_pPreviousArrow.reset();
    m_pNextArrow.reset();
    m_SubItems.clear();
    destroy(m_pCentralButton);
    // Plain pointers that own nothing, reset so that they do not outlive the village's objects.
    m_pGameSelectionSash = m_pTowerInfoSash = m_pAgentSash = nullptr;
    for (std::unique_ptr<CCompoundSpriteButton>& building : m_Buildings)
        destroy(building);
    m_Buildings.clear();
    m_Titles.clear();
    m_Clouds.clear();
    // The entries hold bare addresses of the layers and clouds freed above. A later object at the
    // same address would otherwise be taken for an old one by FindScenery.
    m_Scenery.clear();
    // The positions are indexed by building, so they are emptied together with the building list.
    m_ScreenX.clear();
    m_PlaceY.clear();
    m_Anchors.clear();
    m_VillageWidth = 0.0f;
    m_pUpgradeShopBuilding = nullptr;
}
