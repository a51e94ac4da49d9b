// What the game scene needs from the parts of its screen that other subsystems build: the memo
// pad, the answer viewer and the dressed story characters. A scene reference to such a part is
// a plain component reference; the scene reaches it through these interfaces, so a part that
// is absent (or does not implement one) turns the call into a no-op. Header only: a part's
// library includes this without linking the game.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {
class Node;
}

// The memo pad as the game scene loads and writes its pages (page layout: see
// GameMainScene's memo files).
class GameMemoPages {
 public:
  virtual ~GameMemoPages() = default;
  // Page `no` (0 .. MEMO_MAX - 1): W x H colours, rows from the bottom up; none when absent.
  virtual std::vector<engine::Color>* GetBuffer(int no) = 0;
  // Shows the current page again after the scene has filled pages.
  virtual void SetBuffer() = 0;
  // Opens the pad over room `bgNo`.
  virtual void MemoStart(int bgNo) = 0;
};

// The answer viewer: the game scene hands it the answer content it instantiated at start.
class GameAnswerViewer {
 public:
  virtual ~GameAnswerViewer() = default;
  virtual void SetAnswerSub(engine::Node& content) = 0;
  virtual void AnswerStart() = 0;
  virtual void OnClickHintButton() = 0;
};

// A character shown in the story scenes and the outfit checks, dressed in a saved outfit.
class GameDressedChara {
 public:
  virtual ~GameDressedChara() = default;
  // Puts on the saved outfit: the in-game one (inGame) or the shop's.
  virtual void SetOshare(bool inGame) = 0;
};
