#version 330 core
// SPDX-License-Identifier: MIT
// The edge filter: smooths the edges of a picture drawn with one sample a pixel. A pixel
// whose four neighbours hardly differ in brightness keeps its colour (most of the view: the
// boxes' faces are flat). On an edge, the filter finds its direction, follows it both ways
// to where it ends, and from where the pixel lies along it works out how much of the pixel
// the other side covers; it then takes the colour that far across the edge, which the
// picture's linear filtering blends from the two sides. A lone pixel that stands out from
// all around it (a far stripe thinner than a pixel) is blended with its neighbours, so that
// it flickers less as it comes and goes.
uniform sampler2D uPicture;
out vec4 fragColor;

// Contrast below which a pixel is no edge: the larger of these two, the second a share of
// the brightest neighbour's brightness.
const float kEdgeMin = 0.0312;
const float kEdgeShare = 0.063;
// How strongly a lone pixel is blended with its neighbours (0 to 1).
const float kLoneBlend = 0.75;
// The steps along an edge while searching for its ends, in pixels.
const int kSteps = 10;
const float kStep[kSteps] = float[](1.0, 1.0, 1.0, 1.0, 1.5, 2.0, 2.0, 2.0, 4.0, 8.0);

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

float lumaAt(vec2 uv) { return luma(textureLod(uPicture, uv, 0.0).rgb); }

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 centre = texelFetch(uPicture, p, 0).rgb;
  float lM = luma(centre);
  float lN = luma(texelFetchOffset(uPicture, p, 0, ivec2(0, 1)).rgb);
  float lS = luma(texelFetchOffset(uPicture, p, 0, ivec2(0, -1)).rgb);
  float lE = luma(texelFetchOffset(uPicture, p, 0, ivec2(1, 0)).rgb);
  float lW = luma(texelFetchOffset(uPicture, p, 0, ivec2(-1, 0)).rgb);
  float lMax = max(max(lM, max(lN, lS)), max(lE, lW));
  float lMin = min(min(lM, min(lN, lS)), min(lE, lW));
  float range = lMax - lMin;
  if (range < max(kEdgeMin, lMax * kEdgeShare)) {
    fragColor = vec4(centre, 1.0);
    return;
  }
  float lNE = luma(texelFetchOffset(uPicture, p, 0, ivec2(1, 1)).rgb);
  float lNW = luma(texelFetchOffset(uPicture, p, 0, ivec2(-1, 1)).rgb);
  float lSE = luma(texelFetchOffset(uPicture, p, 0, ivec2(1, -1)).rgb);
  float lSW = luma(texelFetchOffset(uPicture, p, 0, ivec2(-1, -1)).rgb);

  // A lone pixel: how far it stands from the average around it, against the contrast.
  float around = (2.0 * (lN + lS + lE + lW) + (lNE + lNW + lSE + lSW)) / 12.0;
  float lone = smoothstep(0.0, 1.0, clamp(abs(around - lM) / range, 0.0, 1.0));
  lone = lone * lone * kLoneBlend;

  // Horizontal edge (brightness changes along y) or vertical.
  float horizontal = abs(lNW + lSW - 2.0 * lW) + 2.0 * abs(lN + lS - 2.0 * lM) +
                     abs(lNE + lSE - 2.0 * lE);
  float vertical = abs(lNW + lNE - 2.0 * lN) + 2.0 * abs(lW + lE - 2.0 * lM) +
                   abs(lSW + lSE - 2.0 * lS);
  bool isHorizontal = horizontal >= vertical;
  vec2 texel = 1.0 / vec2(textureSize(uPicture, 0));
  vec2 across = isHorizontal ? vec2(0.0, texel.y) : vec2(texel.x, 0.0);
  vec2 along = isHorizontal ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
  float lPlus = isHorizontal ? lN : lE;
  float lMinus = isHorizontal ? lS : lW;
  float gPlus = abs(lPlus - lM);
  float gMinus = abs(lMinus - lM);
  // The edge lies toward the neighbour that differs more.
  float side = gPlus >= gMinus ? 1.0 : -1.0;
  float gradient = max(gPlus, gMinus);
  float lEdge = 0.5 * (lM + (side > 0.0 ? lPlus : lMinus));

  vec2 uv = (vec2(p) + 0.5) * texel;
  vec2 onEdge = uv + across * (0.5 * side);
  vec2 uvP = onEdge + along;
  vec2 uvN = onEdge - along;
  float dP = lumaAt(uvP) - lEdge;
  float dN = lumaAt(uvN) - lEdge;
  float enough = 0.25 * gradient;
  bool doneP = abs(dP) >= enough;
  bool doneN = abs(dN) >= enough;
  for (int i = 1; i < kSteps && !(doneP && doneN); ++i) {
    if (!doneP) {
      uvP += along * kStep[i];
      dP = lumaAt(uvP) - lEdge;
      doneP = abs(dP) >= enough;
    }
    if (!doneN) {
      uvN -= along * kStep[i];
      dN = lumaAt(uvN) - lEdge;
      doneN = abs(dN) >= enough;
    }
  }
  float distP = isHorizontal ? uvP.x - uv.x : uvP.y - uv.y;
  float distN = isHorizontal ? uv.x - uvN.x : uv.y - uvN.y;
  bool nearerP = distP < distN;
  float distance = min(distP, distN);
  float span = distP + distN;
  // Only the end toward which the edge turns to this pixel's side moves it.
  bool centreDarker = lM < lEdge;
  bool turns = ((nearerP ? dP : dN) < 0.0) != centreDarker;
  float offset = turns ? 0.5 - distance / span : 0.0;
  offset = max(offset, lone);
  fragColor = vec4(textureLod(uPicture, uv + across * (offset * side), 0.0).rgb, 1.0);
}
