/*
 * Draws recipes into pixels with Cairo. PaintRecipe makes a surface, scales it to layout units,
 * applies the frame's pose and paints the shapes in order, so later ones cover earlier ones.
 * PaintShape sets a shape's transform and opacity, recurses into groups, and passes paths to
 * FillAndStroke, which takes its paint from SetSource. The current path is state shared between
 * them: it must be complete before SetSource runs, because a gradient may be measured from it. At
 * the end Unpremultiply copies the surface into the layout of SImage.
 */
#include "Painter.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace
{
// The face of every text in the art; fonts-dejavu-core provides it.
constexpr const char* FontFace = "DejaVu Sans";

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, decltype(&cairo_pattern_destroy)>;

// Replaces whatever path the context holds. How many entries of op.v count, and what they mean,
// depends on the kind.
void BuildPath(cairo_t* cr, const std::vector<SPathOp>& path)
{
    cairo_new_path(cr);
    for (const SPathOp& op : path)
        switch (op.kind)
        {
        case SPathOp::Move:
            cairo_move_to(cr, op.v[0], op.v[1]);
            break;
        case SPathOp::Line:
            cairo_line_to(cr, op.v[0], op.v[1]);
            break;
        case SPathOp::Curve:
            cairo_curve_to(cr, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], op.v[5]);
            break;
        case SPathOp::Arc:
            // Cairo joins the current point to the start of the arc with a straight line. The
            // rounded rectangles rely on this for their sides.
            cairo_arc(cr, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4]);
            break;
        case SPathOp::Close:
            cairo_close_path(cr);
            break;
        }
}

// Sets the paint as the source; gradients without ends span the current path's extents.
void SetSource(cairo_t* cr, const SPaint& paint)
{
    if (paint.kind == SPaint::Solid)
    {
        cairo_set_source_rgba(cr, paint.colour.r, paint.colour.g, paint.colour.b, paint.colour.a);
        return;
    }
    double x0 = paint.x0, y0 = paint.y0, x1 = paint.x1, y1 = paint.y1, radius = paint.radius;
    if (!paint.hasGeometry)
    {
        // A linear gradient then runs from the top left to the bottom right corner of the extents.
        // A radial one starts in their middle with half the diagonal as radius, 25 for a box of 30
        // by 40. The radius has to be worked out before x0 and y0 are moved to the middle.
        cairo_path_extents(cr, &x0, &y0, &x1, &y1);
        radius = std::hypot(x1 - x0, y1 - y0) / 2.0;
        if (paint.kind == SPaint::Radial)
        {
            x0 = (x0 + x1) / 2.0;
            y0 = (y0 + y1) / 2.0;
        }
    }
    PatternPtr pattern(paint.kind == SPaint::Linear
                           ? cairo_pattern_create_linear(x0, y0, x1, y1)
                           : cairo_pattern_create_radial(x0, y0, 0.0, x0, y0, radius),
                       &cairo_pattern_destroy);
    for (const SGradientStop& stop : paint.stops)
        cairo_pattern_add_color_stop_rgba(pattern.get(), stop.offset, stop.colour.r, stop.colour.g,
                                          stop.colour.b, stop.colour.a);
    // The context takes its own reference to the pattern, so the pointer here may let go of it on
    // return.
    cairo_set_source(cr, pattern.get());
}

// Both steps use the preserving calls, since the second one needs the same path, for its gradient
// extents too. The path is dropped at the end so that it cannot leak into the next shape.
void FillAndStroke(cairo_t* cr, const SShape& shape, bool strokeFirst)
{
    auto fill = [&]
    {
        if (shape.fill.kind == SPaint::None)
            return;
        SetSource(cr, shape.fill);
        cairo_fill_preserve(cr);
    };
    auto stroke = [&]
    {
        if (shape.stroke.kind == SPaint::None || shape.strokeWidth <= 0.0)
            return;
        SetSource(cr, shape.stroke);
        cairo_set_line_width(cr, shape.strokeWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
    };
    if (strokeFirst)
    {
        stroke();
        fill();
    }
    else
    {
        fill();
        stroke();
    }
    cairo_new_path(cr);
}

// Cairo applies the last call to the points first: the origin moves to zero, then scale, rotation
// in degrees, and the way back plus the translation. With origin (10, 10) and scale 2, the point
// (12, 10) becomes (2, 0), then (4, 0), and ends at (14, 10).
void ApplyTransform(cairo_t* cr, const STransform& t)
{
    cairo_translate(cr, t.originX + t.translateX, t.originY + t.translateY);
    cairo_rotate(cr, t.rotate * std::numbers::pi / 180.0);
    cairo_scale(cr, t.scaleX, t.scaleY);
    cairo_translate(cr, -t.originX, -t.originY);
}

// The save and restore pair keeps the transform to this shape and its children, which are painted
// inside it and so inherit it.
void PaintShape(cairo_t* cr, const SShape& shape)
{
    cairo_save(cr);
    ApplyTransform(cr, shape.transform);
    // A translucent shape is painted into a layer of its own and blended once. Applying the alpha
    // to each step would let a fill show through its stroke, or one child through another.
    const bool grouped = shape.alpha < 1.0;
    if (grouped)
        cairo_push_group(cr);
    switch (shape.kind)
    {
    case SShape::Geometry:
        BuildPath(cr, shape.path);
        FillAndStroke(cr, shape, false);
        break;
    case SShape::Text:
    {
        cairo_select_font_face(cr, FontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, shape.fontSize);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, shape.text.c_str(), &extents);
        const double left = shape.align < 0   ? shape.textX
                            : shape.align > 0 ? shape.textX - extents.x_advance
                                              : shape.textX - extents.x_advance / 2.0;
        cairo_new_path(cr);
        // Puts the middle of the letters' box at textY. With a bearing of -8 and a height of 8 the
        // baseline lands 4 below it.
        cairo_move_to(cr, left, shape.textY - (extents.y_bearing + extents.height / 2.0));
        cairo_text_path(cr, shape.text.c_str());
        // The outline goes under the letters so that it only widens them.
        FillAndStroke(cr, shape, true);
        break;
    }
    case SShape::Group:
        for (const SShape& child : shape.children)
            PaintShape(cr, child);
        break;
    }
    if (grouped)
    {
        // Every pushed group must be popped before the restore below.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, shape.alpha);
    }
    cairo_restore(cr);
}

// Cairo keeps premultiplied native-endian ARGB words; the sheets hold straight RGBA bytes.
void Unpremultiply(cairo_surface_t* surface, SImage& image)
{
    // Pending drawing has to reach the memory before it is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    image.rgba.resize(size_t(image.width) * image.height * 4);
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
        {
            uint32_t word;
            // Rows are stride bytes apart, which may be more than width * 4.
            std::memcpy(&word, data + size_t(y) * stride + x * 4, 4);
            const uint32_t a = word >> 24;
            uint8_t* out = &image.rgba[(size_t(y) * image.width + x) * 4];
            for (int c = 0; c < 3; ++c)
            {
                // The shifts are 16, 8 and 0, which picks red, green and blue.
                const uint32_t premultiplied = (word >> (16 - 8 * c)) & 0xFF;
                // Divides the alpha out again, rounding to nearest: 64 at alpha 128 gives (64 *
                // 255 + 64) / 128 = 128. Clear pixels become black, which also avoids dividing by
                // zero.
                out[c] =
                    a ? static_cast<uint8_t>(std::min<uint32_t>(255, (premultiplied * 255 + a / 2) / a)) : 0;
            }
            out[3] = static_cast<uint8_t>(a);
        }
}
} // namespace

// The small subtraction absorbs floating-point noise: a product a hair above 48 stays 48, while
// 48.2 becomes 49.
uint32_t PixelExtent(double units, double pixelsPerUnit)
{
    return static_cast<uint32_t>(std::ceil(units * pixelsPerUnit - 1e-9));
}

SImage PaintRecipe(const SRecipe& recipe, int32_t frame, double pixelsPerUnit)
{
    SImage image;
    image.width = PixelExtent(recipe.width, pixelsPerUnit);
    image.height = PixelExtent(recipe.height, pixelsPerUnit);
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width),
                                                  static_cast<int>(image.height)),
                       &cairo_surface_destroy);
    ContextPtr cr(cairo_create(surface.get()), &cairo_destroy);
    cairo_scale(cr.get(), pixelsPerUnit, pixelsPerUnit);
    // The pose is worked out from the frame number, not from the frame before, so frames can be
    // painted in any order. With a rotate of 30, frame 3 is turned by 90 degrees about the centre
    // and moved by three steps. Frame 0 is the recipe as written.
    if (frame > 0)
    {
        const double cx = recipe.width / 2.0, cy = recipe.height / 2.0;
        cairo_translate(cr.get(), cx + recipe.frames.moveX * frame, cy + recipe.frames.moveY * frame);
        cairo_rotate(cr.get(), recipe.frames.rotate * frame * std::numbers::pi / 180.0);
        cairo_translate(cr.get(), -cx, -cy);
    }
    for (const SShape& shape : recipe.shapes)
        PaintShape(cr.get(), shape);
    Unpremultiply(surface.get(), image);
    return image;
}
