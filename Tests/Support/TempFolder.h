#pragma once

#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // Whether the path lies in a folder made by this class that still stands.
    static bool IsTestFolder(const std::string& path);
    std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

    // Creates the folders on the way.
    void Write(const std::string& relative, const std::string& bytes) const;
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::string m_path;
};

// Runs a program (looked up in PATH, no shell) in the folder and returns its exit status, or -1
// when it could not run.
int RunProgram(const std::vector<std::string>& arguments, const std::string& folder);
