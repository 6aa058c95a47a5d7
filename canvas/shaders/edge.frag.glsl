#version 330 core
// SPDX-License-Identifier: MIT
// The edge pass: a pixel an edge crosses takes, of the neighbour across the edge, the share
// of its area that lies across it. The edge is straight through the pixel, so that share is
// half a pixel less the distance from the pixel's centre to the edge along the column (or
// row) it crosses; the neighbour's colour is blended over the pixel by it, so that a pixel
// that two edges cross (a face a pixel thin) takes from both neighbours.
uniform sampler2D uPicture;  // the view drawn with one sample
flat in vec2 gFrom;
flat in vec2 gAlong;
flat in float gFaceSide;
flat in vec3 gFaceColor;
out vec4 fragColor;
void main() {
  vec2 p = gl_FragCoord.xy;
  bool alongX = abs(gAlong.x) >= abs(gAlong.y);
  float off = alongX ? p.y - (gFrom.y + (p.x - gFrom.x) * gAlong.y / gAlong.x)
                     : p.x - (gFrom.x + (p.y - gFrom.y) * gAlong.x / gAlong.y);
  float share = 0.5 - abs(off);
  if (share <= 0.0) {
    discard;
  }
  if (sign(off) != gFaceSide) {
    // The centre lies off the face: what lies across the edge is the face itself, even
    // where it is too thin for any pixel's centre.
    fragColor = vec4(gFaceColor, share);
    return;
  }
  ivec2 across = (alongX ? ivec2(0, 1) : ivec2(1, 0)) * (off > 0.0 ? -1 : 1);
  ivec2 neighbour = clamp(ivec2(p) + across, ivec2(0), textureSize(uPicture, 0) - 1);
  fragColor = vec4(texelFetch(uPicture, neighbour, 0).rgb, share);
}
