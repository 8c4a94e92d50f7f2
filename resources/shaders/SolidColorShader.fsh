// Every visible texel becomes pure red or pure blue; transparent texels stay transparent.
precision mediump float;
uniform sampler2D u_texture;
uniform int u_color_red;
uniform int u_color_blue;
varying vec2 v_texCoord;
void main() {
    float a = texture2D(u_texture, v_texCoord).a;
    gl_FragColor = vec4(float(u_color_red) / 255.0, 0.0, float(u_color_blue) / 255.0, a);
}
