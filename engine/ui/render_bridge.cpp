/*
 * Gives the UI code access to cameras, images and labels through plain nodes and components. Each
 * function looks for the concrete type it needs and returns false or null when it is absent, so
 * callers can fall back. Nothing is kept between calls.
 */
#include "engine/ui/render_bridge.h"

#include "engine/core/node.h"
#include "engine/ui/event_system.h"

#include "engine/render/camera_component.h"
#include "engine/render/image_component.h"
#include "engine/render/render_system.h"
#include "engine/text/label.h"

namespace engine::ui_bridge {

bool renderCameras(Engine& engine, Vec2 screenSize, std::vector<RaycastCamera>& out) {
  size_t before = out.size();
  for (Camera* camera : activeCameras(engine)) {
    if (camera->target() || !camera->isActiveAndEnabled())
      continue;  // draws into a texture, not the screen
    OrthoCamera view = camera->view();
    RaycastCamera c;
    c.position = view.position;
    c.orthographicSize = view.orthographicSize;
    c.screenRect = {0, 0, screenSize.x, screenSize.y};
    c.depth = camera->depth;
    c.cullingMask = static_cast<uint32_t>(camera->cullingMask);
    // A null scene lets the camera draw every loaded scene.
    c.scene = camera->allScenes ? nullptr : camera->node().scene();
    out.push_back(c);
  }
  // Compares sizes because `out` may already hold entries from the caller.
  return out.size() > before;
}

// The return value only says whether the component is an Image; `hit` carries the test result and
// stays untouched on false.
bool renderRaycast(const Component& component, Vec2 world, bool& hit) {
  auto* image = dynamic_cast<const Image*>(&component);
  if (!image) return false;
  hit = image->raycastHit(world);
  return true;
}

bool graphicColor(Node& graphic, Color& out) {
  auto* image = graphic.getComponent<Image>();
  if (!image) return false;
  out = image->color;
  return true;
}

bool setGraphicColor(Node& graphic, Color color) {
  auto* image = graphic.getComponent<Image>();
  if (!image) return false;
  image->color = color;
  return true;
}

bool setLabelText(Node& label, const std::string& text) {
  auto* l = label.getComponent<Label>();
  if (!l) return false;
  l->richText = false;  // typed text is shown as typed, never read as tags
  l->SetText(text);
  return true;
}

bool labelCaretX(Node& label, const std::string& text, int index, float& x) {
  auto* l = label.getComponent<Label>();
  if (!l) return false;
  text::LineMeasure m = l->measureLine(text);
  int n = static_cast<int>(m.chars.size());
  // An index past the end gives the right edge of the last character: x 40 with advance 12 gives
  // 52. A negative index counts as 0.
  if (index < n) {
    if (index < 0) index = 0;
    x = m.chars[index].x;
  } else if (n > 0) {
    x = m.chars[n - 1].x + m.chars[n - 1].advance;
  } else {
    // An empty line has no characters to stand on: where a first one would start.
    text::LineMeasure one = l->measureLine(" ");
    if (one.chars.empty()) return false;
    x = one.chars[0].x;
  }
  return true;
}

// Depth-first with the node before its children; a skipped node prunes its whole subtree.
Node* findLabel(Node& root, const Node* skip) {
  if (&root == skip) return nullptr;
  if (root.getComponent<Label>()) return &root;
  for (const auto& child : root.children())
    if (Node* found = findLabel(*child, skip)) return found;
  return nullptr;
}

}  // namespace engine::ui_bridge
