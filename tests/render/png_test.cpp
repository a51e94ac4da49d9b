// PNG decode and encode: round trips, every colour type, and broken files.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

#include "engine/render/render.h"
#include "tests/support/temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The stream is flushed and closed when it goes out of scope, so the file is complete when the
// caller opens it. An empty vector still creates a file, which the "empty" case below relies on.
void writeFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The standard fixes the output of mt19937 for a given seed, so a failure repeats with the same
// picture. Alpha bytes are random too, so the round trips also cover colour stored under low
// alpha.
Bitmap noise(int w, int h, unsigned seed) {
  Bitmap b(w, h);
  std::mt19937 rng(seed);
  for (uint8_t& v : b.pixels) v = static_cast<uint8_t>(rng());
  return b;
}

// Writes a PNG with libpng directly, for the colour types our encoder never produces. `rows`
// are already packed as the PNG stores them.
struct RawPng {
  // The cases below fill these fields by position, so their order matters. `depth` counts bits per
  // channel, or per index for a palette picture.
  int width, height, depth, colourType;
  bool interlaced = false;
  std::vector<std::vector<uint8_t>> rows;
  std::vector<png_color> palette;
  std::vector<uint8_t> trns;
};

// Taken by value because libpng wants non-const row pointers; those collected below point into
// this copy, which lives until the picture is written.
std::vector<uint8_t> encodeRaw(RawPng raw) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      [](png_structp) {});
  png_set_IHDR(png, info, raw.width, raw.height, raw.depth, raw.colourType,
               raw.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency have to be set before png_write_info, which writes the chunks that
  // come ahead of the picture data.
  if (!raw.palette.empty()) png_set_PLTE(png, info, raw.palette.data(), static_cast<int>(raw.palette.size()));
  if (!raw.trns.empty()) png_set_tRNS(png, info, raw.trns.data(), static_cast<int>(raw.trns.size()), nullptr);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (auto& r : raw.rows) rows.push_back(r.data());
  // Runs all the Adam7 passes itself when the header asks for interlacing, so `rows` lists full
  // rows from top to bottom either way.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // `0u - (c & 1)` is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Most significant byte first, as PNG stores numbers: 100000 is 0x000186a0 and becomes 00 01 86
// a0. The four bytes from `at` must already exist.
void putBE(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (24 - 8 * i));
}

// Rewrites the IHDR of an encoded PNG with other dimensions and a correct CRC.
std::vector<uint8_t> withSize(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
  // The signature takes 8 bytes and the chunk's length and type 8 more, so width sits at 16 and
  // height at 20. The CRC at 29 covers the type and 13 data bytes, 17 from offset 12, and must be
  // computed after both sizes are in place.
  putBE(png, 16, w);
  putBE(png, 20, h);
  putBE(png, 29, crc32(png.data() + 12, 17));
  return png;
}

std::vector<uint8_t> encodeOk(const Bitmap& b) {
  Result<std::vector<uint8_t>> bytes = encodePng(b);
  // EXPECT rather than ASSERT, since ASSERT needs a function returning void. A failed encode marks
  // the test and hands back an empty vector.
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? *bytes : std::vector<uint8_t>{};
}

}  // namespace

TEST(Png, RoundTripKeepsEveryByte) {
  for (auto [w, h] : {std::pair{1, 1}, {37, 23}, {256, 3}}) {
    Bitmap b = noise(w, h, static_cast<unsigned>(w * 31 + h));
    Result<Bitmap> back = decodePng(encodeOk(b));
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back->width, w);
    EXPECT_EQ(back->height, h);
    EXPECT_EQ(back->pixels, b.pixels);
  }
  EXPECT_FALSE(encodePng(Bitmap()).ok());
}

TEST(Png, FileRoundTripAndTexture) {
  TempDir dir;
  fs::path file = dir.path() / "ShareImage.png";
  Bitmap b = noise(20, 10, 7);
  ASSERT_TRUE(savePng(b, file).ok());
  EXPECT_FALSE(fs::exists(dir.path() / "ShareImage.png.part"));
  Result<Bitmap> back = loadPng(file);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(back->pixels, b.pixels);

  // Saving again replaces the file whole.
  Bitmap other = noise(3, 3, 8);
  ASSERT_TRUE(savePng(other, file).ok());
  EXPECT_EQ(loadPng(file)->pixels, other.pixels);

  Result<TexturePtr> tex = loadTexture(file);
  ASSERT_TRUE(tex.ok());
  EXPECT_EQ((*tex)->width(), 3);
  EXPECT_EQ((*tex)->name, "ShareImage.png");

  // Saving does not create missing folders, and the error has to name the file.
  Status s = savePng(b, dir.path() / "no such folder" / "x.png");
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().message.find("x.png"), std::string::npos) << s.error().message;
}

TEST(Png, DecodesEveryColourType) {
  struct Case {
    const char* name;
    RawPng raw;
    std::vector<uint8_t> want;  // RGBA of the first row
  };
  std::vector<Case> cases;
  // Bits are read from the top: 10100000 gives white, black, white, then five black pixels.
  cases.push_back({"grey 1 bit", {8, 1, 1, PNG_COLOR_TYPE_GRAY, false, {{0b10100000}}, {}, {}},
                   {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255,
                    0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}});
  // The third entry is fully transparent yet keeps its blue.
  cases.push_back({"palette with transparency",
                   {3, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {{0, 1, 2}}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {255, 128, 0}},
                   {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0}});
  // Samples are big-endian, so 80 00 is 0x8000 and comes down to 128.
  cases.push_back({"grey and alpha 16 bit", {1, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, false, {{0xff, 0xff, 0x80, 0x00}}, {}, {}},
                   {255, 255, 255, 128}});
  cases.push_back({"RGB without alpha", {2, 1, 8, PNG_COLOR_TYPE_RGB, false, {{1, 2, 3, 4, 5, 6}}, {}, {}},
                   {1, 2, 3, 255, 4, 5, 6, 255}});
  for (const Case& c : cases) {
    Result<Bitmap> b = decodePng(encodeRaw(c.raw), c.name);
    ASSERT_TRUE(b.ok()) << c.name << ": " << b.error().message;
    // Stops on a wrong width, as the next line takes width * 4 bytes from `pixels`.
    ASSERT_EQ(b->width, c.raw.width) << c.name;
    EXPECT_EQ(std::vector<uint8_t>(b->pixels.begin(), b->pixels.begin() + c.want.size()), c.want) << c.name;
  }

  // Interlaced RGBA comes back in plain row order.
  Bitmap src = noise(9, 7, 3);
  RawPng raw{9, 7, 8, PNG_COLOR_TYPE_RGB_ALPHA, true, {}, {}, {}};
  for (int y = 0; y < 7; ++y) raw.rows.emplace_back(src.row(y), src.row(y) + 36);
  Result<Bitmap> b = decodePng(encodeRaw(raw));
  ASSERT_TRUE(b.ok()) << b.error().message;
  EXPECT_EQ(b->pixels, src.pixels);
}

TEST(Png, BrokenInputsGiveClearErrors) {
  const std::vector<uint8_t> good = encodeOk(noise(16, 16, 1));
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  std::vector<uint8_t> badCrc = good;
  // IEND fills the last 12 bytes and the IDAT CRC the 4 before it, so 20 from the end is still
  // data.
  badCrc[good.size() - 20] ^= 0x55;  // inside the IDAT data
  const std::string text = "hello, this is not a picture";
  const uint8_t jpeg[] = {0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F', 0, 1};

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* expect;
  };
  // The signature is 8 bytes and the IHDR chunk 25, so cut(33) ends right after the header. Five
  // matching bytes count as a truncated PNG, not as some other format.
  const Case cases[] = {
      {"empty", {}, "empty file"},
      {"text", {text.begin(), text.end()}, "not a PNG"},
      {"jpeg", {std::begin(jpeg), std::end(jpeg)}, "not a PNG"},
      {"half a signature", cut(5), "truncated"},
      {"signature only", cut(8), "truncated"},
      {"header only", cut(33), "truncated"},
      {"half the data", cut(good.size() / 2), "truncated"},
      {"last byte missing", cut(good.size() - 1), "truncated"},
      {"bad CRC", badCrc, "malformed"},
      {"huge", withSize(good, 100000, 100000), "100000 x 100000"},
      {"too many pixels", withSize(good, 5000, 5000), "5000 x 5000"},
      {"zero width", withSize(good, 0, 16), "malformed"},
      {"beyond 31 bits", withSize(good, 0x90000000u, 1), "malformed"},
      {"larger than its data", withSize(good, 1000, 1000), "PNG"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    fs::path file = dir.path() / (std::string(c.name) + ".png");
    writeFile(file, c.bytes);
    Result<Bitmap> b = loadPng(file);
    ASSERT_FALSE(b.ok()) << c.name;
    const std::string& msg = b.error().message;
    // rfind from position 0 can match only at the start, so this checks that the message begins
    // with the path.
    EXPECT_EQ(msg.rfind(file.string() + ": ", 0), 0u) << c.name << ": " << msg;
    EXPECT_NE(msg.find(c.expect), std::string::npos) << c.name << ": " << msg;
  }

  // A missing file and a directory must both fail with the path in the message.
  for (const fs::path& p : {dir.path() / "missing.png", dir.path()}) {
    Result<Bitmap> b = loadPng(p);
    ASSERT_FALSE(b.ok());
    EXPECT_NE(b.error().message.find(p.string()), std::string::npos) << b.error().message;
  }
  EXPECT_NE(loadPng(dir.path() / "missing.png").error().message.find("No such file"), std::string::npos);

  // Limits are the caller's to tighten.
  PngLimits small{8, 64};
  // `good` is unaltered here, so the refusal comes from the limits passed in.
  Result<Bitmap> limited = decodePng(good, "sprite", small);
  ASSERT_FALSE(limited.ok());
  EXPECT_NE(limited.error().message.find("16 x 16"), std::string::npos) << limited.error().message;
}
