// Scratch buffers that a routine keeps per thread from one call to the next.
//
// A long input needs buffers of several MiB. Where the allocator hands large
// freed blocks back to the kernel (glibc does once they pass its trim
// threshold), every call pays for fresh pages again, and on a virtual machine
// a page fault can cost 12 us per 4 KiB, several times the work done on the
// page: a 1 MiB host spent most of its time faulting. So a routine leases its
// scratch: the same buffers serve every call on the thread, and after a call
// they are freed only when they hold more than kept_scratch_bytes, which
// covers inputs up to a few MiB. Short inputs never reach these buffers.
#pragma once

#include <cstddef>
#include <memory>

namespace ravelin {

constexpr std::size_t kept_scratch_bytes = std::size_t{32} << 20;

// Scratch must be default-constructible and move-assignable and give
// bytes_held(). A lease taken while the thread's scratch is already leased
// (a routine that calls another one sharing its Scratch type) gets scratch of
// its own, so no two users ever share buffers.
template <class Scratch>
class ScratchLease {
 public:
  ScratchLease() : scratch_(&thread_scratch()) {
    if (scratch_->leased) {
      own_.reset(new Scratch());
      scratch_ = own_.get();
    }
    scratch_->leased = true;
  }
  ~ScratchLease() {
    scratch_->leased = false;
    if (!own_ && scratch_->bytes_held() > kept_scratch_bytes) *scratch_ = Scratch();
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;

  Scratch& operator*() const noexcept { return *scratch_; }
  Scratch* operator->() const noexcept { return scratch_; }

 private:
  static Scratch& thread_scratch() {
    thread_local Scratch scratch;
    return scratch;
  }

  std::unique_ptr<Scratch> own_;
  Scratch* scratch_;
};

// A block of uninitialised storage that grows and is never shrunk while
// leased: capacity is what has been allocated, data what holds it.
template <class T>
struct ScratchBlock {
  std::unique_ptr<T[]> data;
  std::size_t capacity = 0;

  std::size_t bytes_held() const noexcept { return capacity * sizeof(T); }
};

}  // namespace ravelin
