// Texture pixel access in texel space (y up) over a top-down Bitmap.
#include <atomic>
#include <cassert>
#include <cstring>

#include "engine/render/render.h"

namespace engine {
namespace {

// The clamp keeps a channel outside 0..1 from wrapping when it is narrowed to a byte. Rounding
// goes to the nearest value: 0.5 gives 127.5 and is stored as 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

void store(uint8_t* p, Color c) {
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  p[3] = toByte(c.a);
}

Color load(const uint8_t* p) { return Color::rgba8(p[0], p[1], p[2], p[3]); }

// Straight-alpha RGBA8 pixels to premultiplied ones (x / 255 rounded, as the rasteriser
// blends); gives the AND of their alphas (255: all opaque).
uint32_t premultiplyPixels(const uint8_t* src, uint8_t* dst, size_t pixels) {
  // ANDing leaves 255 only when every alpha is 255, as one lower value clears a bit for good. With
  // no pixels it stays 255, so an empty texture counts as opaque. It is not the lowest alpha: 1
  // and 2 give 0.
  uint32_t all = 255;
  for (size_t i = 0; i < pixels * 4; i += 4) {
    uint32_t a = src[i + 3];
    all &= a;
    for (int c = 0; c < 3; ++c) {
      // For 200 at alpha 128, x is 25728; adding x >> 8 (100) makes 25828, and the last shift
      // gives 100, which is 100.39 rounded.
      uint32_t x = src[i + c] * a + 128;
      dst[i + c] = static_cast<uint8_t>((x + (x >> 8)) >> 8);
    }
    dst[i + 3] = static_cast<uint8_t>(a);
  }
  return all;
}

}  // namespace

namespace {

// Textures are made on worker threads too (decoded pictures).
uint64_t nextTextureId() {
  // Relaxed order is enough because only the uniqueness of the number matters; it publishes no
  // other data.
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Texture::Texture(int width, int height, Color fill)
    : bitmap_(std::max(0, width), std::max(0, height)), id_(nextTextureId()) {
  // Skipping the fill relies on a new Bitmap being clear already.
  if (fill != Color::clear()) this->fill(fill);
}

Texture::Texture(Bitmap bitmap) : bitmap_(std::move(bitmap)), id_(nextTextureId()) {}

std::shared_ptr<Texture> Texture::create(int width, int height, Color fill) {
  return std::make_shared<Texture>(width, height, fill);
}

std::shared_ptr<Texture> Texture::fromBitmap(Bitmap bitmap) {
  return std::make_shared<Texture>(std::move(bitmap));
}

Color Texture::getPixel(int x, int y) const {
  return contains(x, y) ? load(texel(x, y)) : Color::clear();
}

void Texture::setPixel(int x, int y, Color color) {
  if (contains(x, y)) store(texel(x, y), color);
}

uint32_t Texture::getPixel32(int x, int y) const {
  uint32_t v = 0;
  if (contains(x, y)) std::memcpy(&v, texel(x, y), 4);
  return v;
}

void Texture::setPixel32(int x, int y, uint32_t rgba) {
  if (contains(x, y)) std::memcpy(texel(x, y), &rgba, 4);
}

void Texture::setPixels(int x, int y, int w, int h, std::span<const Color> colors) {
  assert(w >= 0 && h >= 0 && colors.size() >= static_cast<size_t>(w) * h);
  IntRect r = IntRect{x, y, w, h}.intersect({0, 0, width(), height()});
  for (int ty = r.y; ty < r.y + r.h; ++ty) {
    // Skips the input that was clipped away: with x = -2 and w = 5, r.x is 0 and r.w is 3, so each
    // row starts at its third colour. The stride stays w, the caller's width.
    const Color* src = colors.data() + static_cast<size_t>(ty - y) * w + (r.x - x);
    uint8_t* dst = texel(r.x, ty);
    for (int i = 0; i < r.w; ++i, dst += 4) store(dst, src[i]);
  }
}

std::vector<Color> Texture::getPixels(int x, int y, int w, int h) const {
  assert(w >= 0 && h >= 0);
  std::vector<Color> out(static_cast<size_t>(w) * h, Color::clear());
  IntRect r = IntRect{x, y, w, h}.intersect({0, 0, width(), height()});
  for (int ty = r.y; ty < r.y + r.h; ++ty) {
    Color* dst = out.data() + static_cast<size_t>(ty - y) * w + (r.x - x);
    const uint8_t* src = texel(r.x, ty);
    for (int i = 0; i < r.w; ++i, src += 4) dst[i] = load(src);
  }
  return out;
}

std::vector<Color> Texture::getPixels() const { return getPixels(0, 0, width(), height()); }

void Texture::setPixels(std::span<const Color> colors) { setPixels(0, 0, width(), height(), colors); }

void Texture::fill(Color color) {
  uint32_t v = color.packed();
  uint8_t* p = bitmap_.pixels.data();
  for (size_t i = 0, n = bitmap_.pixels.size() / 4; i < n; ++i) std::memcpy(p + i * 4, &v, 4);
}

const uint8_t* Texture::premultiplied() const {
  // The pixel writers in this file leave version_ alone, so an edit shows up here only after
  // apply(). A rebuild may move the buffer, so don't keep the returned pointer across one.
  if (premultipliedVersion_ != version_ || premultiplied_.size() != bitmap_.pixels.size()) {
    premultipliedVersion_ = version_;
    premultiplied_.resize(bitmap_.pixels.size());
    opaque_ = premultiplyPixels(bitmap_.pixels.data(), premultiplied_.data(), bitmap_.pixels.size() / 4) == 255;
  }
  return premultiplied_.data();
}

// Converts straight from the bitmap, past the cache of premultiplied(), so it also sees writes not
// yet applied. Rows come out tightly packed, top row first.
void Texture::premultipliedBlock(IntRect block, std::vector<uint8_t>& out) const {
  block = block.intersect({0, 0, width(), height()});
  out.resize(static_cast<size_t>(block.w) * block.h * 4);
  // With height 100 and a block at y = 10, h = 20, top is 70: bitmap rows 70 to 89 hold texel rows
  // 29 down to 10.
  const int top = height() - block.y - block.h;  // texel rows count up, bitmap rows down
  for (int row = 0; row < block.h; ++row)
    premultiplyPixels(bitmap_.at(block.x, top + row), out.data() + static_cast<size_t>(row) * block.w * 4,
                      static_cast<size_t>(block.w));
}

void Texture::apply(IntRect changed) {
  ++version_;
  changes_[version_ % kHistory] = changed.intersect({0, 0, width(), height()});
}

IntRect Texture::changedSince(uint64_t version) const {
  const IntRect whole{0, 0, width(), height()};
  if (version >= version_) return {};
  // The ring holds the last kHistory rectangles. If kHistory were 4 and version_ 10, version 6
  // could still read the slots of 7 to 10, but version 5 would need slot 6 % 4, which version 10
  // has overwritten, so the whole texture is reported.
  if (version == 0 || version_ - version > kHistory) return whole;
  IntRect out;
  for (uint64_t v = version + 1; v <= version_; ++v) out = out.unite(changes_[v % kHistory]);
  return out;
}

void Texture::readPixels(const Bitmap& source, IntRect rect, int destX, int destY) {
  // Clip the source rectangle to the source, then the destination to this texture, keeping
  // the two in step.
  IntRect src = rect.intersect({0, 0, source.width, source.height});
  // Shifts the destination by what was cut off the source: rect.x = -2 with destX = 5 gives src.x
  // = 0 and dx = 7.
  int dx = destX + (src.x - rect.x), dy = destY + (src.y - rect.y);
  IntRect dst = IntRect{dx, dy, src.w, src.h}.intersect({0, 0, width(), height()});
  if (dst.empty()) return;
  // The copy has a different address from bitmap_, so the nested call does not enter this branch
  // again.
  if (&source == &bitmap_) {
    // Reading a texture into itself: take a copy so overlapping rows are read before written.
    Bitmap copy = source;
    readPixels(copy, rect, destX, destY);
    return;
  }
  int sx = src.x + (dst.x - dx), sy = src.y + (dst.y - dy);
  for (int row = 0; row < dst.h; ++row) {
    const uint8_t* from = source.at(sx, source.height - 1 - (sy + row));
    std::memcpy(texel(dst.x, dst.y + row), from, static_cast<size_t>(dst.w) * 4);
  }
}

}  // namespace engine
