// A map's own files from arbitrary bytes, the first byte choosing: a path graph (.path), a
// placement mask (.mask) or a stage file. Each is read as the map reads it; a file that does
// not read leaves nothing half built.
#include "FuzzFolder.h"
#include "Game/Objects/Maps/Masks/MapMask.h"
#include "Game/Objects/Maps/Masks/MapMaskHelper.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraph.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraphHelper.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Management/StageLoader.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

// A stage file is read from the assets, as the texture manager finds it.
struct SAssets
{
    SAssets()
    {
        root = MakeFuzzFolder();
        fs::create_directories(root / "Assets/JSON");
        io = std::make_unique<CLinuxFileIO>();
        io->SetAssetRoot(root.string());
        loader = std::make_unique<CTextureLoader>(io.get());
        textures = std::make_unique<CTextureManager>(loader.get(), io.get());
    }

    fs::path root;
    std::unique_ptr<CLinuxFileIO> io;
    std::unique_ptr<CTextureLoader> loader;
    std::unique_ptr<CTextureManager> textures;
};

void ReadPath(const std::string& text)
{
    json_spirit::mValue file;
    if (!json_spirit::read(text, file) || file.type() != json_spirit::obj_type)
        return;
    for (const bool reverse : {false, true})
    {
        CSparseGraph graph;
        CSparseGraphHelper::LoadFromObject(file.get_obj(), graph, CVec2(3.0f, -2.0f), reverse);
    }
}

void ReadMask(const uint8_t* data, size_t size)
{
    CMapMask mask;
    if (CMapMaskHelper::LoadFromBytes(data, size, mask, "fuzz.mask") &&
        mask.GetByteSize() != CMapMask::ByteSizeFor(mask.GetWidth(), mask.GetHeight()))
        std::abort();
}

void ReadStage(const uint8_t* data, size_t size)
{
    static SAssets assets;
    std::ofstream(assets.root / "Assets/JSON/stage.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    SCompoundSprite compound;
    CStageLoader::Load(assets.textures.get(), assets.io.get(), "Assets/JSON/", "stage.json", compound, false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 3)
    {
    case 0:
        ReadPath(std::string(reinterpret_cast<const char*>(body), length));
        break;
    case 1:
        ReadMask(body, length);
        break;
    default:
        ReadStage(body, length);
        break;
    }
    return 0;
}
