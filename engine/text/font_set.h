// The fallback chain of font faces: files mapped from the fonts folder, checked when loaded,
// each face open in FreeType (rasterising) and HarfBuzz (shaping, coverage).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "engine/core/result.h"

namespace engine::text {

// A read-only mapping of a whole font file, shared by the faces of a collection.
class MappedFile {
 public:
  static Result<std::shared_ptr<MappedFile>> open(const std::filesystem::path& file, const std::string& name);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  MappedFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  const uint8_t* data_;
  size_t size_;
};

struct Face {
  std::string name;  // file name, with "#index" for a face of a collection
  std::shared_ptr<MappedFile> file;
  int index = 0;
  FT_Face ft = nullptr;  // opened on first use for large faces; see FontSet::freetype
  bool ftFailed = false;
  hb_font_t* hb = nullptr;
  float ascender = 0, descender = 0;  // per em, both positive
  int ftSize = 0;                     // the size set on `ft`, 26.6 pixels
};

// Which CJK face a language selects.
enum class CjkRegion : uint8_t { Japan, Korea, SimplifiedChinese, TraditionalChinese };

struct ChainKey {
  CjkRegion region = CjkRegion::Japan;
  bool cjkFirst = false;
  bool bold = false;
  bool italic = false;
};

struct ChainEntry {
  uint16_t face;
  bool synthItalic;  // the family has no italic: the upright face is slanted when drawn
};

// Parses a language setting ("ja", "ZH1", "zh-Hant", ...) into a region; cjkFirst is set for a
// CJK language.
ChainKey chainKeyFor(const std::string& language, bool bold, bool italic);

class FontSet {
 public:
  static Result<std::unique_ptr<FontSet>> load(const std::filesystem::path& dir);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  const std::vector<ChainEntry>& chain(const ChainKey& key);
  Face& face(uint16_t id) { return *faces_[id]; }
  // The face opened in FreeType (at load for small faces, on first use for large ones);
  // nullptr when FreeType refuses it (logged once).
  FT_Face freetype(uint16_t id);
  size_t faceCount() const { return faces_.size(); }
  // The face whose vertical metrics every line uses, so mixed scripts keep one line height.
  const Face& metricsFace() const { return *faces_[0]; }
  FT_Library library() const { return library_; }

 private:
  FontSet() = default;
  Result<uint16_t> addFace(const std::filesystem::path& dir, const std::string& file, int index, bool openNow);
  Status openFreetype(Face& face);

  FT_Library library_ = nullptr;
  std::vector<std::unique_ptr<Face>> faces_;
  std::vector<std::pair<std::string, std::shared_ptr<MappedFile>>> files_;
  // Per family: face ids of regular, bold, italic, bold italic (italic ones may be absent),
  // and for the CJK family one set per region.
  struct FamilyFaces {
    std::array<std::array<int, 4>, 4> styles{};  // [region][style], -1 absent
    bool cjk = false;
  };
  std::vector<FamilyFaces> families_;
  std::array<std::unique_ptr<std::vector<ChainEntry>>, 32> chains_;
};

}  // namespace engine::text
