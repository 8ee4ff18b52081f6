/*
 * Collects edits and applies them in one forward copy, so their offsets all refer to the page as
 * it was before any edit.
 */
#include "offline/page_edits.h"

#include <algorithm>

namespace vok::offline {

std::string PageEdits::Apply(std::string_view page) const {
  std::vector<const Edit*> order;
  order.reserve(edits_.size());
  for (const Edit& edit : edits_) order.push_back(&edit);
  // At the same begin an insertion sorts before a replacement, its end being smaller. Edits with
  // equal ranges keep the order in which they were added.
  std::stable_sort(order.begin(), order.end(), [](const Edit* a, const Edit* b) {
    if (a->begin != b->begin) return a->begin < b->begin;
    return a->end < b->end;
  });
  std::string out;
  out.reserve(page.size());
  std::size_t copied = 0;
  const Edit* last = nullptr;
  for (const Edit* edit : order) {
    if (edit->begin > page.size() || edit->end > page.size() || edit->end < edit->begin) continue;
    // After a removal of 10 to 50, an edit at 20 is dropped and one at 50 still applies.
    if (edit->begin < copied) continue;
    if (last != nullptr && edit->begin == edit->end && last->begin == edit->begin &&
        last->end == edit->end && last->text == edit->text)
      continue;
    out.append(page.substr(copied, edit->begin - copied));
    out += edit->text;
    copied = edit->end;
    last = edit;
  }
  out.append(page.substr(copied));
  return out;
}

std::string QuotedAttribute(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace vok::offline
