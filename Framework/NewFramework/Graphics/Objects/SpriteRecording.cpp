/*
 * Keeps the finished vertices of a list of sprites and trees and sends them to the render batches
 * again until something they depend on changes. Draw asks Compare whether the kept vertices still
 * stand, lets Record rebuild them when they do not, and has Replay copy them out run by run. When
 * recording is impossible, DrawEach draws the entries directly. The containers filled by Record
 * belong together: tree entries hold index ranges into m_treeNodes, and runs hold ranges into
 * m_vertices.
 */
#include "Graphics/Objects/SpriteRecording.h"

#include "BaseApplication/LegacyFeatures.h"

#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Render/RenderManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <typeinfo>

void CSpriteRecording::Add(CSprite* sprite, bool drawChildren)
{
    if (!sprite || sprite->GetSpriteKind() != SPRITE_KIND_PLAIN)
    {
        SKY_LOG("A sprite recording takes plain sprites only; the sprite is left out");
        return;
    }
    m_entries.push_back({sprite, drawChildren});
    if (drawChildren)
        m_drawnWithChildren.push_back(sprite);
    // The kept vertices lack the new entry, so the next Draw may not replay them.
    m_recorded = false;
}

void CSpriteRecording::AddTree(CBasePositionableObject* root)
{
    if (!root)
    {
        SKY_LOG("A sprite recording takes no missing tree; it is left out");
        return;
    }
    eNodeKind kind = eNodeKind::Node;
    // The cast accepts any subclass of CSprite for the root, whereas KindBelowRoot insists on
    // exact classes.
    if (const auto* sprite = dynamic_cast<const CSprite*>(root))
        kind = sprite->GetSpriteKind() == SPRITE_KIND_COMPOUND ? eNodeKind::Compound : eNodeKind::Sprite;
    m_entries.push_back({nullptr, true, root, kind});
    m_recorded = false;
}

void CSpriteRecording::Clear()
{
    m_entries.clear();
    m_drawnWithChildren.clear();
    m_watched.clear();
    m_treeNodes.clear();
    m_runs.clear();
    m_vertices.clear();
    m_recorded = false;
}

void CSpriteRecording::Draw()
{
    m_replayed = false;
    eState state = CRenderManager::GetInstance()->GetCullRect() ? eState::Unrecordable : Compare();
    // Taken before Record, which also returns Current on success, so that WasReplayed is true only
    // for vertices kept from an earlier Draw.
    const bool current = state == eState::Current;
    if (state == eState::Changed)
        state = Record();
    if (state == eState::Unrecordable)
    {
        // Record may have stopped halfway and left partial runs and tree nodes while the flag is
        // still true from an earlier success. Clearing it keeps Compare from answering Current for
        // them.
        m_recorded = false;
        DrawEach();
        return;
    }
    m_replayed = current;
    Replay();
}

CSpriteRecording::eNodeKind CSpriteRecording::KindBelowRoot(const CBasePositionableObject& node)
{
    // typeid gives the exact class, so a subclass such as CSpriteButton, which may draw
    // differently, ends up as Other.
    const std::type_info& type = typeid(node);
    if (type == typeid(CSprite))
        return eNodeKind::Sprite;
    if (type == typeid(CCompoundSprite))
        return eNodeKind::Compound;
    if (type == typeid(CBasePositionableObject))
        return eNodeKind::Node;
    return eNodeKind::Other;
}

bool CSpriteRecording::IsDrawnAs(const CBasePositionableObject& node, eNodeKind kind)
{
    // The cast holds only for sprites, so callers must turn away Other first, as RecordTree does.
    return kind == eNodeKind::Node ? node.IsVisible() : static_cast<const CSprite&>(node).IsDrawn();
}

CSpriteRecording::eState CSpriteRecording::Compare() const
{
    for (const CSprite* sprite : m_drawnWithChildren)
        if (!sprite->GetChildren().empty())
            return eState::Unrecordable;
    if (!m_recorded || m_ancestorsHide != LegacyFeatures::DrawOnlyIfAncestorsVisible())
        return eState::Changed;
    for (const SWatch& watch : m_watched)
        if (watch.node->GetRevision() != watch.revision || watch.node->IsMatrixDirty())
            return eState::Changed;
    for (const SEntry& entry : m_entries)
    {
        if (!entry.root)
            continue;
        uint32_t next = entry.firstTreeNode;
        // The walk must also end right behind the entry's last node: with firstTreeNode 4 and
        // treeNodeCount 3 it has to stop at 7, and stopping at 6 means a node has gone.
        if (!TreeStands(*entry.root, next) || next != entry.firstTreeNode + entry.treeNodeCount)
            return eState::Changed;
    }
    return eState::Current;
}

bool CSpriteRecording::TreeStands(const CBasePositionableObject& node, uint32_t& next) const
{
    if (next >= m_treeNodes.size())
        return false;
    const STreeNode& recorded = m_treeNodes[next++];
    if (recorded.node != &node || recorded.revision != node.GetRevision())
        return false;
    // Nothing was recorded below a node that did not draw, so going down would compare its
    // children with unrelated nodes.
    if (!recorded.drawn)
        return true;
    if (node.IsMatrixDirty() && !recorded.placedByParent)
        return false;
    for (const CBasePositionableObject& child : node.GetChildren())
        if (!TreeStands(child, next))
            return false;
    return true;
}

CSpriteRecording::eState CSpriteRecording::Record()
{
    m_runs.clear();
    m_vertices.clear();
    m_treeNodes.clear();
    // With m_runs emptied, a sprite left from the last recording could match the first one in
    // RecordSprite, which would then call back() on an empty vector.
    m_runSprite = nullptr;
    for (SEntry& entry : m_entries)
    {
        if (entry.sprite)
        {
            if (entry.sprite->IsDrawn())
                RecordSprite(*entry.sprite);
            continue;
        }
        entry.firstTreeNode = static_cast<uint32_t>(m_treeNodes.size());
        if (!RecordTree(*entry.root, entry.rootKind))
            return eState::Unrecordable;
        entry.treeNodeCount = static_cast<uint32_t>(m_treeNodes.size()) - entry.firstTreeNode;
    }
    // Taken after the writing, which brings vertices and matrices up to date.
    m_watched.clear();
    for (const SEntry& entry : m_entries)
    {
        // A tree's root is checked by TreeStands, so for a tree the watch starts above it.
        const CBasePositionableObject* watched = entry.sprite ? entry.sprite : entry.root->GetParent();
        for (const CBasePositionableObject* node = watched; node; node = node->GetParent())
            Watch(*node);
    }
    m_ancestorsHide = LegacyFeatures::DrawOnlyIfAncestorsVisible();
    m_recorded = true;
    return eState::Current;
}

void CSpriteRecording::RecordSprite(CSprite& sprite)
{
    const auto first = static_cast<uint32_t>(m_vertices.size());
    m_vertices.resize(first + sprite.GetVertices().size());
    // The pointer is taken after the resize, which may move the storage; runs keep indices for the
    // same reason.
    sprite.WriteDrawnVertices(m_vertices.data() + first);
    const auto count = static_cast<uint32_t>(m_vertices.size()) - first;
    if (count == 0)
        return;
    // Only neighbours join, which preserves the drawing order. Three quads of 6 vertices, the
    // first two sharing texture and shader, give runs of 12 from 0 and 6 from 12.
    if (!m_runSprite || m_runSprite->GetTexture() != sprite.GetTexture() ||
        m_runSprite->GetShaderId() != sprite.GetShaderId())
    {
        m_runs.push_back({&sprite, first, 0});
        m_runSprite = &sprite;
    }
    m_runs.back().vertexCount += count;
}

bool CSpriteRecording::RecordTree(CBasePositionableObject& node, eNodeKind kind)
{
    if (kind == eNodeKind::Other)
        return false;
    const bool drawn = IsDrawnAs(node, kind);
    if (drawn && kind == eNodeKind::Sprite)
        RecordSprite(static_cast<CSprite&>(node));
    else if (drawn)
        node.Draw(false); // the node's own matrix and layout; it draws nothing itself
    // A baked sprite is placed by its parent's matrix and never cleans its own.
    const bool placedByParent = kind == eNodeKind::Sprite && static_cast<const CSprite&>(node).IsBaked();
    // Added before the children, so the list is parent first, the order in which TreeStands reads
    // it.
    m_treeNodes.push_back({&node, node.GetRevision(), drawn, placedByParent});
    if (!drawn)
        return true;
    // The tree is drawn through its nodes, which list their children as they stand.
    for (const CBasePositionableObject& child : node.GetChildren())
        if (!RecordTree(const_cast<CBasePositionableObject&>(child), KindBelowRoot(child)))
            return false;
    return true;
}

void CSpriteRecording::Watch(const CBasePositionableObject& node)
{
    // Entries often share ancestors; each is kept once, so Compare checks it once per Draw.
    if (std::none_of(m_watched.begin(), m_watched.end(), [&](const SWatch& watch) { return watch.node == &node; }))
        m_watched.push_back({&node, node.GetRevision()});
}

void CSpriteRecording::Replay() const
{
    CRenderManager& manager = *CRenderManager::GetInstance();
    // The first sprite can ask for the batch on behalf of its run, since all share its texture and
    // shader. A run without a batch is skipped.
    for (const SRun& run : m_runs)
        if (IRenderBatch* batch = manager.GetBatch(*run.first))
            batch->AddVertices(m_vertices.data() + run.firstVertex, run.vertexCount);
}

void CSpriteRecording::DrawEach() const
{
    for (const SEntry& entry : m_entries)
        if (entry.sprite)
            entry.sprite->Draw(entry.drawChildren);
        else
            entry.root->Draw(true);
}
