// The game state as the harness dumps it: the state's own JSON plus the root object's scene
// names under "scene" and "nextScene", and the keys the loaded screen adds (AddStateJson).
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace frame {

nlohmann::json StateJson(engine::Engine* engine);

}  // namespace frame
