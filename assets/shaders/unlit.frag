in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;

uniform sampler2D uMainTex;

layout(location = 0) out vec4 outColor;

void main() {
  vec4 c = texture(uMainTex, vUV) * vColor;
  if (uFogParams.z > 0.5) {
    float dist = length(uCameraPos.xyz - vWorldPos);
    float f = clamp((dist - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-3), 0.0, 1.0);
    c.rgb = mix(c.rgb, uFogColor.rgb, f);
  }
  outColor = c;
}
