/*
 * Plays keyframed clips on a node and the nodes below it, with one small state machine per layer.
 * Waking loads the shared, read-only controller; enabling resets parameters and layers, resolves
 * tracks to node pointers and joins the engine-wide system, which steps every joined Animator at
 * the animation stage. A step first lets each layer pick transitions and advance its clocks, then
 * writes the poses in layer order, so later layers blend over earlier ones. Calls from game code
 * change only parameter values or a layer's run, so their effect reaches the nodes at the next
 * step.
 */
#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/anim.h"
#include "engine/anim/controller.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "engine/render/image_component.h"
#include "engine/text/label.h"

namespace engine {
namespace anim {

// Steps every running Animator of one engine at Stage::Animation. Shared by the Animators that
// use it, so it exists exactly while some Animator of that engine does.
class AnimationSystem : public std::enable_shared_from_this<AnimationSystem> {
 public:
  // The hook captures `this`, so it must be removed before the object is gone; the destructor does
  // that.
  explicit AnimationSystem(Engine& engine) : engine_(engine) {
    hook_ = engine.addHook(Stage::Animation, [this](Engine& e) { run(e.deltaTime()); });
    engine.provide(this);
  }
  ~AnimationSystem() {
    engine_.removeHook(hook_);
    // Clears the slot only while it still points here, so a system provided later is left in
    // place.
    if (engine_.service<AnimationSystem>() == this) engine_.provide<AnimationSystem>(nullptr);
  }

  // The engine is handed a raw pointer, so the returned shared_ptr is what keeps the system alive:
  // when the last Animator drops its copy, the hook goes too. shared_from_this() needs an owner to
  // exist already, which make_shared provides.
  static std::shared_ptr<AnimationSystem> of(Engine& engine) {
    if (auto* s = engine.service<AnimationSystem>()) return s->shared_from_this();
    return std::make_shared<AnimationSystem>(engine);
  }

  void add(Animator* a) {
    if (std::find(running_.begin(), running_.end(), a) == running_.end()) running_.push_back(a);
  }
  // During a walk the slot is nulled instead of erased, so the entries behind it keep their index
  // and none is skipped. An unknown pointer is ignored, which lets onDisable and onDestroy both
  // call this.
  void remove(Animator* a) {
    auto it = std::find(running_.begin(), running_.end(), a);
    if (it == running_.end()) return;
    // A clip may switch off a node holding another Animator while the list is walked.
    if (stepping_) *it = nullptr, holes_ = true;
    else running_.erase(it);
  }

 private:
  void run(float dt) {
    stepping_ = true;
    // Walks by index because add() may reallocate the vector in the middle of a step. The size is
    // read again each round, so an Animator enabled by a clip is stepped in the same pass.
    for (size_t i = 0; i < running_.size(); ++i)
      if (Animator* a = running_[i]) a->step(dt);
    stepping_ = false;
    if (holes_) running_.erase(std::remove(running_.begin(), running_.end(), nullptr), running_.end());
    holes_ = false;
  }

  // Must outlive the system, whose destructor still calls into it.
  Engine& engine_;
  int hook_ = 0;
  // Not owned; Animators take themselves out when disabled or destroyed. May hold nulls, but only
  // while stepping_ is true or until the compaction right after it.
  std::vector<Animator*> running_;
  bool stepping_ = false;
  bool holes_ = false;
};

}  // namespace anim

using namespace anim;

namespace {

// Images and labels keep their tint in a public field; clips key it through this.
class FieldColor final : public AnimatedColor {
 public:
  // The reference points into the component itself, so the adapter may be used only while that
  // component lives.
  explicit FieldColor(Color& field) : field_(field) {}
  Color animColor() const override { return field_; }
  void setAnimColor(Color c) override { field_ = c; }

 private:
  Color& field_;
};

// Gives the address of the field, not a copy, so that writePose can set alpha in place without a
// virtual call. Null means the component has no such field.
Color* tintField(Component& c) {
  if (auto* image = dynamic_cast<Image*>(&c)) return &image->color;
  if (auto* label = dynamic_cast<Label*>(&c)) return &label->color;
  return nullptr;
}

// Exit time and conditions must all pass; with no conditions the exit time alone decides. With
// exitTime 0.9, an nt of 0.85 fails before the conditions are looked at, while exactly 0.9 passes.
[[gnu::always_inline]] inline bool holds(const Transition& t, const std::vector<int>& values, float nt) {
  if (t.hasExitTime && nt < t.exitTime) return false;
  for (const Condition& c : t.conditions) {
    // Not range checked: the parser drops a transition that names an unknown parameter, and
    // restart() makes one value per parameter.
    int v = values[c.param];
    bool ok = false;
    switch (c.op) {
      case Op::If: ok = v != 0; break;
      case Op::IfNot: ok = v == 0; break;
      case Op::Equals: ok = v == c.value; break;
      case Op::NotEquals: ok = v != c.value; break;
      case Op::Greater: ok = v > c.value; break;
      case Op::Less: ok = v < c.value; break;
    }
    if (!ok) return false;
  }
  return true;
}

// The value of a track at clip time t; `cursor` remembers the segment between calls, and since
// time mostly moves forward a little per step the search from it is short. W is the property's
// width, known at compile time on the hot paths so the values stay in registers.
template <int W>
[[gnu::always_inline]] inline void evaluate(Binding& b, int width, float t, float* out) {
  const int w = W > 0 ? W : width;
  const Key* k = b.keys;
  const uint32_t n = b.keyCount;
  // The first key's value holds for a single key and for times up to that key; from the last key
  // on, the last value holds. At least one key is required, which parseTrack ensures.
  const Key* from = &k[0];
  if (n > 1 && t > k[0].t) {
    if (t >= k[n - 1].t) {
      from = &k[n - 1];
    } else {
      // The cursor is the index of the key that ends the segment, so 1 to n - 1 are valid. If time
      // went back before the segment's start, the search restarts at 1: with keys at 0, 1 and 3
      // and cursor 2, t = 2 stays at 2 but t = 0.5 starts over. The scan below needs no bound,
      // because t is before the last key here.
      uint32_t i = b.cursor < 1 || b.cursor >= n || k[b.cursor - 1].t > t ? 1 : b.cursor;
      while (k[i].t < t) ++i;
      b.cursor = i;
      const Key& lo = k[i - 1];
      const Key& hi = k[i];
      // The curve comes from the key that ends the segment. With keys 10 at 1 s and 20 at 3 s,
      // invSpan is 0.5, so t = 1.5 gives 0.25 and, if the curve leaves that as it is, a value of
      // 12.5. invSpan is set only when a key is later than the one before; otherwise the end key's
      // value is taken.
      float u = hi.invSpan > 0 ? Track::shape(hi.curve, (t - lo.t) * hi.invSpan) : 1.f;
      for (int j = 0; j < w; ++j) out[j] = lo.v[j] + (hi.v[j] - lo.v[j]) * u;
      return;
    }
  }
  for (int j = 0; j < w; ++j) out[j] = from->v[j];
}

// Writes bound tracks at clip time t, blended over what the nodes hold by `weight`.
void writePose(Binding* begin, Binding* end, float t, float weight) {
  for (Binding* it = begin; it != end; ++it) {
    Binding& b = *it;
    // The node may have been destroyed since bind(), so this must come before any use of the raw
    // b.node.
    if (b.alive.expired()) continue;
    const Property& p = *b.property;
    // The current value already includes what earlier layers, or the state being faded out, wrote
    // in this step. A held 10, a clip value of 20 and weight 0.25 give 12.5.
    if (weight < 1) {
      float v[4], cur[4];
      evaluate<0>(b, p.width, t, v);
      p.read(*b.node, b.colour, cur);
      for (int k = 0; k < p.width; ++k) v[k] = cur[k] + (v[k] - cur[k]) * weight;
      p.write(*b.node, b.colour, v);
      continue;
    }
    // At full weight the old value does not matter, so the common kinds are written straight to
    // the node, skipping the read and the function pointers. Colour and active go through the
    // table in the default case.
    switch (p.kind) {
      case PropertyKind::Position: {
        float v[2];
        evaluate<2>(b, 2, t, v);
        b.node->position = {v[0], v[1]};
        break;
      }
      case PropertyKind::Scale: {
        float v[2];
        evaluate<2>(b, 2, t, v);
        b.node->scale = {v[0], v[1]};
        break;
      }
      case PropertyKind::Rotation: {
        float v[1];
        evaluate<1>(b, 1, t, v);
        b.node->rotation = v[0];
        break;
      }
      case PropertyKind::Alpha: {
        float v[1];
        evaluate<1>(b, 1, t, v);
        if (b.tint) {
          b.tint->a = v[0];
        } else {
          Color c = b.colour->animColor();
          if (c.a != v[0]) c.a = v[0], b.colour->setAnimColor(c);
        }
        break;
      }
      default: {
        float v[4];
        evaluate<0>(b, p.width, t, v);
        p.write(*b.node, b.colour, v);
      }
    }
  }
}

// Picks a transition first, then moves the clocks. While a fade runs no transition is looked for,
// so a fade cannot be cut short by another one, and a trigger set meanwhile waits in `values`
// until the fade is over.
void stepLayer(const Controller& controller, const Layer& layer, LayerRun& run, std::vector<int>& values, float dt) {
  if (run.next < 0) {
    const State& current = layer.states[run.state];
    // Transitions are judged on the time reached by the previous step, before dt is added.
    float nt = normalizedTime(current, run.time);
    const Transition* fired = nullptr;
    // These go before the state's own transitions, and within each list the first match wins, so
    // order in the file is priority. Skipping the current state keeps a lasting condition from
    // restarting it at every step.
    for (const Transition& t : layer.anyState)
      if (t.to != run.state && holds(t, values, nt)) { fired = &t; break; }
    if (!fired)
      for (const Transition& t : current.transitions)
        if (holds(t, values, nt)) { fired = &t; break; }
    if (fired) {
      // Firing uses up the triggers it tested. Layers share `values` and step in order, so a
      // trigger taken by layer 0 is already 0 when layer 1 looks at it in the same step.
      for (const Condition& c : fired->conditions)
        if (controller.params[c.param].type == kTrigger) values[c.param] = 0;
      // No duration means a hard cut. Handling it here also keeps applyLayer from dividing by a
      // zero fadeDuration.
      if (fired->duration <= 0) {
        run.state = fired->to;
        run.time = 0;
      } else {
        run.next = fired->to;
        run.nextTime = 0;
        run.fadeElapsed = 0;
        run.fadeDuration = fired->duration;
      }
    }
  }
  // Comes after the choice above, so a state entered by a cut already advances by this dt.
  run.time += double(dt) * layer.states[run.state].speed;
  if (run.next >= 0) {
    run.nextTime += double(dt) * layer.states[run.next].speed;
    run.fadeElapsed += dt;
    // With a fade of 0.5 s and steps of 0.25 s, the first step ends half faded and the second
    // completes it. The new state keeps the time it played during the fade, so its motion does not
    // jump back.
    if (run.fadeElapsed >= run.fadeDuration) {
      run.state = run.next;
      run.time = run.nextTime;
      run.next = -1;
    }
  }
}

// `poses` holds, per state of the layer, where its bindings begin and end.
void applyLayer(const Layer& layer, const LayerRun& run, Binding* bindings, const std::pair<uint32_t, uint32_t>* poses) {
  // A layer without weight still runs its state machine; it just writes nothing.
  if (layer.weight <= 0) return;
  auto [b0, e0] = poses[run.state];
  writePose(bindings + b0, bindings + e0, clipTime(layer.states[run.state], run.time), layer.weight);
  if (run.next >= 0) {
    // The incoming state is blended over what the outgoing one has just written, so the order of
    // the two writes matters. At layer weight 1, 0.1 s into a 0.4 s fade, w is 0.25: 10 going to
    // 20 shows 12.5.
    float w = layer.weight * std::min(1.f, run.fadeElapsed / run.fadeDuration);
    auto [b1, e1] = poses[run.next];
    writePose(bindings + b1, bindings + e1, clipTime(layer.states[run.next], run.nextTime), w);
  }
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

// On failure controller_ stays null, which the other methods take as "do nothing" or answer with
// defaults.
void Animator::awake() {
  if (controller.empty()) {
    log::error("Animator on \"", node().path(), "\": no controller file is set");
    return;
  }
  auto loaded = loadController(engine().assetDir(), controller);
  if (!loaded) {
    log::error("Animator on \"", node().path(), "\": ", loaded.error().message);
    return;
  }
  controller_ = loaded.value();
  system_ = AnimationSystem::of(engine());
  // Sizes values_ and layers_ at once, so the getters have something to index even before the
  // first onEnable.
  restart();
}

// Every enabling starts over from the default states and parameter values, and binds again because
// the nodes below may have changed. Joining the system comes last, since a walk in progress may
// step this Animator right away and needs its bindings.
void Animator::onEnable() {
  if (!controller_) return;
  restart();
  bind();
  system_->add(this);
}

void Animator::onDisable() {
  if (system_) system_->remove(this);
}

void Animator::onDestroy() {
  if (system_) system_->remove(this);
  system_.reset();
}

// Needs controller_ to be set. Values run parallel to the controller's parameters, so an index
// from findParam() fits both.
void Animator::restart() {
  values_.clear();
  for (const Param& p : controller_->params) values_.push_back(p.type == kTrigger ? 0 : p.defaultValue);
  layers_.assign(controller_->layers.size(), LayerRun{});
  for (size_t i = 0; i < layers_.size(); ++i) layers_[i].state = controller_->layers[i].defaultState;
}

// Flattens the tracks of all states into bindings_, and adds exactly one range per state to
// poses_, in layer and state order. Layer::firstState relies on that: after a layer of 3 states,
// state 1 of the next layer is poses_[4].
void Animator::bind() {
  // Broken tracks are reported on the first bind only, so switching a node off and on does not
  // repeat the errors.
  bool report = !boundOnce_;
  boundOnce_ = true;
  bindings_.clear();
  poses_.clear();
  colourAdapters_.clear();
  for (size_t li = 0; li < controller_->layers.size(); ++li) {
    const Layer& layer = controller_->layers[li];
    for (size_t si = 0; si < layer.states.size(); ++si) {
      const State& state = layer.states[si];
      auto begin = static_cast<uint32_t>(bindings_.size());
      if (!state.clip) {
        // The empty range keeps the later states at their expected index.
        poses_.emplace_back(begin, begin);
        continue;
      }
      for (const Track& track : state.clip->tracks) {
        Node* target = track.path.empty() ? &node() : node().findChild(track.path);
        AnimatedColor* colour = nullptr;
        Color* tint = nullptr;
        if (target && track.property->colour) {
          for (const auto& c : target->components()) {
            // The first component that can show a colour wins. One that implements AnimatedColor
            // itself is preferred to its bare field.
            if ((colour = dynamic_cast<AnimatedColor*>(c.get()))) break;
            if ((tint = tintField(*c))) {
              // Held by unique_ptr so that the adapter's address, kept in the binding, survives
              // growth of the vector.
              colourAdapters_.push_back(std::make_unique<FieldColor>(*tint));
              colour = colourAdapters_.back().get();
              break;
            }
          }
        }
        if (!target || (track.property->colour && !colour)) {
          if (report)
            log::error("Animator on \"", node().path(), "\": clip ", state.clip->name, " keys ", track.property->name,
                       " of \"", track.path, "\", ",
                       target ? "which shows no colour" : "which is not a node below it", "; the track is skipped");
          continue;
        }
        // The key pointer leads into the clip, which controller_ keeps alive. The cursor starts at
        // 0, which evaluate() treats as no segment yet.
        bindings_.push_back(Binding{track.keys.data(), static_cast<uint32_t>(track.keys.size()), 0, track.property,
                                    target, colour, tint, target->weak_from_this()});
      }
      poses_.emplace_back(begin, static_cast<uint32_t>(bindings_.size()));
    }
  }
}

void Animator::step(float dt) {
  if (!controller_) return;
  const auto& layers = controller_->layers;
  // All layers decide before any pose is written, so switching nodes on or off while writing
  // cannot affect this step's choices.
  for (size_t i = 0; i < layers_.size(); ++i) stepLayer(*controller_, layers[i], layers_[i], values_, dt);
  for (size_t i = 0; i < layers_.size(); ++i)
    applyLayer(layers[i], layers_[i], bindings_.data(), poses_.data() + layers[i].firstState);
}

// Changes are refused while inactive; they would be lost anyway, as onEnable resets everything.
bool Animator::canRun(const char* call, const std::string& name) const {
  if (!controller_) return false;
  if (!isActiveAndEnabled()) {
    log::debug("Animator on \"", node().path(), "\": ", call, "(\"", name, "\") ignored while inactive");
    return false;
  }
  return true;
}

// Returns an index into values_, or -1 after a warning. The type must match exactly, so reading a
// bool with GetInteger yields the default 0.
int Animator::findParam(const std::string& name, int type, const char* call) const {
  if (!controller_) return -1;
  int i = controller_->findParam(name);
  if (i >= 0 && controller_->params[i].type == type) return i;
  // Indexed by `type`, so the order must follow the values of kBool, kInt and kTrigger.
  static constexpr const char* kTypeNames[] = {"bool", "int", "trigger"};
  log::warnOnce("Animator on \"" + node().path() + "\": " + call + "(\"" + name + "\"): " + controller_->file +
                (i < 0 ? " has no such parameter" : " declares it as another type than " + std::string(kTypeNames[type])) +
                "; ignored");
  return -1;
}

// The trigger stays set until a transition that tests it fires, it is reset, or the Animator
// restarts. Setting it twice before that counts once.
void Animator::SetTrigger(const std::string& name) {
  if (!canRun("SetTrigger", name)) return;
  if (int i = findParam(name, kTrigger, "SetTrigger"); i >= 0) values_[i] = 1;
}

void Animator::ResetTrigger(const std::string& name) {
  if (!canRun("ResetTrigger", name)) return;
  if (int i = findParam(name, kTrigger, "ResetTrigger"); i >= 0) values_[i] = 0;
}

void Animator::SetBool(const std::string& name, bool value) {
  if (!canRun("SetBool", name)) return;
  if (int i = findParam(name, kBool, "SetBool"); i >= 0) values_[i] = value;
}

void Animator::SetInteger(const std::string& name, int value) {
  if (!canRun("SetInteger", name)) return;
  if (int i = findParam(name, kInt, "SetInteger"); i >= 0) values_[i] = value;
}

// Getters skip canRun(), so they also answer while the Animator is inactive.
bool Animator::GetBool(const std::string& name) const {
  int i = findParam(name, kBool, "GetBool");
  return i >= 0 && values_[i] != 0;
}

int Animator::GetInteger(const std::string& name) const {
  int i = findParam(name, kInt, "GetInteger");
  return i >= 0 ? values_[i] : 0;
}

void Animator::Play(const std::string& state) { Play(state, 0); }

// Cuts to the state at time 0 and drops a running fade, even if that state is already playing.
void Animator::Play(const std::string& state, int layer) {
  if (!canRun("Play", state)) return;
  int s = hasLayer(layer) ? controller_->layers[layer].findState(state) : -1;
  if (s < 0) {
    log::warnOnce("Animator on \"" + node().path() + "\": Play(\"" + state + "\", " + std::to_string(layer) +
                  "): no such state in " + controller_->file);
    return;
  }
  layers_[layer] = LayerRun{};
  layers_[layer].state = s;
}

int Animator::layerCount() const { return controller_ ? static_cast<int>(controller_->layers.size()) : 0; }

// Does no range checks; the callers make sure that layer and state exist.
AnimatorState Animator::stateInfo(int layer, int state, double time) const {
  const State& s = controller_->layers[layer].states[state];
  return AnimatorState{s.name, normalizedTime(s, time), s.length, s.loop};
}

AnimatorState Animator::GetCurrentState(int layer) const {
  // Time 1 makes a missing layer look finished, so code waiting for the end of a state does not
  // wait forever.
  if (!hasLayer(layer)) return AnimatorState{"", 1, 0, false};
  return stateInfo(layer, layers_[layer].state, layers_[layer].time);
}

AnimatorState Animator::GetNextState(int layer) const {
  if (!IsInTransition(layer)) return AnimatorState{"", 0, 0, false};
  return stateInfo(layer, layers_[layer].next, layers_[layer].nextTime);
}

bool Animator::IsInTransition(int layer) const { return hasLayer(layer) && layers_[layer].next >= 0; }

void Animator::inspect(nlohmann::json& out) const {
  if (!hasController()) return;
  AnimatorState s = GetCurrentState(0);
  out["animState"] = s.name;
  out["animTime"] = s.normalizedTime;
}

WARDROBE_COMPONENT(Animator, "Animator") {
  t.field("controller", &Animator::controller);
  t.method("SetTrigger", &Animator::SetTrigger);
  t.method("ResetTrigger", &Animator::ResetTrigger);
  // Play is overloaded, so the cast is needed to pick the version without a layer.
  t.method("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play));
}

}  // namespace engine
