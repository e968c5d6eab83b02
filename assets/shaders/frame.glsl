layout(std140) uniform Frame {
  mat4 uViewProj;
  vec4 uCameraPos;      // xyz
  vec4 uAmbientSky;
  vec4 uAmbientEquator;
  vec4 uAmbientGround;
  vec4 uFogColor;
  vec4 uFogParams;      // start, end, enabled (0/1), unused
  vec4 uLightCount;     // x: directional lights (first), y: point lights (after them)
  vec4 uLightPos[8];    // directional: direction towards the light, w = 0; point: position, w = 1
  vec4 uLightColor[8];  // colour times intensity; w = range of a point light
};
