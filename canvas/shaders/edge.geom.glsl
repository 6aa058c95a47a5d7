#version 330 core
// SPDX-License-Identifier: MIT
// The edge pass: of each triangle that faces the camera, the two edges that are edges of
// its box's face (not the face's diagonal) become lines, each carrying where it lies on the
// view (pixels) to the fragment shader, and drawn a little toward the camera so that the
// depth test keeps the edges that can be seen and no others.
layout(triangles) in;
layout(line_strip, max_vertices = 4) out;
in vec3 vCorner[];
uniform vec2 uPixels;  // the view's size
flat out vec2 gFrom;   // one end of the edge, pixels
flat out vec2 gAlong;  // the edge's direction, pixels
// How far toward the camera an edge is drawn: this many pixels of its face's depth slope,
// and at least this depth (of 0 to 1).
const float kSlopePixels = 1.5;
const float kLeastDepth = 2.0e-6;

vec3 window(vec4 clip) {
  return vec3((clip.xy / clip.w * 0.5 + 0.5) * uPixels, clip.z / clip.w * 0.5 + 0.5);
}

void main() {
  vec4 c[3] = vec4[](gl_in[0].gl_Position, gl_in[1].gl_Position, gl_in[2].gl_Position);
  // Facing from the homogeneous corners: right whichever side of the eye they lie on.
  // Front faces turn clockwise on the view.
  if (determinant(mat3(c[0].xyw, c[1].xyw, c[2].xyw)) >= 0.0) {
    return;
  }
  // The depth slope of the face, where all of it lies ahead of the eye.
  float bias = kLeastDepth;
  if (c[0].w > 0.0 && c[1].w > 0.0 && c[2].w > 0.0) {
    vec3 a = window(c[0]);
    vec3 b = window(c[1]);
    vec3 d = window(c[2]);
    vec3 n = cross(b - a, d - a);
    if (abs(n.z) > 1.0e-12) {
      bias += kSlopePixels * (abs(n.x) + abs(n.y)) / abs(n.z);
    }
  }
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3;
    vec3 step = abs(vCorner[j] - vCorner[i]);
    if (int(step.x > 0.5) + int(step.y > 0.5) + int(step.z > 0.5) != 1) {
      continue;  // the face's diagonal
    }
    vec4 p = c[i];
    vec4 q = c[j];
    // Cut at the near plane (z = -w), as the driver cuts the line.
    float dp = p.z + p.w;
    float dq = q.z + q.w;
    if (dp < 0.0 && dq < 0.0) {
      continue;
    }
    if (dp < 0.0) {
      p = mix(p, q, dp / (dp - dq));
    } else if (dq < 0.0) {
      q = mix(q, p, dq / (dq - dp));
    }
    vec2 from = window(p).xy;
    vec2 along = window(q).xy - from;
    if (dot(along, along) < 1.0e-8) {
      continue;
    }
    gFrom = from;
    gAlong = along;
    gl_Position = vec4(p.xy, p.z - 2.0 * bias * p.w, p.w);
    EmitVertex();
    gFrom = from;
    gAlong = along;
    gl_Position = vec4(q.xy, q.z - 2.0 * bias * q.w, q.w);
    EmitVertex();
    EndPrimitive();
  }
}
