#pragma once

#include <cstddef>
#include <string_view>

namespace vok::platform {

// The bytes of one answer held whole in memory (a result page), growing as
// they arrive, up to a capacity fixed before the first byte.
//
// Address space for the whole capacity is set aside at once, but memory is
// taken from the system only as the bytes arrive, a little ahead of them:
// what a peer announces costs nothing, a growing answer is never copied,
// and the memory in use never exceeds what has arrived plus one step of at
// most kMaxStep. Truncate gives back what is no longer needed.
//
// Movable, not copyable. Not for use by two threads at once.
class AnswerBuffer {
 public:
  // The most memory taken from the system ahead of what has arrived.
  static constexpr std::size_t kMaxStep = 2u * 1024u * 1024u;

  AnswerBuffer() = default;
  ~AnswerBuffer() { Release(); }
  AnswerBuffer(AnswerBuffer&& other) noexcept;
  AnswerBuffer& operator=(AnswerBuffer&& other) noexcept;
  AnswerBuffer(const AnswerBuffer&) = delete;
  AnswerBuffer& operator=(const AnswerBuffer&) = delete;

  // Empties the buffer and sets aside room for capacity bytes. False when
  // the system refuses the address space; the buffer is then empty with no
  // capacity.
  bool Reserve(std::size_t capacity);

  // The free room at the end, made usable for at least 1 and at most
  // max_bytes: write up to *room bytes there, then Grow by what was written.
  // Null (with *room 0) when the capacity is used up or the system has no
  // memory to give.
  char* Room(std::size_t max_bytes, std::size_t* room);
  // Adds n bytes written into Room to the content.
  void Grow(std::size_t n);
  // Keeps the first size bytes (no more than there are) and gives the
  // memory past them back to the system; the capacity stays.
  void Truncate(std::size_t size);
  // Gives everything back: no content, no capacity.
  void Release();

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  std::string_view view() const { return {data_, size_}; }

 private:
  // Makes the buffer writable up to usable bytes from data_, as far as the
  // capacity goes; where the system refuses, leaves it as it was.
  void Open(std::size_t usable);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t reserved_ = 0;  // the address space set aside, in whole pages
  std::size_t usable_ = 0;    // how much of it may be written, from data_
};

}  // namespace vok::platform
