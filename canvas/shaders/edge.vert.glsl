#version 330 core
// SPDX-License-Identifier: MIT
// The edge pass: each box's corners in clip space, from the same instance attributes as the
// boxes' own draw, and where the corner lies on the unit box, which tells the geometry
// shader a face's edges from the diagonal of its two triangles. The renderer defines
// CLIP_FROM_BOX after the version line.
layout(location = 0) in vec3 aPosition;
layout(location = CLIP_FROM_BOX) in mat4 aClipFromBox;
out vec3 vCorner;
void main() {
  vCorner = aPosition;
  gl_Position = aClipFromBox * vec4(aPosition, 1.0);
}
