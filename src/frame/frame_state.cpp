/*
 * Builds the state dump from the global state, the root object's scene names and what the current
 * screen's controllers add.
 */
#include "src/frame/frame_state.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "src/frame/main_scene_class.h"
#include "src/frame/parent_scene.h"
#include "src/state/state_json.h"

namespace frame {

nlohmann::json StateJson(engine::Engine* e) {
  nlohmann::json out = state::GlobalStateToJson();
  engine::Node* n = e ? e->scenes().findNode("MainSceneCamera") : nullptr;
  MainSceneClass* root = n ? n->getComponent<MainSceneClass>() : nullptr;
  out["scene"] = root ? root->m_scene : "";
  out["nextScene"] = root ? root->m_nextScene : "";
  // Without a root object the names are empty and no screen is searched; controllers are looked
  // for on the screen's root nodes, not below them.
  if (engine::Scene* screen = root && e ? e->scenes().find(root->m_scene) : nullptr)
    for (const auto& node : screen->roots())
      if (const ParentScene* controller = node->getComponent<ParentScene>()) controller->AddStateJson(out);
  return out;
}

}  // namespace frame
