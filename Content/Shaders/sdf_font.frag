// Distance-field text. The texture's alpha holds the distance to the glyph's edge (0.5 on the
// edge, rising inward). The fill runs from ColourTop at the glyph's bottom to ColourBottom at its
// top (the text object swaps its colours): the vertex red is 1 on a glyph's top edge and 0 on
// its bottom edge; glyphs whose vertex green is 0 take HighlightColour instead. The margins
// (fractions of the glyph's height) keep a band of pure colour at either end. Transparency comes
// from the colours alone: the text object also writes its alpha into the vertices, and counting
// both would fade twice.
precision mediump float;

uniform sampler2D Texture;
uniform vec4 ColourTop;
uniform vec4 ColourBottom;
uniform vec4 HighlightColour;
uniform float GradMarginTop;
uniform float GradMarginBottom;
varying lowp vec4 DstColour;
varying highp vec2 TexCoordOut;

const float Smoothing = 0.0625;

void main()
{
    float distance = texture2D(Texture, TexCoordOut).a;
    float coverage = smoothstep(0.5 - Smoothing, 0.5 + Smoothing, distance);
    float span = max(1.0 - GradMarginBottom - GradMarginTop, 0.0001);
    vec4 fill = mix(ColourTop, ColourBottom, clamp((DstColour.r - GradMarginBottom) / span, 0.0, 1.0));
    fill = mix(HighlightColour, fill, DstColour.g);
    gl_FragColor = vec4(fill.rgb, fill.a * coverage);
}
