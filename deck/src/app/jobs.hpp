#pragma once
// Queues between threads and the detached job threads that feed them.
//
// A channel's state is shared by its ends: a job thread that outlives the
// window (or main) still holds a valid queue and simply drops its message
// once the receiving end is gone.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vtl {

namespace detail {
template <class T>
struct ChannelState {
  std::mutex mu;
  std::condition_variable space;
  std::condition_variable ready;  // an item arrived or the last sender went
  std::deque<T> items;
  std::size_t capacity = 0;  // 0: unbounded
  bool receiver_alive = true;
  std::size_t senders = 0;
  bool poked = false;  // a waiter is asked to return early
  // Called after every successful send, outside the lock (wakes the UI loop),
  // unless `wakes` says the item is not worth it (asked under the lock, so
  // it sees the items in order).
  std::function<void()> on_send;
  std::function<bool(const T&)> wakes;
};
}  // namespace detail

template <class T>
class Receiver;

template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) { join(); }
  Sender(const Sender& o) : s_(o.s_) { join(); }
  Sender(Sender&& o) noexcept : s_(std::move(o.s_)) {}
  Sender& operator=(const Sender& o) {
    if (this != &o) {
      leave();
      s_ = o.s_;
      join();
    }
    return *this;
  }
  Sender& operator=(Sender&& o) noexcept {
    if (this != &o) {
      leave();
      s_ = std::move(o.s_);
    }
    return *this;
  }
  ~Sender() { leave(); }

  // False when the receiver is gone (the message is dropped). On a bounded
  // channel this waits for room; the receiver going away ends the wait.
  bool send(T item) const {
    if (!s_) return false;
    std::function<void()> wake;
    {
      std::unique_lock lock(s_->mu);
      if (s_->capacity > 0)
        s_->space.wait(lock, [&] { return !s_->receiver_alive || s_->items.size() < s_->capacity; });
      if (!s_->receiver_alive) return false;
      if (!s_->wakes || s_->wakes(item)) wake = s_->on_send;
      s_->items.push_back(std::move(item));
    }
    s_->ready.notify_one();
    if (wake) wake();
    return true;
  }
  bool connected() const {
    if (!s_) return false;
    std::lock_guard lock(s_->mu);
    return s_->receiver_alive;
  }

 private:
  void join() {
    if (!s_) return;
    std::lock_guard lock(s_->mu);
    ++s_->senders;
  }
  void leave() {
    if (!s_) return;
    {
      std::lock_guard lock(s_->mu);
      --s_->senders;
    }
    s_->ready.notify_all();
    s_.reset();
  }
  std::shared_ptr<detail::ChannelState<T>> s_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) {}
  Receiver(Receiver&& o) noexcept : s_(std::move(o.s_)) {}
  Receiver& operator=(Receiver&& o) noexcept {
    if (this != &o) {
      close();
      s_ = std::move(o.s_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // Never waits.
  std::optional<T> try_recv() {
    if (!s_) return std::nullopt;
    std::optional<T> out;
    {
      std::lock_guard lock(s_->mu);
      if (s_->items.empty()) return std::nullopt;
      out.emplace(std::move(s_->items.front()));
      s_->items.pop_front();
    }
    s_->space.notify_one();
    return out;
  }
  // Waits until an item comes, `deadline` passes or every sender is gone
  // (then `closed` reads true once the queue is empty).
  std::optional<T> recv_until(std::chrono::steady_clock::time_point deadline) {
    if (!s_) return std::nullopt;
    std::optional<T> out;
    {
      std::unique_lock lock(s_->mu);
      s_->ready.wait_until(lock, deadline, [&] { return !s_->items.empty() || s_->senders == 0 || s_->poked; });
      s_->poked = false;
      if (s_->items.empty()) return std::nullopt;
      out.emplace(std::move(s_->items.front()));
      s_->items.pop_front();
    }
    s_->space.notify_one();
    return out;
  }
  // Ends a recv_until that is waiting now (or the next one) early; for a
  // thread that also watches another channel.
  std::function<void()> waker() const {
    return [weak = std::weak_ptr<detail::ChannelState<T>>(s_)] {
      auto s = weak.lock();
      if (!s) return;
      {
        std::lock_guard lock(s->mu);
        s->poked = true;
      }
      s->ready.notify_all();
    };
  }
  // No sender is left and nothing is queued.
  bool closed() const {
    if (!s_) return true;
    std::lock_guard lock(s_->mu);
    return s_->senders == 0 && s_->items.empty();
  }
  bool empty() const {
    if (!s_) return true;
    std::lock_guard lock(s_->mu);
    return s_->items.empty();
  }
  void set_on_send(std::function<void()> wake, std::function<bool(const T&)> wakes = {}) {
    if (!s_) return;
    std::lock_guard lock(s_->mu);
    s_->on_send = std::move(wake);
    s_->wakes = std::move(wakes);
  }

 private:
  void close() {
    if (!s_) return;
    {
      std::lock_guard lock(s_->mu);
      s_->receiver_alive = false;
      s_->items.clear();
      s_->on_send = nullptr;
      s_->wakes = nullptr;
    }
    s_->space.notify_all();
    s_.reset();
  }
  std::shared_ptr<detail::ChannelState<T>> s_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity = 0) {
  auto s = std::make_shared<detail::ChannelState<T>>();
  s->capacity = capacity;
  return {Sender<T>(s), Receiver<T>(s)};
}

// Starts `body` on a new detached thread. False when the system refuses a
// thread; the caller then clears its running flag and tells the user.
bool spawn_job(std::function<void()> body);
// The same for the long-running named threads ("vtl-stream", input threads).
bool spawn_named(const char* name, std::function<void()> body);

}  // namespace vtl
