// BackAction: what the back key (Escape, the phone's back button) does while its node is the
// topmost active one that has one: it calls its "onBack" bindings, and takes the press. With no
// bindings it only takes it, so nothing below reacts (a busy indicator's backdrop).
//
// Scene type "BackAction"; field "onBack" (bindings).
#pragma once

#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/ui/event_system.h"

namespace engine {

class BackAction : public Component, public BackHandler {
 public:
  Event onBack;

  bool onBackKey() override;
};

}  // namespace engine
