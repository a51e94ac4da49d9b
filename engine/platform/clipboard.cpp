// The clipboard: SDL's while the video subsystem is up (a window exists), else a stored text.
#include <SDL.h>

#include <mutex>

#include "engine/core/log.h"
#include "engine/platform/services.h"

namespace engine::platform {
namespace {
std::mutex g_mutex;
std::string g_stored;
bool hasWindowSystem() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

void setClipboardText(const std::string& text) {
  if (hasWindowSystem()) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return;
    log::warn("clipboard: ", SDL_GetError());
  }
  std::lock_guard lock(g_mutex);
  g_stored = text;
}

std::string clipboardText() {
  if (hasWindowSystem() && SDL_HasClipboardText()) {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
  std::lock_guard lock(g_mutex);
  return g_stored;
}

}  // namespace engine::platform
