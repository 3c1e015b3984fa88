// Stopping a long call from outside: the cancellation hook.
//
// One input can be long (a host of 100 MiB takes seconds), and a caller that
// must stay responsive (R, whose users press Ctrl-C) cannot wait for it. So a
// caller installs a poll function for its thread (CancelPollScope), and the
// core's long loops call it every cancel_poll_interval units of work (bytes
// or code points). The function returns to let the work go on, or throws to
// stop it. The core never catches what it throws, whatever its type: the
// exception leaves through every frame, whose destructors give back what
// they hold (buffers, scratch leases), so the thread's scratch is then as a
// call that ended normally leaves it. A function that polls is therefore
// never noexcept, nor is any function that calls it.
//
// With nothing installed (the default) a poll reads one thread-local
// pointer. Short inputs never reach a poll: loops poll between intervals,
// never before the first.
#pragma once

#include <cstddef>

namespace ravelin {

// Returns to go on; throws to stop the call.
using CancelPoll = void (*)();

namespace cancel_detail {
inline thread_local CancelPoll installed = nullptr;
}  // namespace cancel_detail

// Units of work between two polls. The costliest unit (a code point of a
// long label through the Punycode encoder) takes some tens of nanoseconds,
// so an interval is at most a few tens of milliseconds of work.
constexpr std::size_t cancel_poll_interval = std::size_t{1} << 20;

// Calls the thread's poll function, if one is installed.
inline void poll_cancel() {
  if (const CancelPoll poll = cancel_detail::installed) poll();
}

// Installs poll on this thread for the scope's lifetime, then restores what
// was installed before (scopes nest).
class CancelPollScope {
 public:
  explicit CancelPollScope(CancelPoll poll) noexcept : previous_(cancel_detail::installed) {
    cancel_detail::installed = poll;
  }
  ~CancelPollScope() { cancel_detail::installed = previous_; }
  CancelPollScope(const CancelPollScope&) = delete;
  CancelPollScope& operator=(const CancelPollScope&) = delete;

 private:
  CancelPoll previous_;
};

// A loop's countdown to its next poll, for loops whose steps are of uneven
// size (a label, a run of marks): tick(units) after each step polls once
// cancel_poll_interval units have passed since the last poll.
class CancelCountdown {
 public:
  void tick(std::size_t units) {
    if (units < left_) {
      left_ -= units;
      return;
    }
    left_ = cancel_poll_interval;
    poll_cancel();
  }

 private:
  std::size_t left_ = cancel_poll_interval;
};

// Calls chunk(from, to) over [begin, end) in pieces of cancel_poll_interval
// units, polling between them: for loops whose steps are single units,
// which then test nothing per step.
// Inlined, so that a short input's loop is the plain loop it wraps.
template <class Chunk>
[[gnu::always_inline]] inline void for_polled_chunks(std::size_t begin, std::size_t end,
                                                     Chunk&& chunk) {
  while (end - begin > cancel_poll_interval) {
    chunk(begin, begin + cancel_poll_interval);
    begin += cancel_poll_interval;
    poll_cancel();
  }
  chunk(begin, end);
}

// The same for a search: chunk(from, to) answers true to stop, and so does
// the whole.
template <class Chunk>
[[gnu::always_inline]] inline bool any_in_polled_chunks(std::size_t begin, std::size_t end,
                                                        Chunk&& chunk) {
  while (end - begin > cancel_poll_interval) {
    if (chunk(begin, begin + cancel_poll_interval)) return true;
    begin += cancel_poll_interval;
    poll_cancel();
  }
  return chunk(begin, end);
}

}  // namespace ravelin
