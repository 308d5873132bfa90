/*
 * Reads and writes whole files as raw bytes and escapes text for XML; WriteIfChanged relies on
 * ReadAll to compare the old content with the new.
 */
#include "common/ToolFiles.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace ToolFiles
{

std::string ReadAll(const fs::path& path)
{
    // Binary, so that line ends are not translated and the comparison in WriteIfChanged sees the
    // real bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteIfChanged(const fs::path& path, const std::string& bytes)
{
    std::error_code error;
    // The existence test matters for empty output: ReadAll also returns an empty text for an
    // absent file, which would then never be created.
    if (fs::exists(path, error) && ReadAll(path) == bytes)
        return true;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the buffer, so a late write error still shows in the result.
    out.close();
    return static_cast<bool>(out);
}

std::string EscapeXml(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the input, so the '&' of an entity just written is not escaped again.
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace ToolFiles
