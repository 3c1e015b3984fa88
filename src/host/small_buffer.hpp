// The growable arrays the host pipeline works in: on the stack up to a fixed
// number of elements, which covers hosts of any ordinary length, and beyond
// that in a scratch block kept per thread between calls (core/scratch.hpp),
// so that an ordinary host allocates nothing but its result.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/scratch.hpp"

namespace ravelin {

// Only for trivially copyable T.
template <class T, std::size_t Inline>
class SmallBuffer {
 public:
  explicit SmallBuffer(ScratchBlock<T>& spill) noexcept : spill_(spill) {}
  SmallBuffer(const SmallBuffer&) = delete;
  SmallBuffer& operator=(const SmallBuffer&) = delete;

  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }

  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    capacity = std::max(capacity, 2 * capacity_);
    if (spill_.capacity < capacity) {
      spill_.grow(capacity, data_, size_);
    } else {
      // Still inline: a block larger than this buffer ever was is already
      // there from an earlier call.
      std::memcpy(spill_.data.get(), data_, size_ * sizeof(T));
    }
    data_ = spill_.data.get();
    capacity_ = spill_.capacity;
  }
  void resize(std::size_t size) {
    reserve(size);
    size_ = size;
  }

 private:
  T inline_[Inline];
  ScratchBlock<T>& spill_;
  T* data_ = inline_;
  std::size_t size_ = 0;
  std::size_t capacity_ = Inline;
};

constexpr std::size_t inline_points = 256;

using PointBuffer = SmallBuffer<std::uint32_t, inline_points>;

}  // namespace ravelin
