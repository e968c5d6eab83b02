layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;

uniform vec4 uTexST;  // xy scale, zw offset of the main texture

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec3 vLight;  // ambient plus directional light, per vertex
out vec3 vAdd;    // highlight and rim, per vertex

vec3 Ambient(vec3 n) {
  // Three-colour gradient: ground below, equator at the horizon, sky above.
  return n.y > 0.0 ? mix(uAmbientEquator.rgb, uAmbientSky.rgb, n.y)
                   : mix(uAmbientEquator.rgb, uAmbientGround.rgb, -n.y);
}

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // Inverse-transpose for rotation times scale, without a matrix inverse per vertex.
  mat3 m = mat3(model);
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-8))));
  vNormal = n;
  vWorldPos = world.xyz;
  vUV = aUV * uTexST.xy + uTexST.zw;
  vColor = aColor * iColor;

  // Directional lights, ambient, highlight and rim vary slowly over a surface: lit per vertex,
  // which keeps software rasterisers (and low-end phones) fast. Point lights are per pixel.
  vec3 v = normalize(uCameraPos.xyz - world.xyz);
  vec3 light = Ambient(n) * 0.55;
  vec3 spec = vec3(0.0);
  int directional = int(uLightCount.x);
  for (int i = 0; i < 8; ++i) {
    if (i >= directional) break;
    vec3 l = normalize(uLightPos[i].xyz);
    // Half-Lambert: a soft terminator and no pitch-black backs, the friendly casual-game look.
    float h = dot(n, l) * 0.5 + 0.5;
    light += uLightColor[i].rgb * (h * h) * 0.75;
    float sh = max(dot(n, normalize(l + v)), 0.0);
    sh *= sh; sh *= sh; sh *= sh; sh *= sh; sh *= sh;
    spec += uLightColor[i].rgb * sh * 0.12;
  }
  float rimBase = 1.0 - max(dot(n, v), 0.0);
  vLight = light;
  vAdd = spec + vec3(rimBase * rimBase * rimBase * 0.22);
  gl_Position = uViewProj * world;
}
