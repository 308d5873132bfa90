#pragma once

#include "Graphics/Render/VertexFormat.h"

#include <cstdint>
#include <vector>

class CBasePositionableObject;
class CSprite;

// A fixed list of plain sprites drawn in order, as a panel draws its frame, buttons and labels.
// Their vertices are kept and sent to the batch again, one copy for each run of sprites that
// share texture and shader, while neither they nor their ancestors changed (GetRevision): any
// move, showing or hiding, or change of vertices, colours, frame, texture or shader records them
// all again. The batches and commands are those of drawing the sprites one by one, which they
// still do under a cull rectangle and while a sprite drawn with its children has any. The
// sprites and their ancestors outlive the recording, or it is cleared first.
class CSpriteRecording
{
public:
    // Plain sprites only (SPRITE_KIND_PLAIN), drawing their own vertices as CSprite::Draw does.
    void Add(CSprite* sprite, bool drawChildren);
    void Clear();
    void Draw();
    // Whether the last Draw sent the kept vertices as they were.
    bool WasReplayed() const { return m_replayed; }

private:
    struct SEntry
    {
        CSprite* sprite = nullptr;
        bool drawChildren = false;
    };
    // A sprite or one of its ancestors, with its revision as recorded.
    struct SWatch
    {
        const CBasePositionableObject* node = nullptr;
        uint32_t revision = 0;
    };
    // Sprites that join one batch: the first asks for it, the vertices follow in one copy.
    struct SRun
    {
        CSprite* first = nullptr;
        uint32_t firstVertex = 0;
        uint32_t vertexCount = 0;
    };
    enum class eState
    {
        Current,
        Changed,
        Unrecordable, // a sprite drawn with its children has some
    };

    eState Compare() const;
    void Record();
    void Watch(const CBasePositionableObject& node);
    void Replay() const;
    void DrawEach() const;

    std::vector<SEntry> m_entries;
    std::vector<const CSprite*> m_drawnWithChildren;
    std::vector<SWatch> m_watched;
    std::vector<SRun> m_runs;
    std::vector<STexturedVertex> m_vertices;
    bool m_recorded = false;
    bool m_ancestorsHide = false; // DrawOnlyIfAncestorsVisible as recorded
    bool m_replayed = false;
};
