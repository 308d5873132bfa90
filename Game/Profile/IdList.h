#pragma once

#include <algorithm>
#include <vector>

// The profile's lists of ids and names, which hold each entry once.
namespace IdList
{
template <typename T> bool Contains(const std::vector<T>& list, const T& id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

template <typename T> void Add(std::vector<T>& list, const T& id)
{
    if (!Contains(list, id))
        list.push_back(id);
}

// Every copy, for lists read from older files.
template <typename T> void Remove(std::vector<T>& list, const T& id)
{
    std::erase(list, id);
}
} // namespace IdList
