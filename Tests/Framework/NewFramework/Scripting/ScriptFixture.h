#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Scripting/ScriptingSystem.h"
#include "Support/ContentUiServices.h"
#include "Support/LogCapture.h"
#include "Support/LuaChunks.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

// The scripting system over the shipped content with a scene of the test's own: a root, an
// asset-less delegate that records presses, and the services the libraries reach.
class ScriptFixture : public testing::Test, public ContentUiServices, public IButtonDelegate
{
protected:
    ScriptFixture()
    {
        scene.root = root.get();
        scene.buttonDelegate = this;
        system.SetActiveScene(&scene);
    }
    ~ScriptFixture() override
    {
        for (const ActiveUiScene::SButtonCallback& callback : scene.callbacks)
            luaL_unref(L(), LUA_REGISTRYINDEX, callback.reference);
        root->DestroyChildren();
    }

    void ButtonPressed(CBaseButton* button, SButtonCB&) override { ++presses; }

    lua_State* L() { return system.GetState(); }

    std::string Run(const std::string& chunk) { return LuaChunks::Run(system, chunk); }
    std::string Eval(const std::string& expression) { return LuaChunks::Eval(system, expression); }

    LogCapture log;
    ScriptingSystem system{services.app};
    std::unique_ptr<CBasePositionableObject> root = std::make_unique<CBasePositionableObject>();
    ActiveUiScene scene;
    int presses = 0;
};

// The message contains the text.
#define EXPECT_MESSAGE(message, text) EXPECT_NE(std::string(message).find(text), std::string::npos) << (message)
