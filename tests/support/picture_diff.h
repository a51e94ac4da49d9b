// How far two pictures of the same size are apart: the mean difference per colour channel and
// the pixels whose worst channel is off by more than a threshold.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "engine/render/bitmap.h"

struct PictureDiff {
  double meanChannel = 0;
  size_t pixelsOff = 0;
  size_t pixels = 0;
};

inline PictureDiff comparePictures(const engine::Bitmap& a, const engine::Bitmap& b, int offBy = 48) {
  PictureDiff d;
  d.pixels = a.pixels.size() / 4;
  double total = 0;
  for (size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      int diff = std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c]));
      worst = std::max(worst, diff);
      total += diff;
    }
    if (worst > offBy) ++d.pixelsOff;
  }
  d.meanChannel = d.pixels ? total / (d.pixels * 3.0) : 0;
  return d;
}
