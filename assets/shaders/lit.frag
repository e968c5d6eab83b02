in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec3 vLight;
in vec3 vAdd;

uniform sampler2D uMainTex;

layout(location = 0) out vec4 outColor;

void main() {
  vec4 albedo = texture(uMainTex, vUV) * vColor;
  vec3 light = vLight;
  int first = int(uLightCount.x);
  int last = first + int(uLightCount.y);
  if (last > first) {
    vec3 n = normalize(vNormal);
    for (int i = 0; i < 8; ++i) {
      if (i >= last) break;
      if (i < first) continue;
      vec3 d = uLightPos[i].xyz - vWorldPos;
      float dist = length(d);
      float f = clamp(1.0 - dist / max(uLightColor[i].w, 1e-3), 0.0, 1.0);
      float h = dot(n, d / max(dist, 1e-4)) * 0.5 + 0.5;
      light += uLightColor[i].rgb * (h * h) * (f * f) * 0.75;
    }
  }
  vec3 color = albedo.rgb * light + vAdd * mix(vec3(1.0), albedo.rgb, 0.5);
  if (uFogParams.z > 0.5) {
    float dist = length(uCameraPos.xyz - vWorldPos);
    float f = clamp((dist - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-3), 0.0, 1.0);
    color = mix(color, uFogColor.rgb, f);
  }
  outColor = vec4(color, albedo.a);
}
