/*
 * Keeps the latest URL under a mutex; Get returns a copy, so callers hold no shared state.
 */
#include "Platform/OpenedURL.h"

#include <mutex>

namespace
{
std::mutex urlLock;
std::string openedUrl;
} // namespace

void COpenedURL::Set(const std::string& url)
{
    std::lock_guard<std::mutex> guard(urlLock);
    openedUrl = url;
}

std::string COpenedURL::Get()
{
    std::lock_guard<std::mutex> guard(urlLock);
    return openedUrl;
}
