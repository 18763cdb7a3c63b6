#pragma once
// Publishing a subsystem through its process-wide pointer (vx::Options,
// vx::Screens, ...) for exactly as long as something owns it. Pairing a
// hand-written "set" with a hand-written "clear" let a global outlive its
// object whenever one side was forgotten or an early return skipped it.

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace vx {

// Points `slot` at `value` while it lives, then puts the previous value
// (normally null) back on every way out, an exception included.
template <class T> class TPublished {
public:
  // `value` may be a derived object or nullptr.
  TPublished(T*& slot, std::type_identity_t<T>* value) : FSlot(slot), FPrevious(slot) {
    slot = value;
  }
  ~TPublished() { FSlot = FPrevious; }
  TPublished(const TPublished&) = delete;
  TPublished& operator=(const TPublished&) = delete;

private:
  T*& FSlot;
  T* FPrevious;
};

// Owns one subsystem, made when its turn in the start-up comes, and
// publishes it while it lives. The global is cleared before the object goes,
// so nothing reaches a half-destroyed subsystem through it.
template <class T> class TPublishedObject {
public:
  explicit TPublishedObject(T*& slot) : FSlot(slot) {}
  ~TPublishedObject() { Reset(); }
  TPublishedObject(const TPublishedObject&) = delete;
  TPublishedObject& operator=(const TPublishedObject&) = delete;

  // Makes the object (a `U`, T itself unless a derived class is wanted) and
  // publishes it; one made before is released first.
  template <class U = T, class... Args> U& Create(Args&&... args) {
    Reset();
    auto object = std::make_unique<U>(std::forward<Args>(args)...);
    U& made = *object;
    FObject = std::move(object);
    FPublished.emplace(FSlot, FObject.get());
    return made;
  }
  // Unpublishes, then releases the object.
  void Reset() {
    FPublished.reset();
    FObject.reset();
  }

  T* get() const { return FObject.get(); }
  T* operator->() const { return FObject.get(); }
  T& operator*() const { return *FObject; }
  explicit operator bool() const { return FObject != nullptr; }

private:
  T*& FSlot;
  std::unique_ptr<T> FObject;
  std::optional<TPublished<T>> FPublished;
};

} // namespace vx
