#pragma once

#include "Utilities/JsonSpirit.h"

#include <filesystem>
#include <map>
#include <set>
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
    // The sprite names of every sheet found under Assets/Textures/<class>/.
    using SheetIndex = std::map<std::string, std::set<std::string>>;

    explicit CSkyLint(std::filesystem::path root) : m_root(std::move(root)) {}

    std::vector<SLintIssue> Run() const;
    // Sprites still drawn by a placeholder recipe, as "sheet/sprite": a note, not a problem. With a
    // road ("M1"), only those whose recipe carries that milestone's mark.
    std::vector<std::string> ListPlaceholders(const std::string& road = "") const;
    // The placeholders on a milestone's road, each as a problem: that road must show real art.
    std::vector<SLintIssue> CheckRoad(const std::string& road) const;

private:
    struct SPlaceholder
    {
        std::string sprite; // "sheet/sprite"
        std::string mark;
    };

    SheetIndex IndexSheets(std::vector<SLintIssue>& issues, std::vector<SPlaceholder>* placeholders) const;
    void CheckSheetLists(const SheetIndex& sheets, std::vector<SLintIssue>& issues) const;
    // Stage files are the JSON objects with "stageOptions": compound sprites.
    void CheckStage(const json_spirit::mValue& root, const std::string& relative, const SheetIndex& sheets,
                    std::vector<SLintIssue>& issues) const;

    std::filesystem::path m_root;
};
