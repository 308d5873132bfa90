#pragma once

#include <cstdint>

// The render system's own vocabulary. Only the GL render layer maps these values to the
// graphics API, so nothing above it includes a GL header.

// How a batch is drawn; equal to the eBaseObjectType of the objects that fill it.
enum eRenderMode : int32_t
{
    RENDER_MODE_TEXTURED = 0,
    RENDER_MODE_COLOURED = 1,
    RENDER_MODE_LINES = 2,
    RENDER_MODE_LINE_STRIP = 3,
    RENDER_MODE_POINTS = 4,
    RENDER_MODE_TRIANGLE_FAN = 5,
    RENDER_MODE_TRIANGLE_STRIP = 6,
    RENDER_MODE_TRANSFORMED = 7, // textured 3D geometry with its own transform
    RENDER_MODE_VBO = 8,         // textured 3D geometry in GL buffers
    RENDER_MODE_UNKNOWN = 9,
};

enum eRenderPrimitive : int32_t
{
    PRIMITIVE_TRIANGLES = 0,
    PRIMITIVE_TRIANGLE_STRIP = 1,
    PRIMITIVE_TRIANGLE_FAN = 2,
    PRIMITIVE_LINES = 3,
    PRIMITIVE_LINE_STRIP = 4,
    PRIMITIVE_LINE_LOOP = 5,
    PRIMITIVE_POINTS = 6,
};

// Triangles, lines and points are lists of separate primitives: runs of whole ones can be joined
// into one draw or cut into several. Strips, fans and loops cannot.
inline bool IsPrimitiveList(eRenderPrimitive primitive)
{
    return primitive == PRIMITIVE_TRIANGLES || primitive == PRIMITIVE_LINES || primitive == PRIMITIVE_POINTS;
}

// Commands of the draw-command queue, carried out by the render layer in order.
enum eRenderCommand : int32_t
{
    RC_DRAW_BATCH = 0,
    RC_BIND_TEXTURE = 1,
    RC_PUSH_SCISSOR = 2,
    RC_POP_SCISSOR = 3,
    RC_RECREATE_BUFFERS = 4,
    RC_PLATFORM_DATA = 5,
    RC_PLATFORM_FLAG = 6,
    RC_TOGGLE_STATE = 7,
    RC_ADD_SHADER = 8,
    RC_SET_SHADER = 9,
    RC_SET_SHADER_PARAMETER = 10,
    RC_SET_VIEW_RECT = 11,
    RC_SET_PROJECTION = 12,
    RC_PUSH_PROJECTION = 13,
    RC_POP_PROJECTION = 14,
    RC_SET_RENDER_TARGET = 15,
    RC_RENEW_BUFFER = 16,
    RC_BIND_BUFFER = 17,
    RC_BUFFER_DATA = 18,
    RC_CREATE_BUFFER = 19,
    RC_DRAW_BUFFERS = 20,
};

// Resource commands the render thread carries out between frames.
enum eTextureCommand : int32_t
{
    TC_LOAD_TEXTURE = 0,
    TC_UNLOAD_TEXTURE = 1,
    TC_CREATE_EMPTY_TEXTURE = 2,
    TC_TEXTURE_DATA_UPDATED = 3,
    TC_SUB_IMAGE_UPDATE = 4,
    TC_CREATE_FRAMEBUFFER = 5,
    TC_DELETE_FRAMEBUFFER = 6,
};

// States of the toggle-state command; the value's meaning depends on the state.
enum eRenderState : int32_t
{
    RS_DEPTH_TEST = 1,
    RS_DEPTH_FUNC = 2, // eComparisonFunc
    RS_CULL_FACE = 3,
    RS_CULL_FACE_MODE = 4, // eCullFaceMode
    RS_BLEND = 5,
    RS_BLEND_FUNC = 6,     // source eBlendFunc in bits 16-31, destination in bits 0-7
    RS_BLEND_EQUATION = 7, // eBlendEquation
    RS_COLOUR_MASK = 8,    // one byte per channel: r 24-31, g 16-23, b 8-15, a 0-7
    RS_DEPTH_WRITE = 9,
    RS_POLYGON_OFFSET_FILL = 10,
    RS_POLYGON_OFFSET_FACTOR = 11, // the bits of a float
    RS_POLYGON_OFFSET_UNITS = 12,  // the bits of a float
    RS_CLEAR = 14,                 // bit 0 depth, bit 1 stencil, bit 2 colour
    RS_STENCIL_TEST = 15,
    RS_STENCIL_FUNC = 16, // eComparisonFunc in bits 16-31, reference in bits 0-7
    RS_STENCIL_MASK = 17,
    RS_STENCIL_OP = 18, // eStencilOp applied on pass
};

enum eComparisonFunc : uint32_t
{
    COMPARE_NEVER = 0,
    COMPARE_LESS = 1,
    COMPARE_EQUAL = 2,
    COMPARE_LESS_OR_EQUAL = 3,
    COMPARE_GREATER = 4,
    COMPARE_NOT_EQUAL = 5,
    COMPARE_GREATER_OR_EQUAL = 6,
    COMPARE_ALWAYS = 7,
};

enum eStencilOp : uint32_t
{
    STENCIL_KEEP = 0,
    STENCIL_ZERO = 1,
    STENCIL_REPLACE = 2,
    STENCIL_INCREMENT = 3,
    STENCIL_INCREMENT_WRAP = 4,
    STENCIL_DECREMENT = 5,
    STENCIL_DECREMENT_WRAP = 6,
    STENCIL_INVERT = 7,
};

enum eCullFaceMode : uint32_t
{
    CULL_FRONT = 1,
    CULL_BACK = 2,
    CULL_FRONT_AND_BACK = 3,
};

enum eBufferTarget : uint32_t
{
    BUFFER_TARGET_ARRAY = 0,
    BUFFER_TARGET_ELEMENT_ARRAY = 1,
};

enum eDataUsage : uint32_t
{
    DATA_USAGE_STREAM = 0,
    DATA_USAGE_STATIC = 3,
    DATA_USAGE_DYNAMIC = 6,
};

enum ePixelDataFormat : uint32_t
{
    PIXEL_DATA_ALPHA = 0,
    PIXEL_DATA_RGB = 1,
    PIXEL_DATA_RGBA = 2,
    PIXEL_DATA_LUMINANCE = 3,
    PIXEL_DATA_LUMINANCE_ALPHA = 4,
};

enum ePixelDataType : uint32_t
{
    PIXEL_TYPE_UNSIGNED_BYTE = 0,
    PIXEL_TYPE_UNSIGNED_SHORT_565 = 1,
    PIXEL_TYPE_UNSIGNED_SHORT_4444 = 2,
    PIXEL_TYPE_UNSIGNED_SHORT_5551 = 3,
};

enum eBlendEquation : uint32_t
{
    BLEND_EQUATION_ADD = 0,
    BLEND_EQUATION_SUBTRACT = 1,
    BLEND_EQUATION_REVERSE_SUBTRACT = 2,
};

// One bit per blend factor.
enum eBlendFunc : uint32_t
{
    BLEND_ZERO = 0x1,
    BLEND_ONE = 0x2,
    BLEND_SRC_COLOUR = 0x4,
    BLEND_ONE_MINUS_SRC_COLOUR = 0x8,
    BLEND_DST_COLOUR = 0x10,
    BLEND_ONE_MINUS_DST_COLOUR = 0x20,
    BLEND_SRC_ALPHA = 0x40,
    BLEND_ONE_MINUS_SRC_ALPHA = 0x80,
    BLEND_DST_ALPHA = 0x100,
    BLEND_ONE_MINUS_DST_ALPHA = 0x200,
    BLEND_SRC_ALPHA_SATURATE = 0x400,
    BLEND_CONSTANT_COLOUR = 0x800,
    BLEND_ONE_MINUS_CONSTANT_COLOUR = 0x1000,
    BLEND_CONSTANT_ALPHA = 0x2000,
    BLEND_ONE_MINUS_CONSTANT_ALPHA = 0x4000,
};

enum eComponentType : uint32_t
{
    COMPONENT_BYTE = 0,
    COMPONENT_UNSIGNED_BYTE = 1,
    COMPONENT_SHORT = 2,
    COMPONENT_UNSIGNED_SHORT = 3,
    COMPONENT_INT = 4,
    COMPONENT_UNSIGNED_INT = 5,
    COMPONENT_FLOAT = 6,
};
