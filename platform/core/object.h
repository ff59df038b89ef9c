#pragma once
// Base of everything a scene file or a game component can refer to: scene objects,
// components and assets. A Ref never dangles: once its object is destroyed it reads
// as empty, which is the "still exists" test the game code makes.

#include <cassert>
#include <memory>
#include <string>
#include <type_traits>

namespace rd {

// Shared between an object and the Refs to it; outlives the object.
struct LifeToken {
  bool alive = true;
};

class Object {
 public:
  Object() : token_(std::make_shared<LifeToken>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { token_->alive = false; }

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }

  // False from the moment the engine has destroyed the object (end of the frame in
  // which Destroy was called), before its memory is released.
  bool alive() const { return token_->alive; }
  const std::shared_ptr<LifeToken>& token() const { return token_; }
  void MarkDead() { token_->alive = false; }

 private:
  std::shared_ptr<LifeToken> token_;
  std::string name_;
};

// A weak, typed reference to an Object. Copying costs one reference count; it never
// allocates. Equality compares the referenced object (two empty refs are equal).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {
    if (p) {
      ptr_ = p;
      token_ = static_cast<const Object*>(p)->token();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}

  T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const {
    T* p = get();
    assert(p && "dereferenced an empty or destroyed Ref");
    return p;
  }
  T& operator*() const { return *operator->(); }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> token_;
};

template <class T>
Ref<T> MakeRef(T* p) {
  return Ref<T>(p);
}

}  // namespace rd
