// The Camera and RenderTexture components.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/render.h"

namespace engine {

class Engine;

// A named texture that cameras can draw into and that others read back (a room picture for the
// memo pad, the dressed characters for sharing). Its name is its node's name. Scene type
// "RenderTexture"; fields "width", "height", "filter" (0 nearest, 1 bilinear).
class RenderTexture : public Component {
 public:
  int width = 256;
  int height = 256;
  FilterMode filter = FilterMode::Bilinear;

  // The texture, made at the set size on first use (clear pixels).
  const TexturePtr& texture();
  const std::string& name() const;
  // Makes a new texture of that size (the old one stays with whoever holds it).
  void resize(int width, int height);

  // The render texture on the first node of that name over the loaded scenes (inactive nodes
  // included), or nullptr.
  static RenderTexture* find(Engine& engine, const std::string& name);

 protected:
  void awake() override { texture(); }

 private:
  TexturePtr texture_;
};

// An orthographic camera centred on its node's world position. Scene type "Camera"; fields
// "orthographicSize", "depth", "clear", "clearColor", "targetTexture" (a RenderTexture
// reference, "Path#RenderTexture"), "cullingMask" (bit n draws layer n; -1 all) and
// "allScenes" (false: only the nodes of the camera's own scene).
class Camera : public Component {
 public:
  float orthographicSize = 480;  // half the visible height, world units
  float depth = 0;               // higher draws later, on top
  bool clear = true;
  Color clearColor = Color::black();
  Ref<RenderTexture> targetTexture;
  int cullingMask = -1;
  bool allScenes = false;

  OrthoCamera view() const;
  // The render texture's texture, or nullptr when it draws to the screen.
  TexturePtr target() const;
  bool drawsLayer(int layer) const {
    return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(cullingMask) >> layer) & 1u);
  }
};

}  // namespace engine
