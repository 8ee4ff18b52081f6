#pragma once

#include <string>

#include "net/answer_head.h"
#include "platform/error_record.h"

namespace vok::run {

// What is made of an HTML page once its answer is stored. Every mode adds
// the charset the server named in its header alone to the page itself
// (offline::WithCharsetMeta), so that a browser opening the file reads it as
// the server meant.
enum class SaveMode {
  kRaw,  // the page as it came
};

// Makes of the HTML page stored in file_name, whose answer had head, what
// the mode asks. A page that cannot be rewritten stays as it was stored:
// false with the reason in *error.
bool FinishStoredPage(const std::string& file_name, const net::AnswerHead& head, SaveMode mode,
                      platform::ErrorRecord* error);

}  // namespace vok::run
