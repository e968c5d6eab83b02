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

// Kept lean on purpose: software rasterisers shade vertices on one thread and fragments on all
// of them, so the lighting lives in the fragment shaders.
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // Inverse-transpose for rotation times scale, without a matrix inverse per vertex.
  mat3 m = mat3(model);
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vNormal = m * (aNormal / max(s2, vec3(1e-8)));
  vWorldPos = world.xyz;
  vUV = aUV * uTexST.xy + uTexST.zw;
  vColor = aColor * iColor;
  gl_Position = uViewProj * world;
}
