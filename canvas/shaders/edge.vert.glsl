#version 330 core
// SPDX-License-Identifier: MIT
// The edge pass: each box's corners in clip space, from the same instance attributes as the
// boxes' own draw, where the corner lies on the unit box, which tells the geometry shader a
// face's edges from the diagonal of its two triangles, and the box's clip transform, with
// which it finds whether the face across each edge faces the camera too, and the face's
// colour (under the ambient and the sun). The renderer defines FACE_COUNT, CLIP_FROM_BOX
// and FACE_COLORS after the version line.
layout(location = 0) in vec3 aPosition;
layout(location = 2) in int aFace;
layout(location = CLIP_FROM_BOX) in mat4 aClipFromBox;
layout(location = FACE_COLORS) in vec3 aLitColors[FACE_COUNT];
out vec3 vCorner;
out mat4 vClipFromBox;
flat out vec3 vColor;
void main() {
  vColor = aLitColors[aFace];
  vCorner = aPosition;
  vClipFromBox = aClipFromBox;
  gl_Position = aClipFromBox * vec4(aPosition, 1.0);
}
