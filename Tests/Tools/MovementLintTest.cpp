/*
 * Feeds weapon task lists to CheckTaskMovements and checks which "Movement" objects it accepts.
 * "Type" may be a plain name or a list holding one name, and the check goes down into nested task
 * lists. An empty expectation means that the weapon passes.
 */
#include "skylint/MovementLint.h"

#include "Support/TestJson.h"

#include <gtest/gtest.h>

TEST(MovementLintTest, EveryMovementNamesOneBuiltType)
{
    const struct
    {
        const char* tasks;
        const char* expected; // "" when the weapon passes
    } cases[] = {
        {R"([{"Type": "Projectile", "Movement": {"Type": "Forward", "Speed": 10}}])", ""},
        {R"([{"Type": "Projectile", "Movement": {"Type": ["MotionCurve"]}}])", ""},
        {R"([{"Type": "Harpoon", "Movement": {"Type": "GoToTarget", "Speed": 10}}])", ""},
        {R"([{"Type": "Projectile", "Movement": {"Type": "Forwards"}}])",
         R"(Tasks[0] "Type" "Forwards" is not a movement type)"},
        {R"([{"Type": "MultiFire", "Tasks": [{}, {"Movement": {"Type": ["Forward", "Target"]}}]}])",
         R"(Tasks[0] Tasks[1] "Type" must name exactly one movement type)"},
        {R"([{"Type": "Projectile", "Movement": {"Speed": 10}}])", R"(Tasks[0] "Movement" needs "Type")"},
        {R"([{"Type": "Projectile", "Movement": "Forward"}])", R"(Tasks[0] "Movement" needs "Type")"},
        {R"([{"Type": "Projectile", "Movement": {"Type": "BeeSwarmMovement"}}])", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tasks);
        std::vector<SLintIssue> issues;
        // The list is wrapped into a weapon object because the messages locate a fault from
        // "Tasks" down: Tasks[0] Tasks[1] is the second task inside the first.
        CheckTaskMovements(ParseJsonObject(std::string(R"({"Type": "TackTower", "Tasks": )") + c.tasks + "}"),
                           "w.weapon", issues);
        if (*c.expected == '\0')
        {
            EXPECT_TRUE(issues.empty()) << (issues.empty() ? "" : issues[0].message);
            continue;
        }
        // One issue exactly: a fault in a nested task must not be reported again for the task
        // around it.
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_NE(issues[0].message.find(c.expected), std::string::npos) << issues[0].message;
        EXPECT_EQ(issues[0].path, "w.weapon");
    }
}
