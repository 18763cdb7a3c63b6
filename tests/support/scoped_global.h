#pragma once
// Points one of the game's process-wide pointers (vx::Options, vx::Texture,
// ...) at a test's object for the lifetime of the helper, then puts the
// previous value back on every way out of the scope, including a failed
// ASSERT's early return. The game publishes its subsystems the same way.

#include "core/published.h"

#include <type_traits>

namespace vx::test {

template <class T> class ScopedGlobal : public TPublished<T> {
public:
  using TPublished<T>::TPublished;
};

template <class T> ScopedGlobal(T*&, std::type_identity_t<T>*) -> ScopedGlobal<T>;

} // namespace vx::test
