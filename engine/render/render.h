// Rendering: textures with pixel access, PNG decode and encode, a software rasteriser, the
// orthographic camera and render-target read-back. Drawing goes to a DrawSurface: the software
// Canvas over a Bitmap (headless runs, tests, reference pictures) or a GPU surface that the
// window backend provides (render_system.h, RenderDevice).
//
// Coordinate spaces
//   world      y-up, in world units (one design pixel when the camera's orthographic size is
//              half the design height).
//   target     pixels of a Bitmap being drawn into: x to the right, y DOWN (rows top to
//              bottom), pixel (i, j) covers [i, i+1) x [j, j+1) and is drawn when its centre
//              (i + 0.5, j + 0.5) lies inside a shape. OrthoCamera::worldToTarget flips y.
//   texel      a Texture's own coordinates: x to the right, y UP from the bottom row, so texel
//              (x, y) is Bitmap row (height - 1 - y). Pixel arrays come bottom row first,
//              element x + y * width.
//   uv         0..1 over a texture, v up (0 = bottom edge), for sprite-sheet sub-rectangles.
//
// Components live beside this header: image_component.h (Image), camera_component.h (Camera,
// RenderTexture) and render_system.h (the frame's render step and the Drawable interface that
// other subsystems' components implement to draw themselves); render_device.h (where cameras
// draw: software, or a device a backend provides) and draw_list.h (a camera's drawing recorded).
//
// Threading: nothing here is synchronised. Decoding and encoding PNG touch only their arguments
// and may run on worker threads; textures and canvases belong to the main thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/render/bitmap.h"

namespace engine {

// An integer rectangle of pixels. Whether y counts down from the top (Canvas clips) or up from
// the bottom (Texture block operations) is stated where it is used.
struct IntRect {
  int x = 0, y = 0, w = 0, h = 0;

  constexpr bool operator==(const IntRect&) const = default;
  constexpr bool empty() const { return w <= 0 || h <= 0; }
  constexpr IntRect intersect(const IntRect& o) const {
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }
  // The smallest rectangle holding both (an empty one adds nothing).
  constexpr IntRect unite(const IntRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    return {x0, y0, std::max(x + w, o.x + o.w) - x0, std::max(y + h, o.y + o.h) - y0};
  }
};

// ---------------------------------------------------------------------------------------------
// Textures

enum class FilterMode {
  Nearest,   // point sampling: crisp texels (memo pages, pixel art, captures)
  Bilinear,  // smooth when scaled or rotated; identical to Nearest when drawn 1:1 on pixels
};

// An RGBA8 picture (straight alpha) that the rasteriser samples and that can be drawn into as a
// render target. Shared by std::shared_ptr between the components that show it.
//
// Pixel writes (setPixel, setPixels, readPixels, drawing into bitmap()) change the texture's own
// pixels at once, and getPixel sees them at once; what is DRAWN from the texture changes only
// after apply(), which bumps version(). (The rasteriser samples a premultiplied copy that it
// refreshes when the version moves; a presenter that uploads the texture elsewhere does the
// same.) Writes outside the texture are ignored; reads outside it give Color::clear().
// What a render device keeps of a texture (its upload on a GPU); dies with the texture.
class DeviceTexture {
 public:
  virtual ~DeviceTexture() = default;
};

class Texture : public std::enable_shared_from_this<Texture> {
 public:
  Texture(int width, int height, Color fill = Color::clear());
  explicit Texture(Bitmap bitmap);
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  static std::shared_ptr<Texture> create(int width, int height, Color fill = Color::clear());
  static std::shared_ptr<Texture> fromBitmap(Bitmap bitmap);

  int width() const { return bitmap_.width; }
  int height() const { return bitmap_.height; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }

  // Texel access, y up from the bottom row.
  Color getPixel(int x, int y) const;
  void setPixel(int x, int y, Color color);
  // The same in 8-bit channels, packed as Color::packed() packs them (R in the low byte).
  uint32_t getPixel32(int x, int y) const;
  void setPixel32(int x, int y, uint32_t rgba);

  // A block of w x h texels with lower-left corner (x, y); `colors` holds w * h values, bottom
  // row first. The part of the block outside the texture is skipped.
  void setPixels(int x, int y, int w, int h, std::span<const Color> colors);
  std::vector<Color> getPixels(int x, int y, int w, int h) const;
  // The whole texture, bottom row first (width * height values).
  std::vector<Color> getPixels() const;
  void setPixels(std::span<const Color> colors);
  void fill(Color color);

  // Copies `rect` of a source picture, measured in the source's texels (y up from its bottom
  // row), into this texture with the rectangle's lower-left corner at texel (destX, destY).
  // The parts outside either picture are skipped. This is render-target read-back: call
  // apply() afterwards, as after any pixel write.
  void readPixels(const Bitmap& source, IntRect rect, int destX, int destY);
  void readPixels(const Texture& source, IntRect rect, int destX, int destY) {
    readPixels(source.bitmap(), rect, destX, destY);
  }

  // Marks the pixels as changed (see above): all of them, or only the block `changed` (texels,
  // y up, as setPixels takes them), so that a device holding the picture of a recent version
  // can refresh just what changed since.
  void apply() { apply({0, 0, width(), height()}); }
  void apply(IntRect changed);
  uint64_t version() const { return version_; }
  // The texels (y up) changed after `version` up to version(): empty when it is the current
  // one, the whole texture when it is older than the last few changes or unknown.
  IntRect changedSince(uint64_t version) const;
  // Unique over the run, never reused (an address may be): with version() it names a picture.
  uint64_t id() const { return id_; }

  FilterMode filter = FilterMode::Bilinear;
  std::string name;  // for log lines and render-texture lookups
  // Texels (y up) that stay opaque white, or none: a device may draw plain colours from the
  // centre one, so that they join a batch of quads from this texture.
  IntRect white;

  // The pixels in Bitmap order (rows top to bottom), for the rasteriser and PNG encoding.
  // Drawing into bitmap() makes the texture a render target; call apply() after the frame.
  Bitmap& bitmap() { return bitmap_; }
  const Bitmap& bitmap() const { return bitmap_; }

  // The pixels as of the last apply(), premultiplied by alpha, in Bitmap order (the
  // rasteriser's source). Rebuilt on first use after apply(); main thread only.
  const uint8_t* premultiplied() const;
  // The texels `block` (y up) of the current pixels, premultiplied, in Bitmap order (rows top
  // to bottom), into `out`: a device refreshing part of its copy premultiplies only that part.
  void premultipliedBlock(IntRect block, std::vector<uint8_t>& out) const;
  // True when every texel was opaque at the last apply() (valid after premultiplied()).
  bool opaque() const { return opaque_; }
  // Frees the premultiplied copy (a GPU keeps its own); the next premultiplied() rebuilds it.
  void releasePremultiplied() const {
    premultiplied_ = {};
    premultipliedVersion_ = 0;
  }

  // The render device's copy of this texture, set by the device (main thread only).
  mutable std::unique_ptr<DeviceTexture> deviceTexture;

 private:
  uint8_t* texel(int x, int y) { return bitmap_.at(x, bitmap_.height - 1 - y); }
  const uint8_t* texel(int x, int y) const { return bitmap_.at(x, bitmap_.height - 1 - y); }

  Bitmap bitmap_;
  uint64_t id_;
  uint64_t version_ = 1;
  // changes_[v % kHistory]: the block that version v changed, for the last kHistory versions.
  static constexpr int kHistory = 8;
  std::array<IntRect, kHistory> changes_{};
  mutable std::vector<uint8_t> premultiplied_;
  mutable uint64_t premultipliedVersion_ = 0;
  mutable bool opaque_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

// ---------------------------------------------------------------------------------------------
// PNG

// Decoded pictures larger than this are refused before any pixel memory is taken.
struct PngLimits {
  int maxSide = 8192;                     // width and height, each
  uint64_t maxPixels = 4096ull * 4096ull;  // width * height
};

// Decodes any PNG (palette, grey, RGB, with or without alpha, 1 to 16 bits, interlaced) into
// RGBA8. `name` is used in error messages ("assets/art/x.png: truncated ..."). An empty,
// truncated, corrupt or oversized input gives an Error; it never aborts.
Result<Bitmap> decodePng(std::span<const uint8_t> data, const std::string& name = "PNG data",
                         const PngLimits& limits = {});
// Reads the file whole and decodes it; a missing or unreadable file is an Error naming it.
Result<Bitmap> loadPng(const std::filesystem::path& file, const PngLimits& limits = {});
Result<TexturePtr> loadTexture(const std::filesystem::path& file, const PngLimits& limits = {});

// Encodes RGBA8 with alpha, not interlaced.
Result<std::vector<uint8_t>> encodePng(const Bitmap& bitmap);
// Writes through a temporary file in the same folder and renames it into place, so the file
// either does not exist or is complete.
Status savePng(const Bitmap& bitmap, const std::filesystem::path& file);

// ---------------------------------------------------------------------------------------------
// Rasteriser

// One quad: a rectangle in some local space, mapped to target pixels by an affine transform
// (which may rotate, scale, flip and shear). With a texture, the rectangle shows the uv
// sub-rectangle of it (the rectangle's lower-left corner shows uv (uv.x, uv.y)); without one it
// is a plain colour. Texels are multiplied by `color` (tint and opacity).
struct Quad {
  Rect rect;
  Affine toTarget;
  const Texture* texture = nullptr;
  Rect uv{0, 0, 1, 1};
  Color color = Color::white();
};

// An unrotated quad at 1:1 scale whose size is a whole number of pixels is moved to the nearest
// whole-pixel position, so sprites stay crisp instead of being resampled half a pixel off. Gives
// the quad's transform with that move applied (unchanged for every other quad).
Affine snappedToPixels(const Quad& quad);

// What drawables draw into: a target of width x height pixels with straight-alpha "over"
// blending, clipped to the target and to a clip rectangle (target pixels, y down). A quad covers
// exactly the pixels whose centres lie inside it, after snappedToPixels.
class DrawSurface {
 public:
  virtual ~DrawSurface() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;

  // Restricts drawing and clearing to `clip` (intersected with the target).
  void setClip(IntRect clip) { clip_ = clip.intersect({0, 0, std::max(0, width()), std::max(0, height())}); }
  void resetClip() { setClip({0, 0, width(), height()}); }
  IntRect clip() const { return clip_; }

  // Sets every pixel of the clip area to `color` (no blending).
  virtual void clear(Color color) = 0;
  virtual void draw(const Quad& quad) = 0;

 protected:
  IntRect clip_;
};

// The software rasteriser: draws into a Bitmap. Unrotated quads take a faster path than rotated
// ones. Over a translucent target (a cleared render texture) colours are kept as 8-bit
// premultiplied values while blending, so nearly clear pixels come out with coarse straight
// colours.
class Canvas final : public DrawSurface {
 public:
  explicit Canvas(Bitmap& target);

  Bitmap& target() { return target_; }
  int width() const override { return target_.width; }
  int height() const override { return target_.height; }

  void clear(Color color) override;
  void draw(const Quad& quad) override;

 private:
  Bitmap& target_;
};

// ---------------------------------------------------------------------------------------------
// Camera

// An orthographic camera: `position` (world) is seen at the target's centre, and the target's
// full height shows 2 * orthographicSize world units; the width follows the target's aspect.
struct OrthoCamera {
  Vec2 position;
  float orthographicSize = 480;

  // World point -> target pixel (y flips: world up is target row up). The one mapping both
  // drawing and hit testing use (the screen's size may be fractional there).
  Affine worldToTarget(float width, float height) const;
  // Target pixel (continuous, y down from the top edge) -> world point; for hit testing.
  Vec2 targetToWorld(Vec2 pixel, float width, float height) const;
  // The world rectangle the target shows.
  Rect visibleWorldRect(int width, int height) const;
};

}  // namespace engine
