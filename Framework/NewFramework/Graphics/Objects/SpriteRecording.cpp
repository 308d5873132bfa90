#include "Graphics/Objects/SpriteRecording.h"

#include "BaseApplication/LegacyFeatures.h"

#include "Graphics/Objects/Sprite.h"
#include "Graphics/Render/RenderManager.h"
#include "Utilities/Logger.h"

#include <algorithm>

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
    m_recorded = false;
}

void CSpriteRecording::Clear()
{
    m_entries.clear();
    m_drawnWithChildren.clear();
    m_watched.clear();
    m_runs.clear();
    m_vertices.clear();
    m_recorded = false;
}

void CSpriteRecording::Draw()
{
    m_replayed = false;
    const eState state =
        CRenderManager::GetInstance()->GetCullRect() ? eState::Unrecordable : Compare();
    if (state == eState::Unrecordable)
    {
        m_recorded = false;
        DrawEach();
        return;
    }
    if (state == eState::Changed)
        Record();
    m_replayed = state == eState::Current;
    Replay();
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
    return eState::Current;
}

void CSpriteRecording::Record()
{
    m_runs.clear();
    m_vertices.clear();
    const CSprite* runSprite = nullptr;
    for (const SEntry& entry : m_entries)
    {
        CSprite& sprite = *entry.sprite;
        if (!sprite.IsDrawn())
            continue;
        const auto first = static_cast<uint32_t>(m_vertices.size());
        m_vertices.resize(first + sprite.GetVertices().size());
        sprite.WriteDrawnVertices(m_vertices.data() + first);
        const auto count = static_cast<uint32_t>(m_vertices.size()) - first;
        if (count == 0)
            continue;
        if (!runSprite || runSprite->GetTexture() != sprite.GetTexture() ||
            runSprite->GetShaderId() != sprite.GetShaderId())
        {
            m_runs.push_back({&sprite, first, 0});
            runSprite = &sprite;
        }
        m_runs.back().vertexCount += count;
    }
    // Taken after the writing, which brings vertices and matrices up to date.
    m_watched.clear();
    for (const SEntry& entry : m_entries)
        for (const CBasePositionableObject* node = entry.sprite; node; node = node->GetParent())
            Watch(*node);
    m_ancestorsHide = LegacyFeatures::DrawOnlyIfAncestorsVisible();
    m_recorded = true;
}

void CSpriteRecording::Watch(const CBasePositionableObject& node)
{
    if (std::none_of(m_watched.begin(), m_watched.end(), [&](const SWatch& watch) { return watch.node == &node; }))
        m_watched.push_back({&node, node.GetRevision()});
}

void CSpriteRecording::Replay() const
{
    CRenderManager& manager = *CRenderManager::GetInstance();
    for (const SRun& run : m_runs)
        if (IRenderBatch* batch = manager.GetBatch(*run.first))
            batch->AddVertices(m_vertices.data() + run.firstVertex, run.vertexCount);
}

void CSpriteRecording::DrawEach() const
{
    for (const SEntry& entry : m_entries)
        entry.sprite->Draw(entry.drawChildren);
}
