in vec2 vNdc;

uniform mat4 uInvViewProj;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uBottom;

layout(location = 0) out vec4 outColor;

void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float y = dir.y;
  vec3 c = y > 0.0 ? mix(uHorizon.rgb, uTop.rgb, pow(y, 0.6)) : mix(uHorizon.rgb, uBottom.rgb, pow(-y, 0.5));
  outColor = vec4(c, 1.0);
}
