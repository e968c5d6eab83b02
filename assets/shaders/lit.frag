in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;

uniform sampler2D uMainTex;

layout(location = 0) out vec4 outColor;

vec3 Ambient(vec3 n) {
  // Three-colour gradient: ground below, equator at the horizon, sky above.
  return n.y > 0.0 ? mix(uAmbientEquator.rgb, uAmbientSky.rgb, n.y)
                   : mix(uAmbientEquator.rgb, uAmbientGround.rgb, -n.y);
}

void main() {
  vec4 albedo = texture(uMainTex, vUV) * vColor;
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uCameraPos.xyz - vWorldPos);
  vec3 light = Ambient(n) * 0.55;
  vec3 specular = vec3(0.0);
  int directional = int(uLightCount.x);
  int count = directional + int(uLightCount.y);
  for (int i = 0; i < 8; ++i) {
    if (i >= count) break;
    vec3 l;
    float atten = 1.0;
    if (i < directional) {
      l = normalize(uLightPos[i].xyz);
    } else {
      vec3 d = uLightPos[i].xyz - vWorldPos;
      float dist = length(d);
      l = d / max(dist, 1e-4);
      float f = clamp(1.0 - dist / max(uLightColor[i].w, 1e-3), 0.0, 1.0);
      atten = f * f;
    }
    // Half-Lambert: a soft terminator and no pitch-black backs, the friendly casual-game look.
    float h = dot(n, l) * 0.5 + 0.5;
    light += uLightColor[i].rgb * (h * h) * (0.75 * atten);
    // A soft highlight: x^32 by squaring, cheaper than pow on software rasterisers.
    float sh = max(dot(n, normalize(l + v)), 0.0);
    sh *= sh; sh *= sh; sh *= sh; sh *= sh; sh *= sh;
    specular += uLightColor[i].rgb * (sh * 0.12 * atten);
  }
  float rimBase = 1.0 - max(dot(n, v), 0.0);
  vec3 add = specular + vec3(rimBase * rimBase * rimBase * 0.22);
  vec3 color = albedo.rgb * light + add * mix(vec3(1.0), albedo.rgb, 0.5);
  if (uFogParams.z > 0.5) {
    float dist = length(uCameraPos.xyz - vWorldPos);
    float f = clamp((dist - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-3), 0.0, 1.0);
    color = mix(color, uFogColor.rgb, f);
  }
  outColor = vec4(color, albedo.a);
}
