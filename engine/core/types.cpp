/*
 * Turns JSON values into typed component fields and bound calls, and keeps the registry of
 * component types that both rely on. Plain values are stored at once, while node, component and
 * event references queue a fixup in the LoadContext, because their targets may not exist yet. Once
 * the tree is built and roots is filled, resolveDeferred runs the fixups in the order they were
 * queued and stops at the first failure. Errors made through the context carry the file, node path
 * and field being read.
 */
#include "engine/core/types.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/node.h"

namespace engine {

using nlohmann::json;

// The texts follow the order of ArgKind, so a new kind needs its text at the same position.
const char* argKindName(ArgKind kind) {
  static constexpr const char* kNames[] = {"no argument", "an int", "a bool", "a float", "a text"};
  return kNames[static_cast<int>(kind)];
}

// Null both for a type without a base and for a base name that is not registered; the searches
// below simply end there.
const ComponentType* ComponentType::base() const {
  return baseName.empty() ? nullptr : TypeRegistry::instance().find(baseName);
}

// Starts at this type, so an own field hides a base field of the same name. Base names must not
// form a cycle, or a search for an absent name would not end. The result points into the type's
// field list and is valid only while that list is unchanged.
const FieldInfo* ComponentType::findField(const std::string& field) const {
  for (const ComponentType* t = this; t; t = t->base())
    for (const auto& f : t->fields)
      if (f.name == field) return &f;
  return nullptr;
}

const MethodInfo* ComponentType::findMethod(const std::string& method) const {
  for (const ComponentType* t = this; t; t = t->base())
    for (const auto& m : t->methods)
      if (m.name == method) return &m;
  return nullptr;
}

// Compares addresses rather than names, so both types must come from the registry, which holds one
// object per name.
bool ComponentType::isA(const ComponentType& other) const {
  for (const ComponentType* t = this; t; t = t->base())
    if (t == &other) return true;
  return false;
}

// Built on first use, so registrations run by static initialisers in other source files find it
// ready in whatever order they run.
TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry registry;
  return registry;
}

const ComponentType* TypeRegistry::find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

// Returns an empty type for the caller to fill. The object lives behind a unique_ptr, so the
// reference stays valid as the map grows; the creator lambda in registerComponentType depends on
// that.
ComponentType& TypeRegistry::add(std::string name) {
  auto& slot = types_[name];
  if (slot) log::error("component type \"", name, "\" registered twice; the later one wins");
  slot = std::make_unique<ComponentType>();
  slot->name = std::move(name);
  return *slot;
}

std::shared_ptr<Component> TypeRegistry::create(const std::string& name) const {
  const ComponentType* t = find(name);
  return t ? t->create() : nullptr;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, type] : types_) out.push_back(name);
  return out;
}

void setComponentType(Component& component, const ComponentType* type) { component.type_ = type; }

void Event::invoke(const Arg& value) const {
  // Copy: a handler may change this event's calls.
  auto calls = calls_;
  for (const auto& call : calls) {
    Component* target = call.target.get();
    if (!target || !call.method) continue;
    // An argument of the call's own wins over the event's value. If the passed type differs from
    // the method's parameter, the binding passes a default instead: a bool event bound to an int
    // method gives it 0.
    call.method->invoke(*target, std::holds_alternative<std::monostate>(call.arg) ? value : call.arg);
  }
  // Copied only after the calls have run, so a listener added by one of them is already called
  // this time.
  auto listeners = listeners_;
  for (const auto& l : listeners) l(value);
}

// Empty parts are left out; a full text reads FILE: node "Canvas/Panel", field "size": WHAT.
Error LoadContext::error(const std::string& what) const {
  std::string where = file_;
  if (!nodePath.empty()) where += ": node \"" + nodePath + "\"";
  if (!field.empty()) where += ", field \"" + field + "\"";
  return Error{where + ": " + what};
}

// Saves the current node path and field, because reading will have moved on when the fixup runs
// and its errors must still name this place.
void LoadContext::defer(std::function<Status(LoadContext&)> fixup) {
  fixups_.push_back({nodePath, field, std::move(fixup)});
}

Status LoadContext::resolveDeferred() {
  // Moved out first, so a fixup that defers another cannot disturb this loop; the new entry stays
  // queued for a further call.
  auto fixups = std::move(fixups_);
  fixups_.clear();
  for (auto& f : fixups) {
    nodePath = f.nodePath;
    field = f.field;
    if (Status s = f.run(*this); !s) return s;
  }
  nodePath.clear();
  field.clear();
  return {};
}

// For "Canvas/Panel/Button" the root "Canvas" is asked for its child "Panel/Button". The first
// root with a matching name decides; later roots of that name are not tried.
Node* LoadContext::findPath(const std::string& path) const {
  std::string_view p = path;
  size_t slash = p.find('/');
  std::string_view first = p.substr(0, slash);
  for (Node* root : roots)
    if (root->name == first) return slash == std::string_view::npos ? root : root->findChild(p.substr(slash + 1));
  return nullptr;
}

namespace {

const char* jsonTypeName(const json& j) { return j.type_name(); }

Status mismatch(const json& j, LoadContext& ctx, const char* expected) {
  return ctx.error(std::string("expected ") + expected + ", found " + jsonTypeName(j));
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool parseHexColor(const std::string& text, Color& out) {
  // A hash plus three or four digit pairs: these lengths guarantee that text[i + 1] exists in the
  // loop below.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  // Alpha starts at 255, so "#FF8000" gives 255, 128, 0, 255. The output is written only after
  // every digit has passed.
  uint8_t bytes[4] = {0, 0, 0, 255};
  for (size_t i = 1, b = 0; i < text.size(); i += 2, ++b) {
    int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[b] = static_cast<uint8_t>(hi * 16 + lo);
  }
  out = Color::rgba8(bytes[0], bytes[1], bytes[2], bytes[3]);
  return true;
}

Status FieldCodec<float>::read(const json& j, float& out, LoadContext& ctx) {
  if (!j.is_number()) return mismatch(j, ctx, "a number");
  out = j.get<float>();
  return {};
}

Status FieldCodec<int>::read(const json& j, int& out, LoadContext& ctx) {
  if (j.is_number_integer()) {
    // Read in 64 bits first, so 3000000000 is reported as out of range instead of being narrowed.
    auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return ctx.error("integer out of range");
    out = static_cast<int>(v);
    return {};
  }
  if (j.is_number_float()) {
    double v = j.get<double>();
    // Accepts whole numbers written as floats, such as 2.0 or 1e3, while 2.5 falls through to the
    // mismatch. The 2e9 limit lies below the largest 32-bit int, 2147483647, so the cast cannot
    // overflow.
    if (std::floor(v) == v && std::abs(v) < 2e9) {
      out = static_cast<int>(v);
      return {};
    }
  }
  return mismatch(j, ctx, "an integer");
}

Status FieldCodec<bool>::read(const json& j, bool& out, LoadContext& ctx) {
  if (!j.is_boolean()) return mismatch(j, ctx, "true or false");
  out = j.get<bool>();
  return {};
}

Status FieldCodec<std::string>::read(const json& j, std::string& out, LoadContext& ctx) {
  if (!j.is_string()) return mismatch(j, ctx, "a text");
  out = j.get<std::string>();
  return {};
}

Status FieldCodec<Color>::read(const json& j, Color& out, LoadContext& ctx) {
  if (j.is_string()) {
    if (parseHexColor(j.get<std::string>(), out)) return {};
    return ctx.error("a colour must be \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + j.get<std::string>() + "\"");
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // The last entry keeps its 1 when the array has three numbers, making the colour opaque.
    // Values are stored as given, without clamping to 0..1.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return mismatch(j[i], ctx, "a number in the colour");
      c[i] = j[i].get<float>();
    }
    out = {c[0], c[1], c[2], c[3]};
    return {};
  }
  return mismatch(j, ctx, "a colour (\"#RRGGBB[AA]\" or [r, g, b, a])");
}

Status FieldCodec<Vec2>::read(const json& j, Vec2& out, LoadContext& ctx) {
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    out = {j[0].get<float>(), j[1].get<float>()};
    return {};
  }
  return mismatch(j, ctx, "a vector [x, y]");
}

Status FieldCodec<Ref<Node>>::read(const json& j, Ref<Node>& out, LoadContext& ctx) {
  if (j.is_null()) {
    out.reset();
    return {};
  }
  if (!j.is_string()) return mismatch(j, ctx, "a node path");
  std::string path = j.get<std::string>();
  // The fixup writes through a reference to the field, so the field must not move before
  // resolveDeferred runs. The vector codec therefore sizes its vector before reading elements.
  ctx.defer([path, &out](LoadContext& c) -> Status {
    Node* n = c.findPath(path);
    if (!n) return c.error("no node at path \"" + path + "\"");
    out = n->ref();
    return {};
  });
  return {};
}

namespace {

struct ComponentPath {
  std::string node, type;
};

// "Canvas/Panel#Button" splits into node "Canvas/Panel" and type "Button". Without a hash the type
// is empty, which callers take as no restriction by name.
ComponentPath splitComponentPath(const std::string& text) {
  size_t hash = text.find('#');
  if (hash == std::string::npos) return {text, {}};
  return {text.substr(0, hash), text.substr(hash + 1)};
}

// The name must equal the component's registered type name exactly, so a derived type is not found
// under its base's name. With an empty name the first component that passes accepts is returned.
Component* findComponentOn(Node& n, const std::string& typeName, const std::function<bool(Component&)>& accepts) {
  for (const auto& c : n.components()) {
    if (!typeName.empty() && (!c->type() || c->type()->name != typeName)) continue;
    if (accepts(*c)) return c.get();
  }
  return nullptr;
}

}  // namespace

// Holds the part of reading a component reference that does not depend on the C++ type; accepts
// and assign supply the cast and the store. A null value is assigned at once, without a fixup.
Status readComponentRef(const json& j, LoadContext& ctx, const std::function<bool(Component&)>& accepts,
                        std::function<void(Component*)> assign) {
  if (j.is_null()) {
    assign(nullptr);
    return {};
  }
  if (!j.is_string()) return mismatch(j, ctx, "a component path (\"Path/To/Node#Type\")");
  ComponentPath p = splitComponentPath(j.get<std::string>());
  // Copies accepts, since the caller may have passed a temporary that is gone when the fixup runs.
  ctx.defer([p, accepts, assign = std::move(assign)](LoadContext& c) -> Status {
    Node* n = c.findPath(p.node);
    if (!n) return c.error("no node at path \"" + p.node + "\"");
    Component* comp = findComponentOn(*n, p.type, accepts);
    if (!comp)
      return c.error("node \"" + p.node + "\" has no " + (p.type.empty() ? "component of the field's type" : "component \"" + p.type + "\" of the field's type"));
    assign(comp);
    return {};
  });
  return {};
}

// Checks the shape of each call now and leaves targets and methods to fixups. One fixup is queued
// per call, so the event keeps the calls in file order.
Status FieldCodec<Event>::read(const json& j, Event& out, LoadContext& ctx) {
  if (!j.is_array()) return mismatch(j, ctx, "a list of calls");
  out.clear();
  for (size_t i = 0; i < j.size(); ++i) {
    const json& call = j[i];
    if (!call.is_object() || !call.contains("target") || !call.contains("method") || !call["target"].is_string() ||
        !call["method"].is_string())
      return ctx.error("call " + std::to_string(i) + " must be {\"target\": \"Path#Type\", \"method\": \"Name\"[, \"arg\": value]}");
    for (auto it = call.begin(); it != call.end(); ++it)
      if (it.key() != "target" && it.key() != "method" && it.key() != "arg")
        return ctx.error("call " + std::to_string(i) + " has an unknown key \"" + it.key() + "\"");
    ComponentPath p = splitComponentPath(call["target"].get<std::string>());
    std::string method = call["method"].get<std::string>();
    // A missing argument and an explicit null both end up as null here, and such a call later
    // receives the event's value.
    json arg = call.contains("arg") ? call["arg"] : json();
    ctx.defer([p, method, arg, &out](LoadContext& c) -> Status {
      Node* n = c.findPath(p.node);
      if (!n) return c.error("call target: no node at path \"" + p.node + "\"");
      Component* target = nullptr;
      const MethodInfo* info = nullptr;
      for (const auto& comp : n->components()) {
        if (!comp->type() || (!p.type.empty() && comp->type()->name != p.type)) continue;
        // Components without the method are passed over, so a target with no "#Type" binds to the
        // first one that has it. Inherited methods count too.
        if ((info = comp->type()->findMethod(method))) {
          target = comp.get();
          break;
        }
      }
      if (!target) return c.error("no component on \"" + p.node + "\" has a bindable method \"" + method + "\"");
      Arg value;
      if (!arg.is_null()) {
        bool ok = false;
        switch (info->arg) {
          // Leaves ok false, so giving an argument to a method that takes none is an error.
          case ArgKind::None: break;
          // Stricter than an int field: 2.0 is refused here. A float method does accept the
          // integer 2.
          case ArgKind::Int: ok = arg.is_number_integer(); if (ok) value = arg.get<int>(); break;
          case ArgKind::Bool: ok = arg.is_boolean(); if (ok) value = arg.get<bool>(); break;
          case ArgKind::Float: ok = arg.is_number(); if (ok) value = arg.get<float>(); break;
          case ArgKind::Text: ok = arg.is_string(); if (ok) value = arg.get<std::string>(); break;
        }
        if (!ok)
          return c.error("method \"" + method + "\" takes " + argKindName(info->arg) + ", the call gives " + arg.type_name());
      }
      // The call keeps a plain pointer into the registered type's method list, so that list must
      // not change while events are in use.
      out.addCall({target->ref(), info, value});
      return {};
    });
  }
  return {};
}

// Together with arrayElement, lets the vector template in types.h work while json is only forward
// declared there.
Status requireArray(const json& j, LoadContext& ctx, size_t& size) {
  if (!j.is_array()) return mismatch(j, ctx, "an array");
  size = j.size();
  return {};
}

// Does no range check of its own; i must stay below the size that requireArray reported.
const json& arrayElement(const json& j, size_t i) { return j[i]; }

}  // namespace engine
