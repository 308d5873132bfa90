#include "skylint/SkyLint.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct TempRoot
{
    TempRoot() : path(fs::temp_directory_path() / ("skylint-" + std::to_string(getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path / "Assets/JSON");
    }
    ~TempRoot() { fs::remove_all(path); }
    void Write(const std::string& relative, const std::string& text)
    {
        fs::create_directories((path / relative).parent_path());
        std::ofstream(path / relative) << text;
    }
    fs::path path;
};
} // namespace

TEST(SkyLint, ReportsEmptyFilesAndBrokenJson)
{
    TempRoot root;
    root.Write("Assets/JSON/good.json", "{\"a\":[1,2]}");
    root.Write("AssetBundles/packages.json", "{\"packages\":[]}");
    EXPECT_TRUE(CSkyLint(root.path).Run().empty());

    root.Write("Assets/JSON/empty.txt", "");
    root.Write("Assets/JSON/broken.json", "{\"a\":");
    auto issues = CSkyLint(root.path).Run();
    ASSERT_EQ(issues.size(), 2u);
    std::vector<std::string> paths{issues[0].path, issues[1].path};
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"Assets/JSON/broken.json", "Assets/JSON/empty.txt"}));
}

TEST(SkyLint, MissingAssetFolder)
{
    TempRoot root;
    fs::remove_all(root.path / "Assets");
    EXPECT_EQ(CSkyLint(root.path).Run().size(), 1u);
}
