// Distance-field text. The texture's alpha holds the distance to the glyph's edge (0.5 on the
// edge, rising inward). The fill runs from ColourBottom at the edge to ColourTop inside; the
// margins (distance units) keep a band of pure colour at either end. The vertex alpha fades.
precision mediump float;

uniform sampler2D Texture;
uniform vec4 ColourTop;
uniform vec4 ColourBottom;
uniform float GradMarginTop;
uniform float GradMarginBottom;
varying lowp vec4 DstColour;
varying highp vec2 TexCoordOut;

const float Smoothing = 0.0625;

void main()
{
    float distance = texture2D(Texture, TexCoordOut).a;
    float coverage = smoothstep(0.5 - Smoothing, 0.5 + Smoothing, distance);
    float span = max(0.5 - GradMarginBottom - GradMarginTop, 0.0001);
    float t = clamp((distance - 0.5 - GradMarginBottom) / span, 0.0, 1.0);
    vec3 fill = mix(ColourBottom.rgb, ColourTop.rgb, t);
    gl_FragColor = vec4(fill, DstColour.a * coverage);
}
