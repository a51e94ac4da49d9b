// Private to engine/ui: what the controls need from the render and text subsystems (cameras,
// images' input blocking and colour, labels), gathered in one file so the controls' headers stay
// free of component types.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Component;
class Engine;
class Node;
struct RaycastCamera;

namespace ui_bridge {

// Appends the render subsystem's screen cameras, in its drawing order; false when there are none
// (the caller then assumes one default camera).
bool renderCameras(Engine& engine, Vec2 screenSize, std::vector<RaycastCamera>& out);

// For a component of the render subsystem that can block input: sets `hit` and returns true.
// Returns false for components it does not know.
bool renderRaycast(const Component& component, Vec2 world, bool& hit);

}  // namespace ui_bridge
}  // namespace engine

namespace engine::ui_bridge {

// The colour of the render subsystem's graphic (an image) on the node, and setting it; false
// when the node has none.
bool graphicColor(Node& graphic, Color& out);
bool setGraphicColor(Node& graphic, Color color);

}  // namespace engine::ui_bridge

namespace engine::ui_bridge {

// Shows text in the text subsystem's label on the node; false without one.
// The label is switched to plain text: what was typed is shown as typed.
bool setLabelText(Node& label, const std::string& text);
// Where the caret sits before character `index` (code points) of `text` as the label on the
// node lays it out on one line: x in the label node's space (its centre is 0); false without a
// label or a text system.
bool labelCaretX(Node& label, const std::string& text, int index, float& x);
// The first node at or below `root` in tree order with a label, outside the `skip` subtree.
Node* findLabel(Node& root, const Node* skip);

}  // namespace engine::ui_bridge
