// PNG decode and encode on libpng.
//
// libpng reports errors by longjmp back to a setjmp. A longjmp must not cross a C++ frame that
// owns an object with a destructor, so the functions that call setjmp (readImage, writeImage)
// and the callbacks libpng calls (onError, onRead, onWrite) keep only trivially destructible
// locals; every owning object lives in their callers, reached through pointers.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/render/render.h"

#include "engine/core/file.h"

namespace engine {
namespace {

// Tested while loadPng reads, so a longer file is given up at most one buffer past the limit.
constexpr size_t kMaxFileBytes = 256u << 20;
constexpr size_t kMaxChunkBytes = 8u << 20;  // ancillary chunks (text, colour profiles)

// The state of one decode or encode. libpng hands it back as both the error pointer and the I/O
// pointer, so a callback can note what went wrong before it jumps, and the caller can word its
// error afterwards. Decoding uses data, size and pos; encoding uses out.
struct PngState {
  const uint8_t* data = nullptr;
  size_t size = 0;
  // Never passes size, which keeps size - pos in onRead from wrapping round.
  size_t pos = 0;
  bool truncated = false;
  bool tooLarge = false;
  bool outOfMemory = false;
  char message[200] = {};
  // Encoding output.
  std::vector<uint8_t>* out = nullptr;
};

// Copies the message because libpng may have built it in a stack buffer that the jump discards.
// Longer text is cut to 199 characters.
[[noreturn]] void onError(png_structp png, png_const_charp msg) {
  auto* st = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(st->message, sizeof st->message, "%s", msg ? msg : "unknown error");
  png_longjmp(png, 1);
}

// libpng carries on after a warning; passing a function here stops it from printing to stderr.
void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep dest, size_t length) {
  auto* st = static_cast<PngState*>(png_get_io_ptr(png));
  // Subtracting avoids the overflow that pos + length could have. With size 100 and pos 96, a
  // request for 8 finds 4 bytes left and fails. The flag is set first because png_error does not
  // return.
  if (st->size - st->pos < length) {
    st->truncated = true;
    png_error(png, "unexpected end of data");
  }
  std::memcpy(dest, st->data + st->pos, length);
  st->pos += length;
}

void onWrite(png_structp png, png_bytep data, size_t length) {
  auto* st = static_cast<PngState*>(png_get_io_ptr(png));
  bool failed = false;
  // Growing the vector can throw, and an exception must not unwind through libpng's C frames, so
  // it becomes a libpng error.
  try {
    st->out->insert(st->out->end(), data, data + length);
  } catch (...) {
    failed = true;
  }
  // Outside the catch block: leaving a handler by longjmp would leak the exception object.
  if (failed) {
    st->outOfMemory = true;
    png_error(png, "out of memory");
  }
}

// The output is a vector, so there is nothing to flush. With a null function libpng would fall
// back to flushing the I/O pointer as a FILE.
void onFlush(png_structp) {}

// Reads the header, checks the size, sizes `out` and reads the pixels into it as RGBA8.
bool readImage(png_structp png, png_infop info, PngState* st, const PngLimits* limits, Bitmap* out,
               std::vector<png_bytep>* rows) {
  // A png_error in the calls below comes back here with a non-zero value. The jump target is valid
  // only while this function runs, so the reading calls all stay inside it.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, st, onRead);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_read_info(png, info);

  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  // Checked before any pixel memory is taken. The product is 64-bit because 65536 x 65536 would
  // wrap to 0 in 32 bits.
  if (width > static_cast<png_uint_32>(limits->maxSide) || height > static_cast<png_uint_32>(limits->maxSide) ||
      static_cast<uint64_t>(width) * height > limits->maxPixels) {
    st->tooLarge = true;
    std::snprintf(st->message, sizeof st->message, "image is %u x %u pixels, more than the %d x %d or %llu pixels allowed",
                  width, height, limits->maxSide, limits->maxSide, static_cast<unsigned long long>(limits->maxPixels));
    return false;
  }

  int depth = png_get_bit_depth(png, info), colour = png_get_color_type(png, info);
  // From here each colour type is brought to four 8-bit channels. Scaling rounds where dropping
  // the low byte would not: 0x00ff becomes 1, not 0.
  if (depth == 16) png_set_scale_16(png);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  // Spreads small samples over the full range: a 2-bit 1 becomes 85 and a 2-bit 3 becomes 255.
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Only pictures without transparency need the opaque filler; a tRNS chunk has already become
  // alpha above.
  if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  // Has to come before png_read_update_info, which fixes the row layout. png_read_image then runs
  // every pass of an interlaced picture.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Each Bitmap row holds exactly width * 4 bytes, so a longer libpng row would write past it.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "unsupported pixel layout");

  // Allocation failures here throw bad_alloc straight from this frame, not through libpng.
  *out = Bitmap(static_cast<int>(width), static_cast<int>(height));
  rows->resize(height);
  // The pointers hold because the bitmap is not resized after this.
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = out->row(static_cast<int>(y));
  png_read_image(png, rows->data());
  // Reads on to the end chunk, so a file cut off after its pixels still fails.
  png_read_end(png, nullptr);
  return true;
}

bool writeImage(png_structp png, png_infop info, PngState* st, const Bitmap* bitmap, std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, st, onWrite, onFlush);
  // This layout is the Bitmap's own, so no transforms are needed. The casts rely on encodePng
  // having refused empty bitmaps.
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap->width), static_cast<png_uint_32>(bitmap->height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows->data());
  png_write_end(png, nullptr);
  return true;
}

Error fail(const std::string& name, const std::string& what) { return Error{name + ": " + what}; }

}  // namespace

Result<Bitmap> decodePng(std::span<const uint8_t> data, const std::string& name, const PngLimits& limits) {
  if (data.empty()) return fail(name, "empty file, not a PNG image");
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
    // A short file is compared over the bytes it has, to tell a cut-off PNG from some other file.
    if (data.size() < 8 && png_sig_cmp(data.data(), 0, data.size()) == 0)
      return fail(name, "truncated PNG (ends inside the signature)");
    return fail(name, "not a PNG image (bad signature)");
  }

  PngState st;
  // Reading starts at byte 0, as libpng expects to read the signature itself.
  st.data = data.data();
  st.size = data.size();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, onError, onWarning);
  if (!png) return fail(name, "cannot start the PNG decoder (out of memory)");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return fail(name, "cannot start the PNG decoder (out of memory)");
  }

  Bitmap out;
  std::vector<png_bytep> rows;
  bool ok = readImage(png, info, &st, &limits, &out, &rows);
  // Runs after success and failure alike; st is separate, so its message can still be read below.
  png_destroy_read_struct(&png, &info, nullptr);
  if (ok) return out;
  if (st.tooLarge) return fail(name, st.message);
  if (st.truncated) return fail(name, "truncated PNG (" + std::string(st.message) + ")");
  return fail(name, "malformed PNG (" + std::string(st.message) + ")");
}

Result<Bitmap> loadPng(const std::filesystem::path& file, const PngLimits& limits) {
  const std::string name = file.string();
  std::error_code ec;
  // On Linux fopen can open a folder and only the read fails, so folders are caught here. With the
  // error code a missing path does not throw, and fopen reports it.
  if (std::filesystem::is_directory(file, ec)) return fail(name, "is a folder, not a PNG file");
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return fail(name, std::string("cannot open: ") + std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t buffer[1 << 16];
  bool readError = false;
  for (;;) {
    size_t n = std::fread(buffer, 1, sizeof buffer, f);
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (bytes.size() > kMaxFileBytes) break;
    // A short read means the end of the file or an error; ferror tells which.
    if (n < sizeof buffer) {
      readError = std::ferror(f) != 0;
      break;
    }
  }
  // Saved first because fclose may change errno.
  int savedErrno = errno;
  std::fclose(f);
  if (readError) return fail(name, std::string("cannot read: ") + std::strerror(savedErrno));
  if (bytes.size() > kMaxFileBytes) return fail(name, "file is larger than 256 MB");
  return decodePng(bytes, name, limits);
}

Result<TexturePtr> loadTexture(const std::filesystem::path& file, const PngLimits& limits) {
  Result<Bitmap> bitmap = loadPng(file, limits);
  if (!bitmap) return bitmap.error();
  TexturePtr texture = Texture::fromBitmap(std::move(bitmap).value());
  texture->name = file.filename().string();
  return texture;
}

Result<std::vector<uint8_t>> encodePng(const Bitmap& bitmap) {
  if (bitmap.empty()) return Error{"cannot encode an empty picture as PNG"};
  PngState st;
  std::vector<uint8_t> out;
  st.out = &out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &st, onError, onWarning);
  if (!png) return Error{"cannot start the PNG encoder (out of memory)"};
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return Error{"cannot start the PNG encoder (out of memory)"};
  }
  std::vector<png_bytep> rows(static_cast<size_t>(bitmap.height));
  // libpng's row type is not const, but writing leaves the rows unchanged.
  for (int y = 0; y < bitmap.height; ++y) rows[y] = const_cast<png_bytep>(bitmap.row(y));
  bool ok = writeImage(png, info, &st, &bitmap, &rows);
  png_destroy_write_struct(&png, &info);
  if (!ok) return Error{std::string("PNG encoding failed: ") + st.message};
  return out;
}

Status savePng(const Bitmap& bitmap, const std::filesystem::path& file) {
  const std::string name = file.string();
  // Encoded in memory first, so a failed encode leaves an existing file untouched.
  Result<std::vector<uint8_t>> bytes = encodePng(bitmap);
  if (!bytes) return fail(name, bytes.error().message);

  if (Status s = replaceFile(file, bytes.value()); !s) return s.error();
  return {};
}

}  // namespace engine
