#pragma once

#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CBaseFileIO;

// The timed events the server announces (the settings' "events" array), sorted by start time.
// Screens and managers ask it whether an event of a kind runs now and look events up by id. A
// game derives from it to build its own kinds of event by type. The one instance made is the
// global one. Main thread only.
class CSpecialEvents
{
public:
    // One event of the list: the fields every kind shares. Start and end are UTC ms, both
    // included in the time the event runs.
    class SpecialEvent
    {
    public:
        // Throws JSON_PropertyException for a missing key or a value of the wrong type.
        explicit SpecialEvent(const json_spirit::mObject& object);
        virtual ~SpecialEvent() = default;

        bool IsActive(uint64_t time) const { return start <= time && time <= end; }

        std::string type;
        std::string id;
        json_spirit::mObject metadata;
        json_spirit::mArray rewards;
        uint64_t start = 0;
        uint64_t end = 0;
        std::string frequency;
        std::string rewardType;
        std::string description;
        std::string icon;
        std::string targetUrl; // "targeturl" of the metadata
        int32_t priority = 0;
    };

    // The list as last received, kept in the documents folder for the next start.
    static constexpr const char* CachedListFile = "events.data";
    // The member of the kept file's object that holds the list.
    static constexpr const char* CachedListKey = "events";

    CSpecialEvents();
    virtual ~CSpecialEvents();
    CSpecialEvents(const CSpecialEvents&) = delete;
    CSpecialEvents& operator=(const CSpecialEvents&) = delete;

    // The instance alive now, or null.
    static CSpecialEvents* GetInstance();

    // Replaces the events by those of the list, unless it is the list loaded last; returns the
    // types whose events changed. Entries that cannot be read are logged and skipped.
    std::set<std::string> LoadSpecialEventList(const json_spirit::mValue& list);
    // The event of one list entry; null leaves the entry out. May throw JSON_PropertyException.
    virtual std::unique_ptr<SpecialEvent> CreateEvent(const std::string& type,
                                                      const json_spirit::mObject& object);

    static bool HasCachedEventList(CBaseFileIO* fileIO);
    void LoadCachedEventList(CBaseFileIO* fileIO);
    static void SaveEventList(CBaseFileIO* fileIO, const json_spirit::mValue& list);

    // The first event of the type running at the time (the earliest started); null for none.
    const SpecialEvent* FindActiveEvent(std::string_view type, uint64_t time) const;
    bool IsEventActive(std::string_view type, uint64_t time) const;
    // Whatever its dates.
    const SpecialEvent* FindEventByID(const std::string& id) const;
    // Changes whenever the events are replaced, and differs between instances: what was worked out
    // from the events of one revision holds while the revision stays.
    uint64_t GetRevision() const { return m_revision; }
    std::vector<const SpecialEvent*> GetActiveEventsOfType(const std::string& type, uint64_t time) const;
    std::vector<const SpecialEvent*> GetEventsOfType(const std::string& type) const;
    std::string GetActiveEventID(std::string_view type, uint64_t time) const;

private:
    std::vector<std::unique_ptr<SpecialEvent>> m_events;
    std::string m_listHash;
    std::map<std::string, std::string> m_typeHashes; // per type: its entries' hashes in list order
    uint64_t m_revision = 0;
};
