/*
 * Lays out story text once, then types it out over many frames. SetText splits the text into
 * display rows, takes the rubies out and works out where each reading goes; update() then spends
 * elapsed time on characters and fills the labels row by row. m_drawLine counts through the
 * display rows while m_writeLine is the label row being written, and the two drift apart once
 * OnClick scrolls the window. Layout works on code points, so indices into lines32_, m_drawCount
 * and the ruby positions all share that unit, and UTF-8 is used only towards the labels.
 */
#include "src/script/tev_text.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/core/types.h"

namespace {

// Malformed input never stops the decoding: a bad lead byte, a sequence cut off by the end of the
// string or a wrong continuation byte gives one U+FFFD, and reading resumes at the very next byte.
std::u32string decode(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3
    // continuation bytes. E3 81 82 goes 0x3, 0xC1, 0x3042.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = s[i + k];
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

size_t utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// The buffer is sized first and then filled through a raw pointer, so the ranges in utf8Length
// must stay the same as the branches below.
std::string encode(std::u32string_view s) {
  size_t bytes = 0;
  for (char32_t c : s) bytes += utf8Length(c);
  std::string out(bytes, '\0');
  char* p = out.data();
  for (char32_t cp : s) {
    if (cp < 0x80) {
      *p++ = char(cp);
    } else if (cp < 0x800) {
      *p++ = char(0xC0 | (cp >> 6));
      *p++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *p++ = char(0xE0 | (cp >> 12));
      *p++ = char(0x80 | ((cp >> 6) & 0x3F));
      *p++ = char(0x80 | (cp & 0x3F));
    } else {
      *p++ = char(0xF0 | (cp >> 18));
      *p++ = char(0x80 | ((cp >> 12) & 0x3F));
      *p++ = char(0x80 | ((cp >> 6) & 0x3F));
      *p++ = char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Width of a laid-out string: from the first character's origin to the last one's end.
float measuredWidth(const engine::text::LineMeasure& m) {
  if (m.chars.empty()) return 0;
  return m.chars.back().x + m.chars.back().advance - m.chars.front().x;
}

bool hangsAtRowEnd(char32_t c) { return c == U'\u3002' || c == U'\u3001' || c == U'\uFF0C' || c == U','; }

const std::u32string kRubyOpen = U"<ruby=";
const std::u32string kRubyClose = U"</ruby>";

}  // namespace

void TevText::Init() {
  if (initDone_) return;
  engine::Label* text = m_mainText.empty() ? nullptr : m_mainText[0].get();
  engine::Label* ruby = m_rubyText.empty() ? nullptr : m_rubyText[0].get();
  // initDone_ is still false here, so a later call tries again once the first row has its label.
  if (!text) return;
  initDone_ = true;
  m_rect = text->node().localRect();
  m_width = m_rect.w;
  if (ruby) {
    m_rubyRect = ruby->node().localRect();
    // Two spaces are measured because the distance between their origins is the full step of one
    // space, which DrawRuby uses as its unit of padding.
    engine::text::LineMeasure spaces = ruby->measureLine("  ");
    if (spaces.chars.size() >= 2) m_rubySpaceWidth = spaces.chars[1].x - spaces.chars[0].x;
  }
}

std::string TevText::GetRichEndString(const std::string& rich) {
  std::string tag = rich;
  size_t eq = tag.find('=');
  // Cuts from '=' up to the final '>': in the 15 characters of "<color=#ff0000>" the 8 from index
  // 6 go, leaving "<color>".
  if (eq != std::string::npos && !tag.empty()) tag.erase(eq, tag.size() - 1 - eq);
  if (!tag.empty() && tag[0] == '<') tag.replace(0, 1, "</");
  return tag;
}

// A row out of range or without a label is skipped, so there may be fewer ruby rows than text
// rows.
void TevText::setRow(std::vector<engine::Ref<engine::Label>>& rows, int row, const std::string& text) {
  if (row < 0 || row >= int(rows.size())) return;
  if (engine::Label* label = rows[row].get()) label->SetText(text);
}

std::string TevText::rowText(const std::vector<engine::Ref<engine::Label>>& rows, int row) const {
  if (row < 0 || row >= int(rows.size())) return {};
  engine::Label* label = rows[row].get();
  return label ? label->text : std::string();
}

void TevText::ClearText() {
  for (int i = 0; i < int(m_mainText.size()); ++i) setRow(m_mainText, i, "");
  for (int i = 0; i < int(m_rubyText.size()); ++i) setRow(m_rubyText, i, "");
}

void TevText::SetText(const std::string& text) {
  Init();
  m_rubyData.clear();
  m_text.clear();
  lines32_.clear();

  // 1. Source lines.
  std::vector<std::u32string> source;
  {
    std::u32string all = decode(text);
    size_t from = 0;
    for (;;) {
      size_t nl = all.find(U'\n', from);
      source.push_back(all.substr(from, nl == std::u32string::npos ? std::u32string::npos : nl - from));
      if (nl == std::u32string::npos) break;
      from = nl + 1;
    }
  }

  // 2. Rubies, in order of source line and position; their tags leave the line.
  for (int li = 0; li < int(source.size()); ++li) {
    std::u32string& line = source[li];
    for (;;) {
      size_t open = line.find(kRubyOpen);
      if (open == std::u32string::npos) break;
      size_t close = line.find(U'>', open + kRubyOpen.size());
      if (close == std::u32string::npos) break;
      RubyData ruby;
      ruby.line = li;
      ruby.text = encode(std::u32string_view(line).substr(open + kRubyOpen.size(), close - open - kRubyOpen.size()));
      // The opening tag has to go before the end is searched, so that both positions count in the
      // cleaned line. "A<ruby=x>BC</ruby>D" becomes "ABC</ruby>D" with start 1, then "ABCD" with
      // end 3.
      line.erase(open, close + 1 - open);
      ruby.start = int(open);
      size_t end = line.find(kRubyClose);
      if (end != std::u32string::npos) {
        ruby.end = int(end);
        line.erase(end, kRubyClose.size());
      } else {
        // An unclosed ruby covers the rest of its line.
        ruby.end = int(line.size());
      }
      m_rubyData.push_back(std::move(ruby));
    }
  }

  // 3. Breaking where a character would cross the right edge. Every source line, and every
  // reading, is measured on its own line of one layout call: "\n" starts a new line, so each
  // line is laid out exactly as it would be alone.
  engine::Label* mainLabel = m_mainText.empty() ? nullptr : m_mainText[0].get();
  engine::Label* rubyLabel = m_rubyText.empty() ? nullptr : m_rubyText[0].get();
  const float W = m_width;
  std::vector<engine::text::CharPlacement> placed;
  std::vector<size_t> lineFirst(source.size(), 0);
  if (mainLabel) {
    std::string joined;
    for (size_t li = 0; li < source.size(); ++li) {
      if (li) joined += '\n';
      joined += encode(source[li]);
    }
    placed = mainLabel->measureLine(joined).chars;
    // The + 1 is the joining newline, which takes up an index in the placements too: after a line
    // of 3 characters the next one starts at 4.
    for (size_t li = 1; li < source.size(); ++li) lineFirst[li] = lineFirst[li - 1] + source[li - 1].size() + 1;
  }
  std::vector<float> readingWidth(m_rubyData.size(), 0);
  if (rubyLabel && !m_rubyData.empty()) {
    std::string joined;
    std::vector<size_t> first;
    size_t at = 0;
    for (size_t i = 0; i < m_rubyData.size(); ++i) {
      if (i) {
        joined += '\n';
        ++at;
      }
      first.push_back(at);
      joined += m_rubyData[i].text;
      at += decode(m_rubyData[i].text).size();
    }
    auto readings = rubyLabel->measureLine(joined).chars;
    for (size_t i = 0; i < m_rubyData.size(); ++i) {
      // The - 1 drops the joining newline: readings of 2 and 3 characters start at 0 and 3, with
      // lengths 2 and 3.
      size_t len = (i + 1 < first.size() ? first[i + 1] - 1 : at) - first[i];
      if (len == 0 || first[i] + len > readings.size()) continue;
      const auto& a = readings[first[i]];
      const auto& b = readings[first[i] + len - 1];
      readingWidth[i] = b.x + b.advance - a.x;
    }
  }
  // Runs on across all source lines without going back, which works because m_rubyData is ordered
  // by line and position.
  size_t r = 0;
  std::vector<std::u32string> display;
  for (int li = 0; li < int(source.size()); ++li) {
    const std::u32string& line = source[li];
    size_t base = lineFirst[li];
    size_t avail = placed.size() > base ? placed.size() - base : 0;
    const engine::text::CharPlacement* chars = placed.data() + std::min(base, placed.size());
    // With no placements n is 0, the loop below doesn't run and the whole source line becomes one
    // row.
    const int n = int(std::min(avail, line.size()));
    // Shifts x by half the width, so that it counts from the row's left edge instead of its
    // centre. The origin o of the current row is subtracted separately: at width 100 with
    // characters 30 wide, the fourth ends at 120, so it opens a new row with o = 90.
    auto L = [&](int k) { return chars[k].x + W / 2; };
    int s = 0;
    float o = 0;
    int rubyAt = -1;  // where the last ruby placed on this line starts
    for (int k = 0; k < n; ++k) {
      // An empty row is never emitted: a character wider than the row stays on a row of its own.
      if (L(k) + chars[k].advance - o > W && k > s) {
        // Closing punctuation stays on the full row, past its edge, rather than opening the next
        // one.
        if (hangsAtRowEnd(line[k])) {
          ++k;
        } else {
          // A word written with spaces moves whole to the next row, unless a ruby already
          // placed on this row would move with it.
          int cut = k;
          while (cut > s + 1 && line[cut - 1] != U' ') --cut;
          // In "go home" overflowing at the "m" (index 5), cut stops at 3, giving "go " and
          // "home". If no space is found, k stays and the word is split. Going back is fine for
          // the rubies, since those already placed start before the cut and aren't met again.
          if (cut > s + 1 && cut > rubyAt) k = cut;
        }
        display.push_back(line.substr(s, k - s));
        s = k;
        if (k < n) o = L(k);
      }
      // Tested after the break, so the ruby is placed on the row where its base really begins.
      if (k < n && r < m_rubyData.size() && m_rubyData[r].line == li && m_rubyData[r].start == k) {
        rubyAt = k;
        RubyData& ruby = m_rubyData[r];
        ruby.line = int(display.size());
        ruby.startX = L(k) - o;
        float B = chars[std::min(ruby.end, n - 1)].x - chars[k].x;
        // Only the part of the base that fits on this row counts for the centring.
        if (ruby.startX + B > W) B = W - ruby.startX;
        ruby.start -= s;
        ruby.end -= s;
        // Centres the reading over the base: a base at 40 that is 60 wide, with a reading 30 wide,
        // gives 40 + 30 - 15 = 55.
        ruby.startX = ruby.startX + B / 2 - readingWidth[r] / 2;
        ++r;
      }
    }
    // Emits what is left after the last break. An empty source line gives an empty row, so blank
    // lines are kept.
    display.push_back(line.substr(std::min<size_t>(s, line.size())));
    // Rubies this line could not place (no layout) keep their source positions on its first row.
    while (r < m_rubyData.size() && m_rubyData[r].line == li) {
      m_rubyData[r].line = int(display.size()) - 1;
      ++r;
    }
  }

  // 4. Balancing tags across rows.
  std::vector<std::u32string> open;
  // Rows "<b>ab" and "cd</b>" come out as "<b>ab</b>" and "<b>cd</b>".
  size_t ri = 0;
  for (int di = 0; di < int(display.size()); ++di) {
    std::u32string prefix;
    for (const auto& tag : open) prefix += tag;
    std::u32string line = prefix + display[di];
    // The reopened tags count as characters of the row: the rubies on it move along with the text.
    for (; ri < m_rubyData.size() && m_rubyData[ri].line <= di; ++ri)
      if (m_rubyData[ri].line == di) {
        m_rubyData[ri].start += int(prefix.size());
        m_rubyData[ri].end += int(prefix.size());
      }
    // Starts behind the reopened tags, which are in the open list already and would otherwise be
    // added twice.
    size_t pos = prefix.size();
    for (;;) {
      size_t lt = line.find(U'<', pos);
      if (lt == std::u32string::npos) break;
      if (lt + 1 < line.size() && line[lt + 1] == U'/') {
        // Closes the innermost open tag without comparing names, so tags are expected to be
        // properly nested.
        if (!open.empty()) open.pop_back();
        pos = lt + 2;
        continue;
      }
      size_t gt = line.find(U'>', lt);
      if (gt == std::u32string::npos) break;
      open.push_back(line.substr(lt, gt + 1 - lt));
      pos = gt + 1;
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it)
      line += decode(GetRichEndString(encode(*it)));
    m_text.push_back(encode(line));
    lines32_.push_back(std::move(line));
  }

  // 5. A fresh start.
  ClearText();
  m_timer = 0;
  m_drawLine = m_writeLine = m_drawCount = m_drawRuby = 0;
  m_richText.clear();
}

void TevText::DrawRuby(int no) {
  if (no < 0 || no >= int(m_rubyData.size())) return;
  engine::Label* label = (m_writeLine >= 0 && m_writeLine < int(m_rubyText.size())) ? m_rubyText[m_writeLine].get() : nullptr;
  if (!label) return;
  std::string current = label->text;
  float width = current.empty() ? 0 : measuredWidth(label->measureLine(current));
  // Pads with whole spaces up to startX, rounding down: from a width of 20 to 50 with spaces 8
  // wide gives 3. If earlier readings already reach past startX, none are added and this one
  // follows directly. Rubies must therefore be drawn from left to right.
  int n = m_rubySpaceWidth > 0 ? int((m_rubyData[no].startX - width) / m_rubySpaceWidth) : 0;
  if (n >= 1) current.append(size_t(n), ' ');
  current += m_rubyData[no].text;
  label->SetText(current);
}

// Draws the rubies of the line being typed, from m_drawRuby on: all of them, or only those whose
// base has been typed (the first incomplete one stops the drawing).
void TevText::drawRubiesOfLine(bool completeOnly) {
  while (m_drawRuby < int(m_rubyData.size()) && m_rubyData[m_drawRuby].line <= m_drawLine) {
    const RubyData& ruby = m_rubyData[m_drawRuby];
    if (ruby.line == m_drawLine) {
      if (completeOnly && ruby.end > m_drawCount) break;
      DrawRuby(m_drawRuby);
    }
    ++m_drawRuby;
  }
}

void TevText::update(float dt) {
  // A full window stops the typing here until OnClick scrolls it and frees a row.
  if (m_drawLine >= int(m_text.size()) || m_writeLine >= rows()) return;
  m_timer += dt;
  if (!(m_timer > m_textTimer)) return;
  bool typed = false;
  // One frame may type several characters: 0.12 on the timer at 0.05 each types two and carries
  // 0.02 over.
  while (m_timer > m_textTimer) {
    const std::u32string& line = lines32_[m_drawLine];
    if (m_drawCount >= int(line.size())) {
      // The finished row is replaced by its complete markup, and readings not yet drawn are added
      // before m_writeLine moves on. No time is taken, so the next row can start in the same
      // frame.
      setRow(m_mainText, m_writeLine, m_text[m_drawLine]);
      m_richText.clear();
      drawRubiesOfLine(false);
      ++m_drawLine;
      ++m_writeLine;
      if (m_drawLine >= int(m_text.size()) || m_writeLine >= rows()) return;
      m_drawCount = 0;
      continue;
    }
    if (line[m_drawCount] == U'<') {
      size_t gt = line.find(U'>', m_drawCount + 1);
      // A complete tag is stepped over in one go and costs no time. A '<' with no '>' after it, or
      // a closing tag with nothing open, falls through and is typed as ordinary characters.
      if (gt != std::u32string::npos) {
        bool closing = size_t(m_drawCount) + 1 < line.size() && line[m_drawCount + 1] == U'/';
        if (!closing || !m_richText.empty()) {
          if (closing) m_richText.pop_back();
          else m_richText.push_back(encode(std::u32string_view(line).substr(m_drawCount, gt + 1 - m_drawCount)));
          m_drawCount = int(gt) + 1;
          continue;
        }
      }
    }
    ++m_drawCount;
    drawRubiesOfLine(true);
    m_timer -= m_textTimer;
    typed = true;
  }
  if (!typed) return;
  // The row is cut off mid-markup, so the tags still open are closed for display only; lines32_
  // isn't touched.
  std::string shown = encode(std::u32string_view(lines32_[m_drawLine]).substr(0, m_drawCount));
  // Innermost first, so nested tags close in a valid order.
  for (auto it = m_richText.rbegin(); it != m_richText.rend(); ++it) shown += GetRichEndString(*it);
  setRow(m_mainText, m_writeLine, shown);
}

bool TevText::OnClick() {
  if (IsEnd()) return true;
  if (m_writeLine < rows()) {
    // Gives the next update() enough time to type on at once until the window is full or the text
    // ends.
    m_timer = 10000;
    return false;
  }
  // The window is full but text remains: every row moves up by one, readings included, and the
  // bottom row is freed for the next display line.
  for (int i = 0; i + 1 < rows(); ++i) {
    setRow(m_mainText, i, rowText(m_mainText, i + 1));
    setRow(m_rubyText, i, rowText(m_rubyText, i + 1));
  }
  setRow(m_mainText, rows() - 1, "");
  setRow(m_rubyText, rows() - 1, "");
  // Drops time left over from a skip, so the new row is typed at normal speed.
  m_timer = 0;
  m_writeLine -= 1;
  // update() returned before resetting this when the window filled up, while m_drawLine had
  // already moved to the next line.
  m_drawCount = 0;
  return false;
}

WARDROBE_COMPONENT(TevText, "TevText") {
  t.field("m_mainText", &TevText::m_mainText);
  t.field("m_rubyText", &TevText::m_rubyText);
  t.field("m_textTimer", &TevText::m_textTimer);
}
