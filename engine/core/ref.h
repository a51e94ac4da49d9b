// Handles to nodes and components that can outlive their target: a reference to something that
// was destroyed reads as absent (nullptr), which is how a missing object must behave.
#pragma once

#include <memory>

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const std::shared_ptr<T>& target) : target_(target) {}
  template <class U>
  Ref(const Ref<U>& other) : target_(other.weak()) {}

  // The target, or nullptr once it has been destroyed. Main thread only.
  T* get() const {
    auto locked = target_.lock();
    return locked ? (alive(*locked) ? locked.get() : nullptr) : nullptr;
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  const std::weak_ptr<T>& weak() const { return target_; }
  void reset() { target_.reset(); }

 private:
  template <class U>
  static bool alive(const U& u) {
    if constexpr (requires { u.isDestroyed(); }) return !u.isDestroyed();
    return true;
  }
  std::weak_ptr<T> target_;
};

}  // namespace engine
