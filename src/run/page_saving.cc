#include "run/page_saving.h"

#include "offline/charset_meta.h"
#include "run/stored_page.h"
#include "services/html_tree.h"

namespace vok::run {

bool FinishStoredPage(const std::string& file_name, const net::AnswerHead& head, SaveMode mode,
                      platform::ErrorRecord* error) {
  (void)mode;
  const std::string charset = offline::CharsetOfContentType(head.content_type);
  if (charset.empty()) return true;
  // A page the tokenizer would not read is left as it came.
  return RewriteStoredPage(
      file_name, services::kMaxTokenizedBytes,
      [&charset](std::string_view page, std::string* out) {
        *out = offline::WithCharsetMeta(page, charset);
        return true;
      },
      error);
}

}  // namespace vok::run
