#include "SkyLint.h"

#include "Utilities/JsonSpirit.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The data archive cannot hold zero-length entries: opening one fails.
void CheckNotEmpty(const fs::path& file, const std::string& relative, std::vector<SLintIssue>& issues)
{
    if (fs::file_size(file) == 0)
        issues.push_back({relative, "empty file (the archive cannot open zero-length entries)"});
}

void CheckJson(const fs::path& file, const std::string& relative, std::vector<SLintIssue>& issues)
{
    if (file.extension() != ".json")
        return;
    json_spirit::mValue value;
    if (!json_spirit::read(ReadAll(file), value))
        issues.push_back({relative, "not valid JSON"});
}
} // namespace

std::vector<SLintIssue> CSkyLint::Run() const
{
    std::vector<SLintIssue> issues;
    std::error_code error;
    if (!fs::is_directory(m_root / "Assets", error))
    {
        issues.push_back({"Assets", "missing asset folder"});
        return issues;
    }
    for (const auto& entry : fs::recursive_directory_iterator(m_root, error))
    {
        if (!entry.is_regular_file())
            continue;
        const std::string relative = fs::relative(entry.path(), m_root).generic_string();
        CheckNotEmpty(entry.path(), relative, issues);
        CheckJson(entry.path(), relative, issues);
    }
    if (error)
        issues.push_back({"", "cannot read the asset root: " + error.message()});
    return issues;
}
