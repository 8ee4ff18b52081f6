#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "offline/page_scan.h"

namespace vok::offline {

// The absolute address that reference stands for on the page whose address
// is base, as a browser resolves it, without its fragment; none when base is
// no web address or the result would be of another scheme. The run's own
// resolver is the one to pass.
using ReferenceResolver =
    std::function<std::optional<std::string>(std::string_view base, std::string_view reference)>;

// The name of the local file this run stored the page of the absolute
// address in (fragment-free), or none.
using LocalFileLookup = std::function<std::optional<std::string>(std::string_view address)>;

// What the addresses of one page are made absolute with.
struct LinkContext {
  std::string final_address;  // where the page was found in the end
  ReferenceResolver resolve;
  LocalFileLookup local_file;  // may be empty: nothing maps to a file
  // A part of the page left byte for byte as it is, such as the link back
  // to the page's place on the web; empty when keep_begin == keep_end.
  std::size_t keep_begin = 0;
  std::size_t keep_end = 0;
};

// Makes a page's references absolute against its base: the page's final
// address, or the first base element's href resolved against it.
class AddressMapper {
 public:
  // context must outlive the mapper.
  AddressMapper(const LinkContext& context, std::string_view base_href);

  // The absolute address reference stands for, its fragment kept; none for
  // an address to leave as it is written: empty, only a fragment ("#top",
  // which points into the copy itself), or not of the web (mailto:, data:).
  std::optional<std::string> Absolute(std::string_view reference) const;
  // Absolute, or none when that is reference itself.
  std::optional<std::string> ChangedAbsolute(std::string_view reference) const;
  // Absolute, then the local file when the page of that address was stored
  // by this run (the fragment kept after the file's name).
  std::optional<std::string> Link(std::string_view reference) const;
  const std::string& base() const { return base_; }

 private:
  const LinkContext& context_;
  std::string base_;
};

// The new value of slot in a copy whose addresses are absolute (a style
// attribute's url()s, each srcset candidate), or none when it stays.
std::optional<std::string> LinkedValue(const AttributeSlot& slot, const AddressMapper& mapper);

// True when slot lies in the part the context keeps as it is.
bool Kept(const LinkContext& context, std::size_t begin, std::size_t end);

// The page with every address of the elements and attributes PageScan
// reads (and the url()s and @imports of style attributes and elements) made
// absolute, links and frames to pages this run stored pointing at their
// files, and base elements removed; every other byte as it was. False,
// with *out the page unchanged, when the page is too large or its tags nest
// too deep to be read (services::kMaxTokenizedBytes, kMaxNesting).
bool RewriteLinks(std::string_view page, const LinkContext& context, std::string* out);

// The pass over a page RewriteLinks (or SinglePage) made, once pages stored
// after it are known: each link and frame whose address is an absolute one
// of a page the context's lookup knows points at its file, fragment kept;
// every other byte as it was, the references already relative (the files
// named before) included. False, with *out the page unchanged, as above.
bool PointLinksAtFiles(std::string_view page, const LinkContext& context, std::string* out);

}  // namespace vok::offline
