/*
 * A key is in the map from its first failure until Succeed erases it, so a failure after that is
 * logged anew. The lock covers only the map; logging happens after its release.
 */
#include "Utilities/RepeatedFailureLog.h"

#include "Utilities/Logger.h"

bool CRepeatedFailureLog::Fail(const std::string& key, const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The entry starts at 0 because the first failure is logged, not counted.
        auto [entry, first] = m_repeats.try_emplace(key, 0);
        if (!first)
        {
            ++entry->second;
            return false;
        }
    }
    SKY_LOG("%s", line);
    return true;
}

void CRepeatedFailureLog::Succeed(const std::string& key)
{
    uint64_t repeats = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto entry = m_repeats.find(key);
        if (entry == m_repeats.end())
            return;
        repeats = entry->second;
        m_repeats.erase(entry);
    }
    if (repeats > 0)
        SKY_LOG("%s works again after %d more failures", key, repeats);
}

uint64_t CRepeatedFailureLog::GetRepeats(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto entry = m_repeats.find(key);
    // Zero means either no failure or just the logged one.
    return entry == m_repeats.end() ? 0 : entry->second;
}
