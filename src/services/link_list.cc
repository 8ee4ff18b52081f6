#include "services/link_list.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

namespace vok::services {
namespace {

// Ends every link in the packed memory: the one byte no link holds.
constexpr char kEnd = '"';

// The duplicate filter's open-addressing table: 32-bit slots in bytes that
// need not be aligned (the page's free end), read and written through
// memcpy. A link list comes from one answer, which is bounded far below
// 4 GiB, so every offset fits.
struct SlotTable {
  char* bytes;
  std::size_t slots;
  std::uint32_t Get(std::size_t slot) const {
    std::uint32_t value;
    std::memcpy(&value, bytes + slot * 4, 4);
    return value;
  }
  void Set(std::size_t slot, std::uint32_t value) { std::memcpy(bytes + slot * 4, &value, 4); }
};

}  // namespace

void LinkList::Iterator::Measure() {
  if (at_ >= end_) {
    length_ = 0;
    return;
  }
  const void* const quote = std::memchr(at_, kEnd, static_cast<std::size_t>(end_ - at_));
  length_ = quote != nullptr ? static_cast<std::size_t>(static_cast<const char*>(quote) - at_)
                             : static_cast<std::size_t>(end_ - at_);
}

LinkList::LinkList(std::initializer_list<std::string_view> links) {
  for (const std::string_view link : links) push_back(link);
}

LinkList& LinkList::operator=(const LinkList& other) {
  if (this != &other) {
    // A copy holds its links itself, wherever the original keeps them.
    own_.assign(other.data(), other.used_);
    page_ = nullptr;
    page_size_ = 0;
    used_ = other.used_;
    count_ = other.count_;
  }
  return *this;
}

void LinkList::PackInto(char* page, std::size_t size) {
  own_.clear();
  own_.shrink_to_fit();
  page_ = page;
  page_size_ = size;
  used_ = count_ = 0;
}

void LinkList::clear() {
  own_.clear();
  used_ = count_ = 0;
}

void LinkList::push_back(std::string_view link) {
  if (page_ != nullptr) {
    const char* const from = link.data();
    // Written at used_, the link and its quote end before the link does.
    if (from > page_ + used_ && from + link.size() <= page_ + page_size_) {
      std::memmove(page_ + used_, from, link.size());
      used_ += link.size();
      page_[used_++] = kEnd;
      ++count_;
      return;
    }
    own_.assign(page_, used_);
    page_ = nullptr;
    page_size_ = 0;
  }
  own_.append(link);
  own_ += kEnd;
  used_ = own_.size();
  ++count_;
}

char* LinkList::page_tail(const char* read_end) {
  // Ordered as addresses: read_end may point into another text altogether.
  const std::less_equal<const char*> at_most;
  if (page_ == nullptr || at_most(read_end, page_ + used_) ||
      !at_most(read_end, page_ + page_size_))
    return nullptr;
  return page_ + used_;
}

void LinkList::push_back(std::string_view link, const char* read_end) {
  if (page_tail(read_end) != nullptr &&
      link.size() < static_cast<std::size_t>(read_end - (page_ + used_))) {
    if (link.data() != page_ + used_) std::memmove(page_ + used_, link.data(), link.size());
    used_ += link.size();
    page_[used_++] = kEnd;
    ++count_;
    return;
  }
  push_back(link);
}

void LinkList::DropRepeats() {
  char* const bytes = page_ != nullptr ? page_ : own_.data();
  // Load at most four fifths: a short probe for every link.
  const std::size_t slots = count_ + count_ / 4 + 1;
  std::vector<std::uint32_t> own_table;
  char* table = nullptr;
  if (page_ != nullptr) {
    const std::size_t start = (used_ + 3) / 4 * 4;
    if (start <= page_size_ && (page_size_ - start) / 4 >= slots) table = page_ + start;
  }
  if (table == nullptr) {
    own_table.resize(slots);
    table = reinterpret_cast<char*>(own_table.data());
  } else {
    std::memset(table, 0, slots * 4);
  }
  SlotTable seen{table, slots};

  std::size_t read = 0;
  std::size_t write = 0;
  std::size_t kept = 0;
  while (read < used_) {
    const char* const at = bytes + read;
    const std::size_t length = static_cast<std::size_t>(
        static_cast<const char*>(std::memchr(at, kEnd, used_ - read)) - at);
    const std::string_view link(at, length);
    std::size_t slot = std::hash<std::string_view>()(link) % slots;
    bool repeated = false;
    for (std::uint32_t entry; (entry = seen.Get(slot)) != 0; slot = (slot + 1) % slots) {
      // Offsets are stored plus one, so that 0 marks a free slot. An earlier
      // link ends with the one byte no link holds: equal bytes and a quote
      // right after them make the same link.
      const char* const earlier = bytes + entry - 1;
      if (std::memcmp(earlier, at, length) == 0 && earlier[length] == kEnd) {
        repeated = true;
        break;
      }
    }
    if (!repeated) {
      // Kept links move towards the front; every earlier one stays put.
      if (write != read) std::memmove(bytes + write, at, length + 1);
      seen.Set(slot, static_cast<std::uint32_t>(write + 1));
      write += length + 1;
      ++kept;
    }
    read += length + 1;
  }
  used_ = write;
  count_ = kept;
  if (page_ == nullptr) own_.resize(used_);
}

void PrintTo(const LinkList& links, std::ostream* out) {
  *out << "{";
  const char* separator = " ";
  for (const std::string_view link : links) {
    *out << separator << '"' << link << '"';
    separator = ", ";
  }
  *out << " }";
}

}  // namespace vok::services
