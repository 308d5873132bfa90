/*
 * Turns a JSON font description and a TrueType file into packed glyph atlases with XML metrics.
 * ReadFontConfig validates the description; BakeFonts then takes each font at each size class
 * through the same steps. Glyphs are rendered or filled as boxes into an SBakedFont, PackGlyphs
 * gives them positions, and FontXml and AtlasPng write that structure out as text and image.
 * Packing has to come before both writers, because it sets the glyph positions and atlas size they
 * use. Layout units become whole pixels while baking, so packing and writing work in integers.
 */
#include "skyfont/FontBaker.h"

#include "Utilities/JsonSpirit.h"
#include "common/ToolFiles.h"

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <stb_image_write.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace fs = std::filesystem;

namespace
{
// Added to a glyph's width and height for packing, which leaves an empty column and row between
// neighbours so that texture filtering does not blend them.
constexpr int AtlasGap = 1;
constexpr int LargestAtlas = 4096;
// The distance field's value on the glyph outline, out of 255.
constexpr unsigned char OnEdgeValue = 128;

// One character, measured in atlas pixels. The metrics and pixels are filled while baking; x and y
// stay 0 until PackGlyphs places the glyph.
struct SGlyph
{
    uint32_t codePoint = 0;
    // Index inside the TrueType file, used for rendering and kerning; box glyphs leave it 0.
    int glyphIndex = 0;
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
    int xAdvance = 0;
    int x = 0;
    int y = 0;
    std::vector<unsigned char> pixels; // width × height values
};

// Holds code points rather than glyph indices, because the XML identifies its characters by code
// point too.
struct SKerning
{
    uint32_t first;
    uint32_t second;
    int amount;
};

struct SBakedFont
{
    int size = 0;
    int lineHeight = 0;
    // Distance from the top of the line down to the baseline; BakeBoxes leaves it 0.
    int base = 0;
    int atlasWidth = 0;
    int atlasHeight = 0;
    std::vector<SGlyph> glyphs;
    std::vector<SKerning> kernings;
};

// Needs glyphIndex set beforehand, and fills the size, offsets and pixels. The vertical offset it
// leaves is relative to the baseline, which Bake corrects afterwards.
void RenderGlyph(const stbtt_fontinfo& info, const SAtlasFontSpec& spec, float scale, SGlyph& glyph)
{
    unsigned char* pixels = nullptr;
    if (spec.sdf)
    {
        // The bitmap is widened by the spread on every side, to give the field room to fall off
        // outside the outline.
        const int padding = static_cast<int>(std::lround(spec.spread));
        // The field changes by 128 / spread per pixel: with a spread of 4 that is 32, so it drops
        // from 128 on the outline to 0 four pixels outside, and reaches the 255 limit about four
        // pixels inside.
        pixels = stbtt_GetGlyphSDF(&info, scale, glyph.glyphIndex, padding, OnEdgeValue,
                                   static_cast<float>(OnEdgeValue / spec.spread), &glyph.width, &glyph.height,
                                   &glyph.xOffset, &glyph.yOffset);
    }
    else
    {
        pixels = stbtt_GetGlyphBitmap(&info, scale, scale, glyph.glyphIndex, &glyph.width, &glyph.height,
                                      &glyph.xOffset, &glyph.yOffset);
    }
    // A glyph without an outline, such as the space, gives no bitmap. Zeroing the size keeps it in
    // step with the empty pixel vector, and the glyph still counts through its advance.
    if (!pixels)
        glyph.width = glyph.height = glyph.xOffset = glyph.yOffset = 0;
    glyph.pixels.assign(pixels, pixels + glyph.width * glyph.height);
    stbtt_FreeBitmap(pixels, nullptr);
}

// Grows the atlas (width first) until every glyph fits.
bool PackGlyphs(SBakedFont& font)
{
    // The sizes tried are 64 × 64, 128 × 64, 128 × 128, 256 × 128 and so on up to 4096 × 4096.
    // Each try packs all glyphs afresh, and no position is stored unless the whole set fits.
    for (int width = 64, height = 64; width <= LargestAtlas && height <= LargestAtlas;)
    {
        std::vector<stbrp_rect> rects(font.glyphs.size());
        for (size_t i = 0; i < rects.size(); ++i)
        {
            // The id leads from a packed rectangle back to its glyph, whatever order the packer
            // leaves the array in.
            rects[i].id = static_cast<int>(i);
            rects[i].w = font.glyphs[i].width + AtlasGap;
            rects[i].h = font.glyphs[i].height + AtlasGap;
        }
        // With at least as many nodes as the target is wide, stb_rect_pack does not run out of
        // nodes and so fail on a set that would fit.
        std::vector<stbrp_node> nodes(width);
        stbrp_context context;
        stbrp_init_target(&context, width, height, nodes.data(), static_cast<int>(nodes.size()));
        if (stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())))
        {
            for (const stbrp_rect& rect : rects)
            {
                font.glyphs[rect.id].x = rect.x;
                font.glyphs[rect.id].y = rect.y;
            }
            font.atlasWidth = width;
            font.atlasHeight = height;
            return true;
        }
        if (width <= height)
            width *= 2;
        else
            height *= 2;
    }
    return false;
}

// Rounds to the nearest pixel with halves away from zero, so negative offsets and kernings mirror
// positive ones: 1.25 units at 2 pixels per unit give 3, and -1.25 units give -3.
int Pixels(double units, double pixelsPerUnit)
{
    return static_cast<int>(std::lround(units * pixelsPerUnit));
}

// Solid boxes (fully inside, for a distance field too); the space is empty.
SBakedFont BakeBoxes(const SFontConfig& config, const SAtlasFontSpec& spec, double pixelsPerUnit)
{
    const SBoxGlyphs& boxes = *spec.boxes;
    SBakedFont font;
    font.size = Pixels(spec.em, pixelsPerUnit);
    font.lineHeight = Pixels(boxes.lineHeight, pixelsPerUnit);
    for (const auto& [first, last] : config.glyphRanges)
        for (uint32_t codePoint = first; codePoint <= last; ++codePoint)
        {
            SGlyph glyph;
            glyph.codePoint = codePoint;
            glyph.xAdvance = Pixels(boxes.advance, pixelsPerUnit);
            // The space keeps its advance but has zero size and no pixels.
            if (codePoint != 32)
            {
                glyph.width = Pixels(boxes.width, pixelsPerUnit);
                glyph.height = Pixels(boxes.height, pixelsPerUnit);
                glyph.xOffset = Pixels(boxes.xOffset, pixelsPerUnit);
                glyph.yOffset = Pixels(boxes.yOffset, pixelsPerUnit);
                glyph.pixels.assign(static_cast<size_t>(glyph.width) * glyph.height, 255);
            }
            font.glyphs.push_back(std::move(glyph));
        }
    for (const SBoxGlyphs::SKerning& kerning : boxes.kernings)
        font.kernings.push_back({kerning.first, kerning.second, Pixels(kerning.amount, pixelsPerUnit)});
    return font;
}

// Characters the TrueType file lacks are left out, so the result can hold fewer glyphs than the
// configured ranges ask for.
SBakedFont Bake(const stbtt_fontinfo& info, const SFontConfig& config, const SAtlasFontSpec& spec,
                double pixelsPerUnit)
{
    SBakedFont font;
    font.size = static_cast<int>(std::lround(spec.em * pixelsPerUnit));
    // The scale comes from the rounded size, so the glyphs match the size written to the XML: an
    // em of 10.3 at 2 pixels per unit is 20.6, and both use 21.
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(font.size));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    font.base = static_cast<int>(std::lround(ascent * scale));
    // The descent is negative below the baseline, hence the subtraction: ascent 1900, descent -500
    // and gap 0 at a scale of 0.01 give a line of 24 pixels with its baseline at 19.
    font.lineHeight = static_cast<int>(std::lround((ascent - descent + lineGap) * scale));
    for (const auto& [first, last] : config.glyphRanges)
    {
        for (uint32_t codePoint = first; codePoint <= last; ++codePoint)
        {
            SGlyph glyph;
            glyph.codePoint = codePoint;
            glyph.glyphIndex = stbtt_FindGlyphIndex(&info, static_cast<int>(codePoint));
            // Index 0 is the font's "missing glyph" shape, which would otherwise be stored once
            // for every absent character.
            if (glyph.glyphIndex == 0)
                continue;
            int advance = 0, leftBearing = 0;
            stbtt_GetGlyphHMetrics(&info, glyph.glyphIndex, &advance, &leftBearing);
            glyph.xAdvance = static_cast<int>(std::lround(advance * scale));
            RenderGlyph(info, spec, scale, glyph);
            // Moves the origin from the baseline to the top of the line: with a base of 19, a
            // glyph starting 14 pixels above the baseline goes from -14 to 5.
            glyph.yOffset += font.base;
            font.glyphs.push_back(std::move(glyph));
        }
    }
    // Kerning depends on the order of the two glyphs, so each ordered pair is asked for, a glyph
    // with itself included. The work grows with the square of the glyph count.
    for (const SGlyph& first : font.glyphs)
        for (const SGlyph& second : font.glyphs)
        {
            const int amount = static_cast<int>(
                std::lround(stbtt_GetGlyphKernAdvance(&info, first.glyphIndex, second.glyphIndex) * scale));
            // Amounts that round to 0 pixels would change nothing, and dropping them keeps the
            // list short.
            if (amount != 0)
                font.kernings.push_back({first.codePoint, second.codePoint, amount});
        }
    return font;
}

// Expects a packed font. The page name written here has to match the ".png" name that BakeFonts
// gives the image.
std::string FontXml(const SBakedFont& font, const SAtlasFontSpec& spec, const std::string& face)
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<font>\n";
    xml << "  <info face=\"" << ToolFiles::EscapeXml(face) << "\" size=\"" << font.size << "\" sdf=\""
        << (spec.sdf ? 1 : 0) << "\"/>\n";
    xml << "  <common lineHeight=\"" << font.lineHeight << "\" base=\"" << font.base << "\" scaleW=\""
        << font.atlasWidth << "\" scaleH=\"" << font.atlasHeight << "\" pages=\"1\"/>\n";
    xml << "  <pages>\n    <page id=\"0\" file=\"" << ToolFiles::EscapeXml(spec.name)
        << ".png\"/>\n  </pages>\n";
    xml << "  <chars count=\"" << font.glyphs.size() << "\">\n";
    for (const SGlyph& g : font.glyphs)
        xml << "    <char id=\"" << g.codePoint << "\" x=\"" << g.x << "\" y=\"" << g.y << "\" width=\""
            << g.width << "\" height=\"" << g.height << "\" xoffset=\"" << g.xOffset << "\" yoffset=\""
            << g.yOffset << "\" xadvance=\"" << g.xAdvance << "\" page=\"0\"/>\n";
    xml << "  </chars>\n  <kernings count=\"" << font.kernings.size() << "\">\n";
    for (const SKerning& k : font.kernings)
        xml << "    <kerning first=\"" << k.first << "\" second=\"" << k.second << "\" amount=\"" << k.amount
            << "\"/>\n";
    xml << "  </kernings>\n</font>\n";
    return xml.str();
}

// Reads count bytes, at most 4, with the most significant first: 01 02 gives 258. The caller makes
// sure that offset + count lies inside the string.
uint32_t BigEndian(const std::string& bytes, size_t offset, size_t count)
{
    uint32_t value = 0;
    // Without the cast to uint8_t, a byte from 0x80 up could be sign-extended where char is signed
    // and overwrite the higher bits.
    for (size_t i = 0; i < count; ++i)
        value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// stb_truetype trusts its input: check the header and that every table lies inside the file
// before handing it over.
bool IsTrueTypeFile(const std::string& bytes)
{
    constexpr size_t HeaderSize = 12, TableEntrySize = 16;
    if (bytes.size() < HeaderSize)
        return false;
    const uint32_t version = BigEndian(bytes, 0, 4);
    if (version != 0x00010000 && version != 0x74727565 /* "true" */)
        return false;
    const size_t tables = BigEndian(bytes, 4, 2);
    // The table directory must fit before its entries are read; two tables, for example, need 12 +
    // 2 × 16 = 44 bytes.
    if (HeaderSize + tables * TableEntrySize > bytes.size())
        return false;
    for (size_t i = 0; i < tables; ++i)
    {
        const size_t entry = HeaderSize + i * TableEntrySize;
        // Both are 64-bit so that their sum cannot wrap: 0xFFFFFFFF + 2 would be 1 in 32 bits and
        // pass the check.
        const uint64_t offset = BigEndian(bytes, entry + 8, 4), length = BigEndian(bytes, entry + 12, 4);
        if (offset + length > bytes.size())
            return false;
    }
    return true;
}

// Write callback for stb_image_write, whose context is the string to extend. Appending keeps the
// output right even if it arrives in several pieces.
void AppendBytes(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// White RGBA whose alpha carries the glyph values.
std::string AtlasPng(const SBakedFont& font)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(font.atlasWidth) * font.atlasHeight * 4, 0);
    // Empty texels are white as well, with alpha 0, so filtering at a glyph's edge changes only
    // the alpha and draws no dark fringe.
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    // Copies each glyph to its packed place. In an atlas 64 wide, the first pixel of a glyph at x
    // 5, y 2 is texel 2 × 64 + 5 = 133, whose alpha is byte 133 × 4 + 3 = 535.
    for (const SGlyph& g : font.glyphs)
        for (int row = 0; row < g.height; ++row)
            for (int column = 0; column < g.width; ++column)
                rgba[(static_cast<size_t>(g.y + row) * font.atlasWidth + g.x + column) * 4 + 3] =
                    g.pixels[static_cast<size_t>(row) * g.width + column];
    std::string png;
    stbi_write_png_to_func(AppendBytes, &png, font.atlasWidth, font.atlasHeight, 4, rgba.data(),
                           font.atlasWidth * 4);
    return png;
}

// A missing key, a wrong type or a malformed kerning throws; ReadFontConfig catches it and turns
// it into its error message. Only "kernings" may be absent.
SBoxGlyphs ReadBoxes(const json_spirit::mObject& object)
{
    SBoxGlyphs boxes;
    boxes.width = object.at("width").get_real();
    boxes.height = object.at("height").get_real();
    boxes.xOffset = object.at("xoffset").get_real();
    boxes.yOffset = object.at("yoffset").get_real();
    boxes.advance = object.at("advance").get_real();
    boxes.lineHeight = object.at("lineHeight").get_real();
    if (object.count("kernings"))
        for (const json_spirit::mValue& entry : object.at("kernings").get_array())
        {
            const json_spirit::mArray& kerning = entry.get_array();
            if (kerning.size() != 3)
                throw std::runtime_error("a kerning is [first, second, amount]");
            boxes.kernings.push_back({static_cast<uint32_t>(kerning[0].get_int()),
                                      static_cast<uint32_t>(kerning[1].get_int()), kerning[2].get_real()});
        }
    return boxes;
}
} // namespace

bool ReadFontConfig(const fs::path& path, SFontConfig& config, std::string& error)
{
    json_spirit::mValue value;
    if (!json_spirit::read(ToolFiles::ReadAll(path), value) || value.type() != json_spirit::obj_type)
    {
        error = path.string() + ": missing or not a JSON object";
        return false;
    }
    try
    {
        const json_spirit::mObject& root = value.get_obj();
        // Clears earlier contents, so the lists do not pile up over repeated calls. After a later
        // failure, config holds whatever was read up to that point.
        config = SFontConfig();
        for (const json_spirit::mValue& range : root.at("glyphs").get_array())
        {
            const json_spirit::mArray& bounds = range.get_array();
            // Checked while still signed, since a negative bound would become a huge code point
            // once stored as uint32_t.
            if (bounds.size() != 2 || bounds[0].get_int() < 0 || bounds[1].get_int() < bounds[0].get_int())
                throw std::runtime_error("a glyph range is [first, last] with first <= last");
            config.glyphRanges.emplace_back(bounds[0].get_int(), bounds[1].get_int());
        }
        for (const auto& [name, scale] : root.at("classes").get_obj())
            config.classes.emplace_back(name, scale.get_real());
        for (const json_spirit::mValue& entry : root.at("fonts").get_array())
        {
            const json_spirit::mObject& font = entry.get_obj();
            SAtlasFontSpec spec;
            spec.name = font.at("name").get_str();
            spec.em = font.at("em").get_real();
            spec.sdf = font.count("sdf") && font.at("sdf").get_bool();
            // Only a rendered distance field must name a spread; for other fonts it is stored as
            // 0. RenderGlyph divides by it, which is why the next check insists on a positive
            // value.
            spec.spread = spec.sdf && !font.count("boxes") ? font.at("spread").get_real() : 0;
            if (spec.em <= 0 || (spec.sdf && !font.count("boxes") && spec.spread <= 0))
                throw std::runtime_error("font '" + spec.name + "' needs a positive em and spread");
            if (font.count("boxes"))
                spec.boxes = ReadBoxes(font.at("boxes").get_obj());
            config.fonts.push_back(spec);
        }
    }
    catch (const std::exception& exception)
    {
        error = path.string() + ": " + exception.what();
        return false;
    }
    return true;
}

std::vector<std::string> BakeFonts(const SFontConfig& config, const fs::path& trueTypeFile,
                                   const fs::path& output)
{
    std::vector<std::string> errors;
    // The font info keeps pointing into these bytes, so they have to outlive all the baking below.
    const std::string bytes = ToolFiles::ReadAll(trueTypeFile);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    stbtt_fontinfo info;
    // The order matters: the table check must pass before stb_truetype parses the data. This
    // applies even when all the fonts are boxes.
    if (!IsTrueTypeFile(bytes) || !stbtt_InitFont(&info, data, 0))
        return {trueTypeFile.string() + ": not a TrueType font"};
    for (const auto& [folder, pixelsPerUnit] : config.classes)
        for (const SAtlasFontSpec& spec : config.fonts)
        {
            SBakedFont font =
                spec.boxes ? BakeBoxes(config, spec, pixelsPerUnit) : Bake(info, config, spec, pixelsPerUnit);
            const std::string face = spec.boxes ? "Boxes" : trueTypeFile.stem().string();
            // One font that does not fit, or cannot be written, is noted and the remaining ones
            // are still baked.
            if (!PackGlyphs(font))
            {
                errors.push_back(spec.name + " (" + folder + "): the glyphs do not fit a 4096 × 4096 atlas");
                continue;
            }
            const fs::path base = output / folder / spec.name;
            // The extensions are appended to the string, so a dot in a font's name survives. If
            // the ".fnt" cannot be written, the image is not attempted.
            if (!ToolFiles::WriteIfChanged(base.string() + ".fnt", FontXml(font, spec, face)) ||
                !ToolFiles::WriteIfChanged(base.string() + ".png", AtlasPng(font)))
                errors.push_back(base.string() + ": cannot write");
        }
    return errors;
}
