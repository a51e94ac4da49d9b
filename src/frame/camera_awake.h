// CameraAwake: fits the orthographic cameras to the device so the whole design area is always
// visible: a narrower screen than the design shows more height (bands above and below), a
// wider one keeps the design height (bands at the sides). The first camera that starts with
// this component (the root scene's) is the main camera; every later one copies its size.
//
// The fitting is computed when the main camera starts and when the design size is set; a
// window resized later is followed by the backend's presentation only (the framebuffer keeps
// its size), so the game's figures never change while running.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/camera_component.h"

class CameraAwake : public engine::Component {
 public:
  // The main camera; absent before the first camera started (or once it was destroyed, when
  // the next camera to start takes its place).
  static engine::Ref<engine::Camera> m_mainCamera;
  // The main camera's orthographic size from its asset (half the visible height, world units).
  static float m_deviceSize;
  // The design size; the screen's pixel size until the root object sets it.
  static float SCREEN_WIDTH;
  static float SCREEN_HEIGHT;

  // Sets the design size and fits again.
  static void SetScreenSize(float width, float height);
  // The fitting; nothing without a main camera.
  static void SetMainCamera();
  // Copies the main camera's orthographic size to this component's camera.
  void SetOrthographicSize();

 protected:
  void start() override;
};
