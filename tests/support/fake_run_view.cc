/*
 * Reads back the newest recorded text of either counter, or an empty string before the first one.
 */
#include "support/fake_run_view.h"

namespace vok::testing {

std::string FakeRunView::LinksFollowed() const {
  return links_followed_.empty() ? std::string() : links_followed_.back();
}

std::string FakeRunView::PagesFetched() const {
  return pages_fetched_.empty() ? std::string() : pages_fetched_.back();
}

}  // namespace vok::testing
