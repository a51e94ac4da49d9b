/*
 * Turns pointer positions from pixels into world units, using camera figures shared by the whole
 * class. SetCameraData replaces those figures; until then the design-size defaults apply. The
 * touch queries fetch the current input on each call and answer false or (0, 0) without one. A
 * GetTouchPos result passed through ChangeScreenPos can be compared with a node's ChangeGamePos,
 * as both then count from the design area's lower left corner.
 */
#include "src/frame/tev_touch.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "src/frame/frame_defines.h"
#include "src/frame/screen.h"

float TevTouch::m_cameraDeviceScale = 1;
float TevTouch::m_CameraSize = GLOBAL_DATA_DEFINE::STANDARD_HEIGHT / 2;
float TevTouch::m_developAspect = GLOBAL_DATA_DEFINE::STANDARD_WIDTH / GLOBAL_DATA_DEFINE::STANDARD_HEIGHT;
float TevTouch::m_screenWidth = GLOBAL_DATA_DEFINE::STANDARD_WIDTH;
float TevTouch::m_screenHeight = GLOBAL_DATA_DEFINE::STANDARD_HEIGHT;

void TevTouch::SetCameraData(float size, float scale, float developAspect, float screenWidth,
                             float screenHeight) {
  m_CameraSize = size;
  m_cameraDeviceScale = scale;
  m_developAspect = developAspect;
  m_screenWidth = screenWidth;
  m_screenHeight = screenHeight;
}

bool TevTouch::IsTouch() {
  const engine::Input* input = frame::CurrentInput();
  if (!input) return false;
  // While any touch exists the mouse is not consulted, so a finger held since an earlier frame
  // gives false even if the mouse button goes down now.
  if (input->touchCount() > 0) {
    for (const auto& p : input->pointers())
      if (!p.isMouse() && p.pressedThisFrame) return true;
    return false;
  }
  const engine::Pointer* mouse = input->pointer(-1);
  return mouse && mouse->pressedThisFrame;
}

bool TevTouch::IsTouch(int pointerId) {
  const engine::Input* input = frame::CurrentInput();
  if (!input) return false;
  const engine::Pointer* p = input->pointer(pointerId);
  if (!p) return false;
  // A touch released this frame has ended; a cancelled one stays held until it ends.
  return p->held;
}

float TevTouch::UnitsPerPixel(engine::Vec2 screen) {
  // Twice the camera size is the view height in units at scale 1. Size 500 on a screen 1000 pixels
  // high with scale 0.5 gives 2 * 500 / 1000 / 0.5 = 2 units per pixel.
  return 2 * m_CameraSize / screen.y / m_cameraDeviceScale;
}

engine::Vec2 TevTouch::GetTouchPos(int pointerId) {
  const engine::Input* input = frame::CurrentInput();
  if (!input) return {0, 0};
  engine::Vec2 screen = input->screenSize();
  engine::Vec2 at;
  if (pointerId < 0) {
    const engine::Pointer* p = input->pointer(pointerId);
    at = p ? p->position : input->mousePosition();
  } else {
    const engine::Pointer* p = input->pointer(pointerId);
    if (!p) return {0, 0};
    at = p->position;
  }
  // The input counts from the top left, the game from the bottom left.
  float u = UnitsPerPixel(screen);
  return {at.x * u, (screen.y - at.y) * u};
}

engine::Vec2 TevTouch::ChangeScreenPos(engine::Vec2 pos) {
  const engine::Input* input = frame::CurrentInput();
  engine::Vec2 screen = input ? input->screenSize() : frame::ScreenPixels(nullptr);
  float u = UnitsPerPixel(screen);
  // A scale below 1 means spare room above and below, otherwise at the sides; half of it lies
  // before the design area. With aspect 0.625 a 1000 x 2000 screen uses 1000 / 0.625 = 1600 pixels
  // of height, so y drops by 200 pixels' worth of units.
  if (m_cameraDeviceScale < 1)
    pos.y -= 0.5f * u * (screen.y - screen.x / m_developAspect);
  else
    pos.x -= 0.5f * u * (screen.x - m_developAspect * screen.y);
  return pos;
}

engine::Vec2 TevTouch::ChangeGamePos(const engine::Node& obj) {
  engine::Vec2 w = obj.worldPosition();
  return {w.x + m_screenWidth / 2, w.y + m_screenHeight / 2};
}
