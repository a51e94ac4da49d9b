// Story characters: TevScriptChara is the component on every character a script moves around
// (position, rotation, scale, visibility, faces, triggered animations); CeapChara adds a timed
// fade of the character's images.
//
// Expected object layout: the visual root is the object's first child (shown and hidden as a
// whole); a descendant named "face" holds the faces as children "face1", "face2", ...; an
// Animator on the object is optional. Main thread only.
#pragma once

#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/render/image_component.h"

enum CHARA_FACE : int {
  CHARA_FACE_NORMAL = 1,
  CHARA_FACE_OKORI = 2,
  CHARA_FACE_KANASIMI1 = 3,
  CHARA_FACE_HOHOEMI = 4,
  CHARA_FACE_NIRAMI = 5,
  CHARA_FACE_ODOROKI = 6,
  CHARA_FACE_NAYAMI = 7,
  CHARA_FACE_MAX = 8,
};

struct TevVec3 {
  float x = 0, y = 0, z = 0;
};

class TevScriptChara : public engine::Component {
 public:
  TevScriptChara();

  std::vector<engine::Ref<engine::Node>> m_face;  // entry i is face i + 1
  engine::Rect m_rect;
  TevVec3 m_pos, m_rot, m_scale{1, 1, 1};
  int m_animTime = 0;  // grace frames after SetAnim

  // Depth-first in child order: each child is taken by name before its own children are searched.
  static engine::Node* GetFace(engine::Node& obj);

  void SetVisible(bool visible);
  void SetX(float x);
  void SetY(float y);
  void SetRot(float r);
  void SetScale(float x, float y);
  float GetX() const { return m_pos.x; }
  float GetY() const { return m_pos.y; }
  float GetRot() const { return m_rot.z; }
  float GetScaleX() const { return m_scale.x; }
  float GetScaleY() const { return m_scale.y; }
  // Position among the siblings; negative: after all of them (drawn in front).
  void MovePos(int pos);
  // 0 shows face 1, a negative number hides every face.
  virtual void SetFace(int no);
  // Fires "Start" + no; CheckAnim reports running for the next 10 frames whatever the state,
  // so the trigger has time to move the controller before its progress is looked at.
  void SetAnim(int no);
  bool CheckAnim(int no) const;
  virtual void TextSkip() {}

 protected:
  void start() override;
  void update(float dt) override;

 private:
  void fetchRect();
  void applyPos();
  bool rectFetched_ = false;
};

class CeapChara : public TevScriptChara {
 public:
  std::vector<engine::Ref<engine::Image>> m_image;
  float m_alpha = 1;   // the fade's start, or the alpha shown when no fade runs
  float m_cAlpha = 1;  // the fade's target
  float m_alphaTime = 0;
  float m_alphaTimeMax = 0;

  // A new fade starts from the previous target, not from the alpha shown at that moment.
  void SetAlpha(float alpha, float t);
  void TextSkip() override;

 protected:
  void update(float dt) override;

 private:
  void applyAlpha(float alpha);
};
