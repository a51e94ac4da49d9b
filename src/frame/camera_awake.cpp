/*
 * Picks the first starting camera as main, scales its orthographic size so the design fits the
 * screen, and hands the same figures to TevTouch. The statics are shared: cameras that start later
 * read the main camera's size, and SetScreenSize refits the main camera alone.
 */
#include "src/frame/camera_awake.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "src/frame/screen.h"
#include "src/frame/tev_touch.h"

engine::Ref<engine::Camera> CameraAwake::m_mainCamera;
float CameraAwake::m_deviceSize = 0;
float CameraAwake::SCREEN_WIDTH = 0;
float CameraAwake::SCREEN_HEIGHT = 0;

void CameraAwake::start() {
  auto* camera = node().getComponent<engine::Camera>();
  if (!camera) {
    engine::log::warnOnce("CameraAwake on \"" + node().path() + "\" has no Camera");
    return;
  }
  if (!m_mainCamera) {
    m_mainCamera = camera->ref<engine::Camera>();
    m_deviceSize = camera->orthographicSize;
    // Until SetScreenSize runs, the screen counts as the design, so the scale is 1; a size set
    // before this start is overwritten.
    engine::Vec2 screen = frame::ScreenPixels(&engine());
    SCREEN_WIDTH = screen.x;
    SCREEN_HEIGHT = screen.y;
    SetMainCamera();
  } else {
    SetOrthographicSize();
  }
}

void CameraAwake::SetScreenSize(float width, float height) {
  SCREEN_WIDTH = width;
  SCREEN_HEIGHT = height;
  SetMainCamera();
}

void CameraAwake::SetMainCamera() {
  engine::Camera* camera = m_mainCamera.get();
  if (!camera || SCREEN_HEIGHT <= 0) return;
  engine::Vec2 screen = frame::ScreenPixels(camera->hasNode() ? &camera->engine() : nullptr);
  float developAspect = SCREEN_WIDTH / SCREEN_HEIGHT;
  // For a 540x960 design the aspect is 0.5625. A 1080x2400 screen has 0.45, giving scale 0.8 and a
  // size 1.25 times larger; a 3:4 screen would give 1.33 and is held at 1.
  float scale = std::min((screen.x / screen.y) / developAspect, 1.0f);
  camera->orthographicSize = m_deviceSize / scale;
  TevTouch::SetCameraData(m_deviceSize, scale, developAspect, SCREEN_WIDTH, SCREEN_HEIGHT);
}

void CameraAwake::SetOrthographicSize() {
  auto* camera = node().getComponent<engine::Camera>();
  if (camera && m_mainCamera) camera->orthographicSize = m_mainCamera->orthographicSize;
}

WARDROBE_COMPONENT(CameraAwake, "CameraAwake") {}
