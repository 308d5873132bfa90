// Textured geometry whose mostly transparent texels are cut away rather than blended.
precision mediump float;

uniform sampler2D Texture;
varying lowp vec4 DstColour;
varying highp vec2 TexCoordOut;

void main()
{
    vec4 colour = DstColour * texture2D(Texture, TexCoordOut);
    if (colour.a < 0.5)
        discard;
    gl_FragColor = colour;
}
