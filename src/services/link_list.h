#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <string>
#include <string_view>

namespace vok::services {

// The links found on one result page, in page order, exact bytes. Every
// entry begins with "http" and holds no double quote; duplicates stay until
// DropRepeats drops them.
//
// The list is packed: each link's bytes and then a double quote, one after
// the other in one run of memory, so that many small links cost what their
// bytes cost and nothing per link. The memory is the list's own, or, after
// PackInto, the page the links are found in: a page of links then costs no
// memory beyond its own.
class LinkList {
 public:
  // Walks the links in order; each is a view into the list's memory, good
  // until the list changes.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = std::string_view;

    Iterator() = default;
    std::string_view operator*() const { return {at_, length_}; }
    Iterator& operator++() {
      at_ += length_ + 1;
      Measure();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    friend class LinkList;
    Iterator(const char* at, const char* end) : at_(at), end_(end) { Measure(); }
    void Measure();

    const char* at_ = nullptr;
    const char* end_ = nullptr;
    std::size_t length_ = 0;
  };

  LinkList() = default;
  LinkList(std::initializer_list<std::string_view> links);
  LinkList(const LinkList& other) { *this = other; }
  LinkList& operator=(const LinkList& other);

  // Empties the list and has the links appended from now on written into
  // page itself, from its start, instead of into memory of the list's own.
  // page must stay in place for as long as the list is used, and its
  // bytes are overwritten from the start as links are appended.
  //
  // Meant for an extractor's one pass over page: each link appended from
  // page lies beyond where the previous one ended, and every later search
  // starts at or after that end, never before. What is written for a link
  // reaches no further than the byte before that link's end, so the part of
  // the page still to be read is never touched. A link that is not in page
  // (a text of the caller's own) moves the list, with what it holds, into
  // memory of its own.
  void PackInto(char* page, std::size_t size);

  // Empties the list; links still go where they went.
  void clear();
  void push_back(std::string_view link);

  // Appends a link the caller made itself out of the page given to
  // PackInto (decoded, rewritten), while it reads the page in one pass.
  // read_end points one past the last byte of the page read for this link;
  // nothing before it is read again. The link and its quote are written
  // into the page at page_tail(read_end) when they end at or before
  // read_end: the link may be anywhere (a buffer of the caller's) or stand
  // there already, built in place. Otherwise, or when the list is not in a
  // page, it is appended as push_back appends it. Like every link, it holds
  // no double quote.
  void push_back(std::string_view link, const char* read_end);

  // Where in the page the next link is written, when the list is in a page
  // and read_end (as for push_back) lies in it past that place; null
  // otherwise. The bytes from there up to read_end are the caller's to
  // build the next link in, its quote after it included.
  char* page_tail(const char* read_end);

  // Drops every link equal to one before it: the first of each stays, in
  // page order. Works by 32-bit offsets into the packed bytes, compared
  // through a hash of each link; no link is copied into a text of its own.
  //
  // Packed into a page, call it once the pass over the page is over: the
  // table then lives in the page's bytes past the links, which the
  // extraction no longer needs, and the filter takes no memory at all,
  // however many, long or alike the links are, as long as those bytes hold
  // five for each link (a link read out of an attribute leaves more than
  // that behind). Otherwise the table takes five bytes per link, which is
  // less than the link itself costs in the list.
  //
  // How an extractor filters repeats with bounded memory: push_back each
  // link (push_back(link, read_end) for one it built), then DropRepeats()
  // when the page has been read. Peak memory is then the page itself.
  void DropRepeats();

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string_view front() const { return *begin(); }
  Iterator begin() const { return Iterator(data(), data() + used_); }
  Iterator end() const { return Iterator(data() + used_, data() + used_); }

  // How many bytes at the start of the page given to PackInto the links
  // take, the double quote after each included; 0 once the list has moved
  // into memory of its own. The rest of the page is free again.
  std::size_t page_bytes_used() const { return page_ != nullptr ? used_ : 0; }

  friend bool operator==(const LinkList& a, const LinkList& b) {
    return a.count_ == b.count_ &&
           std::string_view(a.data(), a.used_) == std::string_view(b.data(), b.used_);
  }

 private:
  const char* data() const { return page_ != nullptr ? page_ : own_.data(); }

  std::string own_;       // the links, when they are not in a page
  char* page_ = nullptr;  // the page they are written into, if any
  std::size_t page_size_ = 0;
  std::size_t used_ = 0;  // bytes written, links and their quotes
  std::size_t count_ = 0;
};

// For test messages: the links as a list of quoted texts.
void PrintTo(const LinkList& links, std::ostream* out);

}  // namespace vok::services
