#version 330 core
// SPDX-License-Identifier: MIT
// One triangle that covers the whole view, for the edge filter: no vertex buffer, the
// corners come from the vertex's index.
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
