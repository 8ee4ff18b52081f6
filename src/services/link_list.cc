#include "services/link_list.h"

#include <cstring>
#include <ostream>

namespace vok::services {
namespace {

// Ends every link in the packed memory: the one byte no link holds.
constexpr char kEnd = '"';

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
