// skyrounds [--puffets <puffet definitions folder>] <rounds folder> <asset root>: makes a round
// file of every round list; with the puffets, checks each strength written; exits 1 on an error.
// skyrounds --missions <seed> <asset root>: makes the random missions from the seed.
#include "SkyMissions.h"
#include "SkyRounds.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace
{
int MakeMissions(const char* seedText, const char* assetRoot)
{
    uint32_t seed = 0;
    const char* end = seedText + std::strlen(seedText);
    const auto parsed = std::from_chars(seedText, end, seed);
    if (parsed.ec != std::errc() || parsed.ptr != end)
    {
        std::fprintf(stderr, "skyrounds: the seed \"%s\" is not a number\n", seedText);
        return 2;
    }
    std::vector<std::string> errors;
    const bool built = CSkyMissions::WriteAll(seed, assetRoot, errors);
    for (const std::string& error : errors)
        std::fprintf(stderr, "skyrounds: %s\n", error.c_str());
    return built ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--missions") == 0)
        return MakeMissions(argv[2], argv[3]);
    std::filesystem::path puffets;
    int first = 1;
    if (argc == 5 && std::strcmp(argv[1], "--puffets") == 0)
    {
        puffets = argv[2];
        first = 3;
    }
    if (argc - first != 2)
    {
        std::fprintf(stderr,
                     "usage: skyrounds [--puffets <puffet definitions folder>] <rounds folder> <asset root>\n"
                     "       skyrounds --missions <seed> <asset root>\n");
        return 2;
    }
    std::vector<std::string> errors;
    const bool built = CSkyRounds::BuildAll(argv[first], argv[first + 1], puffets, errors);
    for (const std::string& error : errors)
        std::fprintf(stderr, "skyrounds: %s\n", error.c_str());
    return built ? 0 : 1;
}
