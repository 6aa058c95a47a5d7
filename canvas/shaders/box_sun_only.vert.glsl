#version 330 core
// SPDX-License-Identifier: MIT
// Boxes no point light reaches, one an instance, their faces' colours already lit by the
// ambient and the sun. The renderer defines FACE_COUNT and the instance attributes'
// locations CLIP_FROM_BOX and FACE_COLORS after the version line.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in int aFace;
layout(location = CLIP_FROM_BOX) in mat4 aClipFromBox;
layout(location = FACE_COLORS) in vec3 aLitColors[FACE_COUNT];
flat out vec3 vColor;
void main() {
  vColor = aLitColors[aFace];
  gl_Position = aClipFromBox * vec4(aPosition, 1.0);
}
