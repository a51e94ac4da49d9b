// TevTouch: the fitting's figures and touch and mouse positions in the game's coordinates.
// Class-level, main thread only. Pointer ids follow the input: touches by finger id (0, 1,
// ...), mouse buttons as -1 - button (-1 the primary button).
#pragma once

#include "engine/core/math.h"

namespace engine {
class Node;
}

class TevTouch {
 public:
  TevTouch() = delete;

  // Set only by SetCameraData (the fitting).
  static float m_cameraDeviceScale;  // 0 < scale <= 1
  static float m_CameraSize;         // the main camera's asset size
  static float m_developAspect;      // design width / design height
  static float m_screenWidth;        // the design size
  static float m_screenHeight;

  static void SetCameraData(float size, float scale, float developAspect, float screenWidth,
                            float screenHeight);

  // With touches on the device: a touch began this frame; without: the primary mouse button
  // went down this frame.
  static bool IsTouch();
  // Negative ids: mouse button -1 - id is held. Others: that finger's touch exists and has not
  // ended (a cancelled touch still counts).
  static bool IsTouch(int pointerId);
  // The pointer's position in world units from the screen's lower left corner ((0, 0) for a
  // touch that does not exist).
  static engine::Vec2 GetTouchPos(int pointerId);
  // A GetTouchPos position measured from the design area's lower left corner instead.
  static engine::Vec2 ChangeScreenPos(engine::Vec2 pos);
  // The node's world position plus half the design size (the world origin is the centre of
  // the design area). ChageGamePos is the same operation under its second name.
  static engine::Vec2 ChangeGamePos(const engine::Node& obj);
  static engine::Vec2 ChageGamePos(const engine::Node& obj) { return ChangeGamePos(obj); }

 private:
  static float UnitsPerPixel(engine::Vec2 screen);
};
