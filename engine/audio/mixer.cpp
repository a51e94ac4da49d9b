/*
 * Turns mixer parameters in decibels into linear group volumes and drives the playing sources once
 * a frame. On awake the first mixer opens an output, registers itself as the service and hooks
 * runFrame to Stage::Audio; onDestroy undoes this. Sources enter the list through track and leave
 * through untrack, or in runFrame once they are idle.
 */
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/audio/output.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/platform/backend.h"

namespace engine {

Status FieldCodec<MixerParameter>::read(const nlohmann::json& j, MixerParameter& out, LoadContext& ctx) {
  // Each contains test precedes its lookup because operator[] on a const json object requires the
  // key to exist.
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("group") ||
      !j["group"].is_string())
    return ctx.error("a mixer parameter is {\"name\": text, \"group\": text, \"value\": dB}");
  out.name = j["name"].get<std::string>();
  out.group = j["group"].get<std::string>();
  out.value = 0;
  if (j.contains("value")) {
    if (!j["value"].is_number()) return ctx.error("a mixer parameter's \"value\" is a number of decibels");
    out.value = j["value"].get<float>();
  }
  return {};
}

// Defined here, where audio::Output is complete, as the unique_ptr member needs.
AudioMixer::AudioMixer() = default;
AudioMixer::~AudioMixer() = default;

void AudioMixer::awake() {
  for (const MixerParameter& p : parameters)
    if (!hasGroup(p.group))
      log::error("AudioMixer on \"", node().path(), "\": parameter \"", p.name, "\" drives group \"", p.group,
                 "\", which is not in \"groups\"");
  if (AudioMixer* other = engine().service<AudioMixer>(); other && other != this) {
    log::warn("AudioMixer on \"", node().path(), "\" is ignored: the one on \"", other->node().path(),
              "\" already serves the sources");
    // An ignored mixer still gets a silent device, so output() has something to return. With
    // provided_ left false, its onDestroy does not withdraw the serving mixer.
    output_ = audio::openOutput(false);
    return;
  }
  auto* backend = engine().service<Backend>();
  output_ = audio::openOutput(backend && !backend->headless());
  engine().provide(this);
  provided_ = true;
  hook_ = engine().addHook(Stage::Audio, [this](Engine& e) { runFrame(e.deltaTime()); });
}

void AudioMixer::onDestroy() {
  if (!provided_) return;
  // The hook goes before the output, because runFrame dereferences output_.
  engine().removeHook(hook_);
  engine().provide<AudioMixer>(nullptr);
  provided_ = false;
  sources_.clear();
  output_.reset();
}

bool AudioMixer::hasGroup(const std::string& group) const {
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

bool AudioMixer::SetFloat(const std::string& name, float decibels) {
  for (MixerParameter& p : parameters)
    if (p.name == name) {
      // Only stores the value; playing voices take it up at the next runFrame. If names repeat,
      // the first entry wins.
      p.value = decibels;
      return true;
    }
  log::warnOnce("AudioMixer: SetFloat(\"" + name + "\"): no such exposed parameter");
  return false;
}

bool AudioMixer::GetFloat(const std::string& name, float& decibels) const {
  for (const MixerParameter& p : parameters)
    if (p.name == name) {
      decibels = p.value;
      return true;
    }
  return false;
}

float AudioMixer::groupVolume(const std::string& group) const {
  if (group.empty()) return 1;
  for (const MixerParameter& p : parameters)
    if (p.group == group) return std::pow(10.f, p.value / 20.f);
  if (!hasGroup(group)) log::warnOnce("AudioMixer: no output group \"" + group + "\"; it plays at full volume");
  return 1;
}

bool AudioMixer::audible() const { return output_ && output_->audible(); }
int AudioMixer::activeVoices() const { return output_ ? output_->activeCount() : 0; }

void AudioMixer::track(AudioSource* source) {
  // Listing a source twice would advance its fade twice a frame. The pointers are not owned, so a
  // source must be untracked before it is destroyed.
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioMixer::untrack(AudioSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void AudioMixer::runFrame(float dt) {
  for (AudioSource* s : sources_) {
    // The fade moves first so that applyGain uses this frame's volume. Neither call may track or
    // untrack a source, as that would invalidate the loop's iterators.
    s->advanceFade(dt);
    s->applyGain(*this);
  }
  // Sources that neither play nor fade need no attention until they play again.
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                [this](AudioSource* s) { return !s->isFading() && !output_->active(s->voice()); }),
                 sources_.end());
  // Comes after the sweep, so a voice that the silent device ends here has its source dropped on
  // the next frame.
  output_->advance(dt);
}

WARDROBE_COMPONENT(AudioMixer, "AudioMixer") {
  t.field("groups", &AudioMixer::groups);
  t.field("parameters", &AudioMixer::parameters);
}

// Sees tracked sources only; runFrame keeps a fading source listed even when its voice has ended.
bool AudioMixer::fading() const {
  return std::any_of(sources_.begin(), sources_.end(), [](const AudioSource* s) { return s->isFading(); });
}

}  // namespace engine
