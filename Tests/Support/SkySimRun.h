#pragma once

#include "TestPaths.h"

#include <string>
#include <vector>

// The lines skysim prints for the arguments on the content under the asset root (the shipped
// content by default); the run is expected to end with status 0.
std::vector<std::string> RunSkySim(const std::string& arguments,
                                   const std::string& root = SKYRALLY_ASSET_ROOT);
