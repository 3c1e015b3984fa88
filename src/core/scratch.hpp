// Scratch buffers that a routine keeps per thread from one call to the next.
//
// A long input needs buffers of several MiB. Where the allocator hands large
// freed blocks back to the kernel (glibc does once they pass its trim
// threshold), every call would pay for fresh pages again, and a page fault
// can cost more than the work done on the page. So a routine leases its
// scratch: the same buffers serve every call on the thread. After a call a
// routine's scratch is freed whole when it holds more than that routine's
// share of kept_scratch_total, so that a thread never keeps more than
// kept_scratch_total between calls, whatever its last input was. Short
// inputs never reach these buffers.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ravelin {

constexpr std::size_t kept_scratch_total = std::size_t{10} << 20;

// Each scratch type's share, named here so that the shares are seen to add up.
namespace scratch_share {
constexpr std::size_t host_normalize = std::size_t{4} << 20;
constexpr std::size_t punycode_encoder = std::size_t{2} << 20;
constexpr std::size_t domain_service = std::size_t{2} << 20;
constexpr std::size_t host_security = std::size_t{2} << 20;
}  // namespace scratch_share
// A string that a routine uses only as scratch and that has grown past this
// is freed once the routine is done with it, as scratch past its share is.
constexpr std::size_t long_scratch_string_bytes = std::size_t{1} << 20;

static_assert(scratch_share::host_normalize + scratch_share::punycode_encoder +
                      scratch_share::domain_service + scratch_share::host_security <=
                  kept_scratch_total,
              "the shares of kept scratch exceed the total");

// Scratch must be default-constructible, give bytes_held(), and name its share
// as `static constexpr std::size_t kept_bytes`. A lease taken while the
// thread's scratch is already leased (a routine that calls another one sharing
// its Scratch type) gets scratch of its own, so no two users ever share
// buffers.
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
    if (!own_ && scratch_->bytes_held() > Scratch::kept_bytes) {
      // Destroyed and made anew rather than assigned: assigning an empty
      // std::string keeps the target's buffer.
      scratch_->~Scratch();
      ::new (static_cast<void*>(scratch_)) Scratch();
    }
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

namespace scratch_detail {

// Filling fresh memory costs a page fault per page, and on a virtual machine
// a fault can cost more than the work done on the page. Blocks of a huge page
// and more are therefore allocated in whole, aligned huge pages and marked
// for transparent huge pages where the kernel offers them (a hint: where it
// does not, nothing changes), so that filling one takes a fault per 2 MiB
// instead of one per 4 KiB.
constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;

// At least bytes of storage, aligned for any scalar type; bytes is updated to
// what was allocated. Throws std::bad_alloc.
inline void* allocate(std::size_t& bytes) {
  void* storage = nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= huge_page_bytes) {
    bytes = (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
    storage = std::aligned_alloc(huge_page_bytes, bytes);
    if (storage == nullptr) throw std::bad_alloc();
    madvise(storage, bytes, MADV_HUGEPAGE);
    return storage;
  }
#endif
  storage = std::malloc(bytes == 0 ? 1 : bytes);
  if (storage == nullptr) throw std::bad_alloc();
  return storage;
}

struct Free {
  void operator()(void* storage) const noexcept { std::free(storage); }
};

}  // namespace scratch_detail

// A block of uninitialised storage that grows and is never shrunk while
// leased: capacity is what has been allocated, data what holds it. Only for
// trivially copyable T.
template <class T>
struct ScratchBlock {
  std::unique_ptr<T[], scratch_detail::Free> data;
  std::size_t capacity = 0;

  std::size_t bytes_held() const noexcept { return capacity * sizeof(T); }

  // Room for at least count elements, of which the first keep (at most
  // capacity) are copied from source, which may be the block's own storage.
  T* grow(std::size_t count, const T* source, std::size_t keep) {
    std::size_t bytes = count * sizeof(T);
    std::unique_ptr<T[], scratch_detail::Free> grown(
        static_cast<T*>(scratch_detail::allocate(bytes)));
    if (keep != 0) std::memcpy(grown.get(), source, keep * sizeof(T));
    data = std::move(grown);
    capacity = bytes / sizeof(T);
    return data.get();
  }
};

}  // namespace ravelin
