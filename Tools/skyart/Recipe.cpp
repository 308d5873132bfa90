/*
 * Turns JSON text into the shape trees that the painter draws. CPalette::Parse reads the named
 * colours; ParseRecipe then checks a recipe's own fields and hands its shapes to a CRecipeParser.
 * That parser recurses through groups and starts a new parser for each part used, passing on the
 * colour values and a depth count. Colour specs first have their $names replaced and are then
 * resolved against the palette. Bad input throws from Fail, and ParsePart and ParseRecipe catch
 * the exception to add where it happened.
 */
#include "Recipe.h"

#include "Utilities/Encoding.h"
#include "Utilities/JsonSpirit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <stdexcept>

using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

namespace
{
// Control-point distance of a quarter circle drawn as one cubic curve.
constexpr double Kappa = 0.5522847498307936;

// Never returns, so the code after a failed check can rely on what was checked. The message needs
// no place in it, as the callers further up add the part and recipe names.
[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// The pointer leads into the object itself and is good only as long as that object lives. Null
// means the key is absent, not that its value is wrong.
const mValue* Find(const mObject& object, const char* key)
{
    auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}

// JSON tells 3 from 3.0, and both are accepted; get_real turns a whole number into a double.
double Number(const mValue& value, const char* what)
{
    if (value.type() != json_spirit::int_type && value.type() != json_spirit::real_type)
        Fail(std::string(what) + " must be a number");
    return value.get_real();
}

// Equal limits ask for an exact count, which lets callers index the result without further checks.
// With differing limits, as for "rrect", the caller has to look at the size.
std::vector<double> Numbers(const mValue& value, size_t minimum, size_t maximum, const char* what)
{
    if (value.type() != json_spirit::array_type)
        Fail(std::string(what) + " must be an array of numbers");
    const mArray& array = value.get_array();
    if (array.size() < minimum || array.size() > maximum)
        Fail(std::string(what) + " has " + std::to_string(array.size()) + " numbers, expected " +
             std::to_string(minimum) + (maximum != minimum ? " to " + std::to_string(maximum) : ""));
    std::vector<double> numbers;
    for (const mValue& item : array)
        numbers.push_back(Number(item, what));
    return numbers;
}

// The fallback stands in only for an absent key; a value of the wrong type still fails.
double OptionalNumber(const mObject& object, const char* key, double fallback)
{
    const mValue* value = Find(object, key);
    return value ? Number(*value, key) : fallback;
}

// Returns a reference into value, so the value must outlive its use.
const std::string& Text(const mValue& value, const char* what)
{
    if (value.type() != json_spirit::str_type)
        Fail(std::string(what) + " must be a string");
    return value.get_str();
}

// Lightness moves in HSL space by an absolute amount (0.12 for "+12%").
SColour ShiftLightness(SColour c, double amount)
{
    const double maxC = std::max({c.r, c.g, c.b}), minC = std::min({c.r, c.g, c.b});
    double h = 0.0, s = 0.0, l = (maxC + minC) / 2.0;
    const double d = maxC - minC;
    // A grey has no spread between its channels, and dividing by d would fail; hue and saturation
    // then stay 0.
    if (d > 0.0)
    {
        s = l > 0.5 ? d / (2.0 - maxC - minC) : d / (maxC + minC);
        // The largest channel picks the third of the colour circle and the other two place the hue
        // within it. The result counts sixths of a turn until the division by 6 brings it to 0 to
        // 1.
        if (maxC == c.r)
            h = (c.g - c.b) / d + (c.g < c.b ? 6.0 : 0.0);
        else if (maxC == c.g)
            h = (c.b - c.r) / d + 2.0;
        else
            h = (c.r - c.g) / d + 4.0;
        h /= 6.0;
    }
    // Only the lightness changes. Pure red has l = 0.5, so +12% makes it 0.62; with s = 1 that
    // gives q = 1 and p = 0.24, and the result is (1, 0.24, 0.24).
    l = std::clamp(l + amount, 0.0, 1.0);
    // Gives one channel from its place t on the colour circle: rising from p to q, staying at q,
    // falling back, then staying at p. Callers shift t by a third of a turn for red and blue, so
    // it may lie just outside 0 to 1 and is wrapped first.
    auto hue = [](double p, double q, double t)
    {
        t = t < 0.0 ? t + 1.0 : (t > 1.0 ? t - 1.0 : t);
        if (t < 1.0 / 6.0)
            return p + (q - p) * 6.0 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3.0)
            return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
        return p;
    };
    if (s == 0.0)
        return {l, l, l, c.a};
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s, p = 2.0 * l - q;
    return {hue(p, q, h + 1.0 / 3.0), hue(p, q, h), hue(p, q, h - 1.0 / 3.0), c.a};
}

// A part used by a part used by ... stops here: deeper means a part that uses itself.
constexpr int MaxPartDepth = 8;

using tColourValues = std::map<std::string, std::string>;

// Parses shapes with one set of colour values. The methods are const, and a part gets a new parser
// instead of changed values, so leaving the part needs no clean-up. The palette and the parts are
// held by reference and must outlive the parser.
class CRecipeParser
{
public:
    CRecipeParser(const CPalette& palette, const tPartLibrary& parts, tColourValues values = {},
                  int depth = 0)
        : m_palette(palette), m_parts(parts), m_values(std::move(values)), m_depth(depth)
    {
    }

    SShape ParseShape(const mValue& value) const;
    SPaint ParsePaint(const mValue& value) const;
    STransform ParseTransform(const mValue& value) const;

private:
    std::vector<SGradientStop> ParseStops(const mValue& value) const;
    void ParseGeometry(const mObject& object, SShape& shape) const;
    std::vector<SShape> ParsePart(const std::string& name, const mValue* with) const;
    std::string Substitute(const std::string& spec) const;
    // Every colour in a shape comes through here, so $names work in solid paints and gradient
    // stops alike.
    SColour Colour(const std::string& spec) const { return m_palette.Resolve(Substitute(spec)); }

    const CPalette& m_palette;
    const tPartLibrary& m_parts;
    // The colour spec for each $name. ParsePart substitutes the specs before storing them, so they
    // do not refer to other names.
    tColourValues m_values;
    // How many parts enclose the shapes being parsed; 0 for the recipe's own.
    int m_depth;
};

// Four quarter curves from the rightmost point, by way of the largest y, back to the start. Each
// control point lies Kappa times the radius along the tangent, 5.52 units for a radius of 10.
void AddEllipse(std::vector<SPathOp>& path, double cx, double cy, double rx, double ry)
{
    const double kx = rx * Kappa, ky = ry * Kappa;
    path.push_back({SPathOp::Move, {cx + rx, cy}});
    path.push_back({SPathOp::Curve, {cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry}});
    path.push_back({SPathOp::Curve, {cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy}});
    path.push_back({SPathOp::Curve, {cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry}});
    path.push_back({SPathOp::Curve, {cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy}});
    path.push_back({SPathOp::Close, {}});
}

void AddRoundedRect(std::vector<SPathOp>& path, double x, double y, double w, double h, double r)
{
    // At most half the shorter side, or the corners would overlap: a radius of 15 on a 40 by 20
    // box becomes 10 and makes the short sides half circles.
    r = std::clamp(r, 0.0, std::min(w, h) / 2.0);
    path.push_back({SPathOp::Move, {x + r, y}});
    // Only the corners are listed, in drawing order. The sides appear because the painter joins
    // each arc to the end of the one before, so the order must be kept.
    path.push_back({SPathOp::Arc, {x + w - r, y + r, r, -std::numbers::pi / 2.0, 0.0}});
    path.push_back({SPathOp::Arc, {x + w - r, y + h - r, r, 0.0, std::numbers::pi / 2.0}});
    path.push_back({SPathOp::Arc, {x + r, y + h - r, r, std::numbers::pi / 2.0, std::numbers::pi}});
    path.push_back({SPathOp::Arc, {x + r, y + r, r, std::numbers::pi, 1.5 * std::numbers::pi}});
    path.push_back({SPathOp::Close, {}});
}

// The closing step draws the edge from the last point to the first, so callers do not repeat the
// first point.
void AddPolygon(std::vector<SPathOp>& path, const std::vector<std::pair<double, double>>& points)
{
    for (size_t i = 0; i < points.size(); ++i)
        path.push_back({i == 0 ? SPathOp::Move : SPathOp::Line, {points[i].first, points[i].second}});
    path.push_back({SPathOp::Close, {}});
}

void AddStar(std::vector<SPathOp>& path, double cx, double cy, int points, double outer, double inner)
{
    std::vector<std::pair<double, double>> corners;
    // Outer and inner corners alternate, so there are twice as many corners as points: a star of 5
    // has 10 corners, 36 degrees apart.
    for (int i = 0; i < points * 2; ++i)
    {
        // The first point is straight up.
        const double angle = -std::numbers::pi / 2.0 + std::numbers::pi * i / points;
        const double r = i % 2 == 0 ? outer : inner;
        corners.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    AddPolygon(path, corners);
}

void AddPath(std::vector<SPathOp>& path, const mValue& value)
{
    if (value.type() != json_spirit::array_type)
        Fail("\"path\" must be an array of commands");
    for (const mValue& command : value.get_array())
    {
        if (command.type() != json_spirit::array_type || command.get_array().empty())
            Fail("a path command must be an array starting with M, L, C or Z");
        const mArray& items = command.get_array();
        const std::string& letter = Text(items[0], "a path command letter");
        struct SCommand
        {
            const char* letter;
            SPathOp::eKind kind;
            size_t count;
        };
        // The number of values that must follow each letter. It is also the limit for the loop
        // that fills op.v. Arcs have no letter, so a written path cannot contain one.
        static constexpr SCommand Commands[] = {{"M", SPathOp::Move, 2},
                                                {"L", SPathOp::Line, 2},
                                                {"C", SPathOp::Curve, 6},
                                                {"Z", SPathOp::Close, 0}};
        auto known = std::find_if(std::begin(Commands), std::end(Commands),
                                  [&](const SCommand& c) { return letter == c.letter; });
        if (known == std::end(Commands) || items.size() != known->count + 1)
            Fail("path command \"" + letter + "\" is unknown or has the wrong number of values");
        SPathOp op{known->kind, {}};
        for (size_t i = 0; i < known->count; ++i)
            op.v[i] = Number(items[i + 1], "a path value");
        path.push_back(op);
    }
}

// Takes the first key found in the order of the tests and ignores the others: a shape with both
// "circle" and "path" is a circle.
void CRecipeParser::ParseGeometry(const mObject& object, SShape& shape) const
{
    if (const mValue* circle = Find(object, "circle"))
    {
        const auto v = Numbers(*circle, 3, 3, "\"circle\" [cx, cy, r]");
        AddEllipse(shape.path, v[0], v[1], v[2], v[2]);
    }
    else if (const mValue* ellipse = Find(object, "ellipse"))
    {
        const auto v = Numbers(*ellipse, 4, 4, "\"ellipse\" [cx, cy, rx, ry]");
        AddEllipse(shape.path, v[0], v[1], v[2], v[3]);
    }
    else if (const mValue* rrect = Find(object, "rrect"))
    {
        const auto v = Numbers(*rrect, 4, 5, "\"rrect\" [x, y, w, h, radius]");
        // Without a fifth number the corners are square.
        AddRoundedRect(shape.path, v[0], v[1], v[2], v[3], v.size() > 4 ? v[4] : 0.0);
    }
    else if (const mValue* polygon = Find(object, "polygon"))
    {
        if (polygon->type() != json_spirit::array_type || polygon->get_array().size() < 3)
            Fail("\"polygon\" must be an array of at least 3 points");
        std::vector<std::pair<double, double>> points;
        for (const mValue& point : polygon->get_array())
        {
            const auto v = Numbers(point, 2, 2, "a polygon point [x, y]");
            points.emplace_back(v[0], v[1]);
        }
        AddPolygon(shape.path, points);
    }
    else if (const mValue* star = Find(object, "star"))
    {
        const auto v = Numbers(*star, 5, 5, "\"star\" [cx, cy, points, outer, inner]");
        // The range is tested before the cast, which drops any fraction, so 5.9 makes a star of 5
        // points.
        if (v[2] < 2.0 || v[2] > 64.0)
            Fail("a star has 2 to 64 points");
        AddStar(shape.path, v[0], v[1], static_cast<int>(v[2]), v[3], v[4]);
    }
    else if (const mValue* path = Find(object, "path"))
        AddPath(shape.path, *path);
    else
        Fail("a shape needs one of circle, ellipse, rrect, polygon, star, path, text, group or use");
}

// "$name" followed by any lightness and opacity: the value given for name, then the rest.
std::string CRecipeParser::Substitute(const std::string& spec) const
{
    // A spec without a leading $ is a palette colour already and passes unchanged.
    if (spec.empty() || spec[0] != '$')
        return spec;
    // The name runs over letters, digits and underscores, so in "$body+12%@0.5" it is "body" and
    // the rest begins at the plus.
    const size_t end = std::find_if(spec.begin() + 1, spec.end(),
                                    [](unsigned char c) { return !std::isalnum(c) && c != '_'; }) -
                       spec.begin();
    const std::string name = spec.substr(1, end - 1);
    auto found = m_values.find(name);
    if (found == m_values.end())
        Fail("colour \"" + spec + "\": no value for $" + name + " (give one with \"with\")");
    // With "red" given for body, "$body+12%@0.5" becomes "red+12%@0.5". Resolve wants the
    // lightness before the opacity, so a given value that already ends in "@0.5" cannot take a
    // further "+12%".
    return found->second + spec.substr(end);
}

// Parses the part's text anew on each use, because the colours may differ from one use to the
// next.
std::vector<SShape> CRecipeParser::ParsePart(const std::string& name, const mValue* with) const
{
    auto part = m_parts.find(name);
    if (part == m_parts.end())
        Fail("no part named \"" + name + "\"");
    // The recipe's own shapes have depth 0, so eight parts may sit inside one another and the
    // ninth is refused. Without this a part that uses itself would recurse without end.
    if (m_depth >= MaxPartDepth)
        Fail("parts nest deeper than " + std::to_string(MaxPartDepth) + " at \"" + name +
             "\" (a part using itself?)");
    // Starts from the values around the part, so a nested part sees them too unless "with" gives
    // others.
    tColourValues values = m_values;
    if (with)
    {
        if (with->type() != json_spirit::obj_type)
            Fail("\"with\" must be an object of colour values");
        // Substitutes from this parser's own values, not from the copy being filled. The order of
        // the keys therefore does not matter, and a part can pass on {"a": "$b", "b": "$a"} to
        // swap two colours.
        for (const auto& [key, value] : with->get_obj())
            values[key] = Substitute(Text(value, "a \"with\" colour"));
    }
    mValue root;
    const mValue* shapes = nullptr;
    // The order of the tests matters: the object is only searched once it is known to be one.
    // shapes then points into root, which has to stay alive until the children are parsed.
    if (!json_spirit::read(part->second, root) || root.type() != json_spirit::obj_type ||
        !(shapes = Find(root.get_obj(), "shapes")) || shapes->type() != json_spirit::array_type)
        Fail("part \"" + name + "\" must be an object with \"shapes\": an array");
    const CRecipeParser inner(m_palette, m_parts, std::move(values), m_depth + 1);
    std::vector<SShape> children;
    try
    {
        for (const mValue& child : shapes->get_array())
            children.push_back(inner.ParseShape(child));
    }
    catch (const std::exception& e)
    {
        // Each level puts its name in front, so the message for nested parts reads from the
        // outermost part inwards.
        Fail("in part \"" + name + "\": " + e.what());
    }
    return children;
}

// One key decides what the shape is, tested in the order "use", "group", "text", geometry. Paint,
// opacity and transform are then read the same way for all of them.
SShape CRecipeParser::ParseShape(const mValue& value) const
{
    if (value.type() != json_spirit::obj_type)
        Fail("a shape must be an object");
    const mObject& object = value.get_obj();
    SShape shape;
    if (const mValue* use = Find(object, "use"))
    {
        shape.kind = SShape::Group;
        // "with" is read only here, so it has no effect on a shape without "use".
        shape.children = ParsePart(Text(*use, "\"use\""), Find(object, "with"));
    }
    else if (const mValue* group = Find(object, "group"))
    {
        shape.kind = SShape::Group;
        if (group->type() != json_spirit::array_type)
            Fail("\"group\" must be an array of shapes");
        // Children of a group use this same parser: they see the same colour values, and groups do
        // not count towards the depth limit for parts.
        for (const mValue& child : group->get_array())
            shape.children.push_back(ParseShape(child));
    }
    else if (const mValue* text = Find(object, "text"))
    {
        shape.kind = SShape::Text;
        shape.text = Text(*text, "\"text\"");
        const mValue* at = Find(object, "at");
        if (!at)
            Fail("text needs \"at\": [x, y]");
        // The point is the vertical middle of the letters and, depending on "align", their left
        // end, centre or right end; the painter works out the baseline.
        const auto v = Numbers(*at, 2, 2, "\"at\"");
        shape.textX = v[0];
        shape.textY = v[1];
        shape.fontSize = OptionalNumber(object, "size", 10.0);
        const mValue* align = Find(object, "align");
        const std::string alignment = align ? Text(*align, "\"align\"") : "centre";
        if (alignment != "left" && alignment != "centre" && alignment != "right")
            Fail("\"align\" is left, centre or right");
        // The painter looks only at the sign: negative starts at textX, positive ends there, and 0
        // centres on it.
        shape.align = alignment == "left" ? -1 : (alignment == "right" ? 1 : 0);
    }
    else
        ParseGeometry(object, shape);

    if (const mValue* fill = Find(object, "fill"))
        shape.fill = ParsePaint(*fill);
    // "width" is read only together with "stroke"; alone it is ignored.
    if (const mValue* stroke = Find(object, "stroke"))
    {
        shape.stroke = ParsePaint(*stroke);
        shape.strokeWidth = OptionalNumber(object, "width", 1.0);
    }
    // Values out of range are clamped, not refused: 1.5 counts as 1. Anything below 1 makes the
    // painter blend the shape as one layer.
    shape.alpha = std::clamp(OptionalNumber(object, "alpha", 1.0), 0.0, 1.0);
    if (const mValue* transform = Find(object, "transform"))
        shape.transform = ParseTransform(*transform);
    return shape;
}

// Stops keep the order in which they are written. Asking for at least two also keeps the division
// by size - 1 below from dividing by zero.
std::vector<SGradientStop> CRecipeParser::ParseStops(const mValue& value) const
{
    if (value.type() != json_spirit::array_type || value.get_array().size() < 2)
        Fail("a gradient needs at least 2 stops");
    const mArray& stops = value.get_array();
    std::vector<SGradientStop> result;
    for (size_t i = 0; i < stops.size(); ++i)
    {
        SGradientStop stop;
        if (stops[i].type() == json_spirit::str_type)
        {
            // A plain colour is placed by its index, so three of them lie at 0, 0.5 and 1. The
            // index counts all stops, so the second of three lies at 0.5 even when its neighbours
            // give their own offsets.
            stop.offset = static_cast<double>(i) / static_cast<double>(stops.size() - 1);
            stop.colour = Colour(stops[i].get_str());
        }
        else if (stops[i].type() == json_spirit::array_type && stops[i].get_array().size() == 2)
        {
            stop.offset = std::clamp(Number(stops[i].get_array()[0], "a stop offset"), 0.0, 1.0);
            stop.colour = Colour(Text(stops[i].get_array()[1], "a stop colour"));
        }
        else
            Fail("a gradient stop is a colour or [offset, colour]");
        result.push_back(stop);
    }
    return result;
}

// A string is a solid colour and an object is a gradient. If an object has both keys, "linear"
// wins.
SPaint CRecipeParser::ParsePaint(const mValue& value) const
{
    SPaint paint;
    if (value.type() == json_spirit::str_type)
    {
        paint.kind = SPaint::Solid;
        paint.colour = Colour(value.get_str());
        return paint;
    }
    if (value.type() != json_spirit::obj_type)
        Fail("a paint is a colour name or a {\"linear\": ...} or {\"radial\": ...} object");
    const mObject& object = value.get_obj();
    if (const mValue* linear = Find(object, "linear"))
    {
        paint.kind = SPaint::Linear;
        paint.stops = ParseStops(*linear);
        const mValue* from = Find(object, "from");
        const mValue* to = Find(object, "to");
        // Both ends are needed; with only one given, it is ignored and the painter spans the
        // gradient over the shape's extents.
        if (from && to)
        {
            const auto a = Numbers(*from, 2, 2, "\"from\""), b = Numbers(*to, 2, 2, "\"to\"");
            paint.hasGeometry = true;
            paint.x0 = a[0];
            paint.y0 = a[1];
            paint.x1 = b[0];
            paint.y1 = b[1];
        }
    }
    else if (const mValue* radial = Find(object, "radial"))
    {
        paint.kind = SPaint::Radial;
        paint.stops = ParseStops(*radial);
        const mValue* centre = Find(object, "centre");
        // "radius" counts only together with "centre". Without a centre the painter takes both
        // from the shape's extents.
        if (centre)
        {
            const auto c = Numbers(*centre, 2, 2, "\"centre\"");
            paint.hasGeometry = true;
            paint.x0 = c[0];
            paint.y0 = c[1];
            paint.radius = OptionalNumber(object, "radius", 1.0);
        }
    }
    else
        Fail("a paint object needs \"linear\" or \"radial\"");
    return paint;
}

// Only collects the values, so the order of the keys has no effect; the painter fixes the order in
// which they apply.
STransform CRecipeParser::ParseTransform(const mValue& value) const
{
    if (value.type() != json_spirit::obj_type)
        Fail("\"transform\" must be an object");
    const mObject& object = value.get_obj();
    STransform transform;
    if (const mValue* translate = Find(object, "translate"))
    {
        const auto v = Numbers(*translate, 2, 2, "\"translate\"");
        transform.translateX = v[0];
        transform.translateY = v[1];
    }
    transform.rotate = OptionalNumber(object, "rotate", 0.0);
    // A single number scales both axes alike, while [2, 1] stretches only the width. A negative
    // factor mirrors the shape.
    if (const mValue* scale = Find(object, "scale"))
    {
        if (scale->type() == json_spirit::array_type)
        {
            const auto v = Numbers(*scale, 2, 2, "\"scale\"");
            transform.scaleX = v[0];
            transform.scaleY = v[1];
        }
        else
            transform.scaleX = transform.scaleY = Number(*scale, "\"scale\"");
    }
    // The point that rotation and scaling leave in place.
    if (const mValue* origin = Find(object, "origin"))
    {
        const auto v = Numbers(*origin, 2, 2, "\"origin\"");
        transform.originX = v[0];
        transform.originY = v[1];
    }
    return transform;
}

// A rounded rectangle of the pinned size with the sprite's name (or the given label), in the
// grey of things still to come.
std::vector<SShape> PlaceholderShapes(const SRecipe& recipe, const std::string& label,
                                      const CPalette& palette)
{
    SShape card;
    // Half of the 1 unit outline lies outside the card's edge, so the inset keeps it within the
    // sprite.
    const double inset = 1.0;
    AddRoundedRect(card.path, inset, inset, recipe.width - 2 * inset, recipe.height - 2 * inset,
                   0.2 * std::min(recipe.width, recipe.height));
    card.fill.kind = SPaint::Solid;
    // The palette has to define "ui_grey" and "ink", or every recipe with a placeholder fails.
    card.fill.colour = palette.Resolve("ui_grey");
    card.stroke.kind = SPaint::Solid;
    card.stroke.colour = palette.Resolve("ink");
    card.strokeWidth = 1.0;

    // A label of 7 characters on a recipe 48 units wide gets size (48 - 6) / (0.6 * 7) = 10. Long
    // labels stop shrinking at 4, short ones stop growing at half the height.
    SShape text;
    text.kind = SShape::Text;
    text.text = label;
    text.textX = recipe.width / 2.0;
    text.textY = recipe.height / 2.0;
    // Roughly 0.6 em per character fits the label across the card.
    text.fontSize = std::clamp((recipe.width - 6.0) / (0.6 * std::max<size_t>(label.size(), 1)), 4.0,
                               recipe.height * 0.5);
    text.fill.kind = SPaint::Solid;
    text.fill.colour = palette.Resolve("ink");
    return {card, text};
}
} // namespace

// Reads a flat object of names and colours. One bad entry fails the whole palette, so no
// half-filled one is returned.
CPalette CPalette::Parse(const std::string& json)
{
    mValue root;
    if (!json_spirit::read(json, root) || root.type() != json_spirit::obj_type)
        Fail("the palette must be a JSON object of \"name\": \"#RRGGBB\"");
    CPalette palette;
    for (const auto& [name, value] : root.get_obj())
    {
        const std::string& hex = Text(value, ("palette colour " + name).c_str());
        // Length and digits are checked before the conversion, so six digits are certain to give
        // the three bytes read below.
        if (hex.size() != 7 || hex[0] != '#' ||
            !std::all_of(hex.begin() + 1, hex.end(), [](unsigned char c) { return std::isxdigit(c); }))
            Fail("palette colour " + name + " must be #RRGGBB, not " + hex);
        const std::vector<uint8_t> rgb = HexToBytes(hex.substr(1));
        // The channels go from 0 to 1: #FF8000 gives 1.0, about 0.502 and 0.0. Palette colours are
        // opaque; opacity comes from the spec that uses them.
        palette.m_colours[name] = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, 1.0};
    }
    return palette;
}

// Takes the spec apart from its end: "grass-20%@0.5" loses "@0.5", then "-20%", and leaves "grass"
// to look up. A palette name containing @, + or - can therefore not be reached.
SColour CPalette::Resolve(const std::string& spec) const
{
    std::string name = spec;
    double alpha = 1.0, lightness = 0.0;
    const size_t at = name.find('@');
    if (at != std::string::npos)
    {
        try
        {
            size_t used = 0;
            alpha = std::stod(name.substr(at + 1), &used);
            // stod stops quietly at the first character it cannot read, so the length test is what
            // refuses "0.5x". The throw joins stod's own exceptions in the handler, and all of
            // them give the same message.
            if (used != name.size() - at - 1 || alpha < 0.0 || alpha > 1.0)
                throw std::invalid_argument(spec);
        }
        catch (const std::exception&)
        {
            Fail("colour \"" + spec + "\": the opacity after @ must be a number from 0 to 1");
        }
        name.resize(at);
    }
    // Searched only after the opacity has been cut off, so the minus in "@1e-1" is not taken for a
    // lightness change.
    const size_t sign = name.find_first_of("+-");
    if (sign != std::string::npos)
    {
        const std::string amount = name.substr(sign + 1);
        // At least one digit and the percent sign are needed. Allowing digits only refuses a
        // second sign or a fraction, such as "+-5%" or "+2.5%".
        if (amount.size() < 2 || amount.back() != '%' ||
            !std::all_of(amount.begin(), amount.end() - 1, [](char c) { return c >= '0' && c <= '9'; }))
            Fail("colour \"" + spec + "\": a lightness change is written +N% or -N%");
        lightness = std::stoi(amount.substr(0, amount.size() - 1)) / 100.0 * (name[sign] == '-' ? -1.0 : 1.0);
        name.resize(sign);
    }
    auto found = m_colours.find(name);
    if (found == m_colours.end())
        Fail("colour \"" + spec + "\": \"" + name + "\" is not in the palette");
    // Without a change the palette colour is used as it is, which spares it the rounding of a trip
    // through HSL.
    SColour colour = lightness != 0.0 ? ShiftLightness(found->second, lightness) : found->second;
    colour.a = alpha;
    return colour;
}

bool IsMilestoneMark(const std::string& mark)
{
    // The size is tested first, so an empty mark never reaches the indexing.
    return mark.size() == 2 && mark[0] == 'M' && mark[1] >= '1' && mark[1] <= '5';
}

// The steps depend on their order: the name and the size come before the placeholder, which uses
// both, and the placeholder's shapes come before the listed ones, which are added behind them and
// so drawn on top.
SRecipe ParseRecipe(const std::string& name, const std::string& json, const CPalette& palette,
                    const tPartLibrary& parts)
{
    try
    {
        mValue root;
        if (!json_spirit::read(json, root) || root.type() != json_spirit::obj_type)
            Fail("not a JSON object");
        const mObject& object = root.get_obj();
        SRecipe recipe;
        recipe.name = name;
        // The recipe's own name replaces the given one in the result, but errors still use the
        // given one.
        if (const mValue* own = Find(object, "name"))
            recipe.name = Text(*own, "\"name\"");
        const mValue* size = Find(object, "size");
        if (!size)
            Fail("\"size\": [width, height] is required");
        const auto v = Numbers(*size, 2, 2, "\"size\"");
        // Written as a negated test so that a value which compares false with everything, such as
        // NaN, is refused too.
        if (!(v[0] > 0.0 && v[1] > 0.0 && v[0] <= 1024.0 && v[1] <= 1024.0))
            Fail("\"size\" must be between 0 and 1024 units on each side");
        recipe.width = v[0];
        recipe.height = v[1];

        // The key being there is what counts. A string is used as the label; any other value gives
        // the recipe's name.
        if (const mValue* placeholder = Find(object, "placeholder"))
        {
            recipe.placeholder = true;
            const std::string label =
                placeholder->type() == json_spirit::str_type ? placeholder->get_str() : recipe.name;
            recipe.shapes = PlaceholderShapes(recipe, label, palette);
        }
        if (const mValue* mark = Find(object, "mark"))
        {
            recipe.mark = Text(*mark, "\"mark\"");
            if (!IsMilestoneMark(recipe.mark))
                Fail("\"mark\" must be a milestone, M1 to M5");
        }
        if (const mValue* extrude = Find(object, "extrude"))
        {
            if (extrude->type() != json_spirit::bool_type)
                Fail("\"extrude\" must be true or false");
            recipe.extrude = extrude->get_bool();
        }
        // Starts with no colour values and at depth 0, so a $name in the recipe's own shapes
        // fails; such names work only inside parts.
        const CRecipeParser parser(palette, parts);
        if (const mValue* shapes = Find(object, "shapes"))
        {
            if (shapes->type() != json_spirit::array_type)
                Fail("\"shapes\" must be an array");
            for (const mValue& shape : shapes->get_array())
                recipe.shapes.push_back(parser.ParseShape(shape));
        }
        // A placeholder alone is enough, as it has already added its card and label.
        if (recipe.shapes.empty())
            Fail("a recipe needs \"shapes\" or \"placeholder\"");

        // Having "frames" at all marks the recipe as animated, even with a count of 1.
        if (const mValue* frames = Find(object, "frames"))
        {
            if (frames->type() != json_spirit::obj_type)
                Fail("\"frames\" must be an object");
            const mObject& f = frames->get_obj();
            recipe.animated = true;
            // The cast drops a fraction before the range test: 2.9 counts as 2, while 0.5 becomes
            // 0 and is refused.
            recipe.frames.count = static_cast<int32_t>(OptionalNumber(f, "count", 1.0));
            if (recipe.frames.count < 1 || recipe.frames.count > 256)
                Fail("\"frames\" count must be 1 to 256");
            recipe.frames.length = OptionalNumber(f, "length", 0.1);
            if (const mValue* loop = Find(f, "loop"))
            {
                if (loop->type() != json_spirit::bool_type)
                    Fail("\"loop\" must be true or false");
                recipe.frames.loop = loop->get_bool();
            }
            // The turn in degrees and the move in units are steps per frame; the painter
            // multiplies them by the frame number.
            recipe.frames.rotate = OptionalNumber(f, "rotate", 0.0);
            if (const mValue* move = Find(f, "move"))
            {
                const auto m = Numbers(*move, 2, 2, "\"move\"");
                recipe.frames.moveX = m[0];
                recipe.frames.moveY = m[1];
            }
        }
        return recipe;
    }
    catch (const std::exception& e)
    {
        // Covers the errors of nested parts too, so a message names the recipe first, then the
        // parts, then the cause.
        throw std::runtime_error("recipe '" + name + "': " + e.what());
    }
}
