// TevText: the story text window. Takes one line of script text (with "\n" breaks, ruby
// annotations "<ruby=READING>BASE</ruby>" and rich-text tags), breaks it into rows that fit the
// window, and types it out a character at a time, writing each reading into the ruby row above
// its base once the base has been typed. Each display row is self-contained markup: tags open at
// a break are closed at the row's end and reopened at the start of the next.
//
// Measurements use the labels' own layout (Label::measureLine) in SetText only; typing counts
// characters and re-renders one row per frame in which something was typed. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/text/label.h"

struct RubyData {
  std::string text;   // the reading
  int line = 0;       // source line while laying out, then the display line it is placed on
  int start = 0;      // first character of the base (relative to the display line once placed)
  int end = 0;        // one past the base's last character
  float startX = 0;   // where the reading starts in its ruby row, from the row's left edge
};

class TevText : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Label>> m_mainText;  // the rows, top to bottom
  std::vector<engine::Ref<engine::Label>> m_rubyText;  // the ruby row above each
  engine::Rect m_rect, m_rubyRect;
  float m_width = 0;
  std::vector<RubyData> m_rubyData;
  std::vector<std::string> m_text;  // the display lines
  std::vector<std::string> m_richText;  // tags open on the row being typed
  float m_rubySpaceWidth = 0;
  float m_timer = 0;
  int m_drawLine = 0;
  int m_writeLine = 0;
  int m_drawCount = 0;  // characters (code points, tags included) of the line shown
  int m_drawRuby = 0;
  float m_textTimer = 0.05f;

  void Init();
  void SetText(const std::string& text);
  void SetTextTime(float t) { m_textTimer = t; }
  void ClearText();
  bool IsEnd() const { return m_drawLine >= int(m_text.size()); }
  // Returns true only when the whole text had been shown already.
  bool OnClick();
  // "<color=#ff0000>" gives "</color>", "<b>" gives "</b>".
  static std::string GetRichEndString(const std::string& rich);
  void DrawRuby(int no);

 protected:
  void start() override { Init(); }
  void update(float dt) override;

 private:
  void setRow(std::vector<engine::Ref<engine::Label>>& rows, int row, const std::string& text);
  std::string rowText(const std::vector<engine::Ref<engine::Label>>& rows, int row) const;
  int rows() const { return int(m_mainText.size()); }
  void drawRubiesOfLine(bool completeOnly);

  bool initDone_ = false;
  std::vector<std::u32string> lines32_;  // m_text as code points
};
