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
    const std::vector<SLintIssue> issues = CSkyLint(argv[1]).Run();
    for (const SLintIssue& issue : issues)
        std::fprintf(stderr, "skylint: %s: %s\n", issue.path.c_str(), issue.message.c_str());
    return issues.empty() ? 0 : 1;
}
