#pragma once

#include "Graphics/Objects/BasePositionableObject.h"

#include <memory>
#include <utility>
#include <vector>

// The nodes of a demo scene: each is made, attached under its parent and owned here, and they
// are deleted the later ones (children) first.
class CDemoNodes
{
public:
    CDemoNodes() = default;
    ~CDemoNodes() { Clear(); }
    CDemoNodes(const CDemoNodes&) = delete;
    CDemoNodes& operator=(const CDemoNodes&) = delete;

    template <typename Node, typename... Args> Node* Add(CBasePositionableObject& parent, Args&&... args)
    {
        auto node = std::make_unique<Node>(std::forward<Args>(args)...);
        Node* raw = node.get();
        parent.AddChild(raw);
        m_nodes.push_back(std::move(node));
        return raw;
    }

    void Clear()
    {
        while (!m_nodes.empty())
            m_nodes.pop_back();
    }

private:
    std::vector<std::unique_ptr<CBasePositionableObject>> m_nodes;
};
