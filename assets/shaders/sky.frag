in vec3 vDir;

uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uBottom;

layout(location = 0) out vec4 outColor;

void main() {
  float y = normalize(vDir).y;
  float up = clamp(y, 0.0, 1.0);
  float down = clamp(-y, 0.0, 1.0);
  // Eased: a soft band at the horizon, then the top colour.
  vec3 c = mix(uHorizon.rgb, uTop.rgb, sqrt(up));
  c = mix(c, uBottom.rgb, sqrt(down));
  outColor = vec4(c, 1.0);
}
