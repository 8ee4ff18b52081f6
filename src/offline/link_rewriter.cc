/*
 * Turns the references of a page into absolute addresses or names of local files by collecting
 * edits over the byte ranges ScanPage reports and applying them together. RewriteLinks builds an
 * AddressMapper from the page's base, asks LinkedValue for the new value of each attribute, and
 * runs the content of style elements through RewriteCss. PointLinksAtFiles is a later pass over
 * such a page that looks up links and frames only. Both leave the context's kept range alone.
 */
#include "offline/link_rewriter.h"

#include "net/web_address.h"
#include "offline/css_addresses.h"
#include "offline/page_edits.h"
#include "offline/srcset.h"
#include "services/html_attribute.h"
#include "services/html_href.h"

namespace vok::offline {

AddressMapper::AddressMapper(const LinkContext& context, std::string_view base_href)
    : context_(context), base_(context.final_address) {
  // The final address stays the base when href is empty or does not resolve.
  const std::string href = services::TrimmedAddress(base_href);
  if (href.empty()) return;
  if (auto resolved = context.resolve(context.final_address, href.substr(0, href.find('#'))))
    base_ = std::move(*resolved);
}

std::optional<std::string> AddressMapper::Absolute(std::string_view reference) const {
  const std::string address = services::TrimmedAddress(reference);
  if (address.empty() || address.front() == '#') return std::nullopt;
  // The resolver gives addresses without a fragment, so the fragment is split off first and put
  // back after: "a.html#x" is resolved as "a.html" and then gets "#x" again.
  const std::size_t hash = address.find('#');
  const std::string_view before = std::string_view(address).substr(0, hash);
  std::optional<std::string> absolute = context_.resolve(base_, before);
  if (!absolute) return std::nullopt;
  if (hash != std::string::npos) absolute->append(address.substr(hash));
  return absolute;
}

std::optional<std::string> AddressMapper::ChangedAbsolute(std::string_view reference) const {
  std::optional<std::string> absolute = Absolute(reference);
  // Compared with the reference as written, not with its trimmed form.
  if (absolute && *absolute == reference) return std::nullopt;
  return absolute;
}

std::optional<std::string> AddressMapper::Link(std::string_view reference) const {
  std::optional<std::string> absolute = Absolute(reference);
  // An empty std::function throws when called, so it is tested first.
  if (!absolute || !context_.local_file) return absolute;
  const std::size_t hash = absolute->find('#');
  if (auto file = context_.local_file(std::string_view(*absolute).substr(0, hash))) {
    if (hash != std::string::npos) file->append(absolute->substr(hash));
    return file;
  }
  return absolute;
}

std::optional<std::string> LinkedValue(const AttributeSlot& slot, const AddressMapper& mapper) {
  std::optional<std::string> value;
  switch (slot.kind) {
    case AddressKind::kBase:
      // RewriteLinks removes base elements whole, so there is no new value to give.
      return std::nullopt;
    case AddressKind::kNavigation:
    case AddressKind::kFrame:
      value = mapper.Link(slot.text);
      break;
    case AddressKind::kImageSet: {
      std::vector<SrcsetCandidate> candidates = ParseSrcset(slot.text);
      for (SrcsetCandidate& candidate : candidates) {
        // A candidate with no absolute form keeps its address while the others change.
        if (auto absolute = mapper.Absolute(candidate.address)) candidate.address = *absolute;
      }
      value = SrcsetText(candidates);
      break;
    }
    case AddressKind::kStyle:
      value = RewriteCss(slot.text, [&](const CssAddress& found) {
        return mapper.ChangedAbsolute(found.address);
      });
      break;
    default:
      // Images, scripts, form actions and the rest become absolute but are not looked up among the
      // local files.
      value = mapper.Absolute(slot.text);
  }
  // An unchanged value gives none, so the slot keeps its own quotes and character references.
  if (!value || *value == slot.text) return std::nullopt;
  return value;
}

// Both ranges are half open: with 10 to 20 kept, a slot from 19 to 25 overlaps it and one from 20
// to 25 does not.
bool Kept(const LinkContext& context, std::size_t begin, std::size_t end) {
  return context.keep_begin < context.keep_end && begin < context.keep_end &&
         end > context.keep_begin;
}

bool RewriteLinks(std::string_view page, const LinkContext& context, std::string* out) {
  const PageScan scan = ScanPage(page);
  if (!scan.parsed) {
    *out = std::string(page);
    return false;
  }
  const AddressMapper mapper(context, scan.base_href);
  PageEdits edits;
  for (const AttributeSlot& slot : scan.attributes) {
    if (Kept(context, slot.begin, slot.end)) continue;
    // Gumbo's range for a value includes its quotes, so the replacement has to bring its own.
    if (auto value = LinkedValue(slot, mapper))
      edits.Replace(slot.begin, slot.end, QuotedAttribute(*value));
  }
  for (const StyleSlot& style : scan.styles) {
    if (Kept(context, style.begin, style.end)) continue;
    // Style content is raw text in HTML, so the new sheet goes in without character references.
    // The ranges RewriteCss uses count from the start of this piece, not of the page.
    edits.Replace(
        style.begin, style.end,
        RewriteCss(page.substr(style.begin, style.end - style.begin),
                   [&](const CssAddress& found) { return mapper.ChangedAbsolute(found.address); }));
  }
  // If a base stayed, fragment links and relative file names would resolve against it instead of
  // the copy.
  for (const Removal& base : scan.bases) {
    if (!Kept(context, base.begin, base.end)) edits.Remove(base.begin, base.end);
  }
  *out = edits.Apply(page);
  return true;
}

}  // namespace vok::offline

namespace vok::offline {

bool PointLinksAtFiles(std::string_view page, const LinkContext& context, std::string* out) {
  const PageScan scan = ScanPage(page);
  if (!scan.parsed || !context.local_file) {
    *out = std::string(page);
    // Without a lookup there is nothing to change, and a page that could be read still counts as a
    // success.
    return scan.parsed;
  }
  PageEdits edits;
  for (const AttributeSlot& slot : scan.attributes) {
    if ((slot.kind != AddressKind::kNavigation && slot.kind != AddressKind::kFrame) ||
        Kept(context, slot.begin, slot.end))
      continue;
    const std::string address = services::TrimmedAddress(slot.text);
    if (!net::IsWebAddress(address)) continue;
    const std::size_t hash = address.find('#');
    std::optional<std::string> file = context.local_file(std::string_view(address).substr(0, hash));
    if (!file) continue;
    if (hash != std::string::npos) file->append(address.substr(hash));
    edits.Replace(slot.begin, slot.end, QuotedAttribute(*file));
  }
  *out = edits.Apply(page);
  return true;
}

}  // namespace vok::offline
