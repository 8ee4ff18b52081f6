/*
 * Embeds a page's images, sheets and fonts in two passes over one scan. The constructor walks the
 * page in order and gives each distinct address one entry; Next and Deliver then work through the
 * entries, and a delivered sheet appends those it names, so the list grows while it is read.
 * Finish walks the page again, looks the addresses up and writes fetched bytes as data: addresses,
 * under a byte budget. Both passes must resolve and choose alike, or Finish finds no entry for
 * what was fetched.
 */
#include "offline/single_page.h"

#include <QByteArray>
#include <set>

#include "offline/page_edits.h"
#include "offline/srcset.h"
#include "platform/ascii.h"
#include "services/html_attribute.h"

namespace vok::offline {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Only data: addresses and inline styles: the copy never reaches the network.
constexpr std::string_view kPolicyMeta =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
    "style-src data: 'unsafe-inline'; font-src data:; media-src data:\">";

using platform::AsciiLower;

bool IsTokenByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' || c == '#' || c == '$' ||
         c == '&' || c == '^' || c == '_' || c == '.' || c == '+' || c == '-';
}

// The media type of a Content-Type value in lower case, for a data:
// address; application/octet-stream for none or a malformed one.
std::string MediaType(std::string_view content_type) {
  // "Image/PNG; q=1" gives "image/png"; "image/" and "a/b/c" fall back, the latter because '/' is
  // no token byte.
  std::string type(content_type.substr(0, content_type.find(';')));
  type = AsciiLower(platform::TrimLineBlanks(type));
  const std::size_t slash = type.find('/');
  bool valid = slash != std::string::npos && slash > 0 && slash + 1 < type.size();
  for (std::size_t i = 0; valid && i < type.size(); ++i) valid = i == slash || IsTokenByte(type[i]);
  return valid ? type : "application/octet-stream";
}

std::string Base64(std::string_view bytes) {
  const QByteArray encoded =
      QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
  return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

std::string Counted(std::size_t n, std::string_view what) {
  return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

}  // namespace

// Registers what the page itself names, at depth 0. scan_ has to be declared before mapper_, which
// takes its base_href, since members are initialised in declaration order.
SinglePage::SinglePage(std::string_view page, const LinkContext& context,
                       const SinglePageLimits& limits)
    : page_(page),
      context_(context),
      limits_(limits),
      scan_(ScanPage(page)),
      mapper_(context, scan_.base_href) {
  if (!scan_.parsed) return;
  // Collected ahead of the main walk, since an img's data-src may stand after its src.
  std::set<std::size_t> lazy;
  for (const AttributeSlot& slot : scan_.attributes) {
    if (slot.kind == AddressKind::kLazyImage) lazy.insert(slot.element);
  }
  const std::string& base = mapper_.base();
  std::size_t style = 0;
  for (const AttributeSlot& slot : scan_.attributes) {
    // Merges the two lists by where their items begin, so that entries_ follows the page: a sheet
    // at 500 is registered after an attribute at 300 and before one at 620.
    for (; style < scan_.styles.size() && scan_.styles[style].begin < slot.begin; ++style) {
      const StyleSlot& s = scan_.styles[style];
      RegisterCss(base, page_.substr(s.begin, s.end - s.begin), 0);
    }
    switch (slot.kind) {
      case AddressKind::kImage:
        if (!lazy.contains(slot.element) && !slot.superseded)
          Register(base, slot.text, RequisiteKind::kImage, 0);
        break;
      case AddressKind::kLazyImage:
        Register(base, slot.text, RequisiteKind::kImage, 0);
        break;
      case AddressKind::kImageSet: {
        // Only the chosen candidate is fetched. Finish parses and chooses anew from the same text
        // and so arrives at the same one.
        const std::vector<SrcsetCandidate> candidates = ParseSrcset(slot.text);
        if (const auto chosen = ChooseCandidate(candidates))
          Register(base, candidates[*chosen].address, RequisiteKind::kImage, 0);
        break;
      }
      case AddressKind::kPoster:
        Register(base, slot.text, RequisiteKind::kPoster, 0);
        break;
      case AddressKind::kIcon:
        Register(base, slot.text, RequisiteKind::kIcon, 0);
        break;
      case AddressKind::kStylesheet:
        Register(base, slot.text, RequisiteKind::kStylesheet, 0);
        break;
      case AddressKind::kStyle:
        RegisterCss(base, slot.text, 0);
        break;
      default:
        break;
    }
  }
  for (; style < scan_.styles.size(); ++style) {
    const StyleSlot& s = scan_.styles[style];
    RegisterCss(base, page_.substr(s.begin, s.end - s.begin), 0);
  }
}

// Makes the key of by_address_ from a reference. The fragment is cut before resolving, so
// "icons.svg#a" and "icons.svg#b" share one entry and one fetch.
std::optional<std::string> SinglePage::Resolve(const std::string& base,
                                               std::string_view reference) const {
  const std::string address = services::TrimmedAddress(reference);
  if (address.empty() || address.front() == '#') return std::nullopt;
  return context_.resolve(base, std::string_view(address).substr(0, address.find('#')));
}

std::optional<std::size_t> SinglePage::Find(const std::string& base,
                                            std::string_view reference) const {
  const std::optional<std::string> address = Resolve(base, reference);
  if (!address) return std::nullopt;
  const auto known = by_address_.find(*address);
  if (known == by_address_.end()) return std::nullopt;
  return known->second;
}

std::optional<std::size_t> SinglePage::Register(const std::string& base, std::string_view reference,
                                                RequisiteKind kind, int depth) {
  std::optional<std::string> address = Resolve(base, reference);
  if (!address) return std::nullopt;
  // A known address keeps the kind and depth of its first mention. This also ends the registering
  // of sheets that import each other, as the second mention adds nothing.
  if (const auto known = by_address_.find(*address); known != by_address_.end())
    return known->second;
  const std::size_t index = entries_.size();
  by_address_.emplace(*address, index);
  Entry entry;
  entry.address = std::move(*address);
  entry.kind = kind;
  entry.depth = depth;
  entries_.push_back(std::move(entry));
  // The entry stays in the list though left out: Next skips it, and a later mention finds it. With
  // a limit of 8, a sheet at depth 8 is fetched and one at depth 9 is not.
  if (kind == RequisiteKind::kStylesheet && depth > limits_.max_import_depth)
    LeaveOut(index, "Imported more than " + std::to_string(limits_.max_import_depth) + " deep");
  return index;
}

void SinglePage::RegisterCss(const std::string& base, std::string_view css, int depth) {
  // An @import goes one deeper than the sheet that names it, while a url() keeps that sheet's
  // depth, since only imports count against the limit.
  for (const CssAddress& found : FindCssAddresses(css)) {
    Register(base, found.address,
             found.import ? RequisiteKind::kStylesheet : RequisiteKind::kStyleFile,
             found.import ? depth + 1 : depth);
  }
}

void SinglePage::LeaveOut(std::size_t index, const std::string& reason) {
  Entry& entry = entries_[index];
  if (entry.left_out) return;
  entry.left_out = true;
  left_out_.push_back({entry.address, reason});
}

std::optional<Requisite> SinglePage::Next() {
  // A requisite named but not answered is given up here: it stays kNamed, is not named again and
  // becomes "Not fetched" in Finish.
  named_.reset();
  while (next_ < entries_.size()) {
    const std::size_t index = next_++;
    Entry& entry = entries_[index];
    if (entry.state != State::kWaiting || entry.left_out) continue;
    entry.state = State::kNamed;
    named_ = index;
    return Requisite{entry.address, entry.kind};
  }
  return std::nullopt;
}

std::vector<Requisite> SinglePage::Upcoming(std::size_t n) const {
  std::vector<Requisite> upcoming;
  for (std::size_t index = next_; index < entries_.size() && upcoming.size() < n; ++index) {
    const Entry& entry = entries_[index];
    if (entry.state == State::kWaiting && !entry.left_out)
      upcoming.push_back(Requisite{entry.address, entry.kind});
  }
  return upcoming;
}

std::string SinglePage::TooLarge(std::size_t limit) const {
  if (limit % kMiB == 0) return "Larger than " + std::to_string(limit / kMiB) + " MiB";
  return "Larger than " + std::to_string(limit) + " bytes";
}

std::string SinglePage::PageTooLarge() const {
  // Cuts the opening off TooLarge's text by length, so both forms of that text must begin with
  // exactly "Larger than ".
  return "Would make the page larger than " +
         TooLarge(limits_.max_page_bytes).substr(std::string("Larger than ").size());
}

void SinglePage::Deliver(FetchedRequisite fetched) {
  // An answer counts only while a requisite is named: a second one for it, or one after Next gave
  // none, is dropped.
  if (!named_) return;
  const std::size_t index = *named_;
  named_.reset();
  if (!fetched.ok) {
    entries_[index].state = State::kFailed;
    LeaveOut(index, fetched.reason.empty() ? std::string("Not fetched") : fetched.reason);
    return;
  }
  // The fetcher may stop reading one byte past the limit, so a body cut off there still shows as
  // too large and is not embedded in part.
  if (fetched.bytes.size() > limits_.max_requisite_bytes) {
    entries_[index].state = State::kFailed;
    LeaveOut(index, TooLarge(limits_.max_requisite_bytes));
    return;
  }
  // Base64 makes four bytes of three.
  const std::size_t encoded = (fetched.bytes.size() + 2) / 3 * 4;
  // Sizes are unsigned, so each difference is taken only after a comparison shows that it cannot
  // wrap. With room 100 and 80 held, 10 bytes encode to 16 and are taken, while 16 bytes encode to
  // 24 and are left out. Prefixes, the policy and repeated uses are not in this sum; Finish counts
  // them against its own budget.
  const std::size_t room =
      limits_.max_page_bytes > page_.size() ? limits_.max_page_bytes - page_.size() : 0;
  if (encoded > room || held_bytes_ > room - encoded) {
    entries_[index].state = State::kFailed;
    LeaveOut(index, PageTooLarge());
    return;
  }
  held_bytes_ += encoded;
  Entry& entry = entries_[index];
  entry.state = State::kFetched;
  entry.fetched = std::move(fetched);
  if (entry.kind != RequisiteKind::kStylesheet) return;
  entry.css = FindCssAddresses(entry.fetched.bytes);
  // What a sheet names resolves against the sheet's own address, not the page's base.
  const std::string base = entry.address;
  const int depth = entry.depth;
  // Register may grow entries_: entry is not used past here.
  const std::vector<CssAddress> found = entries_[index].css;
  for (const CssAddress& address : found) {
    Register(base, address.address,
             address.import ? RequisiteKind::kStylesheet : RequisiteKind::kStyleFile,
             address.import ? depth + 1 : depth);
  }
}

// Makes the data: address at first use and keeps it for later ones. For a sheet it goes through
// ComposeCss, which calls back here for what the sheet names, so imports end up as data: addresses
// nested in one another.
std::optional<std::string> SinglePage::DataAddress(std::size_t index, std::size_t* budget) {
  {
    Entry& entry = entries_[index];
    if (entry.left_out || entry.state == State::kFailed) return std::nullopt;
    if (entry.state != State::kFetched) {
      LeaveOut(index, "Not fetched");
      return std::nullopt;
    }
    // Met again while its own text is being composed. It is not marked left out, as the outer call
    // may still embed it; the inner mention becomes an absolute address.
    if (entry.composing) return std::nullopt;  // a sheet that imports itself
  }
  if (!entries_[index].data) {
    std::string data;
    if (entries_[index].kind == RequisiteKind::kStylesheet) {
      // Base64 makes four bytes of three: what the sheet embeds must fit
      // into three quarters of what is left, less the sheet itself.
      const std::size_t own = entries_[index].fetched.bytes.size();
      // With 1000 bytes left and a sheet of 150, inner is 750 less 150, so 600. Nested addresses
      // are paid from inner; the outer budget then falls by the whole finished sheet, which
      // already holds them.
      std::size_t inner = *budget / 4 * 3;
      inner = inner > own ? inner - own : 0;
      entries_[index].composing = true;
      const std::string base = entries_[index].address;
      const std::vector<CssAddress> found = entries_[index].css;
      const std::string css = ComposeCss(entries_[index].fetched.bytes, found, base, &inner);
      entries_[index].composing = false;
      data = "data:text/css";
      if (const std::string& type = entries_[index].fetched.content_type;
          type.find("charset") != std::string::npos) {
        // The sheet's bytes stay in its own character set.
        const std::string media = MediaType(type);
        std::string lower(type);
        for (char& c : lower) c = AsciiLower(c);
        const std::size_t at = lower.find("charset=");
        std::string charset;
        // 8 is the length of "charset=". When that is not found, at is npos and the sum wraps, so
        // the loop tests at before it reads a byte. A ';' or a blank ends the value.
        for (std::size_t i = at + 8; at != std::string::npos && i < type.size(); ++i) {
          const char c = type[i];
          if (!IsTokenByte(AsciiLower(c)) && c != ':') break;
          charset += c;
        }
        if (!charset.empty()) data += ";charset=" + charset;
      }
      data += ";base64," + Base64(css);
    } else {
      data = "data:" + MediaType(entries_[index].fetched.content_type) + ";base64," +
             Base64(entries_[index].fetched.bytes);
    }
    entries_[index].data = std::move(data);
  }
  const std::string& data = *entries_[index].data;
  // Each use pays in full, a kept address too, because its text is written out at each place: 300
  // bytes used twice take 600.
  if (data.size() > *budget) {
    LeaveOut(index, PageTooLarge());
    return std::nullopt;
  }
  *budget -= data.size();
  entries_[index].embedded = true;
  return data;
}

std::string SinglePage::ComposeCss(std::string_view css, const std::vector<CssAddress>& found,
                                   const std::string& base, std::size_t* budget) {
  // What cannot be embedded becomes absolute, because a relative address would lose its base once
  // the sheet sits in a data: address. One that is absolute already, or that Resolve turns down,
  // such as "#clip", gives none.
  return RewriteCss(css, found, [&](const CssAddress& address) -> std::optional<std::string> {
    const std::optional<std::string> absolute = Resolve(base, address.address);
    if (!absolute) return std::nullopt;
    if (const auto known = by_address_.find(*absolute); known != by_address_.end()) {
      if (auto data = DataAddress(known->second, budget)) return data;
    }
    if (*absolute == address.address) return std::nullopt;
    return absolute;
  });
}

std::string SinglePage::Finish() {
  if (!scan_.parsed) return std::string(page_);
  // What is left for data: addresses beside the page and the policy, or 0 when those alone pass
  // the limit. The walk below spends it in page order, so earlier requisites get room first.
  std::size_t budget = limits_.max_page_bytes > page_.size() + kPolicyMeta.size()
                           ? limits_.max_page_bytes - page_.size() - kPolicyMeta.size()
                           : 0;
  const std::string& base = mapper_.base();
  std::map<std::size_t, const AttributeSlot*> image_src;
  std::set<std::size_t> lazy;
  for (const AttributeSlot& slot : scan_.attributes) {
    if (slot.kind == AddressKind::kImage) image_src.emplace(slot.element, &slot);
    if (slot.kind == AddressKind::kLazyImage) lazy.insert(slot.element);
  }
  std::map<std::size_t, std::size_t> src_insertion(scan_.src_insertions.begin(),
                                                   scan_.src_insertions.end());
  // Edits are gathered by their offsets in the original page and applied together at the end, so
  // none shifts the place of another.
  PageEdits edits;
  const auto embed = [&](std::string_view reference) -> std::optional<std::string> {
    const auto index = Find(base, reference);
    if (!index) return std::nullopt;
    return DataAddress(*index, &budget);
  };
  const auto link = [&](const AttributeSlot& slot) {
    if (auto value = LinkedValue(slot, mapper_))
      edits.Replace(slot.begin, slot.end, QuotedAttribute(*value));
  };
  const auto compose_style = [&](const StyleSlot& style) {
    const std::string_view css = page_.substr(style.begin, style.end - style.begin);
    edits.Replace(style.begin, style.end, ComposeCss(css, FindCssAddresses(css), base, &budget));
  };
  std::size_t style = 0;
  for (const AttributeSlot& slot : scan_.attributes) {
    for (; style < scan_.styles.size() && scan_.styles[style].begin < slot.begin; ++style)
      compose_style(scan_.styles[style]);
    if (Kept(context_, slot.begin, slot.end)) continue;
    switch (slot.kind) {
      case AddressKind::kImage:
      case AddressKind::kPoster:
      case AddressKind::kIcon:
      case AddressKind::kStylesheet: {
        if (slot.kind == AddressKind::kImage && lazy.contains(slot.element))
          break;  // its data-src takes its place
        // Embedding a superseded src would spend budget on an image the browser does not show, so
        // it is only linked, as is one that could not be embedded.
        if (auto data = slot.superseded ? std::nullopt : embed(slot.text)) {
          edits.Replace(slot.begin, slot.end, QuotedAttribute(*data));
        } else {
          link(slot);
        }
        break;
      }
      case AddressKind::kLazyImage: {
        const auto data = embed(slot.text);
        if (!data) {
          link(slot);
          break;
        }
        // The copy loses its scripts, so nothing would move data-src into src later. The image
        // goes into the existing src value, or into a new src after the tag name.
        if (const auto src = image_src.find(slot.element); src != image_src.end()) {
          edits.Replace(src->second->begin, src->second->end, QuotedAttribute(*data));
        } else if (const auto at = src_insertion.find(slot.element); at != src_insertion.end()) {
          edits.Insert(at->second, " src=" + QuotedAttribute(*data));
        }
        edits.Remove(slot.attribute_begin, slot.end);
        break;
      }
      case AddressKind::kImageSet: {
        const std::vector<SrcsetCandidate> candidates = ParseSrcset(slot.text);
        const auto chosen = ChooseCandidate(candidates);
        if (const auto data = chosen ? embed(candidates[*chosen].address) : std::nullopt) {
          // One candidate and no descriptor: a data: address holds a comma,
          // which a list of candidates would split at.
          edits.Replace(slot.begin, slot.end, QuotedAttribute(*data));
        } else {
          edits.Remove(slot.attribute_begin, slot.end);
        }
        break;
      }
      case AddressKind::kStyle: {
        std::string css = ComposeCss(slot.text, FindCssAddresses(slot.text), base, &budget);
        // An unchanged declaration list is not written back, so the attribute keeps its own quotes
        // and spelling.
        if (css != slot.text) edits.Replace(slot.begin, slot.end, QuotedAttribute(css));
        break;
      }
      default:
        link(slot);
    }
  }
  for (; style < scan_.styles.size(); ++style) compose_style(scan_.styles[style]);
  for (const auto* removals :
       {&scan_.bases, &scan_.scripts, &scan_.refreshes, &scan_.script_attributes}) {
    for (const Removal& removal : *removals) {
      if (!Kept(context_, removal.begin, removal.end)) edits.Remove(removal.begin, removal.end);
    }
  }
  // Goes behind the charset declaration, since browsers look for that one only near the start of a
  // page.
  edits.Insert(scan_.after_charset, std::string(kPolicyMeta));
  // Whatever was named and never delivered: the fetcher stopped.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].state == State::kNamed || entries_[i].state == State::kWaiting) {
      if (!entries_[i].embedded) LeaveOut(i, "Not fetched");
    }
  }
  // Counts entries, not places: an image used three times adds one.
  embedded_count_ = 0;
  for (const Entry& entry : entries_) embedded_count_ += entry.embedded ? 1 : 0;
  return edits.Apply(page_);
}

std::string SinglePage::Summary() const {
  return Counted(embedded_count_, "requisite") + " embedded, " + std::to_string(left_out_.size()) +
         " left out";
}

}  // namespace vok::offline
