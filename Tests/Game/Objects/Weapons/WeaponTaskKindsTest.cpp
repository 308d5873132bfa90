/*
 * Checks the registry that maps task types to kinds, both by looking kinds up and by making tasks
 * from them. A type with no kind yields null and a log line, collected through LogCapture. The
 * scoped registrations alter the one shared registry, so each must end with its scope or later
 * lookups would see it.
 */
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "RecordingTask.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

TEST(WeaponTaskKindsTest, EveryTypeIsNamedFromTheVocabulary)
{
    const CWeaponTaskKinds& kinds = CWeaponTaskKinds::Get();
    EXPECT_EQ(kinds.Find(TaskType::FireTaskAtLocation), nullptr);
    EXPECT_EQ(kinds.Find(TaskType::Count), nullptr);
    CScopedWeaponTaskKind<CRecordingTask> recording(TaskType::TowerBoost);
    const SWeaponTaskKind* kind = kinds.Find(TaskType::TowerBoost);
    ASSERT_NE(kind, nullptr);
    EXPECT_STREQ(kind->Name, "TowerBoost");
}

TEST(WeaponTaskKindsTest, ATypeWithoutAKindMakesNoTaskAndLogsOncePerDefinition)
{
    const CWeaponTaskKinds& kinds = CWeaponTaskKinds::Get();
    LogCapture log;
    CMissingTaskKinds first("Towers/First.weapon");
    // Three nodes of one type share a line, the out-of-range type adds a second, and the other
    // definition logs the first type again: three lines in all.
    for (int node = 0; node < 3; ++node)
        EXPECT_EQ(kinds.MakeTask(TaskType::FireTaskAtLocation, {}, first), nullptr);
    EXPECT_EQ(kinds.MakeTask(TaskType::Count + 4, {}, first), nullptr);
    CMissingTaskKinds second("Towers/Second.weapon");
    EXPECT_EQ(kinds.MakeTask(TaskType::FireTaskAtLocation, {}, second), nullptr);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("First.weapon: no task kind for type 29 (FireTaskAtLocation)"),
              std::string::npos);
    EXPECT_NE(lines[2].find("Second.weapon"), std::string::npos);
}

TEST(WeaponTaskKindsTest, ARegisteredKindMakesItsTaskReadsItsKeysAndGoesAtScopeEnd)
{
    const CWeaponTaskKinds& kinds = CWeaponTaskKinds::Get();
    // Kept for comparison rather than assuming null, so the test holds whether or not the type has
    // a kind of its own.
    const SWeaponTaskKind* before = kinds.Find(TaskType::Sacrifice);
    {
        CScopedWeaponTaskKind<CRecordingTask> recording(TaskType::Sacrifice);
        CMissingTaskKinds missing("Towers/T.weapon");
        std::unique_ptr<CWeaponTask> task = kinds.MakeTask(TaskType::Sacrifice, {}, missing);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->m_TaskType, TaskType::Sacrifice);
        EXPECT_TRUE(static_cast<CRecordingTask&>(*task).KeysRead);
    }
    EXPECT_EQ(kinds.Find(TaskType::Sacrifice), before);
}
