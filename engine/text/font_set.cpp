/*
 * Maps the font files of one folder, checks their structure and arranges their faces into fallback
 * chains by region and style. FontSet::load sends every file named in kFamilies through addFace,
 * and the first failure ends the load. The ids it gets back index faces_ and are filed per region
 * and style in families_, from which chain() builds a list on first request and keeps it. FreeType
 * and HarfBuzz read directly from the mappings, so a Face shares ownership of its file, and the
 * destructor closes the faces before letting the files go.
 */
#include "engine/text/font_set.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/log.h"

namespace engine::text {
namespace {

// The fallback chain, in the order faces are tried. A family without italics is slanted when
// drawn; one without bold uses its regular face. The CJK collection holds one face per region
// (Japan, Korea, simplified and traditional Chinese, in the collection's own order).
struct Family {
  const char* regular;
  const char* bold;
  const char* italic;
  const char* boldItalic;
  bool cjk;
};
// The order also decides the metrics: the first file becomes face 0, which metricsFace() returns.
// A null name means the family lacks that style and is filed as -1, whereas a named file that is
// missing fails the whole load.
constexpr Family kFamilies[] = {
    {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf", "NotoSans-BoldItalic.ttf", false},
    {"NotoSansCJK-Regular.ttc", "NotoSansCJK-Bold.ttc", nullptr, nullptr, true},
    {"NotoSansArabic-Regular.ttf", "NotoSansArabic-Bold.ttf", nullptr, nullptr, false},
    {"NotoSansThai-Regular.ttf", "NotoSansThai-Bold.ttf", nullptr, nullptr, false},
    {"NotoSansDevanagari-Regular.ttf", "NotoSansDevanagari-Bold.ttf", nullptr, nullptr, false},
    {"NotoSansEthiopic-Regular.ttf", "NotoSansEthiopic-Bold.ttf", nullptr, nullptr, false},
    {"NotoSansSymbols-Regular.ttf", nullptr, nullptr, nullptr, false},
    {"NotoSansSymbols2-Regular.ttf", nullptr, nullptr, nullptr, false},
};
// The positions have to match the values of CjkRegion, because load() files faces under this index
// and chain() looks them up by the enum value.
constexpr int kCjkFaceIndex[4] = {0, 1, 2, 3};  // JP, KR, SC, TC in NotoSansCJK-*.ttc

struct LanguageRegion {
  const char* name;
  CjkRegion region;
};
// chainKeyFor compares whole names, not prefixes, after lowering the case and turning '_' into
// '-', so a new row has to be written in that form.
constexpr LanguageRegion kLanguages[] = {
    {"ja", CjkRegion::Japan},
    {"ko", CjkRegion::Korea},
    {"zh-hans", CjkRegion::SimplifiedChinese},
    {"zh-cn", CjkRegion::SimplifiedChinese},
    {"zh2", CjkRegion::SimplifiedChinese},
    {"zh", CjkRegion::SimplifiedChinese},
    {"zh-hant", CjkRegion::TraditionalChinese},
    {"zh-tw", CjkRegion::TraditionalChinese},
    {"zh1", CjkRegion::TraditionalChinese},
};

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

std::string tagText(uint32_t tag) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>(tag >> shift & 0xFF);
    s += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  }
  return s;
}

// Checks the sfnt structure FreeType and HarfBuzz rely on, so a cut or foreign file is named
// precisely instead of failing later in a glyph load.
Status checkSfnt(const MappedFile& file, int index, const std::string& name) {
  const uint8_t* d = file.data();
  size_t size = file.size();
  auto fail = [&](const std::string& what) { return Error{name + ": " + what}; };
  // Twelve bytes cover the header of a single font as well as the face count at byte 8 of a
  // collection, so the reads up to that count stay inside the mapping.
  if (size < 12) return fail("too short to be a font (" + std::to_string(size) + " bytes)");
  size_t offset = 0;
  if (be32(d) == 0x74746366) {  // 'ttcf'
    uint32_t count = be32(d + 8);
    if (12 + 4ull * count > size) return fail("truncated collection header");
    if (index < 0 || static_cast<uint32_t>(index) >= count)
      return fail("collection has " + std::to_string(count) + " faces, face " + std::to_string(index) + " wanted");
    offset = be32(d + 12 + 4 * index);
  } else if (index != 0) {
    return fail("not a font collection, face " + std::to_string(index) + " wanted");
  }
  if (offset + 12 > size) return fail("truncated: face header at byte " + std::to_string(offset) + " is past the end");
  uint32_t version = be32(d + offset);
  if (version != 0x00010000 && version != 0x4F54544F && version != 0x74727565)  // 1.0, 'OTTO', 'true'
    return fail("not a TrueType or OpenType font");
  uint16_t tables = be16(d + offset + 4);
  // The header takes 12 bytes and each table record 16, so 18 tables at offset 0 need 300 bytes.
  // Passing this keeps the record reads in the loop in bounds.
  if (offset + 12 + 16ull * tables > size) return fail("truncated table directory");
  bool hasCmap = false;
  for (uint16_t t = 0; t < tables; ++t) {
    const uint8_t* rec = d + offset + 12 + 16 * t;
    uint32_t tag = be32(rec), at = be32(rec + 8), length = be32(rec + 12);
    // Table offsets count from the start of the file, even in a collection, so the face's own
    // offset is not added. The sum needs 64 bits: 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32
    // bits and pass.
    if (uint64_t(at) + length > size)
      return fail("truncated: table '" + tagText(tag) + "' ends at byte " + std::to_string(uint64_t(at) + length) +
                  " but the file has " + std::to_string(size) + " bytes");
    if (tag == 0x636D6170) hasCmap = true;  // 'cmap'
  }
  if (!hasCmap) return fail("has no character map");
  return {};
}

}  // namespace

Result<std::shared_ptr<MappedFile>> MappedFile::open(const std::filesystem::path& file, const std::string& name) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{name + ": cannot open (" + std::strerror(errno) + ")"};
  struct stat st {};
  // Opening a directory read-only succeeds, so the file type has to be checked separately.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error{name + ": not a regular file"};
  }
  size_t size = static_cast<size_t>(st.st_size);
  // mmap refuses a length of zero; testing first gives a clearer message.
  if (size == 0) {
    ::close(fd);
    return Error{name + ": empty file"};
  }
  // A mapping stays valid after its descriptor is closed, so the descriptor is not kept.
  void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (data == MAP_FAILED) return Error{name + ": cannot map (" + std::strerror(errno) + ")"};
  return std::shared_ptr<MappedFile>(new MappedFile(static_cast<const uint8_t*>(data), size));
}

MappedFile::~MappedFile() { munmap(const_cast<uint8_t*>(data_), size_); }

ChainKey chainKeyFor(const std::string& language, bool bold, bool italic) {
  std::string lower = language;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  // An unlisted language keeps these values: the CJK family stays at its normal place in the
  // chain, with the Japanese faces. "ZH_TW" becomes "zh-tw" and selects Traditional Chinese, with
  // CJK first.
  ChainKey key{CjkRegion::Japan, false, bold, italic};
  for (const LanguageRegion& l : kLanguages) {
    if (lower == l.name) {
      key.region = l.region;
      key.cjkFirst = true;
    }
  }
  return key;
}

Status FontSet::openFreetype(Face& face) {
  // FreeType does not copy this memory, so the mapping must outlive face.ft; face.file sees to
  // that.
  FT_Error err = FT_New_Memory_Face(library_, face.file->data(), static_cast<FT_Long>(face.file->size()), face.index,
                                    &face.ft);
  if (err) {
    face.ft = nullptr;
    return Error{face.name + ": FreeType cannot read the face (error " + std::to_string(err) + ")"};
  }
  if (FT_Select_Charmap(face.ft, FT_ENCODING_UNICODE) != 0) {
    FT_Done_Face(face.ft);
    // The destructor closes any non-null ft, so leaving the pointer set here would release the
    // face twice.
    face.ft = nullptr;
    return Error{face.name + ": has no Unicode character map"};
  }
  return {};
}

FT_Face FontSet::freetype(uint16_t id) {
  Face& face = *faces_[id];
  // ftFailed makes a refusal final: later calls return nullptr at once instead of trying to open
  // the face for every glyph.
  if (face.ft || face.ftFailed) return face.ft;
  if (Status s = openFreetype(face); !s) {
    face.ftFailed = true;
    log::warnOnce(s.error().message + "; its glyphs are not drawn");
  }
  return face.ft;
}

Result<uint16_t> FontSet::addFace(const std::filesystem::path& dir, const std::string& fileName, int index,
                                  bool openNow) {
  std::string name = (dir / fileName).string();
  std::shared_ptr<MappedFile> file;
  // The four regional faces of a CJK collection come from one file, so it is mapped once and
  // shared.
  for (auto& [n, f] : files_)
    if (n == fileName) file = f;
  if (!file) {
    auto mapped = MappedFile::open(dir / fileName, name);
    if (!mapped) return mapped.error();
    file = mapped.value();
    files_.emplace_back(fileName, file);
  }
  if (index > 0) name += "#" + std::to_string(index);
  if (Status s = checkSfnt(*file, index, name); !s) return s.error();

  auto face = std::make_unique<Face>();
  face->name = name;
  face->file = file;
  face->index = index;
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(file->data()), static_cast<unsigned>(file->size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
  // The HarfBuzz face holds its own reference to the blob, and the font one to the face, so these
  // calls drop only the local references. Destroying face->hb later releases the whole group.
  hb_blob_destroy(blob);
  face->hb = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  hb_font_extents_t extents{};
  unsigned upem = hb_face_get_upem(hb_font_get_face(face->hb));
  if (hb_face_get_glyph_count(hb_font_get_face(face->hb)) == 0 || upem == 0 ||
      !hb_font_get_h_extents(face->hb, &extents)) {
    // Face has no destructor that frees its handles, so each early return from here on has to
    // destroy the font itself.
    hb_font_destroy(face->hb);
    return Error{name + ": HarfBuzz finds no glyphs or metrics in it"};
  }
  face->ascender = static_cast<float>(extents.ascender) / upem;
  // HarfBuzz gives the descender as a negative number below the baseline. With 1000 units per em,
  // 900 and -250 become 0.9 and 0.25.
  face->descender = static_cast<float>(-extents.descender) / upem;
  if (openNow) {
    if (Status s = openFreetype(*face); !s) {
      hb_font_destroy(face->hb);
      return s.error();
    }
  }
  faces_.push_back(std::move(face));
  return static_cast<uint16_t>(faces_.size() - 1);
}

Result<std::unique_ptr<FontSet>> FontSet::load(const std::filesystem::path& dir) {
  std::unique_ptr<FontSet> set(new FontSet());
  if (FT_Init_FreeType(&set->library_) != 0) return Error{"FreeType could not start"};
  for (const Family& family : kFamilies) {
    FamilyFaces ff;
    ff.cjk = family.cjk;
    // The position is the style number chain() computes: bit 0 is bold, bit 1 italic. Reordering
    // this list would make it pick the wrong faces.
    const char* files[4] = {family.regular, family.bold, family.italic, family.boldItalic};
    int regions = family.cjk ? 4 : 1;
    for (int r = 0; r < regions; ++r) {
      for (int s = 0; s < 4; ++s) {
        ff.styles[r][s] = -1;
        if (!files[s]) continue;
        // The CJK faces are large: FreeType opens them when a glyph is first drawn.
        auto id = set->addFace(dir, files[s], family.cjk ? kCjkFaceIndex[r] : 0, !family.cjk);
        // Returning destroys the partly built set, whose destructor releases the faces and files
        // added so far.
        if (!id) return id.error();
        ff.styles[r][s] = id.value();
      }
    }
    set->families_.push_back(ff);
  }
  return set;
}

FontSet::~FontSet() {
  for (auto& face : faces_) {
    hb_font_destroy(face->hb);
    if (face->ft) FT_Done_Face(face->ft);
  }
  faces_.clear();
  files_.clear();
  if (library_) FT_Done_FreeType(library_);
}

const std::vector<ChainEntry>& FontSet::chain(const ChainKey& key) {
  // Each key gets its own slot in 0..31: Korea (1) with cjkFirst and bold is 8 + 4 + 2 = 14. A new
  // region or flag needs a larger chains_.
  size_t slot = static_cast<size_t>(key.region) * 8 + key.cjkFirst * 4 + key.bold * 2 + key.italic;
  auto& cached = chains_[slot];
  if (cached) return *cached;
  cached = std::make_unique<std::vector<ChainEntry>>();
  int style = key.bold * 1 + key.italic * 2;  // regular, bold, italic, bold italic
  auto pick = [&](const FamilyFaces& ff) {
    const auto& styles = ff.styles[ff.cjk ? static_cast<int>(key.region) : 0];
    // Fall back from the wanted style to the upright one of the same weight, then to regular.
    for (int s : {style, style & 1, 0}) {
      if (styles[s] >= 0) {
        cached->push_back({static_cast<uint16_t>(styles[s]), key.italic && !(s & 2)});
        return;
      }
    }
  };
  if (key.cjkFirst) {
    for (const FamilyFaces& ff : families_)
      if (ff.cjk) pick(ff);
  }
  // When the CJK family was already put in front, it is left out here so that it does not appear
  // twice.
  for (const FamilyFaces& ff : families_)
    if (!ff.cjk || !key.cjkFirst) pick(ff);
  return *cached;
}

}  // namespace engine::text
