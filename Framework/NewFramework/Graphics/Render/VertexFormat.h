#pragma once

#include "Graphics/Render/RenderTypes.h"
#include "Math/RGBA.h"

#include <cstdint>

// Vertex attribute indices, bound by name in every shader program before it is linked.
enum eVertexAttribute : uint32_t
{
    ATTRIBUTE_POS = 0,
    ATTRIBUTE_SRC_COLOUR = 1,
    ATTRIBUTE_NORMAL = 2,
    ATTRIBUTE_TEX_COORD = 3,
    ATTRIBUTE_COUNT = 13,
    ATTRIBUTE_END = 0xFFFFFFFFu,
};

inline constexpr const char* VertexAttributeNames[ATTRIBUTE_COUNT] = {
    "Pos",         "SrcColour",   "Normal",      "TexCoordIn",  "TexCoord1In",   "TexCoord2In", "TexCoord3In",
    "TexCoord4In", "TexCoord5In", "TexCoord6In", "TexCoord7In", "MatrixIndices", "BoneWeights"};

// One attribute of a vertex format; a format is a constant array ended by ATTRIBUTE_END.
struct SVertexElement
{
    uint32_t attribute;
    uint32_t componentCount;
    eComponentType componentType;
    bool normalised;
    uint32_t stride;
    uint32_t offset;
};

// The textured 2D vertex of sprites, compound sprites, thick lines and text.
struct STexturedVertex
{
    float x, y;
    CRGBA colour;
    float u, v;
};
static_assert(sizeof(STexturedVertex) == 20);

// The coloured 2D vertex of coloured quads and debug shapes.
struct SColouredVertex
{
    float x, y;
    CRGBA colour;
};
static_assert(sizeof(SColouredVertex) == 12);

struct STexturedVertex3D
{
    float x, y, z;
    CRGBA colour;
    float u, v;
};
static_assert(sizeof(STexturedVertex3D) == 24);

inline constexpr SVertexElement VertexFormatTextured2D[] = {
    {ATTRIBUTE_POS, 2, COMPONENT_FLOAT, false, 20, 0},
    {ATTRIBUTE_SRC_COLOUR, 4, COMPONENT_UNSIGNED_BYTE, true, 20, 8},
    {ATTRIBUTE_TEX_COORD, 2, COMPONENT_FLOAT, false, 20, 12},
    {ATTRIBUTE_END, 0, COMPONENT_BYTE, false, 0, 0},
};

inline constexpr SVertexElement VertexFormatColoured2D[] = {
    {ATTRIBUTE_POS, 2, COMPONENT_FLOAT, false, 12, 0},
    {ATTRIBUTE_SRC_COLOUR, 4, COMPONENT_UNSIGNED_BYTE, true, 12, 8},
    {ATTRIBUTE_END, 0, COMPONENT_BYTE, false, 0, 0},
};

inline constexpr SVertexElement VertexFormatTextured3D[] = {
    {ATTRIBUTE_POS, 3, COMPONENT_FLOAT, false, 24, 0},
    {ATTRIBUTE_SRC_COLOUR, 4, COMPONENT_UNSIGNED_BYTE, true, 24, 12},
    {ATTRIBUTE_TEX_COORD, 2, COMPONENT_FLOAT, false, 24, 16},
    {ATTRIBUTE_END, 0, COMPONENT_BYTE, false, 0, 0},
};
