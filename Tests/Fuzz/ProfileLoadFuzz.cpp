// The profile's key reader from arbitrary save objects: each input that parses as a JSON object
// is written as the protected profile file and read through Load, as start-up reads it. What
// loads must be normalised for good: read back from its own object it gives the same object.
#include "FuzzFolder.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

struct SDocuments
{
    SDocuments()
    {
        const fs::path folder = MakeFuzzFolder();
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        io = std::make_unique<CLinuxFileIO>();
        file = folder / "skyrally/Documents/Profile.save";
        fs::create_directories(file.parent_path());
    }

    std::unique_ptr<CLinuxFileIO> io;
    fs::path file;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SDocuments documents;
    const std::string body(reinterpret_cast<const char*>(data), size);
    json_spirit::mValue value;
    if (!json_spirit::read(body, value) || value.type() != json_spirit::obj_type)
        return 0; // damaged files are the save reader's target
    const std::string bytes = CJSONWrapper::EncodeFileData(body, ENCRYPTION_PROTECTED);
    std::ofstream(documents.file, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());

    CPlayerProfileV1 profile;
    profile.m_fileName = "Profile.save";
    if (!profile.Load(documents.io.get(), true))
        std::abort(); // a readable object always loads
    const json_spirit::mObject loaded = profile.ToJSON();
    CPlayerProfileV1 again;
    again.ApplyJSON(loaded);
    if (again.ToJSON() != loaded)
        std::abort();
    return 0;
}
