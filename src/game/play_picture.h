// PlayPicture: a node that holds one picture per play and shows the current play's each time
// it is shown (a lock mark whose lock differs between the first and the second play). A play
// without a picture shows nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"

class PlayPicture : public engine::Component {
 public:
  engine::Ref<engine::Node> m_first;   // before FLAG_ID_CLEAR
  engine::Ref<engine::Node> m_second;  // after it

 protected:
  void onEnable() override;
};
