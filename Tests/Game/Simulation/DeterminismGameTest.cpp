#include "TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{
// The long scripted game, and the hash it ended with when its golden was last written.
constexpr const char* DeterminismScript = SKYRALLY_TEST_DATA_DIR "/sim/determinism.sim";
constexpr const char* DeterminismGolden = SKYRALLY_TEST_DATA_DIR "/sim/determinism.hash";

std::string GoldenHash()
{
    std::ifstream file(DeterminismGolden);
    std::string hash;
    file >> hash;
    return hash;
}

// The "hash=" of a run's END line; "" when the run printed none.
std::string EndHash(const std::string& output)
{
    const size_t end = output.rfind("\nEND ");
    const size_t at = end == std::string::npos ? end : output.find(" hash=", end);
    return at == std::string::npos ? std::string() : output.substr(at + 6, 16);
}

// skysim playing the script on Hard with the seed, started at once so that runs overlap.
class CDeterminismRun
{
public:
    explicit CDeterminismRun(int seed)
        : m_Command(std::string(SKYRALLY_SKYSIM) +
                    " --asset-root " SKYRALLY_ASSET_ROOT " --difficulty Hard --seed " + std::to_string(seed) +
                    " --script " + DeterminismScript + " 2>/dev/null"),
          m_Pipe(popen(m_Command.c_str(), "r"))
    {
    }
    CDeterminismRun(const CDeterminismRun&) = delete;
    CDeterminismRun& operator=(const CDeterminismRun&) = delete;
    ~CDeterminismRun()
    {
        if (m_Pipe)
            pclose(m_Pipe);
    }

    // Waits for the run; its END hash.
    std::string Hash()
    {
        std::string output;
        std::array<char, 4096> buffer;
        for (size_t read; m_Pipe && (read = std::fread(buffer.data(), 1, buffer.size(), m_Pipe)) > 0;)
            output.append(buffer.data(), read);
        EXPECT_TRUE(m_Pipe && pclose(m_Pipe) == 0) << m_Command;
        m_Pipe = nullptr;
        return EndHash(output);
    }

private:
    std::string m_Command;
    std::FILE* m_Pipe;
};
} // namespace

// Rounds 1-40 with every tower type, upgrades and manual abilities end in the committed state
// (written by a Release build, so this build and that one agree); another seed, played at the same
// time, ends elsewhere.
TEST(DeterminismGameTest, TheScriptedGameEndsInTheCommittedStateAndTheSeedMatters)
{
    const std::string golden = GoldenHash();
    ASSERT_EQ(golden.size(), 16u) << DeterminismGolden;
    CDeterminismRun run(42), otherSeed(43);
    EXPECT_EQ(run.Hash(), golden) << "after a deliberate change, rewrite it with scripts/determinism-hash";
    const std::string otherHash = otherSeed.Hash();
    EXPECT_EQ(otherHash.size(), 16u);
    EXPECT_NE(otherHash, golden);
}
