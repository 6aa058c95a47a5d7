#version 330 core
// SPDX-License-Identifier: MIT
// A box drawn with the scene's point lights, its transforms and colours as uniforms. The
// renderer defines FACE_COUNT after the version line.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in int aFace;
uniform mat4 uClipFromBox;
uniform mat3 uWorldNormalFromBox;
uniform vec3 uFaceColors[FACE_COUNT];
uniform mat4 uWorldFromBox;
out vec3 vWorldPosition;
flat out vec3 vNormal;
flat out vec3 vColor;
void main() {
  vWorldPosition = (uWorldFromBox * vec4(aPosition, 1.0)).xyz;
  vNormal = normalize(uWorldNormalFromBox * aNormal);
  vColor = uFaceColors[aFace];
  gl_Position = uClipFromBox * vec4(aPosition, 1.0);
}
