/*
 * Turns JSON controllers and clips into read-only objects that Animators can share, and holds the
 * table of properties a track may key. A controller is parsed from parameters to layers, and in
 * each layer from states to transitions, because names become indexes on the way and must already
 * be known. Clips are read from their own file or from inside a state, down to single keys. The
 * first error stops the parse and travels up with file and place, and successful loads are kept by
 * path. The checks made here are what lets the playing code index keys, states and parameters
 * without testing them again.
 */
#include "engine/anim/controller.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/anim/anim.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/types.h"

namespace engine::anim {
namespace {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Properties

void readPosition(const Node& n, const AnimatedColor*, float* o) { o[0] = n.position.x; o[1] = n.position.y; }
void writePosition(Node& n, AnimatedColor*, const float* v) { n.position = {v[0], v[1]}; }
void readScale(const Node& n, const AnimatedColor*, float* o) { o[0] = n.scale.x; o[1] = n.scale.y; }
void writeScale(Node& n, AnimatedColor*, const float* v) { n.scale = {v[0], v[1]}; }
void readRotation(const Node& n, const AnimatedColor*, float* o) { o[0] = n.rotation; }
void writeRotation(Node& n, AnimatedColor*, const float* v) { n.rotation = v[0]; }
void readActive(const Node& n, const AnimatedColor*, float* o) { o[0] = n.activeSelf() ? 1.f : 0.f; }
void writeActive(Node& n, AnimatedColor*, const float* v) {
  bool on = v[0] >= 0.5f;
  if (n.activeSelf() != on) n.setActive(on);
}
// Needs a non-null `c`, as do the other colour functions; bind() skips colour tracks for which it
// finds none.
void readColor(const Node&, const AnimatedColor* c, float* o) {
  Color k = c->animColor();
  o[0] = k.r; o[1] = k.g; o[2] = k.b; o[3] = k.a;
}
void writeColor(Node&, AnimatedColor* c, const float* v) { c->setAnimColor({v[0], v[1], v[2], v[3]}); }
void readAlpha(const Node&, const AnimatedColor* c, float* o) { o[0] = c->animColor().a; }
// Alpha is only part of the colour, so the other channels are read first and written back
// unchanged.
void writeAlpha(Node&, AnimatedColor* c, const float* v) {
  Color k = c->animColor();
  if (k.a == v[0]) return;
  k.a = v[0];
  c->setAnimColor(k);
}

// The number is how many floats a value has, and the flag makes bind() look for a component with a
// colour. Widths must not exceed 4, the size of the buffers in writePose, and must match the fixed
// widths it uses for the common kinds. Tracks keep pointers to these entries.
constexpr Property kProperties[] = {
    {"position", PropertyKind::Position, 2, false, readPosition, writePosition},
    {"scale", PropertyKind::Scale, 2, false, readScale, writeScale},
    {"rotation", PropertyKind::Rotation, 1, false, readRotation, writeRotation},
    {"color", PropertyKind::Color, 4, true, readColor, writeColor},
    {"alpha", PropertyKind::Alpha, 1, true, readAlpha, writeAlpha},
    {"active", PropertyKind::Active, 1, false, readActive, writeActive},
};

struct CurveName {
  const char* name;
  Curve curve;
};
// Names are compared exactly, so case matters.
constexpr CurveName kCurves[] = {{"linear", Curve::Linear}, {"easeIn", Curve::EaseIn}, {"easeOut", Curve::EaseOut},
                                 {"easeInOut", Curve::EaseInOut}, {"step", Curve::Step}};

// ---------------------------------------------------------------------------------------------
// Parsing

struct Where {
  // A reference, so the string must outlive the Where; the parse functions pass their own name
  // argument, which lasts for the whole parse.
  const std::string& file;
  std::string place;
  // Leaves out an empty place: with file a.json and place "track 2" the message starts "a.json:
  // track 2: ", and with no place just "a.json: ".
  Error error(const std::string& what) const {
    return Error{file + ": " + (place.empty() ? "" : place + ": ") + what};
  }
};

// Fills as many floats of key.v as the property is wide. What JSON is accepted depends on the
// property, so the caller must have resolved that first.
Status readValue(const json& j, const Property& p, Key& key, const Where& at) {
  if (p.width == 4) {
    Color c;
    LoadContext ctx(at.file);
    if (Status s = FieldCodec<Color>::read(j, c, ctx); !s) return at.error("\"v\" must be a colour");
    key.v[0] = c.r; key.v[1] = c.g; key.v[2] = c.b; key.v[3] = c.a;
    return {};
  }
  // Must come before the number test below, which would otherwise accept a plain number for this
  // one-float property.
  if (std::string(p.name) == "active") {
    if (!j.is_boolean()) return at.error("\"v\" must be true or false");
    key.v[0] = j.get<bool>() ? 1.f : 0.f;
    // On and off have nothing in between, so the curve is fixed here, and parseTrack then ignores
    // any "curve" given for the key.
    key.curve = Curve::Step;
    return {};
  }
  if (p.width == 2 && j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    key.v[0] = j[0].get<float>();
    key.v[1] = j[1].get<float>();
    return {};
  }
  // A single number is a uniform scale: 2 becomes (2, 2). For one-float properties the second slot
  // is filled too but not read. Position has no such short form and needs both numbers.
  if (j.is_number() && (p.width == 1 || std::string(p.name) == "scale")) {
    key.v[0] = key.v[1] = j.get<float>();
    return {};
  }
  return at.error(std::string("\"v\" does not fit the property \"") + p.name + "\"");
}

// `at` is taken by value because the path and property are added to it for the messages about
// keys.
Status parseTrack(const json& j, Track& track, Where at) {
  if (!j.is_object()) return at.error("a track must be an object");
  track.path = j.value("path", std::string());
  std::string prop = j.value("property", std::string());
  track.property = findProperty(prop);
  if (!track.property) return at.error("unknown property \"" + prop + "\"");
  at.place += " (\"" + track.path + "\" " + prop + ")";
  const json* keys = j.contains("keys") ? &j["keys"] : nullptr;
  // An empty list must be refused: evaluate() reads the first key, and parseClip the last one,
  // without asking.
  if (!keys || !keys->is_array() || keys->empty()) return at.error("\"keys\" must be a non-empty array");
  for (size_t i = 0; i < keys->size(); ++i) {
    const json& k = (*keys)[i];
    Where kat{at.file, at.place + " key " + std::to_string(i)};
    if (!k.is_object() || !k.contains("t") || !k["t"].is_number() || !k.contains("v"))
      return kat.error("a key needs \"t\" (seconds) and \"v\"");
    Key key;
    key.t = k["t"].get<float>();
    if (Status s = readValue(k["v"], *track.property, key, kat); !s) return s;
    if (k.contains("curve") && key.curve != Curve::Step) {
      std::string name = k["curve"].is_string() ? k["curve"].get<std::string>() : "";
      auto it = std::find_if(std::begin(kCurves), std::end(kCurves), [&](const CurveName& c) { return name == c.name; });
      if (it == std::end(kCurves)) return kat.error("unknown curve \"" + name + "\"");
      key.curve = it->curve;
    }
    // Equal times are allowed and make the value jump, since the segment between two such keys has
    // no length. Going backwards is refused because evaluate() searches forward through sorted
    // keys.
    if (!track.keys.empty() && key.t < track.keys.back().t) return kat.error("keys must be in time order");
    // Saves a division per step: keys at 1.0 and 1.25 s give 4. The first key, and a key at the
    // same time as its predecessor, are left out, which avoids dividing by zero.
    if (!track.keys.empty() && key.t > track.keys.back().t) key.invSpan = 1 / (key.t - track.keys.back().t);
    track.keys.push_back(key);
  }
  return {};
}

// Has three outcomes: an error that fails the whole controller, a filled condition, or success
// with `unknown` set. The flag is only ever raised here, so the caller must clear it once per
// transition.
Status parseCondition(const json& j, const Controller& c, Condition& out, const Where& at, bool& unknown) {
  if (!j.is_object()) return at.error("a condition must be an object");
  std::string name;
  // A name that is not a string becomes empty. No parameter can have an empty name, so it ends up
  // as an unknown parameter below.
  if (j.contains("if")) out.op = Op::If, name = j["if"].is_string() ? j["if"].get<std::string>() : "";
  else if (j.contains("ifNot")) out.op = Op::IfNot, name = j["ifNot"].is_string() ? j["ifNot"].get<std::string>() : "";
  else {
    static constexpr std::pair<const char*, Op> kOps[] = {
        {"equals", Op::Equals}, {"notEquals", Op::NotEquals}, {"greater", Op::Greater}, {"less", Op::Less}};
    name = j.value("param", std::string());
    bool found = false;
    // A condition holds a single comparison. A range takes two conditions on one transition:
    // greater 2 and less 5 together pass for 3 and 4.
    for (auto [key, op] : kOps) {
      if (!j.contains(key)) continue;
      if (!j[key].is_number_integer()) return at.error(std::string("\"") + key + "\" needs a whole number");
      out.op = op;
      out.value = j[key].get<int>();
      found = true;
    }
    if (!found) return at.error("a condition needs \"if\", \"ifNot\" or \"param\" with a comparison");
  }
  out.param = c.findParam(name);
  // A missing parameter costs only this transition, not the controller, so it is logged and
  // flagged instead of returned as an error.
  if (out.param < 0) {
    log::error(at.file, ": ", at.place, ": no parameter \"", name, "\"; the transition is dropped");
    unknown = true;
    return {};
  }
  ParamType type = c.params[out.param].type;
  bool intOp = out.op != Op::If && out.op != Op::IfNot;
  // Comparisons need an int, "if" takes a bool or a trigger, and "ifNot" a bool only. For "ifNot"
  // on a trigger the first test finds no mismatch, as neither side concerns ints, and the second
  // one refuses it.
  if (intOp != (type == kInt) || (out.op == Op::IfNot && type == kTrigger))
    return at.error("the condition does not fit the type of parameter \"" + name + "\"");
  return {};
}

// Entries own their clip and are not dropped here, so a file changed on disk after loading is not
// read again. There is no lock, so loads must not overlap between threads; the same goes for the
// controller cache.
std::map<std::string, std::shared_ptr<const Clip>>& clipCache() {
  static std::map<std::string, std::shared_ptr<const Clip>> cache;
  return cache;
}
std::map<std::string, std::shared_ptr<const Controller>>& controllerCache() {
  static std::map<std::string, std::shared_ptr<const Controller>> cache;
  return cache;
}

Result<json> readJson(const std::filesystem::path& path, const std::string& name) {
  auto text = readTextFile(path);
  if (!text) return text.error();
  return parseJsonFile(text.value(), name);
}

}  // namespace

// The result points into a static table, so tracks and bindings can keep it without owning it.
const Property* findProperty(const std::string& name) {
  for (const Property& p : kProperties)
    if (name == p.name) return &p;
  return nullptr;
}

Result<std::shared_ptr<const Clip>> parseClip(const json& doc, const std::string& name) {
  Where at{name, ""};
  if (!doc.is_object() || !doc.contains("tracks") || !doc["tracks"].is_array())
    return at.error("a clip needs \"tracks\" (an array)");
  auto clip = std::make_shared<Clip>();
  clip->name = name;
  float last = 0;
  for (size_t i = 0; i < doc["tracks"].size(); ++i) {
    Track track;
    if (Status s = parseTrack(doc["tracks"][i], track, Where{name, "track " + std::to_string(i)}); !s)
      return s.error();
    // keys.back() is valid because parseTrack does not succeed without a key.
    last = std::max(last, track.keys.back().t);
    clip->tracks.push_back(std::move(track));
  }
  clip->length = last;
  if (doc.contains("length")) {
    if (!doc["length"].is_number() || doc["length"].get<float>() < 0)
      return at.error("\"length\" must be a number of seconds");
    clip->length = doc["length"].get<float>();
  }
  return std::shared_ptr<const Clip>(std::move(clip));
}

Result<std::shared_ptr<const Clip>> loadClip(const std::filesystem::path& assetDir, const std::string& file) {
  auto& cache = clipCache();
  // Normalized, so that "a/../walk.json" and "walk.json" share one entry.
  std::string key = (assetDir / file).lexically_normal().string();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto doc = readJson(assetDir / file, file);
  if (!doc) return doc.error();
  auto clip = parseClip(doc.value(), file);
  // Failures are not kept, so the next request tries the file again.
  if (clip) cache[key] = clip.value();
  return clip;
}

// Names are unique within a layer, since the parser refuses doubles, so the first match is the
// only one.
int Layer::findState(const std::string& state) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == state) return static_cast<int>(i);
  return -1;
}

// Also the index into an Animator's values_. The parser itself uses it on the half-built
// controller, to find doubles and to resolve conditions.
int Controller::findParam(const std::string& name) const {
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].name == name) return static_cast<int>(i);
  return -1;
}

// Checks the whole document and returns on the first error, so nobody sees a half-built
// controller. The one exception is a transition with an unknown parameter, which is left out.
Result<std::shared_ptr<const Controller>> parseController(const json& doc, const std::string& file,
                                                          const std::filesystem::path& assetDir) {
  Where at{file, ""};
  if (!doc.is_object()) return at.error("a controller must be an object");
  auto c = std::make_shared<Controller>();
  c->file = file;

  static constexpr std::pair<const char*, ParamType> kTypes[] = {{"bool", kBool}, {"int", kInt}, {"trigger", kTrigger}};
  if (doc.contains("parameters")) {
    if (!doc["parameters"].is_array()) return at.error("\"parameters\" must be an array");
    for (const json& p : doc["parameters"]) {
      Param param;
      // Something that is not an object gets an empty name, so it fails at the name check below
      // like a nameless parameter.
      param.name = p.is_object() ? p.value("name", std::string()) : "";
      std::string type = p.is_object() ? p.value("type", std::string()) : "";
      Where pat{file, "parameter \"" + param.name + "\""};
      if (param.name.empty()) return pat.error("a parameter needs a \"name\"");
      if (c->findParam(param.name) >= 0) return pat.error("declared twice");
      auto it = std::find_if(std::begin(kTypes), std::end(kTypes), [&](auto& t) { return type == t.first; });
      if (it == std::end(kTypes)) return pat.error("\"type\" must be \"bool\", \"int\" or \"trigger\"");
      param.type = it->second;
      // A trigger matches neither branch, so any default for it is an error; triggers start unset.
      if (p.contains("default")) {
        const json& d = p["default"];
        if (param.type == kBool && d.is_boolean()) param.defaultValue = d.get<bool>();
        else if (param.type == kInt && d.is_number_integer()) param.defaultValue = d.get<int>();
        else return pat.error("\"default\" does not fit the type");
      }
      c->params.push_back(param);
    }
  }

  if (!doc.contains("layers") || !doc["layers"].is_array() || doc["layers"].empty())
    return at.error("a controller needs \"layers\" (a non-empty array)");
  for (size_t li = 0; li < doc["layers"].size(); ++li) {
    const json& lj = doc["layers"][li];
    Layer layer;
    layer.name = lj.is_object() ? lj.value("name", "Layer" + std::to_string(li)) : "";
    Where lat{file, "layer \"" + layer.name + "\""};
    // At least one state is required, as the default below falls back to states[0] and a layer is
    // always in some state.
    if (!lj.is_object() || !lj.contains("states") || !lj["states"].is_array() || lj["states"].empty())
      return lat.error("a layer needs \"states\" (a non-empty array)");
    if (lj.contains("weight")) {
      if (!lj["weight"].is_number()) return lat.error("\"weight\" must be a number");
      // Kept within 0 to 1: writePose blends only below 1, and applyLayer skips a layer at 0.
      layer.weight = std::clamp(lj["weight"].get<float>(), 0.f, 1.f);
    }
    if (li == 0) layer.weight = 1;  // the first layer is the base pose
    for (const json& sj : lj["states"]) {
      State state;
      state.name = sj.is_object() ? sj.value("name", std::string()) : "";
      Where sat{file, lat.place + " state \"" + state.name + "\""};
      if (state.name.empty()) return sat.error("a state needs a \"name\"");
      if (layer.findState(state.name) >= 0) return sat.error("declared twice");
      if (sj.contains("speed")) {
        if (!sj["speed"].is_number()) return sat.error("\"speed\" must be a number");
        state.speed = sj["speed"].get<float>();
      }
      if (sj.contains("loop")) {
        if (!sj["loop"].is_boolean()) return sat.error("\"loop\" must be true or false");
        state.loop = sj["loop"].get<bool>();
      }
      // Works without a clip too, so a state that writes nothing can still have a duration to time
      // an exit by.
      if (sj.contains("length")) {
        if (!sj["length"].is_number() || sj["length"].get<float>() < 0) return sat.error("\"length\" must be seconds");
        state.length = sj["length"].get<float>();
      }
      if (sj.contains("clip")) {
        const json& cj = sj["clip"];
        // A string names a file, which goes through the cache and is shared. Anything else is
        // parsed as a clip written in place, which belongs to this state alone and is named after
        // the file and the state.
        auto clip = cj.is_string() ? loadClip(assetDir, cj.get<std::string>())
                                   : parseClip(cj, file + " (" + state.name + ")");
        if (!clip) return sat.error(clip.error().message);
        state.clip = clip.value();
        // A length given on the state wins over that of its clip.
        if (!sj.contains("length")) state.length = state.clip->length;
      }
      // A length of 0.5 gives 2. Zero stays zero instead of dividing by it.
      state.invLength = state.length > 0 ? 1.0 / state.length : 0;
      layer.states.push_back(std::move(state));
    }
    // Without "default" the first state listed is used. The lookup has to wait until all states
    // have been read.
    std::string def = lj.value("default", layer.states[0].name);
    layer.defaultState = layer.findState(def);
    if (layer.defaultState < 0) return lat.error("no default state \"" + def + "\"");

    // A named object, so that `tj` can refer to either array without a copy; it must live as long
    // as `tj`.
    const json empty = json::array();
    const json& tj = lj.contains("transitions") ? lj["transitions"] : empty;
    if (!tj.is_array()) return lat.error("\"transitions\" must be an array");
    // Runs after all states are in, so a transition may lead to a state listed further down.
    for (size_t ti = 0; ti < tj.size(); ++ti) {
      const json& t = tj[ti];
      std::string from = t.is_object() ? t.value("from", std::string()) : "";
      std::string to = t.is_object() ? t.value("to", std::string()) : "";
      Where tat{file, lat.place + " transition " + std::to_string(ti) + " (" + from + " -> " + to + ")"};
      Transition tr;
      tr.to = layer.findState(to);
      // "any" is reserved as a source, so a state of that name can be entered but cannot have
      // transitions of its own. Once both checks below have passed, -1 can only mean "any".
      int fromIndex = from == "any" ? -1 : layer.findState(from);
      if (tr.to < 0) return tat.error("no state \"" + to + "\"");
      if (from != "any" && fromIndex < 0) return tat.error("no state \"" + from + "\"");
      if (t.contains("exitTime")) {
        if (!t["exitTime"].is_number()) return tat.error("\"exitTime\" must be a number");
        // The separate flag lets 0 be a real exit time, distinct from none.
        tr.hasExitTime = true;
        tr.exitTime = t["exitTime"].get<float>();
      }
      if (t.contains("duration")) {
        if (!t["duration"].is_number() || t["duration"].get<float>() < 0) return tat.error("\"duration\" must be seconds");
        tr.duration = t["duration"].get<float>();
      }
      bool unknown = false;
      if (t.contains("conditions")) {
        if (!t["conditions"].is_array()) return tat.error("\"conditions\" must be an array");
        for (const json& cj : t["conditions"]) {
          Condition cond;
          if (Status s = parseCondition(cj, *c, cond, tat, unknown); !s) return s.error();
          tr.conditions.push_back(cond);
        }
      }
      // Skips only after all conditions have been read, so each unknown name is logged and a
      // malformed condition is still an error. Kept, the transition would index the values with
      // -1.
      if (unknown) continue;
      // With neither, holds() would be true at every step and the state would be left as soon as
      // it was entered.
      if (tr.conditions.empty() && !tr.hasExitTime) return tat.error("a transition needs conditions or an exit time");
      // Appending keeps the order of the file, which decides which transition wins when several
      // hold.
      if (fromIndex < 0) layer.anyState.push_back(std::move(tr));
      else layer.states[fromIndex].transitions.push_back(std::move(tr));
    }
    // A running total of the states before this layer: layers of 3, 2 and 4 states start at 0, 3
    // and 5. It must match the order in which bind() fills poses_, and be set before the layer is
    // moved into the list.
    layer.firstState = c->layers.empty() ? 0 : c->layers.back().firstState + uint32_t(c->layers.back().states.size());
    c->layers.push_back(std::move(layer));
  }
  return std::shared_ptr<const Controller>(std::move(c));
}

// One controller can serve many Animators because it is const; parameter values and layer progress
// live in each Animator. As with clips, only success is cached.
Result<std::shared_ptr<const Controller>> loadController(const std::filesystem::path& assetDir,
                                                         const std::string& file) {
  auto& cache = controllerCache();
  std::string key = (assetDir / file).lexically_normal().string();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto doc = readJson(assetDir / file, file);
  if (!doc) return doc.error();
  auto controller = parseController(doc.value(), file, assetDir);
  if (controller) cache[key] = controller.value();
  return controller;
}

}  // namespace engine::anim
