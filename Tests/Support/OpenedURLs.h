#pragma once

#include "Platform/Core.h"

#include <string>
#include <vector>

// Keeps what would have gone to the browser while it lives: no browser is ever started.
class OpenedURLs
{
public:
    OpenedURLs()
    {
        CCore::SetURLOpener(
            [this](const std::string& url)
            {
                urls.push_back(url);
                return true;
            });
    }
    ~OpenedURLs() { CCore::SetURLOpener(nullptr); }
    OpenedURLs(const OpenedURLs&) = delete;
    OpenedURLs& operator=(const OpenedURLs&) = delete;

    std::vector<std::string> urls;
};
