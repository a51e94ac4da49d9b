/*
 * Edits go straight into the vector of the current page. Pages, blank picture and snapshots are
 * made with the same number of texels, and the copies between them rely on that. Lines become dots
 * through Walk, and dots become clipped squares through Square. Stamping keeps no history: the
 * caller calls SetNextUndoClass before a stroke, while Clear does so itself. A texture shows a
 * change only after LoadInto has copied the page.
 */
#include "src/tools/memo_canvas.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <bit>

#include "engine/render/render.h"

// Texels are copied to bitmaps byte for byte, which holds R, G, B, A in memory order.
static_assert(std::endian::native == std::endian::little);

MemoTexel MemoTexelOf(engine::Color color) { return color.packed(); }

engine::Color MemoColorOf(MemoTexel t) {
  // The low byte is red, so 0xFF000000 unpacks to 0, 0, 0 and alpha 255.
  return engine::Color::rgba8(uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), uint8_t(t >> 24));
}

MemoCanvas::MemoCanvas(int width, int height, MemoPixels blank)
    : m_width(width), m_height(height), m_initBuffer(std::move(blank)) {
  assert(width > 0 && height > 0 && m_initBuffer.size() == size_t(width) * size_t(height));
  for (MemoPixels& page : m_buffer) page = m_initBuffer;
  // Sized here because later snapshots copy into existing elements and do not resize.
  for (UNDO_CLASS& snapshot : m_undoBuffer) snapshot.buffer = m_initBuffer;
}

void MemoCanvas::SelectPage(int no) {
  assert(no >= 0 && no < MEMO_MAX);
  // The old snapshots stay in memory, but with both counters at 0 neither CanUndo nor CanRedo
  // holds, so they are out of reach.
  m_undoNum = m_undoMax = 0;
  buffNo = no;
}

bool MemoCanvas::SetHint(MemoPixels hint) {
  if (hint.size() != m_initBuffer.size()) {
    // Drops an earlier picture as well, so hint stamps fall back to the plain pen.
    m_hintBuffer.clear();
    return false;
  }
  m_hintBuffer = std::move(hint);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Stamps

template <class Stamp>
void MemoCanvas::Square(int cx, int cy, Stamp stamp) {
  const int p = PenWidth();
  // The upper bound is exclusive. With a pen of 4, cx 10 covers 8 to 11 and cx 0 covers 0 and 1. A
  // square wholly outside the page gives an empty range.
  const int x0 = std::max(0, cx - p / 2), x1 = std::min(m_width, cx - p / 2 + p);
  const int y0 = std::max(0, cy - p / 2), y1 = std::min(m_height, cy - p / 2 + p);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) stamp(size_t(x) + size_t(y) * size_t(m_width));
}

void MemoCanvas::SetColorDot(int cx, int cy) {
  MemoTexel* page = Page().data();
  const MemoTexel pen = m_setColor;
  Square(cx, cy, [&](size_t i) { page[i] = pen; });
}

void MemoCanvas::SetHintColorDot(int cx, int cy) {
  // Without a hint the buffer is empty and must not be indexed.
  if (!HasHint()) return SetColorDot(cx, cy);
  MemoTexel* page = Page().data();
  const MemoTexel* hint = m_hintBuffer.data();
  const MemoTexel pen = m_setColor;
  Square(cx, cy, [&](size_t i) { page[i] = MemoAlpha(hint[i]) == 0 ? pen : hint[i]; });
}

// Steps along the longer axis from the end with the smaller coordinate on it; the other
// coordinate advances by truncated division, as the stroke has always been drawn.
template <class Stamp>
void MemoCanvas::Walk(int sx, int sy, int ex, int ey, Stamp stamp) {
  const int dx = std::abs(ex - sx), dy = std::abs(ey - sy);
  if (dx == 0 && dy == 0) return;
  if (dx < dy) {
    if (sy > ey) std::swap(sx, ex), std::swap(sy, ey);
    for (int i = 1; i <= dy; ++i) stamp(sx + (ex - sx) * i / dy, sy + i);
  } else {
    if (sx > ex) std::swap(sx, ex), std::swap(sy, ey);
    // Multiplying before dividing keeps the fraction: (0, 0) to (4, 2) stamps (1, 0), (2, 1), (3,
    // 1) and (4, 2).
    for (int i = 1; i <= dx; ++i) stamp(sx + i, sy + (ey - sy) * i / dx);
  }
}

void MemoCanvas::SetColorLine(int sx, int sy, int ex, int ey) {
  Walk(sx, sy, ex, ey, [&](int x, int y) { SetColorDot(x, y); });
}

void MemoCanvas::SetHintColorLine(int sx, int sy, int ex, int ey) {
  Walk(sx, sy, ex, ey, [&](int x, int y) { SetHintColorDot(x, y); });
}

// ---------------------------------------------------------------------------------------------
// History

void MemoCanvas::SetNextUndoClass() {
  const int kSlots = int(m_undoBuffer.size());
  int slot;
  if (m_undoNum >= kSlots) {
    // Full: the oldest step goes; its buffer is reused for the newest (no allocation).
    std::rotate(m_undoBuffer.begin(), m_undoBuffer.begin() + 1, m_undoBuffer.end());
    // Both counters stay at 11; the page goes into slot 10.
    slot = kSlots - 1;
  } else if (m_undoNum < m_undoMax) {
    // Undone steps can no longer be redone.
    m_undoMax = m_undoNum + 1;
    // With m_undoNum 2 and m_undoMax 5, slot 2 is rewritten and both counters end at 3.
    slot = m_undoNum++;
  } else {
    slot = m_undoNum++;
    ++m_undoMax;
  }
  std::copy(Page().begin(), Page().end(), m_undoBuffer[size_t(slot)].buffer.begin());
}

bool MemoCanvas::Undo() {
  if (m_undoNum <= 0) return false;
  // Equal counters mean the page has no snapshot yet. From 3 and 3, saving it in slot 3 makes both
  // 4, the two decrements leave m_undoNum at 2, and Redo can still reach slot 3.
  if (m_undoNum >= m_undoMax) {
    SetNextUndoClass();  // the newest state, for redo
    --m_undoNum;
  }
  --m_undoNum;
  const MemoPixels& from = m_undoBuffer[size_t(m_undoNum)].buffer;
  std::copy(from.begin(), from.end(), Page().begin());
  return true;
}

bool MemoCanvas::Redo() {
  if (!CanRedo()) return false;
  ++m_undoNum;
  const MemoPixels& from = m_undoBuffer[size_t(m_undoNum)].buffer;
  std::copy(from.begin(), from.end(), Page().begin());
  return true;
}

void MemoCanvas::Clear() {
  SetNextUndoClass();
  std::copy(m_initBuffer.begin(), m_initBuffer.end(), Page().begin());
}

// ---------------------------------------------------------------------------------------------
// Texture

void MemoCanvas::LoadInto(engine::Texture& texture) const {
  assert(texture.width() == m_width && texture.height() == m_height);
  engine::Bitmap& bitmap = texture.bitmap();
  const size_t rowBytes = size_t(m_width) * sizeof(MemoTexel);
  const MemoTexel* page = Page().data();
  // Bitmap rows run from the top, page rows from the bottom.
  for (int y = 0; y < m_height; ++y)
    std::memcpy(bitmap.row(m_height - 1 - y), page + size_t(y) * size_t(m_width), rowBytes);
  texture.apply();
}

// Takes no snapshot, so a caller who wants the copy to be undoable calls SetNextUndoClass first.
void MemoCanvas::ReadFrom(const engine::Texture& texture) {
  assert(texture.width() == m_width && texture.height() == m_height);
  const engine::Bitmap& bitmap = texture.bitmap();
  const size_t rowBytes = size_t(m_width) * sizeof(MemoTexel);
  MemoTexel* page = Page().data();
  for (int y = 0; y < m_height; ++y)
    std::memcpy(page + size_t(y) * size_t(m_width), bitmap.row(m_height - 1 - y), rowBytes);
}

size_t MemoCanvas::PixelBytes() const {
  size_t texels = 0;
  for (const MemoPixels& page : m_buffer) texels += page.capacity();
  for (const UNDO_CLASS& snapshot : m_undoBuffer) texels += snapshot.buffer.capacity();
  return texels * sizeof(MemoTexel);
}
