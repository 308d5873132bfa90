#include "Game/Objects/Weapons/WeaponTasks/Chains/ChainWeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskGraphics.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Harpoon.h"
#include "Support/ContentServices.h"

#include <gtest/gtest.h>

// The frames task kinds always draw with ship in the sheet of task frames.
TEST(TaskKindFramesTest, TheFramesKindsDrawWithAreShipped)
{
    ContentServices content;
    for (const char* frame : {CChainWeaponTask::BoltFrame, CHarpoon::RopeFrame})
    {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(content.app.m_pTextureManager->SpriteExists(TaskFrameSheet, frame));
    }
}
