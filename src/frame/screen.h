// The device screen as the frame sees it: the framebuffer size in pixels and the input state.
#pragma once

#include "engine/core/math.h"

namespace engine {
class Engine;
class Input;
}  // namespace engine

namespace frame {

// The screen size in pixels: the input's (set by the backend), else the backend's, else the
// design size. Without an engine: the design size.
engine::Vec2 ScreenPixels(engine::Engine* engine);
// The running engine's input, or nullptr.
const engine::Input* CurrentInput();

}  // namespace frame
