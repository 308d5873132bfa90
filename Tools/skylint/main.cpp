// skylint [--road M<n>] <asset root>: checks the built assets; exits 1 when anything is wrong. With
// --road, a placeholder sprite whose recipe carries that milestone's mark is wrong too.
// skylint --publish <folder>: checks the local web services' publish folder (its event calendar).
#include "PublishLint.h"
#include "SkyLint.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--publish")
    {
        std::vector<SLintIssue> issues;
        CheckPublishFolder(argv[2], issues);
        for (const SLintIssue& issue : issues)
            std::fprintf(stderr, "skylint: %s: %s\n", issue.path.c_str(), issue.message.c_str());
        return issues.empty() ? 0 : 1;
    }
    std::string road;
    int next = 1;
    if (argc == 4 && std::string(argv[1]) == "--road")
    {
        road = argv[2];
        next = 3;
    }
    if (argc != next + 1)
    {
        std::fprintf(stderr, "usage: skylint [--road M1] <asset root>\n       skylint --publish <folder>\n");
        return 2;
    }
    const CSkyLint lint(argv[next]);
    for (const std::string& sprite : lint.ListPlaceholders())
        std::printf("skylint: note: %s is still a placeholder\n", sprite.c_str());
    std::vector<SLintIssue> issues = lint.Run();
    if (!road.empty())
        for (SLintIssue& issue : lint.CheckRoad(road))
            issues.push_back(std::move(issue));
    for (const SLintIssue& issue : issues)
        std::fprintf(stderr, "skylint: %s: %s\n", issue.path.c_str(), issue.message.c_str());
    return issues.empty() ? 0 : 1;
}
