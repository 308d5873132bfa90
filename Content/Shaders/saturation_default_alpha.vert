// Screen-space textured geometry: position, vertex colour and texture coordinate.
attribute vec4 Pos;
attribute lowp vec4 SrcColour;
attribute vec2 TexCoordIn;
uniform mat4 ModelViewProj;
varying lowp vec4 DstColour;
varying vec2 TexCoordOut;

void main()
{
    gl_Position = ModelViewProj * Pos;
    DstColour = SrcColour;
    TexCoordOut = TexCoordIn;
}
