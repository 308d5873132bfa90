#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// For failures that may repeat every frame (a file that cannot be written, a shader that does
// not compile): the first failure of a key is logged, the repeats are only counted, and the
// count is logged once the key works again. Safe to share between threads.
class CRepeatedFailureLog
{
public:
    // Returns true when this failure was logged, false when it was only counted.
    bool Fail(const std::string& key, const std::string& line);
    // The key works again; logs how many failures went unlogged since its line, if any.
    void Succeed(const std::string& key);
    // Failures of the key since its line, that line excluded.
    uint64_t GetRepeats(const std::string& key) const;

private:
    mutable std::mutex m_lock;
    std::map<std::string, uint64_t> m_repeats; // failing keys
};
