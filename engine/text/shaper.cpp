/*
 * Turns one paragraph into runs of positioned glyphs. shape works out a bidi level, a script and a
 * face for each character, in that order, since the face choice uses the neutral flags found with
 * the scripts. It then cuts the text wherever one of these or the size changes, and passes each
 * piece to shapeRun, which takes the glyphs from the cache or has HarfBuzz make them. Runs stay in
 * logical order; the per-character arrays are scratch that each call overwrites.
 */
#include "engine/text/shaper.h"

#include "engine/text/text.h"

#include <cmath>
#include <cstring>

#include <fribidi.h>

namespace engine::text {
namespace {

constexpr size_t kMaxCachedRuns = 8192;

// The joiners U+200C and U+200D have the format category rather than a mark one, so they are
// tested by code point.
bool isMark(hb_unicode_funcs_t* uf, char32_t c) {
  hb_unicode_general_category_t gc = hb_unicode_general_category(uf, c);
  return gc == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || gc == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         gc == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || c == 0x200C || c == 0x200D ||
         (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

// Kana and ideographs shape alike; keeping them in one run saves a shaping call per change
// of script in every Japanese sentence.
hb_script_t itemScript(hb_unicode_funcs_t* uf, char32_t c) {
  hb_script_t s = hb_unicode_script(uf, c);
  return s == HB_SCRIPT_HIRAGANA || s == HB_SCRIPT_KATAKANA ? HB_SCRIPT_HAN : s;
}

bool isNeutralScript(hb_script_t s) {
  return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Glyph 0 is the missing-glyph box, so a face that maps a character to it does not count as having
// it.
bool covers(Face& face, char32_t c) {
  hb_codepoint_t g = 0;
  return hb_font_get_nominal_glyph(face.hb, c, &g) && g != 0;
}

// Controls have no glyphs; they shape as spaces so they neither show a box nor vanish.
char32_t forShaping(char32_t c) { return c < 0x20 || c == 0x7F ? U' ' : c; }


}  // namespace

bool isCombining(char32_t c) { return isMark(hb_unicode_funcs_get_default(), c); }

// Left-to-right embeddings and isolates count as well, since they too change levels. In shape a
// true result only means that FriBidi runs.
bool hasRightToLeft(std::span<const char32_t> text) {
  for (char32_t c : text) {
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
        (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x061C ||
        (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
      return true;
  }
  return false;
}

Shaper::Shaper(FontSet& fonts) : fonts_(fonts), buffer_(hb_buffer_create()) {}
Shaper::~Shaper() { hb_buffer_destroy(buffer_); }

void Shaper::shape(std::span<const char32_t> text, std::span<const uint32_t> style, std::span<const SpanStyle> styles,
                   const std::string& language, ShapedParagraph& out) {
  out.runs.clear();
  out.glyphs.clear();
  size_t n = text.size();
  if (n == 0) return;
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();

  levels_.assign(n, 0);
  if (hasRightToLeft(text)) {  // without, FriBidi is skipped entirely
    static_assert(sizeof(FriBidiChar) == sizeof(char32_t));
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n);
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    fribidi_get_bidi_types(chars, static_cast<FriBidiStrIndex>(n), types.data());
    fribidi_get_bracket_types(chars, static_cast<FriBidiStrIndex>(n), types.data(), brackets.data());
    // In a right-to-left language the paragraph runs right to left even when it opens with
    // a Latin word or a number; elsewhere its first strong character decides.
    FriBidiParType dir = isRightToLeft(language) ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
    // FriBidi returns 0 on failure; the levels then keep the 0 assigned above and the paragraph is
    // treated as left to right.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), static_cast<FriBidiStrIndex>(n), &dir,
                                            levels.data())) {
      for (size_t i = 0; i < n; ++i) levels_[i] = static_cast<uint8_t>(levels[i]);
    }
  }

  // Scripts: neutral characters (spaces, digits, punctuation, marks) join the script around
  // them so a run is not split at every space.
  scripts_.resize(n);
  for (size_t i = 0; i < n; ++i) scripts_[i] = itemScript(uf, text[i]);
  size_t firstReal = 0;
  while (firstReal < n && isNeutralScript(scripts_[firstReal])) ++firstReal;
  // Neutral characters at the start have no script before them, so they take the first real one:
  // in "12 где" the digits and the space become Cyrillic. Text with nothing but neutral characters
  // is shaped as Latin.
  hb_script_t last = firstReal < n ? scripts_[firstReal] : HB_SCRIPT_LATIN;
  std::vector<uint8_t> neutral(n);
  for (size_t i = 0; i < n; ++i) {
    neutral[i] = isNeutralScript(scripts_[i]);
    if (neutral[i]) scripts_[i] = last;
    else last = scripts_[i];
  }

  // Faces: the first in the chain that has the character; marks and neutral characters stay
  // with the face before them when it has them, so a cluster is never split across fonts.
  faces_.resize(n);
  synth_.resize(n);
  const ChainKey baseKey = chainKeyFor(language, false, false);
  ChainKey key = baseKey;
  const std::vector<ChainEntry>* chain = nullptr;
  for (size_t i = 0; i < n; ++i) {
    const SpanStyle& st = styles[style[i]];
    // The chain depends on bold and italic alone within a paragraph, so it is fetched again only
    // when one of them changes.
    if (!chain || key.bold != st.bold || key.italic != st.italic) {
      key.bold = st.bold;
      key.italic = st.italic;
      chain = &fonts_.chain(key);
    }
    char32_t c = forShaping(text[i]);
    // The face before was picked from the chain of its own style, so it may be carried on only
    // when bold and italic match. A change of colour or size does not matter here.
    bool sticky = i > 0 && (neutral[i] || isMark(uf, c)) && styles[style[i - 1]].bold == st.bold &&
                  styles[style[i - 1]].italic == st.italic;
    if (sticky && covers(fonts_.face(faces_[i - 1]), c)) {
      faces_[i] = faces_[i - 1];
      synth_[i] = synth_[i - 1];
      continue;
    }
    // When no face has the character, the first of the chain is used and its missing-glyph box
    // appears. This needs a chain with at least one entry.
    const ChainEntry* chosen = &(*chain)[0];
    for (const ChainEntry& e : *chain) {
      if (covers(fonts_.face(e.face), c)) {
        chosen = &e;
        break;
      }
    }
    faces_[i] = chosen->face;
    synth_[i] = chosen->synthItalic;
  }

  shapingText_.resize(n);
  // The replacement is one for one, so an index into shapingText_ is also an index into the
  // paragraph.
  for (size_t i = 0; i < n; ++i) shapingText_[i] = forShaping(text[i]);

  // Indexed by the numeric value of baseKey.region, so the order here must follow that
  // enumeration.
  static const char* const kRegionLanguage[] = {"ja", "ko", "zh-Hans", "zh-Hant"};
  hb_language_t lang = baseKey.cjkFirst ? hb_language_from_string(kRegionLanguage[static_cast<int>(baseKey.region)], -1)
                       : language.empty() ? HB_LANGUAGE_INVALID
                                          : hb_language_from_string(language.c_str(), -1);
  size_t start = 0;
  for (size_t i = 1; i <= n; ++i) {
    // i == n closes the last run and, being tested first, keeps the other comparisons from reading
    // past the end. Colour is left out, so a colour change does not interrupt shaping. Bold and
    // italic split only through the face or the slant they lead to.
    bool split = i == n || levels_[i] != levels_[start] || scripts_[i] != scripts_[start] ||
                 faces_[i] != faces_[start] || synth_[i] != synth_[start] ||
                 styles[style[i]].size != styles[style[start]].size;
    if (!split) continue;
    Run run;
    run.start = static_cast<uint32_t>(start);
    run.end = static_cast<uint32_t>(i);
    run.face = faces_[start];
    run.synthItalic = synth_[start];
    run.level = levels_[start];
    run.size = styles[style[start]].size;
    // shapeRun fills in the run's glyph range, so it has to come before the run is copied into
    // out.runs.
    shapeRun(std::span<const char32_t>(shapingText_).subspan(start, i - start), run, scripts_[start], lang, out);
    out.runs.push_back(run);
    start = i;
  }
}

void Shaper::shapeRun(std::span<const char32_t> text, Run& run, hb_script_t script, hb_language_t language,
                      ShapedParagraph& out) {
  // HarfBuzz works in whole numbers, so sizes are passed in 1/64 pixel: 12.5 becomes 800.
  // Positions come back in the same unit, and an advance of 1184 is 18.5 pixels.
  int size26 = static_cast<int>(std::lround(run.size * 64));
  bool rtl = run.level & 1;
  key_.clear();
  auto put = [this](const void* p, size_t len) { key_.append(static_cast<const char*>(p), len); };
  // The key must hold everything that affects the glyphs; a new input to shaping has to be added
  // here, or runs would share wrong results. The language can go in as a pointer because HarfBuzz
  // keeps one per tag. Slant and colour are absent, as shaping does not use them.
  put(&run.face, sizeof run.face);
  put(&size26, sizeof size26);
  put(&rtl, sizeof rtl);
  put(&script, sizeof script);
  put(&language, sizeof language);
  put(text.data(), text.size_bytes());

  auto it = cache_.find(key_);
  if (it == cache_.end()) {
    ++misses;
    Face& face = fonts_.face(run.face);
    // Runs of different sizes share a face's font, so the scale has to be set again before each
    // shaping.
    hb_font_set_scale(face.hb, size26, size26);
    hb_buffer_clear_contents(buffer_);
    // Only the run's own characters are given, without the text around them, so the result holds
    // wherever the same run appears. Clusters count from the run's start.
    hb_buffer_add_utf32(buffer_, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer_, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer_, script);
    if (language != HB_LANGUAGE_INVALID) hb_buffer_set_language(buffer_, language);
    hb_shape(face.hb, buffer_, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
    std::vector<ShapedGlyph> glyphs(count);
    for (unsigned g = 0; g < count; ++g)
      glyphs[g] = {info[g].codepoint, info[g].cluster, pos[g].x_advance / 64.f, pos[g].x_offset / 64.f,
                   pos[g].y_offset / 64.f};
    if (cache_.size() >= kMaxCachedRuns) cache_.clear();
    it = cache_.emplace(key_, std::move(glyphs)).first;
  } else {
    ++hits;
  }
  run.glyphBegin = static_cast<uint32_t>(out.glyphs.size());
  // Copied by value: moving the cluster to paragraph indices must not alter the cached glyphs.
  // Cluster 2 in a run starting at 10 becomes 12.
  for (ShapedGlyph g : it->second) {
    g.cluster += run.start;
    out.glyphs.push_back(g);
  }
  run.glyphEnd = static_cast<uint32_t>(out.glyphs.size());
}

}  // namespace engine::text
