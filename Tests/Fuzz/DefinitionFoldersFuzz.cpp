// Whole definition folders from arbitrary definitions: each input that parses as a JSON object
// names definition files by their path below Assets/JSON/ ("TowerDefinitions/TestTower.tower")
// with their contents, which are laid over a copy of the test pack's definitions. A fresh
// registry then reads the folders as the game does at start-up (the specialty, puffet and tower
// lists) and makes every listed tower, with the weapons, tasks, upgrades and aircraft it names,
// and every listed puffet; the files are put back afterwards. Definitions that name one another,
// or themselves, end in objects or in logged refusals.
#include "FuzzFolder.h"
#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "IO/File/BaseFileIO.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The definitions as the test pack has them (kept apart) and the copy the registry reads.
struct SDefinitionFolders
{
    SDefinitionFolders()
    {
        const fs::path folder = MakeFuzzFolder();
        original = folder / "original";
        root = folder / "root";
        fs::copy(FuzzPackRoot() / "Assets/JSON", original, fs::copy_options::recursive);
        fs::create_directories(root / "Assets");
        fs::copy(original, root / "Assets/JSON", fs::copy_options::recursive);
        files = std::make_unique<CLinuxFileIO>();
        files->SetAssetRoot(root.string());
        loader = std::make_unique<CTextureLoader>(files.get());
        textures = std::make_unique<CTextureManager>(loader.get(), files.get());
        services.m_pFileIO = files.get();
        services.m_pTextureManager = textures.get();
        services.m_pEventManager = &events;
    }

    // Lays the file over the copy; false for a name that is not one of a definition folder's
    // files (its own folder or one below it).
    bool Write(const std::string& name, const json_spirit::mValue& contents)
    {
        const fs::path relative(name);
        size_t parts = 0;
        for (const fs::path& part : relative)
            if (!CBaseFileIO::IsPlainName(part.string()) || ++parts > 3)
                return false;
        // A name the file system cannot take (too long) fails here or when the file is written.
        std::error_code error;
        if (parts < 2 || !fs::is_directory(original / *relative.begin(), error))
            return false;
        const fs::path target = root / "Assets/JSON" / relative;
        fs::create_directories(target.parent_path(), error);
        if (fs::is_directory(target, error))
            return false;
        std::ofstream(target, std::ios::binary | std::ios::trunc) << json_spirit::write(contents);
        written.push_back(relative);
        return true;
    }

    void PutBack()
    {
        for (const fs::path& name : written)
        {
            std::error_code error;
            if (fs::exists(original / name, error))
                fs::copy_file(original / name, root / "Assets/JSON" / name, fs::copy_options::overwrite_existing,
                              error);
            else
                fs::remove(root / "Assets/JSON" / name, error);
        }
        written.clear();
    }

    fs::path original;
    fs::path root;
    std::unique_ptr<CLinuxFileIO> files;
    std::unique_ptr<CTextureLoader> loader;
    std::unique_ptr<CTextureManager> textures;
    CEventManager events;
    IBasePointers services;
    std::vector<fs::path> written;
};

// The names a folder's "CacheList.json" lists; none when it cannot be read.
std::vector<std::string> Listed(CBaseFileIO* files, const std::string& folder)
{
    CJSONWrapper json(files);
    const json_spirit::mObject list = json.ReadObject(folder + "CacheList.json", false);
    std::vector<std::string> names;
    const auto found = list.find("Files");
    if (found != list.end() && found->second.type() == json_spirit::array_type)
        for (const json_spirit::mValue& name : found->second.get_array())
            if (name.type() == json_spirit::str_type)
                names.push_back(name.get_str());
    return names;
}

template <typename Read> void Guarded(Read read)
{
    try
    {
        read();
    }
    catch (const std::exception&)
    {
        // The game's own callers catch what a broken list or definition throws, and log it.
    }
}

void ReadFolders(SDefinitionFolders& folders)
{
    std::unique_ptr<CGameSystemPointers> registry =
        BuildGameSystemPointers(folders.services, {.PlayerProfile = new CPlayerProfileV1()});
    registry->CacheStartUpDefinitions();
    Guarded([&] { registry->m_pPuffetFactory->RebuildCache(); });
    registry->CacheTowerDefinitions();
    for (const std::string& name : Listed(folders.files.get(), CTowerFactory::TowerFolder))
        Guarded([&] { registry->m_pTowerFactory->InstantiateByName(name, 0); });
    for (const std::string& name : Listed(folders.files.get(), CPuffetFactory::PuffetFolder))
        Guarded([&] { registry->m_pPuffetFactory->InstantiateByName(name, 0); });
    registry->ResetGameObjects();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SDefinitionFolders folders;
    json_spirit::mValue value;
    if (!json_spirit::read(std::string(reinterpret_cast<const char*>(data), size), value) ||
        value.type() != json_spirit::obj_type)
        return 0;
    bool any = false;
    for (const auto& [name, contents] : value.get_obj())
        any = folders.Write(name, contents) || any;
    if (any)
        ReadFolders(folders);
    folders.PutBack();
    return 0;
}
