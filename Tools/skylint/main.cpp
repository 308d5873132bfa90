// skylint <asset root>: checks the built assets; exits 1 when anything is wrong.
#include "SkyLint.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: skylint <asset root>\n");
        return 2;
    }
    const CSkyLint lint(argv[1]);
    for (const std::string& sprite : lint.ListPlaceholders())
        std::printf("skylint: note: %s is still a placeholder\n", sprite.c_str());
    const std::vector<SLintIssue> issues = lint.Run();
    for (const SLintIssue& issue : issues)
        std::fprintf(stderr, "skylint: %s: %s\n", issue.path.c_str(), issue.message.c_str());
    return issues.empty() ? 0 : 1;
}
