// The two script readers from arbitrary text: a player script (--script) and a simulation
// script (skysim). A script either reads or is refused with a reason; nothing else may happen.
#include "Game/Simulation/PlayerScript.h"
#include "Game/Simulation/SimulationScript.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!ParsePlayerScript(text, error) && error.empty())
        std::abort(); // a refusal always gives its reason
    error.clear();
    if (!ParseSimulationScript(text, error) && error.empty())
        std::abort();
    return 0;
}
