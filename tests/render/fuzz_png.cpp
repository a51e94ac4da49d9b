// Fuzz target of our PNG decoder's use of libpng. Random bytes mostly die at libpng's first
// CRC check, so the input here is either a description of a picture, built into a PNG that
// is valid unless the description says otherwise (any colour type and depth, interlace,
// transparency, text, split pixel data, a cut-off file, size limits), or, when it starts with
// the PNG signature, a file whose chunk CRCs are made right before it is decoded. A valid PNG within the limits must decode
// to its own size and survive our encoder and decoder again; one over the limits, or cut
// short, must be refused; nothing may crash, hang or allocate past the limits.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/render.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size, at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
};

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  put32(out, static_cast<uint32_t>(body.size()));
  size_t from = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  put32(out, static_cast<uint32_t>(crc32(0, out.data() + from, static_cast<uInt>(out.size() - from))));
}

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct Kind {
  uint8_t colour, channels;
  std::vector<uint8_t> depths;
};
const Kind kKinds[] = {{0, 1, {1, 2, 4, 8, 16}}, {2, 3, {8, 16}}, {3, 1, {1, 2, 4, 8}},
                       {4, 2, {8, 16}},          {6, 4, {8, 16}}};

// Calls `row(offset)` for the filter byte of each scanline of a width x height picture, all
// Adam7 passes when interlaced; returns the bytes of all scanlines.
template <class Row>
size_t forEachRow(uint32_t w, uint32_t h, size_t bitsPerPixel, bool interlaced, Row row) {
  static const uint32_t kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static const uint32_t kWhole[1][4] = {{0, 0, 1, 1}};
  size_t at = 0;
  for (const auto& p : interlaced ? std::span<const uint32_t[4]>(kAdam7) : std::span<const uint32_t[4]>(kWhole)) {
    uint32_t pw = w > p[0] ? (w - p[0] + p[2] - 1) / p[2] : 0;
    uint32_t ph = h > p[1] ? (h - p[1] + p[3] - 1) / p[3] : 0;
    for (uint32_t y = 0; pw && y < ph; ++y) {
      row(at);
      at += 1 + (static_cast<size_t>(pw) * bitsPerPixel + 7) / 8;
    }
  }
  return at;
}

void describedPicture(Reader in) {
  const Kind& kind = kKinds[in.byte() % std::size(kKinds)];
  uint8_t depth = kind.depths[in.byte() % kind.depths.size()];
  uint8_t flags = in.byte();
  bool interlaced = flags & 1, transparent = (flags & 2) && !(kind.colour & 4), text = flags & 4;
  bool cut = flags & 8, split = flags & 16, badFilters = flags & 32;
  uint32_t w = 1 + in.byte() % 64, h = 1 + in.byte() % 64;
  engine::PngLimits limits;
  limits.maxSide = 1 + in.byte() % 72;
  limits.maxPixels = 1 + (in.byte() | in.byte() << 8) % 4500;
  size_t cutAt = in.byte() | in.byte() << 8;

  size_t bpp = size_t{kind.channels} * depth;
  std::vector<uint8_t> raw(forEachRow(w, h, bpp, interlaced, [](size_t) {}));
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = in.at < in.size ? in.byte() : static_cast<uint8_t>(i * 31);
  // Valid filter bytes (0-4) open each row unless the description wants bad ones.
  if (!badFilters) forEachRow(w, h, bpp, interlaced, [&](size_t at) { raw[at] %= 5; });
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) return;
  packed.resize(packedSize);

  std::vector<uint8_t> png(std::begin(kSignature), std::end(kSignature));
  std::vector<uint8_t> ihdr;
  put32(ihdr, w);
  put32(ihdr, h);
  ihdr.insert(ihdr.end(), {depth, kind.colour, 0, 0, static_cast<uint8_t>(interlaced)});
  chunk(png, "IHDR", ihdr);
  size_t entries = kind.colour == 3 ? size_t{1} << depth : 0;
  if (entries) {
    std::vector<uint8_t> palette(entries * 3);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7);
    chunk(png, "PLTE", palette);
  }
  if (transparent) {
    size_t n = kind.colour == 3 ? std::min<size_t>(entries, 1 + flags % 16) : kind.colour == 0 ? 2 : 6;
    chunk(png, "tRNS", std::vector<uint8_t>(n, 1));
  }
  if (text) chunk(png, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'});
  size_t half = split ? packed.size() / 2 : packed.size();
  chunk(png, "IDAT", {packed.begin(), packed.begin() + static_cast<ptrdiff_t>(half)});
  if (half < packed.size()) chunk(png, "IDAT", {packed.begin() + static_cast<ptrdiff_t>(half), packed.end()});
  chunk(png, "IEND", {});
  if (cut) png.resize(std::min(png.size() - 1, cutAt % png.size()));

  auto decoded = engine::decodePng(png, "fuzz picture", limits);
  bool fits = w <= static_cast<uint32_t>(limits.maxSide) && h <= static_cast<uint32_t>(limits.maxSide) &&
              static_cast<uint64_t>(w) * h <= limits.maxPixels;
  if (!fits || cut) {
    if (decoded) __builtin_trap();  // over the limits, or cut short: must be refused
    return;
  }
  if (!decoded) {
    if (!badFilters) __builtin_trap();  // a valid picture within the limits
    return;
  }
  const engine::Bitmap& b = *decoded;
  if (b.width != static_cast<int>(w) || b.height != static_cast<int>(h) || b.pixels.size() != size_t{w} * h * 4)
    __builtin_trap();
  auto encoded = engine::encodePng(b);
  if (!encoded) __builtin_trap();
  auto again = engine::decodePng(*encoded, "fuzz picture again", limits);
  if (!again || again->pixels != b.pixels) __builtin_trap();
}

// A file's bytes after the signature, with each chunk's CRC set right so that libpng reads on
// into its chunks.
void rawFile(const uint8_t* data, size_t size) {
  std::vector<uint8_t> png(std::begin(kSignature), std::end(kSignature));
  png.insert(png.end(), data, data + size);
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t length = static_cast<uint32_t>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
    if (length > png.size() - at - 12) break;
    uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + at + 4, length + 4));
    for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
  engine::PngLimits limits;
  limits.maxSide = 4096;
  limits.maxPixels = 1u << 20;
  auto bitmap = engine::decodePng(png, "fuzz input", limits);
  if (bitmap && bitmap->pixels.size() != static_cast<size_t>(bitmap->width) * bitmap->height * 4) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 8 && std::equal(std::begin(kSignature), std::end(kSignature), data)) {
    rawFile(data + 8, size - 8);
  } else {
    describedPicture({data, size});
  }
  return 0;
}
