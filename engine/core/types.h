// The component type registry: each component type registers, in its own source file, how it is
// created, the fields a scene file may set and the methods a binding may call.
//
//   WARDROBE_COMPONENT(ClickCounter, "ClickCounter") {
//     t.field("label", &ClickCounter::label);      // Ref<Label>: "Path/To/Node" or "Path#Label"
//     t.field("step", &ClickCounter::step);        // int
//     t.method("Count", &ClickCounter::Count);     // void Count() or void Count(int|bool|float|string)
//   }
//
// Field values in scene files: numbers, texts, flags, colours ("#RRGGBB", "#RRGGBBAA" or
// [r, g, b, a] in 0..1), vectors [x, y], references to nodes by path from the file's root
// ("Canvas/Panel") or to components ("Canvas/Panel#Button"; without "#Type" the first component
// of the field's type), bindings ([{"target": "...#Type", "method": "Name", "arg": value}]), and
// arrays of these.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/result.h"

namespace engine {

class Node;
class LoadContext;

// The argument of a bound call: none, int, bool, float or text.
using Arg = std::variant<std::monostate, int, bool, float, std::string>;
enum class ArgKind { None, Int, Bool, Float, Text };
const char* argKindName(ArgKind kind);

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Arg&)> invoke;
};

struct FieldInfo {
  std::string name;
  std::function<Status(Component&, const nlohmann::json&, LoadContext&)> read;
};

struct ComponentType {
  std::string name;
  std::function<std::shared_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  // A registered base type whose fields and methods this type also has (looked up by name
  // when used, so registration order across files does not matter).
  std::string baseName;

  const ComponentType* base() const;
  // Own fields and methods first, then the base's.
  const FieldInfo* findField(const std::string& field) const;
  const MethodInfo* findMethod(const std::string& method) const;
  // True when this type is `other` or derives from it through registered bases.
  bool isA(const ComponentType& other) const;
};

// All registered component types, by name.
class TypeRegistry {
 public:
  static TypeRegistry& instance();
  const ComponentType* find(const std::string& name) const;
  ComponentType& add(std::string name);
  // Creates a component of the named type with its type set, or nullptr for an unknown name.
  std::shared_ptr<Component> create(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, std::unique_ptr<ComponentType>> types_;
};

// A list of calls made when something happens (a click, a value change), set in a scene file or
// added at run time. A call with no argument of its own receives the event's value when the
// method takes one.
class Event {
 public:
  struct Call {
    Ref<Component> target;
    const MethodInfo* method = nullptr;
    Arg arg;
  };

  void addListener(std::function<void(const Arg&)> listener) { listeners_.push_back(std::move(listener)); }
  void addCall(Call call) { calls_.push_back(std::move(call)); }
  void clear() { calls_.clear(); listeners_.clear(); }
  const std::vector<Call>& calls() const { return calls_; }
  // Calls whose target was destroyed are skipped.
  void invoke(const Arg& value = {}) const;

 private:
  std::vector<Call> calls_;
  std::vector<std::function<void(const Arg&)>> listeners_;
};

// The state of one scene or prefab load: where errors are reported, and the references that
// are resolved once the whole tree exists.
class LoadContext {
 public:
  explicit LoadContext(std::string file) : file_(std::move(file)) {}

  const std::string& file() const { return file_; }
  // The node path and field being read, for messages.
  std::string nodePath;
  std::string field;

  Error error(const std::string& what) const;
  // Queues a reference to resolve after the tree is built. The resolver gets the file's roots.
  void defer(std::function<Status(LoadContext&)> fixup);
  Status resolveDeferred();
  // Looks up a node path from the roots of the file being loaded.
  Node* findPath(const std::string& path) const;
  std::vector<Node*> roots;

 private:
  struct Fixup {
    std::string nodePath, field;
    std::function<Status(LoadContext&)> run;
  };
  std::string file_;
  std::vector<Fixup> fixups_;
};

// How a field value of type T is read from a scene file. Specialised for every supported type.
template <class T, class = void>
struct FieldCodec;

template <> struct FieldCodec<float> { static Status read(const nlohmann::json& j, float& out, LoadContext& ctx); };
template <> struct FieldCodec<int> { static Status read(const nlohmann::json& j, int& out, LoadContext& ctx); };
template <> struct FieldCodec<bool> { static Status read(const nlohmann::json& j, bool& out, LoadContext& ctx); };
template <> struct FieldCodec<std::string> { static Status read(const nlohmann::json& j, std::string& out, LoadContext& ctx); };
template <> struct FieldCodec<Color> { static Status read(const nlohmann::json& j, Color& out, LoadContext& ctx); };
template <> struct FieldCodec<Vec2> { static Status read(const nlohmann::json& j, Vec2& out, LoadContext& ctx); };
template <> struct FieldCodec<Ref<Node>> { static Status read(const nlohmann::json& j, Ref<Node>& out, LoadContext& ctx); };
template <> struct FieldCodec<Event> { static Status read(const nlohmann::json& j, Event& out, LoadContext& ctx); };

// "#RRGGBB" or "#RRGGBBAA" (rich-text tags use it too).
bool parseHexColor(const std::string& text, Color& out);

// Component references resolve after the tree is built.
Status readComponentRef(const nlohmann::json& j, LoadContext& ctx, const std::function<bool(Component&)>& accepts,
                        std::function<void(Component*)> assign);

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static Status read(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
    return readComponentRef(
        j, ctx,
        [](Component& c) {
          if constexpr (std::is_same_v<T, Component>) return true;
          else return dynamic_cast<T*>(&c) != nullptr;
        },
        [&out](Component* c) { out = c ? c->template ref<T>() : Ref<T>(); });
  }
};

// Arrays: a JSON array of element values (references keep their slot; the vector is sized first).
Status requireArray(const nlohmann::json& j, LoadContext& ctx, size_t& size);
const nlohmann::json& arrayElement(const nlohmann::json& j, size_t i);

template <class T>
struct FieldCodec<std::vector<T>> {
  static Status read(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
    size_t n = 0;
    if (Status s = requireArray(j, ctx, n); !s) return s;
    out.clear();
    out.resize(n);
    std::string field = ctx.field;
    for (size_t i = 0; i < n; ++i) {
      ctx.field = field + "[" + std::to_string(i) + "]";
      if (Status s = FieldCodec<T>::read(arrayElement(j, i), out[i], ctx); !s) return s;
    }
    ctx.field = field;
    return {};
  }
};

// Enumerations are read as integers.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static Status read(const nlohmann::json& j, T& out, LoadContext& ctx) {
    int v = 0;
    if (Status s = FieldCodec<int>::read(j, v, ctx); !s) return s;
    out = static_cast<T>(v);
    return {};
  }
};

template <class A> constexpr ArgKind argKindOf();
template <> constexpr ArgKind argKindOf<int>() { return ArgKind::Int; }
template <> constexpr ArgKind argKindOf<bool>() { return ArgKind::Bool; }
template <> constexpr ArgKind argKindOf<float>() { return ArgKind::Float; }
template <> constexpr ArgKind argKindOf<std::string>() { return ArgKind::Text; }

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  // Inherits the fields and methods of a registered base type (registered under baseName).
  TypeBuilder& base(const std::string& baseName);

  template <class F, class C>
  TypeBuilder& field(std::string name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    type_.fields.push_back({std::move(name), [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                              return FieldCodec<F>::read(j, static_cast<T&>(c).*member, ctx);
                            }});
    return *this;
  }

  template <class C>
  TypeBuilder& method(std::string name, void (C::*fn)()) {
    type_.methods.push_back({std::move(name), ArgKind::None,
                             [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }

  template <class C, class A>
  TypeBuilder& method(std::string name, void (C::*fn)(A)) {
    using Plain = std::remove_cvref_t<A>;
    type_.methods.push_back({std::move(name), argKindOf<Plain>(), [fn](Component& c, const Arg& arg) {
                               if (const Plain* v = std::get_if<Plain>(&arg)) (static_cast<T&>(c).*fn)(*v);
                               else (static_cast<T&>(c).*fn)(Plain{});
                             }});
    return *this;
  }

 private:
  ComponentType& type_;
};

template <class T>
TypeBuilder<T>& TypeBuilder<T>::base(const std::string& baseName) {
  type_.baseName = baseName;
  return *this;
}

void setComponentType(Component& component, const ComponentType* type);

template <class T>
bool registerComponentType(const char* name, void (*describe)(TypeBuilder<T>&)) {
  ComponentType& type = TypeRegistry::instance().add(name);
  type.create = [&type] {
    auto c = std::make_shared<T>();
    setComponentType(*c, &type);
    return std::shared_ptr<Component>(std::move(c));
  };
  TypeBuilder<T> builder(type);
  describe(builder);
  return true;
}

}  // namespace engine

#define WARDROBE_COMPONENT_CAT2(a, b) a##b
#define WARDROBE_COMPONENT_CAT(a, b) WARDROBE_COMPONENT_CAT2(a, b)
#define WARDROBE_COMPONENT_IMPL(Type, Name, id)                                                   \
  static void WARDROBE_COMPONENT_CAT(wardrobeDescribe, id)(::engine::TypeBuilder<Type>&);         \
  [[maybe_unused]] static const bool WARDROBE_COMPONENT_CAT(wardrobeRegistered, id) =             \
      ::engine::registerComponentType<Type>(Name, &WARDROBE_COMPONENT_CAT(wardrobeDescribe, id)); \
  static void WARDROBE_COMPONENT_CAT(wardrobeDescribe, id)([[maybe_unused]] ::engine::TypeBuilder<Type> & t)

// Registers a component type under a name scene files use. Follow it with a block that
// describes its fields and methods through `t`; `t.base("Base")` names a registered base type
// whose fields and methods the new type inherits.
#define WARDROBE_COMPONENT(Type, Name) WARDROBE_COMPONENT_IMPL(Type, Name, __COUNTER__)
