/*
 * Gives each test a folder of its own on the real file system, with helpers to write, read and
 * look for files by relative path, and starts programs inside such a folder. Folder names share
 * one prefix, which is how IsTestFolder later recognises them.
 */
#include "Support/TempFolder.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
std::string TestFolderPrefix()
{
    return (fs::temp_directory_path() / "skyrally-test-").string();
}
} // namespace

TempFolder::TempFolder()
{
    std::string pattern = TestFolderPrefix() + "XXXXXX";
    // mkdtemp overwrites the six X in place, so it needs a writable string, and the pattern is the
    // real path only afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

bool TempFolder::IsTestFolder(const std::string& path)
{
    const std::string prefix = TestFolderPrefix();
    constexpr size_t UniquePart = 6; // the XXXXXX of the pattern
    std::error_code error;
    // Only the top folder has to exist: for prefix + "Ab12Cd/data/x" the check is on prefix +
    // "Ab12Cd". The error code keeps a failed lookup from throwing.
    return path.starts_with(prefix) && fs::is_directory(path.substr(0, prefix.size() + UniquePart), error);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // A destructor must not throw, so a failed removal is dropped.
    fs::remove_all(m_path, ignored);
}

void TempFolder::Write(const std::string& relative, const std::string& bytes) const
{
    fs::path path = *this / relative;
    fs::create_directories(path.parent_path());
    // Replaces earlier content; the temporary stream closes at the end of the statement, so the
    // file can be read at once.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string TempFolder::Read(const std::string& relative) const
{
    // A missing file reads as an empty string, just like an empty one; Exists tells them apart.
    std::ifstream in(*this / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempFolder::Exists(const std::string& relative) const
{
    return fs::exists(*this / relative);
}

int RunProgram(const std::vector<std::string>& arguments, const std::string& folder)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The list must end in a null pointer, and argv[0] is the program, so arguments may not be
    // empty.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the folder in the child only; the test's own working folder stays as it is.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child;
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // A program ended by a signal also gives -1, the same as one that never started.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
