#pragma once

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Support/ContentUiServices.h"

#include <cstdint>
#include <memory>

// The game's registry over the shipped content with a new profile, for the HUD's objects; a
// fixture's own members go before the registry does.
struct ContentRegistryWorld : ContentUiServices
{
    ContentRegistryWorld()
    {
        services.app.m_pEventManager = &events;
        registry = BuildGameSystemPointers(services.app, {.PlayerProfile = new CPlayerProfileV1()});
    }
    ~ContentRegistryWorld()
    {
        registry.reset();
        services.app.m_pEventManager = nullptr;
    }

    // Frames as the HUD steps its objects: the transitions, then the object.
    void Frames(CBasePositionableObject& object, int32_t count, float step = 1.0f / 60.0f)
    {
        GameTime time;
        time.deltaSeconds = step;
        for (int32_t k = 0; k < count; ++k)
        {
            transitions.Process(step);
            object.Process(time);
        }
    }

    CEventManager events;
    std::unique_ptr<CGameSystemPointers> registry;
};
