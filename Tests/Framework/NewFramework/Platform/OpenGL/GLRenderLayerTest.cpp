/*
 * Checks how the OpenGL render layer turns text and engine values into GL ones: version text into
 * two numbers, enumerations into GL constants, a renderer name into a draw part size in vertices.
 * The calls are static or go to a layer without a context, so no window or GPU is needed.
 */
#include "Platform/Linux/LinuxRenderLayer.h"
#include "Support/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

TEST(GLRenderLayer, VersionTextGivesMajorAndMinor)
{
    const struct
    {
        // Text without a number, null included, counts as 1.0. An overlong run of digits is held
        // at 9999 instead of overflowing, and the empty minor of "3." becomes 0.
        const char* text;
        int32_t major, minor;
    } table[] = {
        {"OpenGL ES 2.0 Vendor", 2, 0},
        {"OpenGL ES 3.2 Mesa 22.3.6", 3, 2},
        {nullptr, 1, 0},
        {"OpenGL ES 10.4", 10, 0},
        {"no digits at all", 1, 0},
        {"OpenGL ES 99999999999999999999.1", 9999, 0},
        {"OpenGL ES 3.99999999999999999999", 3, 9999},
        {"OpenGL ES 3.", 3, 0},
    };
    for (const auto& row : table)
    {
        // No row expects -1, so a parser that leaves an output unset fails.
        int32_t major = -1, minor = -1;
        GLRenderLayer::ParseGLVersion(row.text, major, minor);
        EXPECT_EQ(major, row.major) << (row.text ? row.text : "null");
        EXPECT_EQ(minor, row.minor) << (row.text ? row.text : "null");
    }
}

TEST(GLRenderLayer, EnumerationsMapToGLAndOutsidersFallBackWithALogLine)
{
    CLinuxRenderLayer layer; // never initialised: the mappers need no context
    EXPECT_EQ(layer.GenericToAPI_BlendFunction(BLEND_ONE_MINUS_SRC_ALPHA),
              static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(layer.GenericToAPI_DataUsage(DATA_USAGE_STATIC), static_cast<uint32_t>(GL_STATIC_DRAW));
    EXPECT_EQ(GLRenderLayer::PrimitiveToGLMode(PRIMITIVE_LINE_LOOP), static_cast<uint32_t>(GL_LINE_LOOP));
    EXPECT_EQ(GLRenderLayer::PrimitiveToGLMode(static_cast<eRenderPrimitive>(40)),
              static_cast<uint32_t>(GL_POINTS));

    // Has to exist before the calls whose messages are looked up below.
    LogCapture log;
    EXPECT_EQ(layer.GenericToAPI_BlendFunction(static_cast<eBlendFunc>(0x3)), static_cast<uint32_t>(GL_ONE));
    EXPECT_EQ(layer.GenericToAPI_DataUsage(static_cast<eDataUsage>(1)),
              static_cast<uint32_t>(GL_DYNAMIC_DRAW));
    EXPECT_EQ(layer.GenericToAPI_PixelDataType(static_cast<ePixelDataType>(9)),
              static_cast<uint32_t>(GL_UNSIGNED_SHORT_4_4_4_4));
    // 0 is no GL data type, unlike the usable constants the other mappers fall back to.
    EXPECT_EQ(GLRenderLayer::ComponentTypeToGLType(static_cast<eComponentType>(7)), 0u);
    EXPECT_TRUE(log.Contains("Unhandled blend func: 3."));
    EXPECT_TRUE(log.Contains("Unhandled data usage: 1."));
    EXPECT_TRUE(log.Contains("Unhandled pixel data type: 9."));
    EXPECT_TRUE(log.Contains("Unknown component type 7"));
}

TEST(GLRenderLayer, SoftwareRasterisersDrawLargeBatchesInParts)
{
    EXPECT_EQ(GLRenderLayer::DrawPartVerticesFor("llvmpipe (LLVM 15.0.6, 256 bits)"),
              GLRenderLayer::SoftwareDrawPartVertices);
    EXPECT_EQ(GLRenderLayer::DrawPartVerticesFor("softpipe"), GLRenderLayer::SoftwareDrawPartVertices);
    EXPECT_EQ(GLRenderLayer::DrawPartVerticesFor("Mali-G78"), 0u);
    EXPECT_EQ(GLRenderLayer::DrawPartVerticesFor(nullptr), 0u);

    CLinuxRenderLayer layer;
    // A quad is two triangles, six vertices: 7 - 7 % 6 = 6.
    layer.SetDrawPartVertices(7);
    EXPECT_EQ(layer.GetDrawPartVertices(), 6u); // rounded down to whole quads
    // Rounding 3 down would give 0, yet the size still reads one whole quad.
    layer.SetDrawPartVertices(3);
    EXPECT_EQ(layer.GetDrawPartVertices(), 6u);
}
