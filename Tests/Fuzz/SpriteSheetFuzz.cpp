// Sprite-sheet XML from arbitrary bytes: the input is a sheet document of a 64 x 64 texture,
// loaded through the list document as the game loads its sheets.
#include "FuzzFolder.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/PngWriter.h"
#include "Platform/Linux/LinuxFileIO.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

void Write(const fs::path& path, const void* data, size_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data), size);
}

// An asset root with the list document and the sheet's image; the sheet document is the input.
struct SAssets
{
    SAssets()
    {
        root = MakeFuzzFolder();
        const std::string list = R"(<SpriteInformation><SpriteInfoXml name="ui"/></SpriteInformation>)";
        Write(root / "Assets/Textures/SpriteInfo.xml", list.data(), list.size());
        std::vector<uint8_t> rgba(64 * 64 * 4, 255), png;
        if (!EncodePNG(64, 64, rgba.data(), 4, png))
            std::abort();
        Write(root / "Assets/Textures/Low/ui.png", png.data(), png.size());
        io.SetAssetRoot(root.string());
    }

    fs::path root;
    CLinuxFileIO io;
    CTextureLoader loader{&io};
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SAssets assets;
    Write(assets.root / "Assets/Textures/Low/ui.xml", data, size);
    CTextureManager manager(&assets.loader, &assets.io);
    manager.LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", false);
    return 0;
}
