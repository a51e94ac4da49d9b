// The software rasteriser: clears and quads into an RGBA8 Bitmap.
//
// A quad is scanned row by row. For each target row the covered span comes from intersecting the
// row's line of pixel centres with the quad in its local space, so rotated and unrotated quads
// cover the same pixels. Each covered pixel maps back to a continuous texel position through one
// affine transform (target -> texel). Unrotated quads precompute the texel column of every span
// pixel once and the texel row once per row; rotated ones step the texel position in 16.16
// fixed point along the span.
//
// Blending works on a premultiplied source (texel * tint, premultiplied at fetch) over a straight
// destination: out.a = s.a + d.a (1 - s.a), out.rgb = (s.rgb + d.rgb d.a (1 - s.a)) / out.a. Over an
// opaque destination (the framebuffer) that needs no division.
#include <array>
#include <cstring>

#include "engine/render/render.h"

namespace engine {
namespace {

// x / 255 rounded, exact for x in 0..255*255.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// (255 << 16) / a, to turn a premultiplied channel back into a straight one without a division.
const std::array<uint32_t, 256> kUnpremul = [] {
  std::array<uint32_t, 256> t{};
  for (uint32_t a = 1; a < 256; ++a) t[a] = ((255u << 16) + a / 2) / a;
  return t;
}();

struct Premul {
  uint32_t r, g, b, a;  // premultiplied, 0..255, r, g, b <= a
};

inline void blend(uint8_t* d, Premul s) {
  if (s.a == 0) return;
  if (s.a == 255) {
    d[0] = static_cast<uint8_t>(s.r);
    d[1] = static_cast<uint8_t>(s.g);
    d[2] = static_cast<uint8_t>(s.b);
    d[3] = 255;
    return;
  }
  uint32_t keep = 255 - s.a;
  if (d[3] == 255) {
    d[0] = static_cast<uint8_t>(s.r + div255(d[0] * keep));
    d[1] = static_cast<uint8_t>(s.g + div255(d[1] * keep));
    d[2] = static_cast<uint8_t>(s.b + div255(d[2] * keep));
    return;
  }
  uint32_t da = div255(d[3] * keep);
  uint32_t oa = s.a + da;
  if (oa == 0) return;
  uint32_t k = kUnpremul[oa];
  auto channel = [&](uint32_t sc, uint32_t dc) {
    uint32_t premul = sc + div255(dc * da);
    return static_cast<uint8_t>(std::min<uint32_t>(255, (premul * k + 32768) >> 16));
  };
  d[0] = channel(s.r, d[0]);
  d[1] = channel(s.g, d[1]);
  d[2] = channel(s.b, d[2]);
  d[3] = static_cast<uint8_t>(oa);
}

// The tint in 8-bit channels; rgb are premultiplied by its alpha for the bilinear path.
struct Tint {
  uint32_t r, g, b, a;
  bool identity;  // opaque white: texels pass unchanged
};

Tint makeTint(Color c) {
  auto q = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  Tint t{q(c.r), q(c.g), q(c.b), q(c.a), false};
  t.identity = t.r == 255 && t.g == 255 && t.b == 255 && t.a == 255;
  return t;
}

// A straight texel times the tint, premultiplied.
inline Premul tinted(const uint8_t* p, const Tint& t) {
  uint32_t a = div255(p[3] * t.a);
  return {div255(div255(p[0] * t.r) * a), div255(div255(p[1] * t.g) * a), div255(div255(p[2] * t.b) * a), a};
}

inline Premul premultiplied(const uint8_t* p) {
  uint32_t a = p[3];
  return {div255(p[0] * a), div255(p[1] * a), div255(p[2] * a), a};
}

// Nearest texel, untinted: most sprite pixels are fully opaque or fully clear, so those skip the
// arithmetic.
inline void blendTexel(uint8_t* d, const uint8_t* s) {
  uint8_t a = s[3];
  if (a == 255) std::memcpy(d, s, 4);
  else if (a != 0) blend(d, premultiplied(s));
}

// Bilinear sample of four premultiplied texels with weights wx, wy in 0..256.
inline Premul bilinear(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11, uint32_t wx,
                       uint32_t wy) {
  Premul q[4] = {premultiplied(p00), premultiplied(p10), premultiplied(p01), premultiplied(p11)};
  uint32_t w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy), w01 = (256 - wx) * wy, w11 = wx * wy;
  auto mix = [&](uint32_t Premul::*c) {
    return (q[0].*c * w00 + q[1].*c * w10 + q[2].*c * w01 + q[3].*c * w11 + 32768) >> 16;
  };
  return {mix(&Premul::r), mix(&Premul::g), mix(&Premul::b), mix(&Premul::a)};
}

inline Premul applyTint(Premul s, const Tint& t) {
  if (t.identity) return s;
  uint32_t ra = div255(t.r * t.a), ga = div255(t.g * t.a), ba = div255(t.b * t.a);
  return {div255(s.r * ra), div255(s.g * ga), div255(s.b * ba), div255(s.a * t.a)};
}

// One texel axis sampled along the span or down the rows: the texel index for nearest, or two
// indices and a weight for bilinear. `lo`..`hi` bound the indices to the uv sub-rectangle so a
// sprite never bleeds into its neighbours on the sheet.
struct Tap {
  int i0, i1;
  uint32_t w;  // weight of i1, 0..256
};

inline int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline int clampTexel(int64_t v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : static_cast<int>(v));
}

inline Tap tapNearest(float u, int lo, int hi) {
  u = std::clamp(u, lo - 1.f, hi + 1.f);
  return {clampi(static_cast<int>(std::floor(u)), lo, hi), 0, 0};
}

inline Tap tapBilinear(float u, int lo, int hi) {
  u = std::clamp(u, lo - 1.f, hi + 2.f);
  float s = u - 0.5f, f = std::floor(s);
  int i = static_cast<int>(f);
  uint32_t w = static_cast<uint32_t>(std::lround((s - f) * 256.f));
  if (w == 256) {
    ++i;
    w = 0;
  }
  return {clampi(i, lo, hi), clampi(i + 1, lo, hi), w};
}

// The quad's rectangle in its local space.
struct LocalBox {
  float x0, x1, y0, y1;
};

// Narrows [lo, hi) to the t where x0 <= k*t + m < x1.
inline void narrow(float k, float m, float x0, float x1, float& lo, float& hi) {
  if (k == 0) {
    if (m < x0 || m >= x1) hi = lo - 1;
    return;
  }
  float a = (x0 - m) / k, b = (x1 - m) / k;
  if (k < 0) std::swap(a, b);
  lo = std::max(lo, a);
  hi = std::min(hi, b);
}

struct Span {
  int x0, x1;  // covered pixels x0 .. x1 - 1
};

// Pixel i is covered when lo <= i + 0.5 < hi.
inline Span toSpan(float lo, float hi, int clipX0, int clipX1) {
  if (!(lo < hi)) return {0, 0};
  float fx0 = std::ceil(lo - 0.5f), fx1 = std::ceil(hi - 0.5f);
  int x0 = fx0 < clipX0 ? clipX0 : (fx0 > clipX1 ? clipX1 : static_cast<int>(fx0));
  int x1 = fx1 > clipX1 ? clipX1 : (fx1 < clipX0 ? clipX0 : static_cast<int>(fx1));
  return {x0, std::max(x0, x1)};
}

inline Span rowSpan(const Affine& inv, const LocalBox& box, float yc, int clipX0, int clipX1) {
  // Local point of target (t, yc): (inv.a t + inv.c yc + inv.tx, inv.b t + inv.d yc + inv.ty).
  float lo = -1e30f, hi = 1e30f;
  narrow(inv.a, inv.c * yc + inv.tx, box.x0, box.x1, lo, hi);
  narrow(inv.b, inv.d * yc + inv.ty, box.y0, box.y1, lo, hi);
  return toSpan(lo, hi, clipX0, clipX1);
}

void fillSpan(uint8_t* d, int n, Premul s) {
  if (s.a == 255) {
    uint32_t v = s.r | s.g << 8 | s.b << 16 | 255u << 24;
    for (int i = 0; i < n; ++i) std::memcpy(d + i * 4, &v, 4);
    return;
  }
  for (int i = 0; i < n; ++i) blend(d + i * 4, s);
}

// Everything a textured draw needs, fixed for the whole quad.
struct Source {
  const Bitmap* bitmap;
  int bx0, bx1, by0, by1;  // inclusive texel bounds of the uv rectangle (Bitmap rows)
  Tint tint;
  bool bilinear;
};

// Unrotated quad: columns and rows sample independently.
void drawAxisAligned(Bitmap& target, const Affine& toTexel, const Source& src, IntRect rows, Span span) {
  int n = span.x1 - span.x0;
  if (n <= 0) return;
  thread_local std::vector<Tap> cols;
  cols.resize(static_cast<size_t>(n));
  bool fractional = false;
  for (int k = 0; k < n; ++k) {
    float u = toTexel.a * (span.x0 + k + 0.5f) + toTexel.tx;
    cols[k] = src.bilinear ? tapBilinear(u, src.bx0, src.bx1) : tapNearest(u, src.bx0, src.bx1);
    fractional |= cols[k].w != 0;
  }
  const Bitmap& bm = *src.bitmap;
  const int stride = bm.width * 4;
  const uint8_t* base = bm.pixels.data();
  for (int y = rows.y; y < rows.y + rows.h; ++y) {
    float v = toTexel.d * (y + 0.5f) + toTexel.ty;
    Tap row = src.bilinear ? tapBilinear(v, src.by0, src.by1) : tapNearest(v, src.by0, src.by1);
    uint8_t* d = target.at(span.x0, y);
    const uint8_t* r0 = base + static_cast<size_t>(row.i0) * stride;
    if (!src.bilinear || (!fractional && row.w == 0)) {
      // On texel centres bilinear equals nearest; for bilinear taps i0 is the nearest texel then.
      if (src.tint.identity) {
        for (int k = 0; k < n; ++k) blendTexel(d + k * 4, r0 + cols[k].i0 * 4);
      } else {
        for (int k = 0; k < n; ++k) blend(d + k * 4, tinted(r0 + cols[k].i0 * 4, src.tint));
      }
      continue;
    }
    const uint8_t* r1 = base + static_cast<size_t>(row.i1) * stride;
    for (int k = 0; k < n; ++k) {
      const Tap& c = cols[k];
      Premul s = bilinear(r0 + c.i0 * 4, r0 + c.i1 * 4, r1 + c.i0 * 4, r1 + c.i1 * 4, c.w, row.w);
      blend(d + k * 4, applyTint(s, src.tint));
    }
  }
}

// Rotated or sheared quad: the texel position steps along each row's span.
void drawGeneral(Bitmap& target, const Affine& inv, const LocalBox& box, const Affine& toTexel, const Source& src,
                 IntRect rows, IntRect clip) {
  const Bitmap& bm = *src.bitmap;
  const int stride = bm.width * 4;
  const uint8_t* base = bm.pixels.data();
  const int64_t du = std::llround(toTexel.a * 65536.0), dv = std::llround(toTexel.b * 65536.0);
  for (int y = rows.y; y < rows.y + rows.h; ++y) {
    float yc = y + 0.5f;
    Span span = rowSpan(inv, box, yc, clip.x, clip.x + clip.w);
    if (span.x1 <= span.x0) continue;
    Vec2 t0 = toTexel.apply({span.x0 + 0.5f, yc});
    t0 = {std::clamp(t0.x, -1e7f, 1e7f), std::clamp(t0.y, -1e7f, 1e7f)};
    uint8_t* d = target.at(span.x0, y);
    if (!src.bilinear) {
      int64_t u = std::llround(t0.x * 65536.0), v = std::llround(t0.y * 65536.0);
      for (int x = span.x0; x < span.x1; ++x, d += 4, u += du, v += dv) {
        int tx = clampTexel(u >> 16, src.bx0, src.bx1);
        int ty = clampTexel(v >> 16, src.by0, src.by1);
        const uint8_t* s = base + static_cast<size_t>(ty) * stride + tx * 4;
        if (src.tint.identity) blendTexel(d, s);
        else blend(d, tinted(s, src.tint));
      }
      continue;
    }
    int64_t u = std::llround((t0.x - 0.5) * 65536.0), v = std::llround((t0.y - 0.5) * 65536.0);
    for (int x = span.x0; x < span.x1; ++x, d += 4, u += du, v += dv) {
      int64_t ix = u >> 16, iy = v >> 16;
      uint32_t wx = static_cast<uint32_t>((u & 0xffff) >> 8), wy = static_cast<uint32_t>((v & 0xffff) >> 8);
      int x0 = clampTexel(ix, src.bx0, src.bx1), x1 = clampTexel(ix + 1, src.bx0, src.bx1);
      const uint8_t* r0 = base + static_cast<size_t>(clampTexel(iy, src.by0, src.by1)) * stride;
      const uint8_t* r1 = base + static_cast<size_t>(clampTexel(iy + 1, src.by0, src.by1)) * stride;
      Premul s = bilinear(r0 + x0 * 4, r0 + x1 * 4, r1 + x0 * 4, r1 + x1 * 4, wx, wy);
      blend(d, applyTint(s, src.tint));
    }
  }
}

}  // namespace

Canvas::Canvas(Bitmap& target) : target_(target) { resetClip(); }

void Canvas::setClip(IntRect clip) { clip_ = clip.intersect({0, 0, target_.width, target_.height}); }

void Canvas::resetClip() { clip_ = {0, 0, std::max(0, target_.width), std::max(0, target_.height)}; }

void Canvas::clear(Color color) {
  if (clip_.empty()) return;
  uint32_t v = color.packed();
  for (int y = clip_.y; y < clip_.y + clip_.h; ++y) {
    uint8_t* d = target_.at(clip_.x, y);
    for (int i = 0; i < clip_.w; ++i) std::memcpy(d + i * 4, &v, 4);
  }
}

void Canvas::draw(const Quad& q) {
  if (clip_.empty() || !(q.rect.w > 0) || !(q.rect.h > 0) || !(q.color.a > 0)) return;
  if (q.texture && q.texture->bitmap().empty()) return;
  const Affine& m = q.toTarget;
  for (float f : {m.a, m.b, m.c, m.d, m.tx, m.ty, q.rect.x, q.rect.y, q.rect.w, q.rect.h, q.uv.x, q.uv.y, q.uv.w, q.uv.h})
    if (!std::isfinite(f)) return;
  if (m.determinant() == 0 || !std::isfinite(m.determinant())) return;
  const Affine inv = m.inverse();
  const LocalBox box{q.rect.x, q.rect.right(), q.rect.y, q.rect.top()};

  // Rows whose centres can meet the quad: the bounding box of its corners.
  Vec2 c[4] = {m.apply({box.x0, box.y0}), m.apply({box.x1, box.y0}), m.apply({box.x0, box.y1}),
               m.apply({box.x1, box.y1})};
  float minY = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), maxY = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  float fy0 = std::max(static_cast<float>(clip_.y), std::ceil(minY - 0.5f));
  float fy1 = std::min(static_cast<float>(clip_.y + clip_.h), std::ceil(maxY - 0.5f));
  if (!(fy0 < fy1)) return;
  IntRect rows{clip_.x, static_cast<int>(fy0), clip_.w, static_cast<int>(fy1) - static_cast<int>(fy0)};
  const bool axisAligned = m.b == 0 && m.c == 0;

  if (!q.texture) {
    Tint t = makeTint(q.color);
    Premul s{div255(t.r * t.a), div255(t.g * t.a), div255(t.b * t.a), t.a};
    for (int y = rows.y; y < rows.y + rows.h; ++y) {
      Span span = rowSpan(inv, box, y + 0.5f, clip_.x, clip_.x + clip_.w);
      if (span.x1 > span.x0) fillSpan(target_.at(span.x0, y), span.x1 - span.x0, s);
    }
    return;
  }

  // Local -> texel (Bitmap rows, top down): u = uv.x W + (x - rect.x) / rect.w uv.w W, and
  // v = (1 - uv.y) H - (y - rect.y) / rect.h uv.h H.
  const Texture& tex = *q.texture;
  const float W = static_cast<float>(tex.width()), H = static_cast<float>(tex.height());
  const float su = q.uv.w * W / q.rect.w, sv = -q.uv.h * H / q.rect.h;
  const Affine localToTexel{su, 0, 0, sv, q.uv.x * W - q.rect.x * su, (1 - q.uv.y) * H - q.rect.y * sv};
  const Affine toTexel = localToTexel * inv;
  // More than ten million texels per pixel is a degenerate mapping, not a picture.
  for (float f : {toTexel.a, toTexel.b, toTexel.c, toTexel.d})
    if (!(std::fabs(f) < 1e7f)) return;

  Source src;
  src.bitmap = &tex.bitmap();
  auto bound = [](float lo, float hi, int size, int& out0, int& out1) {
    float a = std::min(lo, hi), b = std::max(lo, hi);
    out0 = clampi(static_cast<int>(std::floor(a + 1e-4f)), 0, size - 1);
    out1 = clampi(static_cast<int>(std::ceil(b - 1e-4f)) - 1, out0, size - 1);
  };
  bound(q.uv.x * W, q.uv.right() * W, tex.width(), src.bx0, src.bx1);
  bound((1 - q.uv.top()) * H, (1 - q.uv.y) * H, tex.height(), src.by0, src.by1);
  src.tint = makeTint(q.color);
  src.bilinear = tex.filter == FilterMode::Bilinear;
  if (src.tint.a == 0) return;

  if (axisAligned) {
    // The span is the same on every row of an unrotated quad; its rows are the bounding box's.
    float lo = -1e30f, hi = 1e30f;
    narrow(inv.a, inv.tx, box.x0, box.x1, lo, hi);
    Span span = toSpan(lo, hi, clip_.x, clip_.x + clip_.w);
    drawAxisAligned(target_, toTexel, src, rows, span);
  } else {
    drawGeneral(target_, inv, box, toTexel, src, rows, clip_);
  }
}

// ---------------------------------------------------------------------------------------------

Affine OrthoCamera::worldToTarget(int width, int height) const {
  float s = orthographicSize > 0 ? height / (2 * orthographicSize) : 0;
  return {s, 0, 0, -s, width * 0.5f - position.x * s, height * 0.5f + position.y * s};
}

Vec2 OrthoCamera::targetToWorld(Vec2 pixel, int width, int height) const {
  return worldToTarget(width, height).inverse().apply(pixel);
}

Rect OrthoCamera::visibleWorldRect(int width, int height) const {
  float h = 2 * orthographicSize, w = height > 0 ? h * width / height : 0;
  return {position.x - w / 2, position.y - h / 2, w, h};
}

}  // namespace engine
