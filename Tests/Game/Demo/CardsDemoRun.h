#pragma once

#include "Support/PngImage.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// The cards demo as the launcher runs it, headless on a fixed clock, its user folders in the
// temporary root; the launcher's exit status. Each capture is "FRAME:FILE" under the root.
inline int RunCardsDemo(const TempFolder& root, int frames,
                        const std::vector<std::pair<int, std::string>>& captures)
{
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::vector<std::string> command = {SKYRALLY_LAUNCHER, "--headless",           "--fixed-dt", "0.0166667",
                                        "--frames",        std::to_string(frames), "--demo",     "cards"};
    for (const auto& [frame, file] : captures)
    {
        command.push_back("--capture");
        command.push_back(std::to_string(frame) + ":" + (root / file));
    }
    return RunProgram(command, root.Path());
}

// A point of the 568 × 320 layout in the 1136 × 640 frame's pixels.
inline std::pair<uint32_t, uint32_t> CardsDemoPixel(float x, float y)
{
    return {static_cast<uint32_t>(x * 2.0f), static_cast<uint32_t>(y * 2.0f)};
}
