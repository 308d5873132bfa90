// skyrounds [--puffets <puffet definitions folder>] <rounds folder> <asset root>: makes a round
// file of every round list; with the puffets, checks each strength written; exits 1 on an error.
#include "SkyRounds.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    std::filesystem::path puffets;
    int first = 1;
    if (argc == 5 && std::strcmp(argv[1], "--puffets") == 0)
    {
        puffets = argv[2];
        first = 3;
    }
    if (argc - first != 2)
    {
        std::fprintf(
            stderr,
            "usage: skyrounds [--puffets <puffet definitions folder>] <rounds folder> <asset root>\n");
        return 2;
    }
    std::vector<std::string> errors;
    const bool built = CSkyRounds::BuildAll(argv[first], argv[first + 1], puffets, errors);
    for (const std::string& error : errors)
        std::fprintf(stderr, "skyrounds: %s\n", error.c_str());
    return built ? 0 : 1;
}
