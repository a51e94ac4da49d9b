// MemoCanvas: the memo pad's pixels and everything done to them, without any scene object: the
// ten pages, the square pen and its dots and lines, the uncovering stamps of hint mode, the undo
// history with its preallocated snapshots, clearing, and the copy of a page into the texture
// that shows it. The pad component (memo.h) drives it from its buttons and the pointer.
//
// Texels are 8-bit RGBA packed as engine::Color::packed() packs them (R in the low byte), in
// the picture's own order: rows from the bottom up, texel (x, y) is element x + y * width. The
// memo files store the bytes themselves, so a page survives any number of saves and loads
// unchanged. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/core.h"

namespace engine {
class Texture;
}

inline constexpr int MEMO_MAX = 10;  // pages
inline constexpr int UNDO_MAX = 10;  // steps that can be undone
inline constexpr std::array<int, 3> PEN_WIDTH = {4, 8, 16};          // pen sizes in texels
inline constexpr std::array<int, 3> PEN_BUTTON_WIDTH = {10, 30, 50};  // indicator side per size

using MemoTexel = uint32_t;
using MemoPixels = std::vector<MemoTexel>;

// One snapshot of a page.
struct UNDO_CLASS {
  MemoPixels buffer;
};

// The texel value of a colour; channels are rounded to the nearest byte.
MemoTexel MemoTexelOf(engine::Color color);
engine::Color MemoColorOf(MemoTexel texel);
inline uint8_t MemoAlpha(MemoTexel texel) { return uint8_t(texel >> 24); }

class MemoCanvas {
 public:
  // Ten pages as copies of `blank` (width * height texels). Every snapshot is allocated here,
  // so nothing later allocates.
  MemoCanvas(int width, int height, MemoPixels blank);

  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // Pages.
  MemoPixels& GetBuffer(int no) { return m_buffer[size_t(no)]; }
  const MemoPixels& GetBuffer(int no) const { return m_buffer[size_t(no)]; }
  MemoPixels& Page() { return m_buffer[size_t(buffNo)]; }
  const MemoPixels& Page() const { return m_buffer[size_t(buffNo)]; }
  const MemoPixels& Blank() const { return m_initBuffer; }
  // Makes page `no` current and empties the history (it belongs to the page it was made on).
  void SelectPage(int no);

  // The hidden picture that hint stamps uncover; another size than the page's turns it off.
  bool SetHint(MemoPixels hint);
  bool HasHint() const { return !m_hintBuffer.empty(); }

  // Pen: the colour and the index into PEN_WIDTH.
  MemoTexel m_setColor = 0xFF000000u;  // opaque black
  int m_setDot = 0;
  int PenWidth() const { return PEN_WIDTH[size_t(m_setDot)]; }

  // A square of the pen's side centred (by integer halves) on (cx, cy), clipped to the page.
  void SetColorDot(int cx, int cy);
  // The same square, showing the hint picture where it has any alpha and the pen elsewhere.
  void SetHintColorDot(int cx, int cy);
  // Dots along the line from (sx, sy) to (ex, ey), one per step of the longer axis, the start
  // itself excluded (the stroke's previous step stamped it).
  void SetColorLine(int sx, int sy, int ex, int ey);
  void SetHintColorLine(int sx, int sy, int ex, int ey);
  // The two above by mode.
  void Dot(int x, int y, bool hint) { hint ? SetHintColorDot(x, y) : SetColorDot(x, y); }
  void Line(int sx, int sy, int ex, int ey, bool hint) {
    hint ? SetHintColorLine(sx, sy, ex, ey) : SetColorLine(sx, sy, ex, ey);
  }

  // History. Snapshots 0 to m_undoMax - 1 hold earlier states of the current page; after an
  // undo or redo the page equals snapshot m_undoNum; with no undo since the last change
  // m_undoNum == m_undoMax and the current state has no snapshot.
  int m_undoNum = 0;
  int m_undoMax = 0;
  // Keeps the current page as the newest step (before a stroke, a clear, a room copy).
  void SetNextUndoClass();
  bool CanUndo() const { return m_undoNum > 0; }
  bool CanRedo() const { return m_undoNum + 1 < m_undoMax; }
  // False when there was nothing to undo or redo.
  bool Undo();
  bool Redo();
  // A snapshot, then the blank picture.
  void Clear();

  // Writes the current page into `texture` (same size) and applies it.
  void LoadInto(engine::Texture& texture) const;
  // Makes the current page the texture's pixels.
  void ReadFrom(const engine::Texture& texture);

  // Bytes held by the pages and the snapshots, for the memory figure.
  size_t PixelBytes() const;

 private:
  template <class Stamp>
  void Square(int cx, int cy, Stamp stamp);
  template <class Stamp>
  void Walk(int sx, int sy, int ex, int ey, Stamp stamp);

  int m_width;
  int m_height;
  MemoPixels m_initBuffer;
  MemoPixels m_hintBuffer;
  std::array<MemoPixels, MEMO_MAX> m_buffer;
  // One more than UNDO_MAX: the first undo keeps the newest state (for redo) in a slot of its
  // own, so all ten earlier states stay reachable.
  std::array<UNDO_CLASS, UNDO_MAX + 1> m_undoBuffer;
  int buffNo = 0;

 public:
  int BuffNo() const { return buffNo; }
};
