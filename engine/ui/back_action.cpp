/*
 * Forwards the back press to the bindings and registers the component.
 */
#include "engine/ui/back_action.h"

namespace engine {

bool BackAction::onBackKey() {
  onBack.invoke();
  return true;
}

WARDROBE_COMPONENT(BackAction, "BackAction") { t.field("onBack", &BackAction::onBack); }

}  // namespace engine
