// A camera's drawing as a list: drawables draw into a DrawList first, and the list is played
// onto the device's surface. Two frames whose lists match draw the same picture, which is how
// the render step tells that nothing changed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/render.h"

namespace engine {

class DrawList final : public DrawSurface {
 public:
  // Starts a list for a target of that size, clip reset.
  void reset(int width, int height);

  int width() const override { return width_; }
  int height() const override { return height_; }
  void clear(Color color) override;
  void draw(const Quad& quad) override;

  // Plays the list onto `surface` (of the same size), clips included.
  void play(DrawSurface& surface) const;
  // A hash of everything that decides the picture: sizes, clips, colours, transforms and each
  // texture's identity and version.
  uint64_t signature() const { return hash_; }
  // The first command clears the whole target: what was there before does not show.
  bool coversTarget() const { return coversTarget_; }
  bool empty() const { return commands_.empty(); }

 private:
  struct Command {
    IntRect clip;
    bool clear;
    Color color;  // the clear colour
    Quad quad;
  };
  void mix(const void* data, size_t size);

  int width_ = 0, height_ = 0;
  std::vector<Command> commands_;
  // The textures the quads show, kept until the list is played: a drawable drawn by a later
  // camera at another scale may replace (and drop) the texture an earlier list shows.
  std::vector<std::shared_ptr<const Texture>> held_;
  uint64_t hash_ = 0;
  bool coversTarget_ = false;
};

}  // namespace engine
