// The baseline for start-up time and memory: a bare SDL program that opens the same software
// renderer the headless backend stands in for, draws one frame into a 540 x 960 surface and exits.
#include <SDL2/SDL.h>

#include <cstdio>

int main() {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "bare SDL: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 250, 244, 235, 255);
  SDL_RenderClear(renderer);
  SDL_Rect r{100, 100, 340, 120};
  SDL_SetRenderDrawColor(renderer, 120, 160, 200, 255);
  SDL_RenderFillRect(renderer, &r);
  SDL_RenderPresent(renderer);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return 0;
}
