#include "engine/ui/render_bridge.h"

#include "engine/ui/event_system.h"

namespace engine::ui_bridge {

bool renderCameras(Engine&, Vec2, std::vector<RaycastCamera>&) { return false; }

bool renderRaycast(const Component&, Vec2, bool&) { return false; }

}  // namespace engine::ui_bridge

namespace engine::ui_bridge {

bool setGraphicColor(Node&, Color) { return false; }

}  // namespace engine::ui_bridge

namespace engine::ui_bridge {

bool setLabelText(Node&, const std::string&) { return false; }

}  // namespace engine::ui_bridge
