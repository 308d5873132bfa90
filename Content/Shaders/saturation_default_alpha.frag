// Textured geometry with its colour saturation scaled: 0 grey, 1 unchanged. Alpha is kept.
precision mediump float;

uniform sampler2D Texture;
uniform float saturation;
varying lowp vec4 DstColour;
varying highp vec2 TexCoordOut;

void main()
{
    vec4 colour = DstColour * texture2D(Texture, TexCoordOut);
    float grey = dot(colour.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(mix(vec3(grey), colour.rgb, saturation), colour.a);
}
