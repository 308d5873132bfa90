#pragma once

#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/Assert.h"
#include "Utilities/Digests.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Entries defined in JSON, one object each, indexed by the value of KeyLabel in the object (or,
// for a folder file without one, by the file's base name). Entries are made by Create and owned
// here; the index may hold fewer than Entries when keys repeat. Main thread only.
template <typename InfoType> class CBaseDataList
{
public:
    CBaseDataList() = default;
    virtual ~CBaseDataList() { Clear(); }
    CBaseDataList(const CBaseDataList&) = delete;
    CBaseDataList& operator=(const CBaseDataList&) = delete;

    // Null for an unknown name; asserts when the entry must exist, and for an empty name.
    virtual InfoType* GetInfo(const std::string& name, bool mustExist)
    {
        if (name.empty())
        {
            SKY_ASSERT(false, "CBaseDataList::GetInfo() called with empty item name");
            return nullptr;
        }
        const auto found = Index.find(name);
        if (found != Index.end())
            return found->second;
        if (mustExist)
            SKY_ASSERT(
                false,
                Initialised
                    ? StringHelper::Format("CBaseDataList::GetInfo() could not find key %s", name).c_str()
                    : "CBaseDataList::GetInfo() called before RebuildCache()");
        return nullptr;
    }

    virtual bool HasInfo(const std::string& name)
    {
        if (name.empty())
            return SKY_ASSERT(false, "CBaseDataList::HasInfo() called with empty item name");
        if (!Initialised)
            return SKY_ASSERT(false, "CBaseDataList::HasInfo() called before RebuildCache()");
        return Index.count(name) > 0;
    }

    // Entries in the order they were made; null, asserted, past the end or before a build.
    virtual InfoType* GetInfo(uint32_t index)
    {
        if (!Initialised)
        {
            SKY_ASSERT(false, "CBaseDataList::GetInfo() - DataList not initialised - RebuildCache() must be "
                              "called first.");
            return nullptr;
        }
        if (index >= Entries.size())
        {
            SKY_ASSERT(false,
                       StringHelper::Format("CBaseDataList::GetInfo() - _uiIndex (%u) out of bounds", index)
                           .c_str());
            return nullptr;
        }
        return Entries[index].get();
    }

    // The array's entries first, then the folder's files not named by them; true when either
    // made entries.
    virtual bool Rebuild(json_spirit::mArray array, const std::string& folder, CGameSystemPointers* pointers,
                         bool force)
    {
        const bool rebuilt = RebuildCache(std::move(array), force);
        const bool added = BuildFromFolderData(folder, pointers);
        return rebuilt || added;
    }

    // Builds the entries of the array afresh, unless the same array (by its MD5) built them
    // last time and force is false. A repeated key asserts; the later entry takes the index and
    // both stay in Entries. An element that is not an object stops the build (logged, false)
    // and leaves the list uninitialised, so the same array builds again next time.
    virtual bool RebuildCache(json_spirit::mArray array, bool force)
    {
        const std::string hash = GetMD5Hex(json_spirit::write(json_spirit::mValue(array)));
        if (hash == ArrayHash && !force)
            return false;
        Clear();
        try
        {
            JSON_PropertyReader reader;
            reader.PropertyArray = &array;
            for (int32_t position = 0; position < static_cast<int32_t>(array.size()); ++position)
            {
                json_spirit::mObject object;
                reader.ReadAt(object, position);
                std::unique_ptr<InfoType> entry = Create(object, position);
                if (!entry)
                    continue;
                const std::string key = KeyOf(object);
                if (!key.empty())
                {
                    SKY_ASSERT(!Index.count(key),
                               StringHelper::Format(
                                   "A entry already exists in list (%s) with that name (%s)!", ListName, key)
                                   .c_str());
                    Index[key] = entry.get();
                }
                Entries.push_back(std::move(entry));
            }
        }
        catch (const JSON_PropertyException& error)
        {
            SKY_LOG("%s: the list stops building: %s", ListName.c_str(), error.what());
            return false;
        }
        ArrayHash = hash;
        Initialised = true;
        return true;
    }

    virtual void Clear()
    {
        Index.clear();
        Entries.clear();
        Initialised = false;
    }

    // Reads the folder's "CacheList.json" and makes an entry of every listed file whose base
    // name is not indexed yet; true when it made one. The list counts as built afterwards, also
    // when the cache list is missing (logged).
    bool BuildFromFolderData(const std::string& folder, CGameSystemPointers* pointers)
    {
        CJSONWrapper files(pointers ? pointers->m_pFileIO : nullptr);
        bool made = false;
        try
        {
            const json_spirit::mObject list = files.ReadObject(folder + "CacheList.json", false);
            JSON_PropertyReader reader;
            reader.PropertyObject = &list;
            std::vector<std::string> names;
            reader.Read(names, "Files");
            auto position = static_cast<int32_t>(Index.size());
            for (const std::string& file : names)
            {
                const std::string base = file.substr(0, file.find('.'));
                if (Index.count(base))
                    continue;
                const json_spirit::mObject object = files.ReadObject(folder + file, false);
                if (std::unique_ptr<InfoType> entry = Create(object, position))
                {
                    made = true;
                    AddFolderEntry(std::move(entry), KeyOf(object), base);
                }
                ++position;
            }
        }
        catch (const JSON_PropertyException& error)
        {
            SKY_LOG("%s%s: %s", folder.c_str(), "CacheList.json", error.what());
        }
        Initialised = true;
        return made;
    }

    // An entry of the object, or null when it cannot be read.
    virtual std::unique_ptr<InfoType> Create(const json_spirit::mObject& object, int32_t position) = 0;

    size_t GetEntryCount() const { return Entries.size(); }
    bool IsInitialised() const { return Initialised; }

    std::string ListName;

protected:
    std::string KeyOf(const json_spirit::mObject& object) const
    {
        const auto found = object.find(KeyLabel);
        return found != object.end() && found->second.type() == json_spirit::str_type
                   ? found->second.get_str()
                   : std::string();
    }

    // Indexed by key, else by the file's base name; with neither it is kept but not indexed.
    void AddFolderEntry(std::unique_ptr<InfoType> entry, const std::string& key, const std::string& base)
    {
        const std::string& name = key.empty() ? base : key;
        if (name.empty())
            SKY_ASSERT(false, "Both key label and file name are empty!");
        else
            Index[name] = entry.get();
        Entries.push_back(std::move(entry));
    }

    bool Initialised = false;
    std::unordered_map<std::string, InfoType*> Index;
    std::vector<std::unique_ptr<InfoType>> Entries;
    std::string KeyLabel = "name";
    std::string ArrayHash;
};
