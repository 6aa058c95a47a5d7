#version 330 core
// SPDX-License-Identifier: MIT
// The fragment shader of both box programs. The renderer defines MAX_LIGHTS after the
// version line, and POINT_LIGHTS for the program that adds the scene's point lights.
flat in vec3 vColor;
out vec4 fragColor;
#ifndef POINT_LIGHTS
void main() { fragColor = vec4(vColor, 1.0); }
#else
flat in vec3 vNormal;
uniform float uAmbient;
uniform vec3 uTowardSun;
uniform float uSunStrength;
in vec3 vWorldPosition;
uniform int uLightCount;
uniform vec3 uLightPositions[MAX_LIGHTS];
uniform vec3 uLightColors[MAX_LIGHTS];
uniform float uLightRanges[MAX_LIGHTS];
void main() {
  vec3 light = vec3(uAmbient + uSunStrength * max(dot(vNormal, uTowardSun), 0.0));
  for (int i = 0; i < uLightCount; ++i) {
    vec3 toLight = uLightPositions[i] - vWorldPosition;
    float distance = length(toLight);
    if (uLightRanges[i] < 0.0 || distance <= uLightRanges[i]) {
      float facing = distance > 0.0 ? max(dot(vNormal, toLight / distance), 0.0) : 1.0;
      light += uLightColors[i] * facing;
    }
  }
  fragColor = vec4(min(vColor * light, vec3(1.0)), 1.0);
}
#endif
