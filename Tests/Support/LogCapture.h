/*
 * Registers itself with the logger on construction and stores a copy of each line it is handed
 * until destruction. One mutex guards the lines, so writing and reading may happen on different
 * threads.
 */
#pragma once

#include "Utilities/Logger.h"

#include <mutex>
#include <string>
#include <vector>

// Collects every log line while it lives.
class LogCapture : public ILogOutput
{
public:
    LogCapture() { CLogger::GetInstance()->AddOutput(this); }
    ~LogCapture() override { CLogger::GetInstance()->RemoveOutput(this); }

    void Write(const char* line) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.emplace_back(line);
    }

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }

    bool Contains(const std::string& text) { return Count(text) > 0; }

    // The lines that hold the text.
    size_t Count(const std::string& text)
    {
        size_t count = 0;
        // Searches a copy, so logging is not held up meanwhile. Do not take m_lock here: Lines()
        // locks it, and the mutex is not recursive. A line counts once however often it holds the
        // text.
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos)
                ++count;
        return count;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.clear();
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};
