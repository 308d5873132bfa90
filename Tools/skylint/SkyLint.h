#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Checks a built asset root before it ships. Each check looks at the whole tree and reports
// problems as (file, message); any problem fails the build.
struct SLintIssue
{
    std::string path; // relative to the asset root
    std::string message;
};

class CSkyLint
{
public:
    explicit CSkyLint(std::filesystem::path root) : m_root(std::move(root)) {}

    std::vector<SLintIssue> Run() const;

private:
    std::filesystem::path m_root;
};
