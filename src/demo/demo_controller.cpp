/*
 * Handlers that write their result into a label and skip a label that is not set.
 */
#include "src/demo/demo_controller.h"

void DemoController::Count() {
  // Counted before the label is looked up, so count() is right without one.
  ++count_;
  if (auto* l = countLabel.get()) l->SetText("Taps: " + std::to_string(count_));
}

void DemoController::Pick(int item) {
  if (auto* l = pickedLabel.get()) l->SetText("Picked: item " + std::to_string(item));
}

void DemoController::Typed(std::string text) {
  // Clearing the field brings back the placeholder text.
  if (auto* l = typedLabel.get()) l->SetText(text.empty() ? "You typed: (nothing yet)" : "You typed: " + text);
}

WARDROBE_COMPONENT(DemoController, "DemoController") {
  t.field("countLabel", &DemoController::countLabel);
  t.field("pickedLabel", &DemoController::pickedLabel);
  t.field("typedLabel", &DemoController::typedLabel);
  t.method("Count", &DemoController::Count);
  t.method("Pick", &DemoController::Pick);
  t.method("Typed", &DemoController::Typed);
}
