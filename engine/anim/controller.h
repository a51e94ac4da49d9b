// Private to engine/anim: the parsed forms of controller and clip files, and what an Animator
// binds them to. The file formats are documented in anim.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"
#include "engine/core/result.h"

namespace engine {
class Node;
class AnimatedColor;
}  // namespace engine

namespace engine::anim {

// ---------------------------------------------------------------------------------------------
// Clips

enum class Curve : uint8_t { Linear, EaseIn, EaseOut, EaseInOut, Step };

enum class PropertyKind : uint8_t { Position, Scale, Rotation, Color, Alpha, Active };

// A keyed property: how many floats it has and how it is read from and written to a node.
struct Property {
  const char* name;
  PropertyKind kind;
  int width;
  bool colour;  // goes through AnimatedColor
  void (*read)(const Node& node, const AnimatedColor* colour, float* out);
  void (*write)(Node& node, AnimatedColor* colour, const float* in);
};
const Property* findProperty(const std::string& name);

struct Key {
  float t = 0;
  float v[4] = {0, 0, 0, 0};
  Curve curve = Curve::Linear;
  float invSpan = 0;  // 1 / (t - previous key's t), 0 for the first key or a zero span
};

struct Track {
  std::string path;
  const Property* property = nullptr;
  std::vector<Key> keys;  // sorted by time, at least one

  // 0..1 through a segment shaped by the curve of the key that ends it.
  static float shape(Curve curve, float u) {
    switch (curve) {
      case Curve::Linear: return u;
      case Curve::EaseIn: return u * u;
      case Curve::EaseOut: return u * (2 - u);
      case Curve::EaseInOut: return u * u * (3 - 2 * u);
      case Curve::Step: return u >= 1 ? 1.f : 0.f;
    }
    return u;
  }
};

struct Clip {
  std::string name;
  float length = 0;
  std::vector<Track> tracks;
};

Result<std::shared_ptr<const Clip>> parseClip(const nlohmann::json& doc, const std::string& name);
// Reads a clip file (cached by path for the run).
Result<std::shared_ptr<const Clip>> loadClip(const std::filesystem::path& assetDir, const std::string& file);

// ---------------------------------------------------------------------------------------------
// Controllers

enum ParamType : int { kBool = 0, kInt = 1, kTrigger = 2 };

struct Param {
  std::string name;
  ParamType type = kBool;
  int defaultValue = 0;
};

enum class Op : uint8_t { If, IfNot, Equals, NotEquals, Greater, Less };

struct Condition {
  int param = 0;
  Op op = Op::If;
  int value = 0;
};

struct Transition {
  int to = 0;
  std::vector<Condition> conditions;
  bool hasExitTime = false;
  float exitTime = 0;
  float duration = 0;  // seconds
};

struct State {
  std::string name;
  std::shared_ptr<const Clip> clip;
  float length = 0;
  double invLength = 0;  // 1 / length, 0 for a state of length 0
  float speed = 1;
  bool loop = false;
  std::vector<Transition> transitions;
};

struct Layer {
  std::string name;
  float weight = 1;
  int defaultState = 0;
  uint32_t firstState = 0;  // index of states[0] over all layers' states, in layer order
  std::vector<State> states;
  std::vector<Transition> anyState;

  int findState(const std::string& name) const;
};

struct Controller {
  std::string file;
  std::vector<Param> params;
  std::vector<Layer> layers;

  int findParam(const std::string& name) const;
};

// Parses a controller document; clip paths are read from `assetDir`. A transition naming an
// unknown parameter is dropped with a logged error (the rest of the controller works); an
// unknown state, property or a malformed document is an error naming the file and the place.
Result<std::shared_ptr<const Controller>> parseController(const nlohmann::json& doc, const std::string& file,
                                                          const std::filesystem::path& assetDir);
// Reads a controller file (cached by path for the run).
Result<std::shared_ptr<const Controller>> loadController(const std::filesystem::path& assetDir,
                                                         const std::string& file);

// ---------------------------------------------------------------------------------------------
// Run-time state of an Animator

// One track of one state's clip bound to a node. The node is checked through `alive` before
// every write, so a target destroyed at run time is skipped.
struct Binding {
  const Key* keys = nullptr;  // the track's, copied out so a step touches one record
  uint32_t keyCount = 0;
  uint32_t cursor = 0;
  const Property* property = nullptr;
  Node* node = nullptr;
  AnimatedColor* colour = nullptr;
  Color* tint = nullptr;  // an Image's or Label's colour field, written directly
  std::weak_ptr<Node> alive;
};

struct LayerRun {
  int state = 0;
  double time = 0;
  int next = -1;  // cross-fade target, -1 for none
  double nextTime = 0;
  float fadeElapsed = 0;
  float fadeDuration = 0;
};

// Seconds of clip time for a state at `time` (>= 0) seconds since it was entered.
inline float clipTime(const State& state, double time) {
  if (state.length <= 0 || time <= 0) return 0;
  if (!state.loop) return static_cast<float>(time < state.length ? time : state.length);
  double loops = static_cast<double>(static_cast<int64_t>(time * state.invLength));
  return static_cast<float>(time - loops * state.length);
}
inline float normalizedTime(const State& state, double time) {
  return state.length <= 0 ? 1.f : static_cast<float>(time * state.invLength);
}

}  // namespace engine::anim
