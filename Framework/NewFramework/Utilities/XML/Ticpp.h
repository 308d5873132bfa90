#pragma once

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

class TiXmlDocument;
class TiXmlElement;

// A thin object layer over TinyXML for the engine's XML files (sprite sheets, fonts,
// localisation). Everything that can be missing or malformed throws ticpp::Exception, so a
// reader states what it needs and catches once around the whole document.
namespace ticpp
{

class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

class Element;

// Iterates the child elements of one element, optionally only those of one name.
class ElementRange
{
public:
    class Iterator
    {
    public:
        Iterator(TiXmlElement* node, const char* name) : m_node(node), m_name(name) {}
        Element operator*() const;
        Iterator& operator++();
        bool operator!=(const Iterator& other) const { return m_node != other.m_node; }

    private:
        TiXmlElement* m_node;
        const char* m_name;
    };

    ElementRange(TiXmlElement* first, const char* name) : m_first(first), m_name(name) {}
    Iterator begin() const { return {m_first, m_name}; }
    Iterator end() const { return {nullptr, m_name}; }

private:
    TiXmlElement* m_first;
    const char* m_name;
};

// A view of one element of a document; valid while the document lives.
class Element
{
public:
    explicit Element(TiXmlElement* node) : m_node(node) {}

    const std::string& Value() const;
    bool HasAttribute(const std::string& name) const;

    // The attribute's text; throws when it is missing.
    std::string GetAttribute(const std::string& name) const;
    // The attribute converted by stream extraction (so a bool reads only 0 or 1); throws when
    // it is missing or does not convert.
    template <typename T> T GetAttribute(const std::string& name) const
    {
        T value{};
        Convert(name, GetAttribute(name), value);
        return value;
    }
    // The attribute's text, or the empty string when it is missing.
    std::string GetAttributeOrEmpty(const std::string& name) const;
    // The converted attribute, or fallback when it is missing; throws when present but not
    // convertible.
    template <typename T> T GetAttributeOrDefault(const std::string& name, T fallback) const
    {
        if (!HasAttribute(name))
            return fallback;
        Convert(name, GetAttribute(name), fallback);
        return fallback;
    }

    // The text inside the element, or the empty string.
    std::string GetText() const;

    // The first child element (of that name, when one is given). With throwIfNone a missing
    // child throws; otherwise the result is a null element (test with IsNull).
    Element FirstChildElement(bool throwIfNone = true) const;
    Element FirstChildElement(const std::string& name, bool throwIfNone = true) const;
    // Keeps a literal name from choosing the bool overload.
    Element FirstChildElement(const char* name, bool throwIfNone = true) const
    {
        return FirstChildElement(std::string(name), throwIfNone);
    }
    Element NextSiblingElement(bool throwIfNone = true) const;
    ElementRange ChildElements() const;
    ElementRange ChildElements(const char* name) const;

    bool IsNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }

private:
    template <typename T> void Convert(const std::string& name, const std::string& text, T& out) const
    {
        std::istringstream stream(text);
        stream >> out;
        if (stream.fail())
            ThrowUnconvertible(name, text);
    }
    [[noreturn]] void ThrowUnconvertible(const std::string& name, const std::string& text) const;

    TiXmlElement* m_node;
};

// A parsed XML document that owns its elements.
class Document
{
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Replaces the content with the parsed text; throws with the parser's message and position
    // when the text is not well-formed XML.
    void Parse(const std::string& text);

    // The first top-level element of that name.
    Element FirstChildElement(const std::string& name, bool throwIfNone = true) const;

private:
    std::unique_ptr<TiXmlDocument> m_document;
};

} // namespace ticpp
