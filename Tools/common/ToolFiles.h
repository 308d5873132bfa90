#pragma once

#include <filesystem>
#include <string>

// File and text helpers shared by the content tools.
namespace ToolFiles
{

// The whole file; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);

// Writes the bytes, creating the folders on the way, unless the file already holds exactly
// them: an unchanged output keeps its time stamp, so the archive is not packed again for it.
// False when the file cannot be written.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& bytes);

// The text with the five XML special characters written as entities.
std::string EscapeXml(const std::string& text);

} // namespace ToolFiles
