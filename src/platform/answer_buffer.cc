#include "platform/answer_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vok::platform {
namespace {

// The first step, and the least one: a small result page takes one.
constexpr std::size_t kMinStep = 64u * 1024u;

// The next step past what has arrived: as much again as has arrived, within
// [kMinStep, kMaxStep], so a large answer costs a few dozen steps while the
// memory taken ahead stays small beside it.
std::size_t StepAfter(std::size_t arrived) {
  return std::clamp(arrived, kMinStep, AnswerBuffer::kMaxStep);
}

}  // namespace

AnswerBuffer::AnswerBuffer(AnswerBuffer&& other) noexcept { *this = std::move(other); }

AnswerBuffer& AnswerBuffer::operator=(AnswerBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(reserved_, other.reserved_);
    std::swap(usable_, other.usable_);
  }
  return *this;
}

char* AnswerBuffer::Room(std::size_t max_bytes, std::size_t* room) {
  *room = 0;
  const std::size_t wanted = std::min(max_bytes, capacity_ - size_);
  if (wanted == 0) return nullptr;
  if (size_ + wanted > usable_) Open(std::max(size_ + wanted, usable_ + StepAfter(size_)));
  if (usable_ <= size_) return nullptr;
  *room = std::min(wanted, usable_ - size_);
  return data_ + size_;
}

void AnswerBuffer::Grow(std::size_t n) { size_ = std::min(size_ + n, usable_); }

#if !defined(_WIN32)

// Address space is cheap and memory is not: the whole capacity is mapped
// inaccessible (and, where the system knows the flag, without counting
// against its memory commitments), and each step is opened for reading and
// writing as the bytes come. Where the system offers it, a step's pages
// are filled in one call rather than by one fault each as the bytes land.

namespace {

std::size_t PageSize() {
  static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

std::size_t RoundUpToPage(std::size_t n) {
  const std::size_t page = PageSize();
  return (n + page - 1) / page * page;
}

#if defined(MAP_NORESERVE)
constexpr int kReserveFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
#else
constexpr int kReserveFlags = MAP_PRIVATE | MAP_ANONYMOUS;
#endif

}  // namespace

bool AnswerBuffer::Reserve(std::size_t capacity) {
  Release();
  if (capacity == 0) return true;
  if (capacity > static_cast<std::size_t>(-1) - PageSize()) return false;
  const std::size_t reserved = RoundUpToPage(capacity);
  void* address = ::mmap(nullptr, reserved, PROT_NONE, kReserveFlags, -1, 0);
  if (address == MAP_FAILED) return false;
  data_ = static_cast<char*>(address);
  capacity_ = capacity;
  reserved_ = reserved;
  return true;
}

void AnswerBuffer::Open(std::size_t usable) {
  usable = std::min(reserved_, RoundUpToPage(usable));
  char* const step = data_ + usable_;
  if (usable <= usable_ || ::mprotect(step, usable - usable_, PROT_READ | PROT_WRITE) != 0) return;
#if defined(MADV_POPULATE_WRITE)
  // Older systems refuse the advice; the pages then come one by one.
  ::madvise(step, usable - usable_, MADV_POPULATE_WRITE);
#endif
  usable_ = usable;
}

void AnswerBuffer::Truncate(std::size_t size) {
  size_ = std::min(size, size_);
  const std::size_t keep = RoundUpToPage(size_);
  if (keep >= usable_) return;
  // A fresh inaccessible mapping in its place drops the pages at once.
  if (::mmap(data_ + keep, usable_ - keep, PROT_NONE, kReserveFlags | MAP_FIXED, -1, 0) !=
      MAP_FAILED)
    usable_ = keep;
}

void AnswerBuffer::Release() {
  if (data_ != nullptr) ::munmap(data_, reserved_);
  data_ = nullptr;
  size_ = capacity_ = reserved_ = usable_ = 0;
}

#else

// Elsewhere the buffer grows by reallocation, in the same steps: memory
// still follows what has arrived, but a step may copy what came before.

bool AnswerBuffer::Reserve(std::size_t capacity) {
  Release();
  capacity_ = capacity;
  return true;
}

void AnswerBuffer::Open(std::size_t usable) {
  usable = std::min(capacity_, usable);
  if (usable <= usable_) return;
  if (void* grown = std::realloc(data_, usable)) {
    data_ = static_cast<char*>(grown);
    usable_ = reserved_ = usable;
  }
}

void AnswerBuffer::Truncate(std::size_t size) {
  size_ = std::min(size, size_);
  if (size_ == 0) {
    std::free(data_);
    data_ = nullptr;
    usable_ = reserved_ = 0;
  } else if (void* shrunk = std::realloc(data_, size_)) {
    data_ = static_cast<char*>(shrunk);
    usable_ = reserved_ = size_;
  }
}

void AnswerBuffer::Release() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = reserved_ = usable_ = 0;
}

#endif

}  // namespace vok::platform
