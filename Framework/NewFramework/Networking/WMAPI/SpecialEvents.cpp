/*
 * Turns the event list, from the server or the kept file, into typed event objects and answers
 * queries about them. A load hashes the list to skip a repeat, builds each entry through the
 * virtual CreateEvent, sorts the events by start and compares hashes per type to tell which types
 * changed. The queries walk that sorted vector and hand out pointers it owns, so these last only
 * until a load replaces the events. The global instance pointer is set by the constructor and the
 * revision counter is shared by every instance.
 */
#include "Networking/WMAPI/SpecialEvents.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/Digests.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <algorithm>

namespace
{
CSpecialEvents* g_instance = nullptr;
// Counts across instances and is raised before use, so a new instance or a reload gets a revision
// no earlier one had.
uint64_t g_lastRevision = 0;

// Objects are sorted maps, so the same members received in another order give the same hash; array
// order does count.
std::string HashOf(const json_spirit::mValue& value)
{
    return GetMD5Hex(json_spirit::write(value));
}
} // namespace

CSpecialEvents::SpecialEvent::SpecialEvent(const json_spirit::mObject& object)
{
    JSON_PropertyReader reader;
    reader.PropertyObject = &object;
    reader.Read(type, "type");
    reader.Read(start, "start");
    reader.Read(end, "end");
    reader.Read(id, "id");
    reader.Read(rewards, "rewards");
    reader.Read(metadata, "metadata");
    // The flag stays set for the rest of the constructor, so the read from the metadata below is
    // optional as well.
    reader.Optional = true;
    reader.Read(frequency, "frequency");
    reader.Read(rewardType, "rewardType");
    reader.Read(description, "description");
    reader.Read(icon, "icon");
    reader.Read(priority, "priority");
    // Works only after metadata has been filled above, because the reader now looks inside that
    // member instead of the whole entry.
    reader.PropertyObject = &metadata;
    reader.Read(targetUrl, "targeturl");
}

CSpecialEvents::CSpecialEvents() : m_revision(++g_lastRevision)
{
    g_instance = this;
}

CSpecialEvents::~CSpecialEvents()
{
    // A later instance may have taken over the global pointer; destroying the older one must not
    // clear it.
    if (g_instance == this)
        g_instance = nullptr;
}

CSpecialEvents* CSpecialEvents::GetInstance()
{
    return g_instance;
}

std::unique_ptr<CSpecialEvents::SpecialEvent> CSpecialEvents::CreateEvent(const std::string&,
                                                                          const json_spirit::mObject& object)
{
    return std::make_unique<SpecialEvent>(object);
}

std::set<std::string> CSpecialEvents::LoadSpecialEventList(const json_spirit::mValue& list)
{
    // The hash is stored only at the end of a load, so it stands for the list whose events are
    // held now.
    const std::string hash = HashOf(list);
    if (!m_listHash.empty() && m_listHash == hash)
        return {};
    // Anything but an array keeps the list and the hashes it was loaded with.
    if (list.type() != json_spirit::array_type)
        return {};
    // Destroys the old events: pointers handed out by the find methods dangle from here on.
    m_events.clear();
    m_revision = ++g_lastRevision;

    std::map<std::string, std::string> newHashes;
    const json_spirit::mArray& entries = list.get_array();
    JSON_PropertyReader reader;
    reader.PropertyArray = &entries;
    for (int32_t i = 0; i < static_cast<int32_t>(entries.size()); ++i)
    {
        try
        {
            json_spirit::mObject object;
            reader.ReadAt(object, i);
            JSON_PropertyReader entry;
            entry.PropertyObject = &object;
            std::string type;
            entry.Read(type, "type");
            // Appended before CreateEvent runs, so an entry that it rejects or throws on still
            // marks its type as changed. Two entries of one type give both hashes joined in list
            // order, so swapping them counts as a change too.
            newHashes[type] += HashOf(entries[static_cast<size_t>(i)]);
            if (std::unique_ptr<SpecialEvent> event = CreateEvent(type, object))
                m_events.push_back(std::move(event));
        }
        catch (const JSON_PropertyException& error)
        {
            SKY_LOG("%s", error.what());
        }
    }
    // Events that start together keep the order of the list.
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const auto& a, const auto& b) { return a->start < b->start; });
    m_listHash = hash;

    // With old hashes {A: 1, B: 2} and new ones {A: 1, C: 3}, the first loop adds C and the second
    // adds B, so the result is {B, C}.
    std::set<std::string> changed;
    auto hashOf = [](const std::map<std::string, std::string>& hashes, const std::string& type)
    {
        auto found = hashes.find(type);
        return found == hashes.end() ? std::string() : found->second;
    };
    for (const auto& [type, typeHash] : newHashes)
        if (hashOf(m_typeHashes, type) != typeHash)
            changed.insert(type);
    for (const auto& [type, typeHash] : m_typeHashes)
    {
        if (hashOf(newHashes, type) != typeHash)
            changed.insert(type);
        // Adds only types that vanished, since emplace leaves an existing key alone. Their empty
        // hash compares like a missing one, so they are reported once and not again until they
        // return.
        newHashes.emplace(type, std::string());
    }
    m_typeHashes = std::move(newHashes);
    return changed;
}

bool CSpecialEvents::HasCachedEventList(CBaseFileIO* fileIO)
{
    return fileIO && fileIO->FileExists(CachedListFile, fileIO->DocumentPolicy);
}

void CSpecialEvents::LoadCachedEventList(CBaseFileIO* fileIO)
{
    const json_spirit::mValue kept = CJSONWrapper(fileIO).ReadValue(CachedListFile, true);
    // The list is kept inside an object, as the save format keeps its files.
    if (kept.type() == json_spirit::obj_type)
        if (const auto list = kept.get_obj().find(CachedListKey); list != kept.get_obj().end())
        {
            LoadSpecialEventList(list->second);
            return;
        }
    // Reached by a bare array, which loads normally, and by an object without the key, which the
    // load ignores as it is no array.
    LoadSpecialEventList(kept);
}

void CSpecialEvents::SaveEventList(CBaseFileIO* fileIO, const json_spirit::mValue& list)
{
    CJSONWrapper(fileIO).Write(json_spirit::mValue(json_spirit::mObject{{CachedListKey, list}}), CachedListFile,
                               ENCRYPTION_PROTECTED, IFile::WRITE_SYNC);
}

const CSpecialEvents::SpecialEvent* CSpecialEvents::FindActiveEvent(std::string_view type,
                                                                    uint64_t time) const
{
    // The vector is sorted by start, so the first match is the earliest. With events of one type
    // at 100-300 and 200-400, time 250 or 300 gives the first and 301 the second.
    for (const auto& event : m_events)
        if (event->type == type && event->IsActive(time))
            return event.get();
    return nullptr;
}

bool CSpecialEvents::IsEventActive(std::string_view type, uint64_t time) const
{
    return FindActiveEvent(type, time) != nullptr;
}

const CSpecialEvents::SpecialEvent* CSpecialEvents::FindEventByID(const std::string& id) const
{
    for (const auto& event : m_events)
        if (event->id == id)
            return event.get();
    return nullptr;
}

std::vector<const CSpecialEvents::SpecialEvent*>
CSpecialEvents::GetActiveEventsOfType(const std::string& type, uint64_t time) const
{
    std::vector<const SpecialEvent*> found;
    for (const auto& event : m_events)
        if (event->type == type && event->IsActive(time))
            found.push_back(event.get());
    return found;
}

std::vector<const CSpecialEvents::SpecialEvent*>
CSpecialEvents::GetEventsOfType(const std::string& type) const
{
    std::vector<const SpecialEvent*> found;
    for (const auto& event : m_events)
        if (event->type == type)
            found.push_back(event.get());
    return found;
}

std::string CSpecialEvents::GetActiveEventID(std::string_view type, uint64_t time) const
{
    // The ID is returned as a copy and so outlives a reload, unlike the event pointer.
    const SpecialEvent* event = FindActiveEvent(type, time);
    return event ? event->id : std::string();
}
