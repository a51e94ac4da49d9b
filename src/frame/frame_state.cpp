#include "src/frame/frame_state.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "src/frame/main_scene_class.h"
#include "src/state/state_json.h"

namespace frame {

nlohmann::json StateJson(engine::Engine* e) {
  nlohmann::json out = state::GlobalStateToJson();
  engine::Node* n = e ? e->scenes().findNode("MainSceneCamera") : nullptr;
  MainSceneClass* root = n ? n->getComponent<MainSceneClass>() : nullptr;
  out["scene"] = root ? root->m_scene : "";
  out["nextScene"] = root ? root->m_nextScene : "";
  return out;
}

}  // namespace frame
