in vec2 vUV;
in vec4 vColor;

uniform sampler2D uMainTex;

layout(location = 0) out vec4 outColor;

void main() {
  outColor = texture(uMainTex, vUV) * vColor;
}
