// The memo pad's drawing core on small pages: dot clipping, the two line branches, the undo
// history over its full depth, hint stamps, the texture copy and the memo file bytes.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/render/render.h"
#include "src/tools/memo_canvas.h"
#include "src/tools/memo_file.h"

namespace {

constexpr MemoTexel kBlank = 0xFFFFFFFFu;  // opaque white
constexpr MemoTexel kInk = 0xFF000000u;    // the default pen

MemoCanvas Canvas(int w = 64, int h = 48) { return MemoCanvas(w, h, MemoPixels(size_t(w) * h, kBlank)); }

MemoTexel At(const MemoCanvas& c, int x, int y) { return c.Page()[size_t(x) + size_t(y) * c.Width()]; }

std::set<std::pair<int, int>> Inked(const MemoCanvas& c) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (At(c, x, y) != kBlank) out.insert({x, y});
  return out;
}

// The texels a 1-texel pen would leave: the stamp centres.
std::set<std::pair<int, int>> Square(int x0, int y0, int x1, int y1) {
  std::set<std::pair<int, int>> out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.insert({x, y});
  return out;
}

TEST(MemoCanvas, DotsAreSquaresClippedToThePage) {
  struct Case { int pen, cx, cy; std::set<std::pair<int, int>> expect; };
  const Case cases[] = {
      {2, 3, 3, Square(0, 0, 10, 10)},        // 16 at the corner: x from max(0, -5) to 10
      {0, 10, 20, Square(8, 18, 11, 21)},     // 4 inside: cx - 2 to cx + 1
      {1, 63, 47, Square(59, 43, 63, 47)},    // 8 at the far corner: the page ends at 63, 47
      {2, -20, 5, {}},                        // wholly outside
  };
  for (const Case& k : cases) {
    MemoCanvas c = Canvas();
    c.m_setDot = k.pen;
    c.SetColorDot(k.cx, k.cy);
    EXPECT_EQ(Inked(c), k.expect) << "pen " << PEN_WIDTH[k.pen] << " at " << k.cx << "," << k.cy;
  }
}

TEST(MemoCanvas, LinesStepAlongTheLongerAxisWithoutTheStart) {
  struct Case { int sx, sy, ex, ey; std::vector<std::pair<int, int>> stamps; };
  const Case cases[] = {
      // steep: y from 11 to 20, x = 10 + 3 i / 10
      {10, 10, 13, 20, {{10, 11}, {10, 12}, {10, 13}, {11, 14}, {11, 15}, {11, 16}, {12, 17}, {12, 18}, {12, 19}, {13, 20}}},
      // the same line drawn the other way starts at the lower end: (10, 10) is stamped, not (13, 20)
      {13, 20, 10, 10, {{10, 11}, {10, 12}, {10, 13}, {11, 14}, {11, 15}, {11, 16}, {12, 17}, {12, 18}, {12, 19}, {13, 20}}},
      // dx == dy takes the shallow branch
      {10, 10, 14, 14, {{11, 11}, {12, 12}, {13, 13}, {14, 14}}},
      // shallow, leftwards and down: starts at the smaller x
      {20, 5, 14, 3, {{15, 3}, {16, 3}, {17, 4}, {18, 4}, {19, 4}, {20, 5}}},
      {7, 7, 7, 7, {}},
  };
  for (const Case& k : cases) {
    // Stamps of a 4-texel pen are told apart by their centres: compare against dots.
    MemoCanvas line = Canvas(), dots = Canvas();
    line.SetColorLine(k.sx, k.sy, k.ex, k.ey);
    for (auto [x, y] : k.stamps) dots.SetColorDot(x, y);
    EXPECT_EQ(Inked(line), Inked(dots)) << k.sx << "," << k.sy << " to " << k.ex << "," << k.ey;
  }
}

TEST(MemoCanvas, TwelveStrokesLeaveTenStepsToUndo) {
  MemoCanvas c = Canvas();
  std::vector<MemoPixels> states{c.Page()};
  for (int i = 0; i < 12; ++i) {
    c.SetNextUndoClass();
    c.SetColorDot(4 + 5 * i, 4);
    states.push_back(c.Page());
  }
  for (int i = 1; i <= 12; ++i) {
    bool undone = c.Undo();
    if (i <= 10) {
      EXPECT_TRUE(undone) << i;
      EXPECT_EQ(c.Page(), states[size_t(12 - i)]) << "undo " << i;
      EXPECT_EQ(c.CanUndo(), i < 10) << "undo " << i;
    } else {
      EXPECT_FALSE(undone) << i;
      EXPECT_EQ(c.Page(), states[2]) << "the oldest two steps are gone";
    }
  }
  // All ten come back, the newest last.
  for (int i = 1; i <= 10; ++i) ASSERT_TRUE(c.Redo()) << i;
  EXPECT_FALSE(c.CanRedo());
  EXPECT_EQ(c.Page(), states[12]);
}

TEST(MemoCanvas, UndoRedoAndANewStrokeDroppingRedo) {
  MemoCanvas c = Canvas();
  const MemoPixels blank = c.Page();
  c.SetNextUndoClass();
  c.SetColorDot(10, 10);
  const MemoPixels afterStroke = c.Page();
  ASSERT_TRUE(c.Undo());
  EXPECT_EQ(c.Page(), blank);
  EXPECT_TRUE(c.CanRedo());
  ASSERT_TRUE(c.Redo());
  EXPECT_EQ(c.Page(), afterStroke);

  ASSERT_TRUE(c.Undo());
  c.SetNextUndoClass();
  c.SetColorDot(30, 30);
  EXPECT_FALSE(c.CanRedo());
  EXPECT_FALSE(c.Redo());
  ASSERT_TRUE(c.Undo());
  EXPECT_EQ(c.Page(), blank) << "the undone stroke cannot come back";
  EXPECT_FALSE(c.CanUndo());

  // Clearing is a step too; another page starts with no history.
  c.Clear();
  EXPECT_TRUE(c.CanUndo());
  c.SelectPage(3);
  EXPECT_FALSE(c.CanUndo());
  EXPECT_FALSE(c.CanRedo());
  EXPECT_EQ(c.BuffNo(), 3);
}

TEST(MemoCanvas, SnapshotsAllocateNothing) {
  MemoCanvas c = Canvas();
  const size_t before = c.PixelBytes();
  for (int i = 0; i < 30; ++i) {
    c.SetNextUndoClass();
    c.SetColorDot(i, i);
    if (i % 4 == 3) c.Undo();
  }
  EXPECT_EQ(c.PixelBytes(), before);
  EXPECT_EQ(before, size_t(64 * 48 * 4) * (MEMO_MAX + UNDO_MAX + 1));
}

TEST(MemoCanvas, HintStampsUncoverThePictureAndPaintElsewhere) {
  MemoCanvas c = Canvas();
  MemoPixels hint(c.Page().size(), 0);  // clear
  const MemoTexel red = 0xFF0000FFu, halfBlue = 0x80FF0000u;
  for (int y = 0; y < 48; ++y) hint[size_t(20) + size_t(y) * 64] = red;  // a red column at x 20
  hint[size_t(21) + size_t(10) * 64] = halfBlue;
  ASSERT_TRUE(c.SetHint(hint));
  c.m_setColor = 0xFF00FF00u;
  c.SetHintColorLine(18, 10, 26, 10);
  EXPECT_EQ(At(c, 20, 10), red);
  EXPECT_EQ(At(c, 21, 10), halfBlue) << "the picture's own alpha";
  EXPECT_EQ(At(c, 24, 10), 0xFF00FF00u);
  EXPECT_EQ(At(c, 20, 30), kBlank) << "only under the pen";
  EXPECT_FALSE(c.SetHint(MemoPixels(10, red))) << "another size turns hints off";
  c.SetHintColorDot(20, 30);
  EXPECT_EQ(At(c, 20, 30), 0xFF00FF00u);
}

TEST(MemoCanvas, PagesReachTheTextureRowsFromTheBottom) {
  MemoCanvas c = Canvas(8, 4);
  c.GetBuffer(0)[size_t(2) + size_t(0) * 8] = 0xFF0000FFu;  // texel (2, 0): bottom row
  c.GetBuffer(0)[size_t(5) + size_t(3) * 8] = 0xFFFF0000u;  // texel (5, 3): top row
  auto tex = engine::Texture::create(8, 4);
  const uint64_t version = tex->version();
  c.LoadInto(*tex);
  EXPECT_GT(tex->version(), version);
  EXPECT_EQ(tex->getPixel32(2, 0), 0xFF0000FFu);
  EXPECT_EQ(tex->getPixel32(5, 3), 0xFFFF0000u);
  EXPECT_EQ(tex->getPixel32(0, 0), kBlank);

  tex->setPixel32(7, 1, 0xFF00FF00u);
  c.SelectPage(1);
  c.ReadFrom(*tex);
  EXPECT_EQ(c.GetBuffer(1)[size_t(7) + size_t(1) * 8], 0xFF00FF00u);
  EXPECT_EQ(c.GetBuffer(1)[2], 0xFF0000FFu);
}

TEST(MemoFile, BytesAreRedGreenBluePerTexelAndShortFilesChangeNothing) {
  MemoPixels page = {0xFF030201u, 0x80FFFEFDu};
  const std::vector<uint8_t> bytes = MemoFileBytes(page);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 0xFD, 0xFE, 0xFF}));
  EXPECT_EQ(MemoFileName(0), "memo0.bin");
  EXPECT_EQ(MemoFileName(9), "memo9.bin");

  MemoPixels loaded = {0x11FFFFFFu, 0x22FFFFFFu};
  std::vector<uint8_t> longer = bytes;
  longer.push_back(99);
  ASSERT_TRUE(ReadMemoFile(longer, loaded));
  EXPECT_EQ(loaded, (MemoPixels{0x11030201u, 0x22FFFEFDu})) << "alpha stays as it was";
  EXPECT_EQ(MemoFileBytes(loaded), bytes);

  MemoPixels untouched = {0xFFFFFFFFu, 0xFFFFFFFFu};
  EXPECT_FALSE(ReadMemoFile(std::span(bytes).first(5), untouched));
  EXPECT_EQ(untouched, (MemoPixels{0xFFFFFFFFu, 0xFFFFFFFFu}));
}

}  // namespace
