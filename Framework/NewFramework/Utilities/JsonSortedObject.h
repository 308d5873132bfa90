#pragma once

// The members of a json_spirit map object, kept in one array sorted by name: reading builds an
// object with one allocation and walks its members in memory order, where a tree would take a
// node per member. The interface is the part of std::map the engine uses, with the same
// meaning: names are unique and in byte order, inserting never replaces, operator[] adds a
// null value. Unlike a map, inserting or erasing moves the members after the place, so a
// reference or iterator into the object is only good until the object next changes size.

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace json_spirit
{

// Tells a constructor that its members are sorted by name and the names unique.
struct Sorted_unique_t
{
    explicit Sorted_unique_t() = default;
};
inline constexpr Sorted_unique_t sorted_unique{};

template <class ValueT> class Sorted_object
{
public:
    using key_type = std::string;
    using mapped_type = ValueT;
    using value_type = std::pair<std::string, ValueT>;
    using size_type = size_t;
    using Members = std::vector<value_type>;
    using iterator = typename Members::iterator;
    using const_iterator = typename Members::const_iterator;
    using reverse_iterator = typename Members::reverse_iterator;
    using const_reverse_iterator = typename Members::const_reverse_iterator;

    Sorted_object() = default;
    Sorted_object(Sorted_unique_t, Members&& members) noexcept : m_members(std::move(members)) {}
    // As a map built from the list: a repeated name keeps its first value.
    Sorted_object(std::initializer_list<value_type> members) { insert(members.begin(), members.end()); }
    template <class InputIt> Sorted_object(InputIt first, InputIt last) { insert(first, last); }

    iterator begin() noexcept { return m_members.begin(); }
    iterator end() noexcept { return m_members.end(); }
    const_iterator begin() const noexcept { return m_members.begin(); }
    const_iterator end() const noexcept { return m_members.end(); }
    const_iterator cbegin() const noexcept { return m_members.cbegin(); }
    const_iterator cend() const noexcept { return m_members.cend(); }
    reverse_iterator rbegin() noexcept { return m_members.rbegin(); }
    reverse_iterator rend() noexcept { return m_members.rend(); }
    const_reverse_iterator rbegin() const noexcept { return m_members.rbegin(); }
    const_reverse_iterator rend() const noexcept { return m_members.rend(); }

    bool empty() const noexcept { return m_members.empty(); }
    size_type size() const noexcept { return m_members.size(); }
    void clear() noexcept { m_members.clear(); }
    void reserve(size_type count) { m_members.reserve(count); }
    void swap(Sorted_object& other) noexcept { m_members.swap(other.m_members); }

    iterator lower_bound(std::string_view name) { return begin() + LowerIndex(name); }
    const_iterator lower_bound(std::string_view name) const { return begin() + LowerIndex(name); }
    iterator upper_bound(std::string_view name) { return begin() + UpperIndex(name); }
    const_iterator upper_bound(std::string_view name) const { return begin() + UpperIndex(name); }
    iterator find(std::string_view name) { return begin() + FindIndex(name); }
    const_iterator find(std::string_view name) const { return begin() + FindIndex(name); }
    size_type count(std::string_view name) const { return FindIndex(name) != size() ? 1 : 0; }
    bool contains(std::string_view name) const { return FindIndex(name) != size(); }

    // Throws std::out_of_range when the name is absent.
    ValueT& at(std::string_view name) { return m_members[AtIndex(name)].second; }
    const ValueT& at(std::string_view name) const { return m_members[AtIndex(name)].second; }

    ValueT& operator[](const std::string& name) { return try_emplace(name).first->second; }
    ValueT& operator[](std::string&& name) { return try_emplace(std::move(name)).first->second; }
    ValueT& operator[](const char* name) { return try_emplace(name).first->second; }

    // Adds the member unless its name is present; the bool tells whether it was added.
    template <class Name, class... Args> std::pair<iterator, bool> try_emplace(Name&& name, Args&&... args)
    {
        size_t index = LowerIndex(name);
        if (index < size() && m_members[index].first == std::string_view(name))
            return {begin() + index, false};
        auto place = m_members.emplace(begin() + index, std::piecewise_construct,
                                       std::forward_as_tuple(std::forward<Name>(name)),
                                       std::forward_as_tuple(std::forward<Args>(args)...));
        return {place, true};
    }
    std::pair<iterator, bool> insert(const value_type& member)
    {
        return try_emplace(member.first, member.second);
    }
    std::pair<iterator, bool> insert(value_type&& member)
    {
        return try_emplace(std::move(member.first), std::move(member.second));
    }
    template <class Pair> std::pair<iterator, bool> insert(Pair&& member)
    {
        return emplace(std::forward<Pair>(member));
    }
    iterator insert(const_iterator, const value_type& member) { return insert(member).first; }
    iterator insert(const_iterator, value_type&& member) { return insert(std::move(member)).first; }
    template <class InputIt> void insert(InputIt first, InputIt last)
    {
        for (; first != last; ++first)
            insert(*first);
    }
    void insert(std::initializer_list<value_type> members) { insert(members.begin(), members.end()); }
    template <class... Args> std::pair<iterator, bool> emplace(Args&&... args)
    {
        value_type member(std::forward<Args>(args)...);
        return insert(std::move(member));
    }
    template <class... Args> iterator emplace_hint(const_iterator, Args&&... args)
    {
        return emplace(std::forward<Args>(args)...).first;
    }
    template <class Value> std::pair<iterator, bool> insert_or_assign(std::string_view name, Value&& value)
    {
        auto [place, added] = try_emplace(name, std::forward<Value>(value));
        if (!added)
            place->second = std::forward<Value>(value);
        return {place, added};
    }

    iterator erase(const_iterator place) { return m_members.erase(place); }
    iterator erase(iterator place) { return m_members.erase(place); }
    iterator erase(const_iterator first, const_iterator last) { return m_members.erase(first, last); }
    size_type erase(std::string_view name)
    {
        size_t index = FindIndex(name);
        if (index == size())
            return 0;
        m_members.erase(begin() + index);
        return 1;
    }

    bool operator==(const Sorted_object& other) const = default;

private:
    size_t LowerIndex(std::string_view name) const
    {
        auto place = std::lower_bound(m_members.begin(), m_members.end(), name,
                                      [](const value_type& member, std::string_view key)
                                      { return std::string_view(member.first) < key; });
        return static_cast<size_t>(place - m_members.begin());
    }
    size_t UpperIndex(std::string_view name) const
    {
        size_t index = LowerIndex(name);
        return index < size() && m_members[index].first == name ? index + 1 : index;
    }
    // size() when absent.
    size_t FindIndex(std::string_view name) const
    {
        size_t index = LowerIndex(name);
        return index < size() && m_members[index].first == name ? index : size();
    }
    size_t AtIndex(std::string_view name) const
    {
        size_t index = FindIndex(name);
        if (index == size())
            throw std::out_of_range("Sorted_object::at: no member " + std::string(name));
        return index;
    }

    Members m_members;
};

template <class ValueT> void swap(Sorted_object<ValueT>& a, Sorted_object<ValueT>& b) noexcept
{
    a.swap(b);
}

} // namespace json_spirit
