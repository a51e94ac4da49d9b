/*
 * Looks the name up in the target's own type at run time, so the caller needs no scene header.
 */
#include "src/tools/scene_call.h"

#include "engine/core/core.h"

bool CallBound(engine::Component* target, const char* method) {
  if (!target || !target->type()) return false;
  const engine::MethodInfo* m = target->type()->findMethod(method);
  if (!m || m->arg != engine::ArgKind::None) return false;
  m->invoke(*target, {});
  return true;
}
