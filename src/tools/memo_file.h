// The memo files: page n is "memo" + n + ".bin" in the app's data folder, exactly 3 * W * H
// bytes, red, green and blue per texel in page order; alpha is not stored. The game scene reads
// and writes them through its file jobs (one page a frame); these turn a page into the bytes
// and back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "src/tools/memo_canvas.h"

std::string MemoFileName(int no);

std::vector<uint8_t> MemoFileBytes(const MemoPixels& page);

// Sets red, green and blue of every texel from `bytes`, keeping each texel's alpha. Fewer than
// 3 bytes per texel change nothing and answer false; bytes beyond the page are ignored.
bool ReadMemoFile(std::span<const uint8_t> bytes, MemoPixels& page);
