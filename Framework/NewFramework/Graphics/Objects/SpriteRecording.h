#pragma once

#include "Graphics/Render/VertexFormat.h"

#include <cstdint>
#include <vector>

class CBasePositionableObject;
class CSprite;

// A fixed list of plain sprites and whole trees drawn in order, as a panel draws its frame,
// buttons, labels and pictures. Their vertices are kept and sent to the batch again, one copy for
// each run of sprites that share texture and shader, while neither they nor their ancestors
// changed (GetRevision): any move, showing or hiding, or change of vertices, colours, frame,
// texture or shader, and any node added to, taken from or moved within a tree, records them all
// again. The batches and commands are those of drawing the sprites one by one, which they still do
// under a cull rectangle, while a sprite drawn with its children has any and while a tree holds a
// node the recording cannot draw. The sprites, the roots and their ancestors outlive the
// recording, or it is cleared first.
class CSpriteRecording
{
public:
    // Plain sprites only (SPRITE_KIND_PLAIN), drawing their own vertices as CSprite::Draw does.
    void Add(CSprite* sprite, bool drawChildren);
    // The root and every node below it, as root->Draw(true) draws them. The root draws as its base
    // class does: a compound sprite as CCompoundSprite, another sprite as CSprite, any other node
    // as CBasePositionableObject. Below it the recording draws plain nodes, plain sprites and
    // compound sprites of exactly those classes; a tree holding any other node draws itself.
    void AddTree(CBasePositionableObject* root);
    void Clear();
    void Draw();
    // Whether the last Draw sent the kept vertices as they were.
    bool WasReplayed() const { return m_replayed; }

private:
    // How a node draws: as CBasePositionableObject, CSprite or CCompoundSprite, or otherwise.
    enum class eNodeKind
    {
        Node,
        Sprite,
        Compound,
        Other,
    };
    struct SEntry
    {
        CSprite* sprite = nullptr; // a plain sprite, or null for a tree
        bool drawChildren = false;
        CBasePositionableObject* root = nullptr;
        eNodeKind rootKind = eNodeKind::Node;
        uint32_t firstTreeNode = 0; // the tree's nodes in m_treeNodes, as recorded
        uint32_t treeNodeCount = 0;
    };
    // A sprite or one of its ancestors, with its revision as recorded.
    struct SWatch
    {
        const CBasePositionableObject* node = nullptr;
        uint32_t revision = 0;
    };
    // A node of a tree in drawing order, with its revision and whether it drew, as recorded;
    // below a node that did not draw nothing is recorded.
    struct STreeNode
    {
        const CBasePositionableObject* node = nullptr;
        uint32_t revision = 0;
        bool drawn = false;
        bool placedByParent = false; // a baked sprite, whose own matrix stays dirty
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
        Unrecordable, // a sprite drawn with its children has some, or a tree a node of another class
    };

    static eNodeKind KindBelowRoot(const CBasePositionableObject& node);
    static bool IsDrawnAs(const CBasePositionableObject& node, eNodeKind kind);
    eState Compare() const;
    // Whether the tree's nodes are those recorded from next on, as they were; next moves past them.
    // The same node with the same revision is of the same class.
    bool TreeStands(const CBasePositionableObject& node, uint32_t& next) const;
    // Current, or Unrecordable when a tree holds a node the recording cannot draw.
    eState Record();
    void RecordSprite(CSprite& sprite);
    // False at a node the recording cannot draw.
    bool RecordTree(CBasePositionableObject& node, eNodeKind kind);
    void Watch(const CBasePositionableObject& node);
    void Replay() const;
    void DrawEach() const;

    std::vector<SEntry> m_entries;
    std::vector<const CSprite*> m_drawnWithChildren;
    std::vector<SWatch> m_watched;
    std::vector<STreeNode> m_treeNodes;
    std::vector<SRun> m_runs;
    std::vector<STexturedVertex> m_vertices;
    const CSprite* m_runSprite = nullptr; // the sprite that opened the last run, while recording
    bool m_recorded = false;
    bool m_ancestorsHide = false; // DrawOnlyIfAncestorsVisible as recorded
    bool m_replayed = false;
};
