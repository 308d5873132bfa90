#include "Utilities/XML/Ticpp.h"

#include <tinyxml.h>

namespace ticpp
{

namespace
{
TiXmlElement* FirstNamed(TiXmlElement* node, const char* name)
{
    while (node && name && node->ValueStr() != name)
        node = node->NextSiblingElement();
    return node;
}

TiXmlElement* FirstChildOf(TiXmlNode* parent, const char* name)
{
    return name ? parent->FirstChildElement(name) : parent->FirstChildElement();
}
} // namespace

Element ElementRange::Iterator::operator*() const
{
    return Element(m_node);
}

ElementRange::Iterator& ElementRange::Iterator::operator++()
{
    m_node = FirstNamed(m_node->NextSiblingElement(), m_name);
    return *this;
}

const std::string& Element::Value() const
{
    return m_node->ValueStr();
}

bool Element::HasAttribute(const std::string& name) const
{
    return m_node->Attribute(name) != nullptr;
}

std::string Element::GetAttribute(const std::string& name) const
{
    const std::string* value = m_node->Attribute(name);
    if (!value)
        throw Exception("Attribute '" + name + "' does not exist in element '" + Value() + "' (line " +
                        std::to_string(m_node->Row()) + ")");
    return *value;
}

std::string Element::GetAttributeOrEmpty(const std::string& name) const
{
    const std::string* value = m_node->Attribute(name);
    return value ? *value : std::string();
}

std::string Element::GetText() const
{
    const char* text = m_node->GetText();
    return text ? text : "";
}

void Element::ThrowUnconvertible(const std::string& name, const std::string& text) const
{
    throw Exception("Attribute '" + name + "' of element '" + Value() + "' (line " +
                    std::to_string(m_node->Row()) + ") has a value that cannot be converted: '" + text + "'");
}

Element Element::FirstChildElement(bool throwIfNone) const
{
    TiXmlElement* child = m_node->FirstChildElement();
    if (!child && throwIfNone)
        throw Exception("Element '" + Value() + "' (line " + std::to_string(m_node->Row()) +
                        ") has no child element");
    return Element(child);
}

Element Element::FirstChildElement(const std::string& name, bool throwIfNone) const
{
    TiXmlElement* child = m_node->FirstChildElement(name);
    if (!child && throwIfNone)
        throw Exception("Element '" + Value() + "' (line " + std::to_string(m_node->Row()) +
                        ") has no child element '" + name + "'");
    return Element(child);
}

Element Element::NextSiblingElement(bool throwIfNone) const
{
    TiXmlElement* sibling = m_node->NextSiblingElement();
    if (!sibling && throwIfNone)
        throw Exception("Element '" + Value() + "' (line " + std::to_string(m_node->Row()) +
                        ") has no following element");
    return Element(sibling);
}

ElementRange Element::ChildElements() const
{
    return {FirstChildOf(m_node, nullptr), nullptr};
}

ElementRange Element::ChildElements(const char* name) const
{
    return {FirstChildOf(m_node, name), name};
}

Document::Document() : m_document(std::make_unique<TiXmlDocument>()) {}

Document::~Document() = default;

void Document::Parse(const std::string& text)
{
    m_document = std::make_unique<TiXmlDocument>();
    m_document->Parse(text.c_str());
    if (m_document->Error())
        throw Exception(std::string("XML parse error: ") + m_document->ErrorDesc() + " (line " +
                        std::to_string(m_document->ErrorRow()) + ", column " +
                        std::to_string(m_document->ErrorCol()) + ")");
}

Element Document::FirstChildElement(const std::string& name, bool throwIfNone) const
{
    TiXmlElement* child = m_document->FirstChildElement(name);
    if (!child && throwIfNone)
        throw Exception("The document has no element '" + name + "'");
    return Element(child);
}

} // namespace ticpp
