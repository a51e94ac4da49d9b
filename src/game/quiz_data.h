// QuizData: the room controller. Holds the rooms (its children, room n the n-th), shows exactly
// one and moves between them when an arrow is tapped. Only the scene's ChangeBG checks the
// story triggers; the arrows and the start-up room do not.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class GameMainScene;
class QuizBG;

class QuizData : public engine::Component {
 public:
  std::vector<engine::Ref<QuizBG>> m_bgList;
  engine::Ref<GameMainScene> m_scene;
  int m_bgNo = 0;
  // The rooms shown last, newest first: they keep their pictures (the room pictures load when a
  // room is first drawn), the ones that fall out of this list let theirs go.
  std::vector<int> m_recent;
  static constexpr size_t kWarmRooms = 6;

  void SetScene(GameMainScene& scene);
  int GetBgNo() const { return m_bgNo; }
  QuizBG* GetBG() const;
  // Shows room no (1 .. rooms); numbers outside are refused with a log line.
  void ChangeBG(int no);
  void OnLRButtonClick(bool left);
  void OnBackButtonClick();

 protected:
  // Hides every room before the first frame draws them: a room wakes, and reads its pictures,
  // when it is first shown.
  void awake() override;
  void start() override { BuildList(); }
  void onDestroy() override;

 private:
  void BuildList();
  void Go(int no);
  void KeepRecent(int no);
};
