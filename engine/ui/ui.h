// The UI subsystem: pointer and keyboard dispatch (EventSystem) and the controls built on it.
//
//   event_system.h    hit testing, the handler interfaces, gesture state, keyboard focus
//   raycast_blocker.h RaycastBlocker (an invisible input-blocking rectangle), RectMask
//   button.h          Button
//   back_action.h     BackAction (what the back key does over a window or panel)
//   event_trigger.h   EventTrigger
//   scroll_view.h     ScrollView
//   text_input.h      TextInput
//
// Set-up: construct one EventSystem per Engine after the Input service exists; it hooks the
// frame's Input stage and provides itself as engine.service<EventSystem>(). A harness taps a
// node by sending a pointer down and up at EventSystem::screenPointOf(node).
#pragma once

#include "engine/ui/back_action.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/raycast_blocker.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_input.h"
