in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;

uniform sampler2D uMainTex;

layout(location = 0) out vec4 outColor;

vec3 Ambient(vec3 n) {
  // Three-colour gradient: ground below, equator at the horizon, sky above.
  float up = n.y;
  vec3 a = up > 0.0 ? mix(uAmbientEquator.rgb, uAmbientSky.rgb, up)
                    : mix(uAmbientEquator.rgb, uAmbientGround.rgb, -up);
  return a;
}

void main() {
  vec4 albedo = texture(uMainTex, vUV) * vColor;
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uCameraPos.xyz - vWorldPos);
  vec3 diffuse = vec3(0.0);
  vec3 spec = vec3(0.0);
  int count = int(uLightCount.x);
  for (int i = 0; i < 8; ++i) {
    if (i >= count) break;
    vec3 l;
    float atten = 1.0;
    if (uLightPos[i].w < 0.5) {
      l = normalize(uLightPos[i].xyz);
    } else {
      vec3 d = uLightPos[i].xyz - vWorldPos;
      float dist = length(d);
      l = d / max(dist, 1e-4);
      float r = max(uLightColor[i].w, 1e-3);
      float f = clamp(1.0 - dist / r, 0.0, 1.0);
      atten = f * f;
    }
    // Half-Lambert: soft terminator, no pitch-black backs: the friendly look of casual games.
    float h = dot(n, l) * 0.5 + 0.5;
    diffuse += uLightColor[i].rgb * (h * h) * atten;
    vec3 hv = normalize(l + v);
    spec += uLightColor[i].rgb * pow(max(dot(n, hv), 0.0), 32.0) * 0.12 * atten;
  }
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.22;
  vec3 color = albedo.rgb * (Ambient(n) * 0.55 + diffuse * 0.75) + spec + rim * mix(vec3(1.0), albedo.rgb, 0.5);
  if (uFogParams.z > 0.5) {
    float dist = length(uCameraPos.xyz - vWorldPos);
    float f = clamp((dist - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-3), 0.0, 1.0);
    color = mix(color, uFogColor.rgb, f);
  }
  outColor = vec4(color, albedo.a);
}
