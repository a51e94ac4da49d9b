// Animation: controllers (state machines over clips, driven by named parameters) and clips that
// key properties of nodes below the controller's node. Everything here runs on the main thread.
//
// Controller file (JSON, comments allowed), e.g. assets/anim/PurposeWindow.controller.json:
//   {"parameters": [{"name": "Start", "type": "bool", "default": false},
//                   {"name": "Hantei", "type": "int"}, {"name": "Reset", "type": "trigger"}],
//    "layers": [{"name": "Base", "weight": 1, "default": "Idle",
//      "states": [{"name": "Idle"},
//                 {"name": "Open", "clip": "anim/WindowOpen.clip.json", "speed": 1, "loop": false}],
//      "transitions": [{"from": "Idle", "to": "Open", "conditions": [{"if": "Start"}]},
//                      {"from": "Open", "to": "Idle", "exitTime": 1, "duration": 0.1},
//                      {"from": "any", "to": "Idle", "conditions": [{"if": "Reset"}]}]}]}
//   A state's "clip" is a path relative to the asset folder or an inline clip object; a state
//   without a clip has the length given by "length" (seconds, default 0).
//   Conditions: {"if": P} (bool true or trigger set), {"ifNot": P} (bool false),
//   {"param": P, "equals" | "notEquals" | "greater" | "less": N} (int).
//   "exitTime" is a normalised time the source state must have reached; "duration" is the
//   cross-fade in seconds (0, the default, switches at once). A transition needs conditions, an
//   exit time or both. "from": "any" transitions are checked first and never target the
//   current state.
//
// Clip file (JSON):
//   {"length": 0.5,  // optional: the last key's time
//    "tracks": [{"path": "Window", "property": "scale",
//                "keys": [{"t": 0, "v": [0.2, 0.2]}, {"t": 0.5, "v": 1, "curve": "easeOut"}]}]}
//   "path" is relative to the controller's node ("" is the node itself). Properties: "position"
//   [x, y], "scale" [x, y] or s, "rotation" (degrees), "color" ([r, g, b, a] or "#RRGGBBAA"),
//   "alpha", "active" (true/false; always stepped). A key's "curve" shapes the segment that ends
//   at it: "linear" (default), "easeIn", "easeOut", "easeInOut", "step".
//
// Stepping (Stage::Animation, once a frame, for every enabled controller on an active node):
// per layer, first the transitions are checked against the parameters and the current state's
// normalised time as the frame's updates saw them; a transition that fires takes the triggers
// its conditions used; then time advances by the frame time times the state's speed; then the
// pose is written. So a trigger set during a frame's updates is taken by that frame's step, and
// a state that ends with an exit-time transition is seen played through (normalised time >= the
// exit time) by one frame of updates before it is left. A trigger no transition uses stays set
// until one does or ResetTrigger. One transition per layer per step; a cross-fade is not
// interrupted. Normalised time is time / length and keeps growing past 1 (for a loop, its whole
// part counts the loops); a state of length 0 reads 1. Later layers override earlier ones by
// their weight. Properties that no current state keys keep whatever value they have.
//
// A controller only runs while its node is active (so game code fires a room's triggers after
// showing the room): parameter calls on an inactive or disabled Animator are ignored, and
// becoming active again restarts every layer in its default state with the parameters at their
// defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/inspect.h"
#include "engine/core/math.h"

namespace engine {

// What clips key as "color" and "alpha" on a node: its first component that implements this,
// or else its first Image or Label (their "color" field).
class AnimatedColor {
 public:
  virtual ~AnimatedColor() = default;
  virtual Color animColor() const = 0;
  virtual void setAnimColor(Color color) = 0;
};

// The current state of one layer, as polled by game code.
struct AnimatorState {
  std::string name;
  float normalizedTime = 0;
  float length = 0;  // seconds, at speed 1
  bool loop = false;

  bool IsName(std::string_view state) const { return name == state; }
};

namespace anim {
struct Controller;
struct Binding;
struct LayerRun;
class AnimationSystem;
}  // namespace anim

// Scene type "Animator". Field: "controller" (path relative to the asset folder, e.g.
// "anim/PurposeWindow.controller.json"), loaded when the component awakes; a missing or broken
// file is one logged error and leaves an Animator without a controller (see hasController).
// Bindable methods: "SetTrigger" (text), "ResetTrigger" (text), "Play" (text: a state of layer 0).
class Animator : public Component, public Inspectable {
 public:
  Animator();
  ~Animator() override;

  std::string controller;

  // Parameters by name. An unknown name or a parameter of another type is a logged no-op (a
  // warning once per animator and name); Get of one answers false / 0.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  void SetInteger(const std::string& name, int value);
  bool GetBool(const std::string& name) const;
  int GetInteger(const std::string& name) const;

  // Jumps layer `layer` to the named state at time 0 (no cross-fade). Unknown names are
  // logged no-ops.
  void Play(const std::string& state);
  void Play(const std::string& state, int layer);

  bool hasController() const { return controller_ != nullptr; }
  int layerCount() const;
  bool hasLayer(int layer) const { return layer >= 0 && layer < layerCount(); }
  // The layer's current state (during a cross-fade: the state being left). Without a
  // controller or for a layer that does not exist: an unnamed state with normalised time 1, so
  // nothing waits forever on an animation that cannot play.
  AnimatorState GetCurrentState(int layer) const;
  // The state a cross-fade is going to, or an unnamed state when none runs.
  AnimatorState GetNextState(int layer) const;
  bool IsInTransition(int layer) const;

  // One step of `dt` seconds (the engine calls this at Stage::Animation).
  void step(float dt);

  // Tree dumps show layer 0 as "animState" and "animTime" (its normalised time).
  void inspect(nlohmann::json& out) const override;

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  int findParam(const std::string& name, int type, const char* call) const;
  bool canRun(const char* call, const std::string& name) const;
  void restart();
  void bind();
  AnimatorState stateInfo(int layer, int state, double time) const;

  std::shared_ptr<const anim::Controller> controller_;
  std::shared_ptr<anim::AnimationSystem> system_;
  std::vector<int> values_;
  std::vector<anim::LayerRun> layers_;
  // The bound tracks of every state's clip, in one block: poses_ gives each state's range
  // (indexed by the layer's firstState + state), so a step walks contiguous memory.
  std::vector<anim::Binding> bindings_;
  std::vector<std::pair<uint32_t, uint32_t>> poses_;
  std::vector<std::unique_ptr<AnimatedColor>> colourAdapters_;
  bool boundOnce_ = false;
};

}  // namespace engine
