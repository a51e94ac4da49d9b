// The engine core: nodes, components, the component type registry, scenes and prefabs from
// JSON files, the scene manager, background work and the frame loop. See each header for what
// it promises; everything here runs on the main thread unless a header says otherwise.
#pragma once

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/file.h"
#include "engine/core/inspect.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/result.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/types.h"
#include "engine/core/work_queue.h"
