#pragma once

#include <string>

// The address of the game's page in the platform's store, the tablet edition's on a tablet.
std::string GetAppStoreURL();
