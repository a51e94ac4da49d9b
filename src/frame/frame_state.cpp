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
  // Each screen controller at a scene root adds its own keys.
  if (e)
    for (engine::Scene* scene : e->scenes().scenes())
      for (const auto& top : scene->roots())
        for (const auto& c : top->components())
          if (auto* screen = dynamic_cast<const ParentScene*>(c.get())) screen->DumpState(out);
  return out;
}

}  // namespace frame
