#version 330 core
// SPDX-License-Identifier: MIT
// The edge pass: of each triangle that faces the camera, the two edges that are edges of
// its box's face (not the face's diagonal) become lines, each carrying where it lies on the
// view (pixels) to the fragment shader, and drawn a little toward the camera so that the
// depth test keeps the edges that can be seen and no others. An edge between two faces
// that both face the camera is drawn once, by the face across the lower axis, since each
// line blends its pixels once more.
layout(triangles) in;
layout(line_strip, max_vertices = 4) out;
in vec3 vCorner[];
in mat4 vClipFromBox[];
flat in vec3 vColor[];
uniform vec2 uPixels;  // the view's size
flat out vec2 gFrom;   // one end of the edge, pixels
flat out vec2 gAlong;  // the edge's direction, pixels
flat out float gFaceSide;   // the sign of the fragment shader's offset on the face's side
flat out vec3 gFaceColor;
// How far toward the camera an edge is drawn: this many pixels of its face's depth slope,
// and at least this depth (of 0 to 1).
const float kSlopePixels = 1.5;
const float kLeastDepth = 2.0e-6;

vec2 window(vec4 clip) { return (clip.xy / clip.w * 0.5 + 0.5) * uPixels; }

// The edge from corner i to corner j of the triangle (k the third), passed as values so that
// every corner is read at a constant index: from a loop that indexed the corners by its
// counter, Mesa 25's llvmpipe emitted lines that drew no pixel.
void edge(vec3 ci, vec3 cj, vec4 pi, vec4 pj, vec4 pk, int faceAxis, float facing, float bias) {
  vec3 step = abs(cj - ci);
  if (int(step.x > 0.5) + int(step.y > 0.5) + int(step.z > 0.5) != 1) {
    return;  // the face's diagonal
  }
  int edgeAxis = step.x > 0.5 ? 0 : step.y > 0.5 ? 1 : 2;
  int acrossAxis = 3 - edgeAxis - faceAxis;
  if (acrossAxis < faceAxis) {
    // The face across: the edge's two corners and one more of its corners.
    vec3 u = ci;
    vec3 w = u;
    w[faceAxis] = -w[faceAxis];
    vec3 acrossOutward = vec3(0.0);
    acrossOutward[acrossAxis] = sign(u[acrossAxis]);
    vec4 cw = vClipFromBox[0] * vec4(w, 1.0);
    float turn = determinant(mat3(pi.xyw, pj.xyw, cw.xyw)) *
                 sign(dot(cross(cj - u, w - u), acrossOutward));
    if (turn * facing > 0.0) {
      return;  // it faces the camera too, and draws the edge
    }
  }
  vec4 p = pi;
  vec4 q = pj;
  // Cut at the near plane (z = -w), as the driver cuts the line.
  float dp = p.z + p.w;
  float dq = q.z + q.w;
  if (dp < 0.0 && dq < 0.0) {
    return;
  }
  if (dp < 0.0) {
    p = mix(p, q, dp / (dp - dq));
  } else if (dq < 0.0) {
    q = mix(q, p, dq / (dq - dp));
  }
  vec2 from = window(p);
  vec2 along = window(q) - from;
  if (dot(along, along) < 1.0e-8) {
    return;
  }
  // A point of the face just inside the edge, from the corner off it, tells its side.
  vec2 inside = window(mix(0.5 * (p + q), pk, 1.0e-3)) - from;
  float side = abs(along.x) >= abs(along.y) ? inside.y - inside.x * along.y / along.x
                                            : inside.x - inside.y * along.x / along.y;
  gFaceSide = sign(side);
  gFaceColor = vColor[0];
  gFrom = from;
  gAlong = along;
  gl_Position = vec4(p.xy, p.z - 2.0 * bias * p.w, p.w);
  EmitVertex();
  gFrom = from;
  gAlong = along;
  gFaceSide = sign(side);
  gFaceColor = vColor[0];
  gl_Position = vec4(q.xy, q.z - 2.0 * bias * q.w, q.w);
  EmitVertex();
  EndPrimitive();
}

void main() {
  vec4 c[3] = vec4[](gl_in[0].gl_Position, gl_in[1].gl_Position, gl_in[2].gl_Position);
  // Facing from the homogeneous corners: right whichever side of the eye they lie on.
  // Front faces turn clockwise on the view.
  mat3 corners = mat3(c[0].xyw, c[1].xyw, c[2].xyw);
  if (determinant(corners) >= 0.0) {
    return;
  }
  // The face's depth slope on the view, from the same homogeneous corners (valid for a face
  // that reaches behind the eye, as the runway does): z = r . (x, y, w) on the face's
  // plane, so its depth changes by r.x and r.y over the view's width and height.
  vec3 r = vec3(c[0].z, c[1].z, c[2].z) * inverse(corners);
  float bias = kLeastDepth + kSlopePixels * (abs(r.x) / uPixels.x + abs(r.y) / uPixels.y);
  // The face's axis (the one along which its corners agree) and how its corners' turn on
  // the view goes with facing the camera, as the face across an edge is judged.
  vec3 q0 = vCorner[0];
  int faceAxis = abs(q0.x - vCorner[1].x) + abs(q0.x - vCorner[2].x) < 0.5   ? 0
                 : abs(q0.y - vCorner[1].y) + abs(q0.y - vCorner[2].y) < 0.5 ? 1
                                                                             : 2;
  vec3 outward = vec3(0.0);
  outward[faceAxis] = sign(q0[faceAxis]);
  float facing = -sign(dot(cross(vCorner[1] - q0, vCorner[2] - q0), outward));
  edge(vCorner[0], vCorner[1], c[0], c[1], c[2], faceAxis, facing, bias);
  edge(vCorner[1], vCorner[2], c[1], c[2], c[0], faceAxis, facing, bias);
  edge(vCorner[2], vCorner[0], c[2], c[0], c[1], faceAxis, facing, bias);
}
