#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vok::offline {

// Changes to a page, each replacing the bytes from begin to end (an
// insertion when they are equal) with text. Apply copies the page with every
// change made and every other byte as it was; a change that begins inside
// one made before it (an attribute of a script element that is removed
// whole) is dropped, as is a second insertion of the same text at one place.
class PageEdits {
 public:
  void Replace(std::size_t begin, std::size_t end, std::string text) {
    edits_.push_back({begin, end, std::move(text), edits_.size()});
  }
  void Remove(std::size_t begin, std::size_t end) { Replace(begin, end, std::string()); }
  void Insert(std::size_t at, std::string text) { Replace(at, at, std::move(text)); }

  std::string Apply(std::string_view page) const;

 private:
  struct Edit {
    std::size_t begin;
    std::size_t end;
    std::string text;
    std::size_t order;
  };
  std::vector<Edit> edits_;
};

// text as the value of an HTML attribute, in double quotes: '&', '<', '>'
// and '"' written as character references, every other byte as it is.
std::string QuotedAttribute(std::string_view text);

}  // namespace vok::offline
