/*
 * Chooses the player's co-op name by walking the services in ascending key order, passing over
 * null ones.
 */
#include "Networking/PrivateGame/PrivateGameInterface.h"

std::string GetPrivateGamePlayerName(const PrivateGameInterfaces& services)
{
    for (const auto& [key, service] : services)
        if (key >= 0 && key <= 5 && service && service->IsAvailable())
            return service->GetLocalPlayerName();
    return "PLAYER";
}
