// Distance-field text with an outline: as sdf_font, and a band of OutlineColour OutlineWidth
// (distance units) wide around the glyph's edge.
precision mediump float;

uniform sampler2D Texture;
uniform vec4 ColourTop;
uniform vec4 ColourBottom;
uniform vec4 HighlightColour;
uniform float GradMarginTop;
uniform float GradMarginBottom;
uniform float OutlineWidth;
uniform vec4 OutlineColour;
varying lowp vec4 DstColour;
varying highp vec2 TexCoordOut;

const float Smoothing = 0.0625;

void main()
{
    float distance = texture2D(Texture, TexCoordOut).a;
    float inside = smoothstep(0.5 - Smoothing, 0.5 + Smoothing, distance);
    float outer = 0.5 - OutlineWidth;
    float covered = smoothstep(outer - Smoothing, outer + Smoothing, distance);
    float span = max(1.0 - GradMarginBottom - GradMarginTop, 0.0001);
    vec4 fill = mix(ColourTop, ColourBottom, clamp((DstColour.r - GradMarginBottom) / span, 0.0, 1.0));
    fill = mix(HighlightColour, fill, DstColour.g);
    vec4 colour = mix(OutlineColour, fill, inside);
    gl_FragColor = vec4(colour.rgb, colour.a * covered);
}
