#pragma once
// Points one of the game's process-wide pointers (vx::Options, vx::Texture,
// ...) at a test's object for the lifetime of the helper, then puts the
// previous value back on every way out of the scope, including a failed
// ASSERT's early return.

#include <type_traits>

namespace vx::test {

template <class T> class ScopedGlobal {
public:
  // `value` may be a derived object or nullptr.
  ScopedGlobal(T*& global, std::type_identity_t<T>* value) : FGlobal(global), FPrevious(global) {
    global = value;
  }
  ~ScopedGlobal() { FGlobal = FPrevious; }
  ScopedGlobal(const ScopedGlobal&) = delete;
  ScopedGlobal& operator=(const ScopedGlobal&) = delete;

private:
  T*& FGlobal;
  T* FPrevious;
};

} // namespace vx::test
