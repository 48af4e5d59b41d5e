#pragma once
// Small pixel-art drawing kit for the generators: shapes, shading by ramps, outlines and
// deterministic noise. Everything is integer-hashed, so a source always draws the same pixels.
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/spritebuild/image.h"

namespace qwib::spritebuild {

using Ramp = std::vector<Rgba>;  // darkest first

uint32_t hash3(int x, int y, uint32_t seed);
// Uniform in [0, 1).
double hash01(int x, int y, uint32_t seed);
// Smooth value noise in [0, 1) with features of about `cell` pixels.
double valueNoise(double x, double y, double cell, uint32_t seed);

// Value noise that repeats every `period` pixels in both directions (period a multiple of cell),
// for tiles that must meet seamlessly.
double periodicNoise(double x, double y, int cell, int period, uint32_t seed);
// hash01 of (x mod period, y mod period).
double periodicHash(int x, int y, int period, uint32_t seed);

// The 4 × 4 ordered-dither threshold in [0, 1) for a pixel.
double bayer4(int x, int y);
// A ramp colour for a level in [0, 1], dithered between neighbours over `spread` of a step.
Rgba rampAt(const Ramp& ramp, double level, int x, int y, double spread = 0.35);

void fillRect(Image& img, int x, int y, int w, int h, Rgba c);
// Pixels whose centres lie inside the ellipse centred at (cx, cy) with radii rx, ry.
void fillEllipse(Image& img, double cx, double cy, double rx, double ry, Rgba c);
void drawLine(Image& img, int x0, int y0, int x1, int y1, Rgba c);
void fillPolygon(Image& img, const std::vector<std::pair<double, double>>& points, Rgba c);

// A ball shaded by a light from the upper left: colours from the ramp by the lit amount.
void shadeBall(Image& img, double cx, double cy, double rx, double ry, const Ramp& ramp, double bias = 0,
               uint32_t seed = 0, double texture = 0);

// Adds a one-pixel outline in c around the opaque pixels (4-neighbours; with corners also the
// diagonal ones).
void outline(Image& img, Rgba c, bool corners = false);
// Recolours opaque pixels that touch transparency (or the picture's border when edges is set) to c.
void innerEdge(Image& img, Rgba c, bool bottomRightOnly = false);

// Replaces every pixel of colour from by colour to.
void recolour(Image& img, Rgba from, Rgba to);
// Applies a per-pixel map to the opaque pixels.
void mapPixels(Image& img, const std::function<Rgba(int, int, Rgba)>& f);

// A soft ground shadow (an ellipse in c).
void groundShadow(Image& img, double cx, double cy, double rx, double ry, Rgba c);

}  // namespace qwib::spritebuild
