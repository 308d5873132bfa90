#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Puffets/PuffetWorld.h"
#include "Game/Objects/Towers/BaseTower.h"

using TowerTargetingTest = PuffetWorld;

// Three puffets on the straight path (y 160): a Red furthest along at x 210, a Blue at x 200
// and a Pink, the strongest, furthest back at x 190. The tower stands at (200, 200), below
// them; an Arc tower faces up the screen (angle 0) or along the path (angle 90).
TEST_F(TowerTargetingTest, EachModePicksItsPuffet)
{
    DefineLine();
    CPuffet* red = Spawn("Red", 310.0f);
    CPuffet* blue = Spawn("Blue", 300.0f);
    CPuffet* pink = Spawn("Pink", 290.0f);
    manager.RebuildSpatialLists();
    CBaseTower tower(0);
    tower.SetSystemPointers(registry.get());
    tower.SetXY(200.0f, 200.0f);
    const CVec2 centre = tower.GetXY();
    const struct
    {
        const char* name;
        uint32_t mode;
        float range;
        float facing;
        float halfArc; // degrees
        CPuffet* expected;
    } cases[] = {
        {"first", TargetMode::First, 60.0f, 0.0f, 0.0f, red},
        {"last", TargetMode::Last, 60.0f, 0.0f, 0.0f, pink},
        {"close", TargetMode::Close, 60.0f, 0.0f, 0.0f, blue},
        {"any in range", TargetMode::AnyInRange, 60.0f, 0.0f, 0.0f, blue},
        {"strong", TargetMode::Strong, 60.0f, 0.0f, 0.0f, pink},
        {"out of range", TargetMode::First, 30.0f, 0.0f, 0.0f, nullptr},
        {"any ignores the range", TargetMode::Any, 1.0f, 0.0f, 0.0f, red},
        {"manual ignores the range", TargetMode::ManualActive, 1.0f, 0.0f, 0.0f, red},
        {"arc facing up", TargetMode::Arc, 60.0f, 0.0f, 45.0f, blue},
        {"arc facing along the path", TargetMode::Arc, 60.0f, 90.0f, 80.0f, red},
        {"the nearest is 76 degrees off", TargetMode::Arc, 60.0f, 90.0f, 70.0f, nullptr},
        {"an arc with nothing inside", TargetMode::Arc, 60.0f, 180.0f, 45.0f, nullptr},
        {"an empty arc", TargetMode::Arc, 60.0f, 0.0f, 0.0f, nullptr},
        {"none", TargetMode::None, 60.0f, 0.0f, 0.0f, nullptr},
        {"a mode that is no mode", 3u, 60.0f, 0.0f, 0.0f, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        tower.SetAngle(c.facing);
        EXPECT_EQ(tower.FindTargetForMode(c.mode, centre, c.range, c.halfArc), c.expected);
    }
    CBaseTower unregistered(0);
    EXPECT_EQ(unregistered.FindTargetForMode(TargetMode::Any, centre, 60.0f, 0.0f), nullptr);
}
