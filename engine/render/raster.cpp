// The software rasteriser: clears and quads into an RGBA8 Bitmap.
//
// A quad is scanned row by row. For each target row the covered span comes from intersecting the
// row's line of pixel centres with the quad in its local space, so rotated and unrotated quads
// cover the same pixels. Each covered pixel maps back to a continuous texel position through one
// affine transform (target -> texel). Unrotated quads precompute the texel column of every span
// pixel once and the texel row once per row; rotated ones step the texel position in 16.16
// fixed point along the span. Unrotated quads at 1:1 scale with whole-pixel sizes are snapped to
// whole pixels, so sprites stay crisp and take the copy path.
//
// Pixels travel as one uint32 (R in the low byte). Sources are premultiplied (the texture's
// premultiplied copy, times the tint), and channels are scaled two at a time in 16-bit lanes.
// Blending is straight-alpha "over": out.a = s.a + d.a (1 - s.a), out.rgb = (s.rgb s.a + d.rgb
// d.a (1 - s.a)) / out.a. Over an opaque destination (the framebuffer) that needs no division.
#include <array>
#include <cstring>
#include <vector>

#if defined(__SSE2__) && !defined(WARDROBE_SCALAR_RASTER)
#include <emmintrin.h>
#endif

#include "engine/render/render.h"

namespace engine {
namespace {

constexpr uint32_t kLanes = 0x00ff00ffu;

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// x / 255 rounded, exact for x in 0..255*255.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// All four channels times f / 255 (f in 0..255), rounded.
inline uint32_t scale4(uint32_t p, uint32_t f) {
  uint32_t rb = (p & kLanes) * f + 0x00800080u;
  rb = ((rb + ((rb >> 8) & kLanes)) >> 8) & kLanes;
  uint32_t ag = ((p >> 8) & kLanes) * f + 0x00800080u;
  ag = (ag + ((ag >> 8) & kLanes)) & ~kLanes;
  return rb | ag;
}

// p0 + (p1 - p0) * w / 256 per channel, w in 0..256 (the scalar bilinear path).
[[maybe_unused]] inline uint32_t lerp4(uint32_t p0, uint32_t p1, uint32_t w) {
  uint32_t iw = 256 - w;
  uint32_t rb = (((p0 & kLanes) * iw + (p1 & kLanes) * w) >> 8) & kLanes;
  uint32_t ag = (((p0 >> 8) & kLanes) * iw + ((p1 >> 8) & kLanes) * w) & ~kLanes;
  return rb | ag;
}

// (255 << 16) / a, to turn a premultiplied channel back into a straight one without a division.
const std::array<uint32_t, 256> kUnpremul = [] {
  std::array<uint32_t, 256> t{};
  for (uint32_t a = 1; a < 256; ++a) t[a] = ((255u << 16) + a / 2) / a;
  return t;
}();

// Premultiplied source over a destination that is not opaque.
[[gnu::noinline]] void blendTranslucent(uint8_t* d, uint32_t s) {
  uint32_t sa = s >> 24;
  uint32_t da = div255(d[3] * (255 - sa));
  uint32_t oa = sa + da;
  if (oa == 0) return;
  uint32_t k = kUnpremul[oa];
  for (int c = 0; c < 3; ++c) {
    uint32_t premul = ((s >> (8 * c)) & 255) + div255(d[c] * da);
    d[c] = static_cast<uint8_t>(std::min<uint32_t>(255, (premul * k + 32768) >> 16));
  }
  d[3] = static_cast<uint8_t>(oa);
}

// A premultiplied source pixel over the destination pixel.
inline void blend(uint8_t* d, uint32_t s) {
  uint32_t sa = s >> 24;
  if (sa == 0) return;  // premultiplied: nothing at all
  if (sa == 255) {
    store32(d, s);
    return;
  }
  uint32_t dv = load32(d);
  if ((dv >> 24) == 255) store32(d, s + scale4(dv, 255 - sa));
  else blendTranslucent(d, s);
}

// The tint, premultiplied: channel factors r a, g a, b a and a, each 0..255.
struct Tint {
  uint32_t r, g, b, a;
  enum Kind { None, Alpha, Full } kind;
};

Tint makeTint(Color c) {
  auto q = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  uint32_t r = q(c.r), g = q(c.g), b = q(c.b), a = q(c.a);
  Tint t{div255(r * a), div255(g * a), div255(b * a), a, Tint::Full};
  if (r == 255 && g == 255 && b == 255) t.kind = a == 255 ? Tint::None : Tint::Alpha;
  return t;
}

template <Tint::Kind K>
inline uint32_t tint(uint32_t p, const Tint& t) {
  if constexpr (K == Tint::None) {
    return p;
  } else if constexpr (K == Tint::Alpha) {
    return scale4(p, t.a);
  } else {
    return div255((p & 255) * t.r) | div255(((p >> 8) & 255) * t.g) << 8 | div255(((p >> 16) & 255) * t.b) << 16 |
           div255((p >> 24) * t.a) << 24;
  }
}

// Runs of pixels: the row loops gather premultiplied source pixels, tint them as a run and blend
// the run. The SSE2 versions give exactly the scalar results (build with WARDROBE_SCALAR_RASTER
// defined to compare), four pixels at a time.

// A row's worth of gathered source pixels.
uint32_t* scratch(int n) {
  thread_local std::vector<uint32_t> buffer;
  if (buffer.size() < static_cast<size_t>(n)) buffer.resize(static_cast<size_t>(n));
  return buffer.data();
}

#if defined(__SSE2__) && !defined(WARDROBE_SCALAR_RASTER)
// x * f / 255 rounded in 16-bit lanes (x, f <= 255), as div255 does.
inline __m128i mulDiv255(__m128i x, __m128i f) {
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, f), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Each pixel's alpha in all four of its 16-bit channels.
inline __m128i alphas(__m128i px16) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xff), 0xff); }
#endif

// The bilinear mix of texels x0, x1 on rows r0 (weight 256 - wy) and r1 (weight wy): first down
// each column, then across (weights 0..256, truncating), identically in both versions.
inline uint32_t bilinearTexel(const uint8_t* r0, const uint8_t* r1, int x0, int x1, uint32_t wx, uint32_t wy) {
#if defined(__SSE2__) && !defined(WARDROBE_SCALAR_RASTER)
  const __m128i zero = _mm_setzero_si128();
  __m128i top = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(load32(r0 + x0 * 4))),
                         _mm_cvtsi32_si128(static_cast<int>(load32(r0 + x1 * 4)))), zero);
  __m128i bottom = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(load32(r1 + x0 * 4))),
                         _mm_cvtsi32_si128(static_cast<int>(load32(r1 + x1 * 4)))), zero);
  __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(256 - wy))),
                                           _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(wy)))), 8);
  const short iw = static_cast<short>(256 - wx), w = static_cast<short>(wx);
  __m128i h = _mm_mullo_epi16(v, _mm_setr_epi16(iw, iw, iw, iw, w, w, w, w));
  h = _mm_srli_epi16(_mm_add_epi16(h, _mm_srli_si128(h, 8)), 8);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(h, zero)));
#else
  uint32_t left = lerp4(load32(r0 + x0 * 4), load32(r1 + x0 * 4), wy);
  uint32_t right = lerp4(load32(r0 + x1 * 4), load32(r1 + x1 * 4), wy);
  return lerp4(left, right, wx);
#endif
}

template <Tint::Kind K>
void tintRun(uint32_t* p, int n, const Tint& t) {
  if constexpr (K == Tint::None) return;
  int i = 0;
#if defined(__SSE2__) && !defined(WARDROBE_SCALAR_RASTER)
  const __m128i zero = _mm_setzero_si128();
  const __m128i f = K == Tint::Alpha ? _mm_set1_epi16(static_cast<short>(t.a))
                                     : _mm_setr_epi16(static_cast<short>(t.r), static_cast<short>(t.g),
                                                      static_cast<short>(t.b), static_cast<short>(t.a),
                                                      static_cast<short>(t.r), static_cast<short>(t.g),
                                                      static_cast<short>(t.b), static_cast<short>(t.a));
  for (; i + 4 <= n; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i lo = mulDiv255(_mm_unpacklo_epi8(v, zero), f), hi = mulDiv255(_mm_unpackhi_epi8(v, zero), f);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) p[i] = tint<K>(p[i], t);
}

// Blends n premultiplied source pixels (4 bytes each, R first) over the destination.
void blendRun(uint8_t* d, const uint8_t* s, int n) {
  int i = 0;
#if defined(__SSE2__) && !defined(WARDROBE_SCALAR_RASTER)
  const __m128i zero = _mm_setzero_si128(), alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i c255 = _mm_set1_epi16(255);
  for (; i + 4 <= n; i += 4) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
    __m128i sa = _mm_and_si128(sv, alphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphaMask)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), sv);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xffff) continue;
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(dv, alphaMask), alphaMask)) != 0xffff) {
      for (int k = 0; k < 4; ++k) blend(d + (i + k) * 4, load32(s + (i + k) * 4));
      continue;
    }
    // Over opaque destinations: out = s + d (255 - s.a) / 255, the alpha coming out at 255.
    __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
    __m128i dlo = mulDiv255(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(c255, alphas(slo)));
    __m128i dhi = mulDiv255(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(c255, alphas(shi)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4),
                     _mm_packus_epi16(_mm_add_epi16(slo, dlo), _mm_add_epi16(shi, dhi)));
  }
#endif
  for (; i < n; ++i) blend(d + i * 4, load32(s + i * 4));
}

// One texel axis sampled along the span or down the rows: the texel index for nearest, or two
// indices and a weight for bilinear. `lo`..`hi` bound the indices to the uv sub-rectangle so a
// sprite never bleeds into its neighbours on the sheet.
struct Tap {
  int i0, i1;
  uint32_t w;  // weight of i1, 0..256
};

inline int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline int clampTexel(int64_t v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : static_cast<int>(v)); }

inline Tap tapNearest(float u, int lo, int hi) {
  u = std::clamp(u, lo - 1.f, hi + 1.f);
  int i = clampi(static_cast<int>(std::floor(u)), lo, hi);
  return {i, i, 0};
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
  int i0 = clampi(i, lo, hi);
  return {i0, w ? clampi(i + 1, lo, hi) : i0, w};
}

// The quad's rectangle in its own local space.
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

void fillSpan(uint8_t* d, int n, uint32_t s) {
  if ((s >> 24) == 255) {
    for (int i = 0; i < n; ++i) store32(d + i * 4, s);
    return;
  }
  uint32_t* run = scratch(n);
  std::fill(run, run + n, s);
  blendRun(d, reinterpret_cast<const uint8_t*>(run), n);
}

// Everything a textured draw needs, fixed for the whole quad.
struct Source {
  const uint8_t* texels;   // premultiplied, Bitmap order
  int stride;              // bytes per row
  int bx0, bx1, by0, by1;  // inclusive texel bounds of the uv rectangle (Bitmap rows)
  Tint tint;
  bool bilinear;
  bool opaque;  // every texel opaque: untinted 1:1 rows are plain copies
};

// Nearest texels of one row: contiguous columns, or looked up per pixel.
template <Tint::Kind K>
void nearestRow(uint8_t* d, const uint8_t* row, const Tap* cols, int n, bool contiguous, bool opaque, const Tint& t) {
  if constexpr (K == Tint::None) {
    if (contiguous) {
      if (opaque) std::memcpy(d, row + cols[0].i0 * 4, static_cast<size_t>(n) * 4);
      else blendRun(d, row + cols[0].i0 * 4, n);
      return;
    }
  }
  uint32_t* run = scratch(n);
  if (contiguous) std::memcpy(run, row + cols[0].i0 * 4, static_cast<size_t>(n) * 4);
  else
    for (int k = 0; k < n; ++k) run[k] = load32(row + cols[k].i0 * 4);
  tintRun<K>(run, n, t);
  blendRun(d, reinterpret_cast<const uint8_t*>(run), n);
}

template <Tint::Kind K>
void bilinearRow(uint8_t* d, const uint8_t* r0, const uint8_t* r1, uint32_t wy, const Tap* cols, int n, const Tint& t) {
  uint32_t* run = scratch(n);
  for (int k = 0; k < n; ++k) {
    const Tap& c = cols[k];
    run[k] = bilinearTexel(r0, r1, c.i0, c.i1, c.w, wy);
  }
  tintRun<K>(run, n, t);
  blendRun(d, reinterpret_cast<const uint8_t*>(run), n);
}

template <Tint::Kind K>
void drawAxisAlignedRows(Bitmap& target, const Affine& toTexel, const Source& src, IntRect rows, Span span,
                         const Tap* cols, bool fractional, bool contiguous) {
  const int n = span.x1 - span.x0;
  for (int y = rows.y; y < rows.y + rows.h; ++y) {
    float v = toTexel.d * (y + 0.5f) + toTexel.ty;
    Tap row = src.bilinear ? tapBilinear(v, src.by0, src.by1) : tapNearest(v, src.by0, src.by1);
    uint8_t* d = target.at(span.x0, y);
    const uint8_t* r0 = src.texels + static_cast<size_t>(row.i0) * src.stride;
    // On texel centres bilinear equals nearest, and i0 is the nearest texel there.
    if (!fractional && row.w == 0) {
      nearestRow<K>(d, r0, cols, n, contiguous, src.opaque, src.tint);
    } else {
      const uint8_t* r1 = src.texels + static_cast<size_t>(row.i1) * src.stride;
      bilinearRow<K>(d, r0, r1, row.w, cols, n, src.tint);
    }
  }
}

// Unrotated quad: columns and rows sample independently.
void drawAxisAligned(Bitmap& target, const Affine& toTexel, const Source& src, IntRect rows, Span span) {
  int n = span.x1 - span.x0;
  if (n <= 0) return;
  thread_local std::vector<Tap> cols;
  cols.resize(static_cast<size_t>(n));
  bool fractional = false, contiguous = true;
  for (int k = 0; k < n; ++k) {
    float u = toTexel.a * (span.x0 + k + 0.5f) + toTexel.tx;
    cols[k] = src.bilinear ? tapBilinear(u, src.bx0, src.bx1) : tapNearest(u, src.bx0, src.bx1);
    fractional |= cols[k].w != 0;
    contiguous &= cols[k].i0 == cols[0].i0 + k;
  }
  switch (src.tint.kind) {
    case Tint::None: drawAxisAlignedRows<Tint::None>(target, toTexel, src, rows, span, cols.data(), fractional, contiguous); break;
    case Tint::Alpha: drawAxisAlignedRows<Tint::Alpha>(target, toTexel, src, rows, span, cols.data(), fractional, contiguous); break;
    case Tint::Full: drawAxisAlignedRows<Tint::Full>(target, toTexel, src, rows, span, cols.data(), fractional, contiguous); break;
  }
}

// Rotated or sheared quad: the texel position steps along each row's span.
template <Tint::Kind K>
void drawGeneralRows(Bitmap& target, const Affine& inv, const LocalBox& box, const Affine& toTexel, const Source& src,
                     IntRect rows, IntRect clip) {
  const int64_t du = std::llround(toTexel.a * 65536.0), dv = std::llround(toTexel.b * 65536.0);
  for (int y = rows.y; y < rows.y + rows.h; ++y) {
    float yc = y + 0.5f;
    Span span = rowSpan(inv, box, yc, clip.x, clip.x + clip.w);
    if (span.x1 <= span.x0) continue;
    Vec2 t0 = toTexel.apply({span.x0 + 0.5f, yc});
    t0 = {std::clamp(t0.x, -1e7f, 1e7f), std::clamp(t0.y, -1e7f, 1e7f)};
    const int n = span.x1 - span.x0;
    uint32_t* run = scratch(n);
    if (!src.bilinear) {
      int64_t u = std::llround(t0.x * 65536.0), v = std::llround(t0.y * 65536.0);
      for (int k = 0; k < n; ++k, u += du, v += dv) {
        int tx = clampTexel(u >> 16, src.bx0, src.bx1), ty = clampTexel(v >> 16, src.by0, src.by1);
        run[k] = load32(src.texels + static_cast<size_t>(ty) * src.stride + tx * 4);
      }
    } else {
      int64_t u = std::llround((t0.x - 0.5) * 65536.0), v = std::llround((t0.y - 0.5) * 65536.0);
      for (int k = 0; k < n; ++k, u += du, v += dv) {
        int64_t ix = u >> 16, iy = v >> 16;
        uint32_t wx = static_cast<uint32_t>((u & 0xffff) >> 8), wy = static_cast<uint32_t>((v & 0xffff) >> 8);
        int x0 = clampTexel(ix, src.bx0, src.bx1), x1 = clampTexel(ix + 1, src.bx0, src.bx1);
        const uint8_t* r0 = src.texels + static_cast<size_t>(clampTexel(iy, src.by0, src.by1)) * src.stride;
        const uint8_t* r1 = src.texels + static_cast<size_t>(clampTexel(iy + 1, src.by0, src.by1)) * src.stride;
        run[k] = bilinearTexel(r0, r1, x0, x1, wx, wy);
      }
    }
    tintRun<K>(run, n, src.tint);
    blendRun(target.at(span.x0, y), reinterpret_cast<const uint8_t*>(run), n);
  }
}

void drawGeneral(Bitmap& target, const Affine& inv, const LocalBox& box, const Affine& toTexel, const Source& src,
                 IntRect rows, IntRect clip) {
  switch (src.tint.kind) {
    case Tint::None: drawGeneralRows<Tint::None>(target, inv, box, toTexel, src, rows, clip); break;
    case Tint::Alpha: drawGeneralRows<Tint::Alpha>(target, inv, box, toTexel, src, rows, clip); break;
    case Tint::Full: drawGeneralRows<Tint::Full>(target, inv, box, toTexel, src, rows, clip); break;
  }
}

bool nearInteger(float v) { return std::fabs(v - std::round(v)) < 1e-4f; }

}  // namespace

Affine snappedToPixels(const Quad& q) {
  Affine m = q.toTarget;
  if (m.b == 0 && m.c == 0 && std::fabs(std::fabs(m.a) - 1) < 1e-5f && std::fabs(std::fabs(m.d) - 1) < 1e-5f &&
      nearInteger(q.rect.w) && nearInteger(q.rect.h)) {
    float ex = m.a * q.rect.x + m.tx, ey = m.d * q.rect.y + m.ty;
    m.tx += std::round(ex) - ex;
    m.ty += std::round(ey) - ey;
  }
  return m;
}

Canvas::Canvas(Bitmap& target) : target_(target) { resetClip(); }

void Canvas::clear(Color color) {
  if (clip_.empty()) return;
  uint32_t v = color.packed();
  for (int y = clip_.y; y < clip_.y + clip_.h; ++y) {
    uint8_t* d = target_.at(clip_.x, y);
    for (int i = 0; i < clip_.w; ++i) store32(d + i * 4, v);
  }
}

void Canvas::draw(const Quad& q) {
  if (clip_.empty() || !(q.rect.w > 0) || !(q.rect.h > 0) || !(q.color.a > 0)) return;
  if (q.texture && q.texture->bitmap().empty()) return;
  for (float f : {q.toTarget.a, q.toTarget.b, q.toTarget.c, q.toTarget.d, q.toTarget.tx, q.toTarget.ty, q.rect.x,
                  q.rect.y, q.rect.w, q.rect.h, q.uv.x, q.uv.y, q.uv.w, q.uv.h})
    if (!std::isfinite(f)) return;
  if (q.toTarget.determinant() == 0 || !std::isfinite(q.toTarget.determinant())) return;
  const Affine m = snappedToPixels(q);
  const bool axisAligned = m.b == 0 && m.c == 0;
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
  const Tint tint = makeTint(q.color);
  if (tint.a == 0) return;

  if (!q.texture) {
    uint32_t s = tint.r | tint.g << 8 | tint.b << 16 | tint.a << 24;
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
  src.texels = tex.premultiplied();
  src.stride = tex.width() * 4;
  auto bound = [](float lo, float hi, int size, int& out0, int& out1) {
    float a = std::clamp(std::min(lo, hi), -1.f, size + 1.f), b = std::clamp(std::max(lo, hi), -1.f, size + 1.f);
    out0 = clampi(static_cast<int>(std::floor(a + 1e-4f)), 0, size - 1);
    out1 = clampi(static_cast<int>(std::ceil(b - 1e-4f)) - 1, out0, size - 1);
  };
  bound(q.uv.x * W, q.uv.right() * W, tex.width(), src.bx0, src.bx1);
  bound((1 - q.uv.top()) * H, (1 - q.uv.y) * H, tex.height(), src.by0, src.by1);
  src.tint = tint;
  src.bilinear = tex.filter == FilterMode::Bilinear;
  src.opaque = tex.opaque();

  if (axisAligned) {
    // The span is the same on every row of an unrotated quad; its rows are the bounding box's.
    float lo = -1e30f, hi = 1e30f;
    narrow(inv.a, inv.tx, box.x0, box.x1, lo, hi);
    drawAxisAligned(target_, toTexel, src, rows, toSpan(lo, hi, clip_.x, clip_.x + clip_.w));
  } else {
    drawGeneral(target_, inv, box, toTexel, src, rows, clip_);
  }
}

// ---------------------------------------------------------------------------------------------

Affine OrthoCamera::worldToTarget(float width, float height) const {
  float s = orthographicSize > 0 ? height / (2 * orthographicSize) : 0;
  return {s, 0, 0, -s, width * 0.5f - position.x * s, height * 0.5f + position.y * s};
}

Vec2 OrthoCamera::targetToWorld(Vec2 pixel, float width, float height) const {
  return worldToTarget(width, height).inverse().apply(pixel);
}

Rect OrthoCamera::visibleWorldRect(int width, int height) const {
  float h = 2 * orthographicSize, w = height > 0 ? h * width / height : 0;
  return {position.x - w / 2, position.y - h / 2, w, h};
}

}  // namespace engine
