// The engine demo shown until the game's own scenes exist: counts taps on a button, shows the
// item picked in a scroll list and echoes what is typed into a text field.
#pragma once

#include <string>

#include "engine/core/core.h"
#include "engine/text/label.h"

class DemoController : public engine::Component {
 public:
  engine::Ref<engine::Label> countLabel;
  engine::Ref<engine::Label> pickedLabel;
  engine::Ref<engine::Label> typedLabel;

  void Count();
  void Pick(int item);
  void Typed(std::string text);

  int count() const { return count_; }

 private:
  int count_ = 0;
};
