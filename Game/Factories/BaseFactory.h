#pragma once

#include "Game/Factories/ReaderPlace.h"
#include "Utilities/BlockPool.h"
#include "Utilities/FlagStringConvertor.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CBaseFileIO;
class CGameSystemPointers;
class CTextureManager;

// Hashes any kind of string alike, so that a name is looked up without being copied.
struct SFactoryKeyHash
{
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// The definitions a factory has built, by file name (or by the key an object was given
// under). Several factories may share one store; the last one to go deletes the infos.
template <typename InfoType> struct SFactoryData
{
    std::unordered_map<std::string, std::unique_ptr<InfoType>, SFactoryKeyHash, std::equal_to<>> Infos;
    // Infos dropped from the index by a cache rebuild: whoever still points at one keeps a
    // valid definition.
    std::vector<std::unique_ptr<InfoType>> Retired;
};

// The part of every definition factory that is the same for each kind: a definition file
// (JSON under Folder) becomes an info once per process, cached by its file name; a subclass
// says how an info is made from JSON (Create) and how a live object is made from an info
// (Instantiate). Not thread-safe: one thread at a time.
template <typename InfoType, typename ProductType> class CBaseFactory
{
public:
    using tFactoryData = SFactoryData<InfoType>;

    // Shares the given store, or starts an empty one.
    explicit CBaseFactory(std::shared_ptr<tFactoryData> store = nullptr)
        : InfoStore(store ? std::move(store) : std::make_shared<tFactoryData>())
    {
    }
    virtual ~CBaseFactory() = default;
    CBaseFactory(const CBaseFactory&) = delete;
    CBaseFactory& operator=(const CBaseFactory&) = delete;

    // The registry hands every factory its services; nothing is read before that.
    void AssignServices(CGameSystemPointers* systemPointers, CTextureManager* textureManager,
                        CBaseFileIO* fileIO)
    {
        SystemPointers = systemPointers;
        TextureManager = textureManager;
        JSONWrapper.SetFileIO(fileIO);
    }
    CTextureManager* GetTextureManager() const { return TextureManager; }

    // The info cached under key, built from the object the first time. Null for an empty key
    // and when Create gives nothing (which is retried next time).
    virtual InfoType* GetInfo(json_spirit::mObject object, const std::string& key)
    {
        if (key.empty())
            return nullptr;
        if (InfoType* cached = FindCached(key))
            return cached;
        Reader.Source = key;
        return ReadAndStore(key, object);
    }

    // The info of a definition file (relative to Folder), read the first time. A file that is
    // missing or not a JSON object reaches Create as an empty object.
    virtual InfoType* GetInfo(const std::string& name)
    {
        CurrentFile = name;
        if (name.empty())
            return nullptr;
        if (InfoType* cached = FindCached(name))
            return cached;
        const json_spirit::mObject object = JSONWrapper.ReadObject(Folder + name, false);
        Reader.Source = Folder + name;
        return ReadAndStore(name, object);
    }

    // Builds every definition listed under "Files" in Folder's "CacheList.json", afresh: infos
    // built before stay valid for whoever holds them, but are no longer handed out. A list
    // without "Files" throws JSON_PropertyException (unless the reader is optional), as does
    // any Create, ending the rebuild there.
    virtual void RebuildCache()
    {
        for (auto& [name, info] : InfoStore->Infos)
            InfoStore->Retired.push_back(std::move(info));
        InfoStore->Infos.clear();
        const json_spirit::mObject list = JSONWrapper.ReadObject(Folder + CacheListName, false);
        std::vector<std::string> files;
        {
            // The reader must not keep pointing at the list once it is gone.
            struct SClearSources
            {
                JSON_PropertyReader& reader;
                ~SClearSources() { reader.ClearSources(); }
            } clear{Reader};
            Reader.ClearSources();
            Reader.PropertyObject = &list;
            Reader.Read(files, "Files");
        }
        for (const std::string& file : files)
            GetInfo(file);
    }

    // A new info read from the object with Reader, or null.
    virtual std::unique_ptr<InfoType> Create(const json_spirit::mObject& object) = 0;
    // A new live object made from the info; the meaning of value is the subclass's.
    virtual std::unique_ptr<ProductType> Instantiate(InfoType* info, int32_t value) = 0;

    std::unique_ptr<ProductType> InstantiateByName(const std::string& name, int32_t value)
    {
        InfoType* info = GetInfo(name);
        return info ? Instantiate(info, value) : nullptr;
    }

    const std::string& GetFolder() const { return Folder; }
    CGameSystemPointers* GetSystemPointers() const { return SystemPointers; }
    const std::shared_ptr<tFactoryData>& GetInfoStore() const { return InfoStore; }

    static constexpr const char* CacheListName = "CacheList.json";

protected:
    // The definition of a type flag: the flag's name in a category of the factory's
    // vocabulary, with the extension ("INVALID" for a flag without a name).
    InfoType* GetInfoByFlag(const CFlagStringConvertor& names, uint32_t category, uint64_t flag,
                            const std::string& extension)
    {
        return GetInfo(names.FlagToString(category, flag) + extension);
    }

    JSON_PropertyReader Reader;
    CGameSystemPointers* SystemPointers = nullptr;
    CTextureManager* TextureManager = nullptr;
    CJSONWrapper JSONWrapper{nullptr};
    std::shared_ptr<tFactoryData> InfoStore;
    // The definitions' folder with its trailing "/", e.g. "Assets/JSON/WeaponDefinitions/".
    std::string Folder;
    // The definition file asked for last, for the readers' log lines.
    std::string CurrentFile;

    InfoType* FindCached(std::string_view key) const
    {
        const auto found = InfoStore->Infos.find(key);
        return found == InfoStore->Infos.end() ? nullptr : found->second.get();
    }

private:
    // A definition may be read while another read of this factory is under way (an upgrade that
    // names an aircraft not read yet): the outer read finds the reader as it left it. A
    // definition outlives the game that first asked for it, so none of it comes from a game's pool.
    InfoType* ReadAndStore(const std::string& key, const json_spirit::mObject& object)
    {
        const CReaderPlace place(Reader);
        const CBlockPool::CUse heap(nullptr);
        return Store(key, Create(object));
    }

    InfoType* Store(const std::string& key, std::unique_ptr<InfoType> info)
    {
        if (!info)
        {
            SKY_LOG("CBaseFactory::Create() returned invalid Info pointer (NULL)");
            return nullptr;
        }
        InfoType* stored = info.get();
        InfoStore->Infos[key] = std::move(info);
        return stored;
    }
};
