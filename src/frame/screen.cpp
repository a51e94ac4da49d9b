/*
 * Looks up the input and the screen size through the engine's services on every call and keeps
 * nothing. Callers must expect a null input when there is no engine or no input service.
 */
#include "src/frame/screen.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/backend.h"
#include "src/frame/frame_defines.h"

namespace frame {

engine::Vec2 ScreenPixels(engine::Engine* e) {
  if (e) {
    if (auto* input = e->service<engine::Input>()) return input->screenSize();
    if (auto* backend = e->service<engine::Backend>()) return backend->screenSize();
  }
  return {GLOBAL_DATA_DEFINE::STANDARD_WIDTH, GLOBAL_DATA_DEFINE::STANDARD_HEIGHT};
}

const engine::Input* CurrentInput() {
  engine::Engine* e = engine::Engine::current();
  return e ? e->service<engine::Input>() : nullptr;
}

}  // namespace frame
