#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "output/page_body.h"
#include "output/page_receiver.h"
#include "platform/error_record.h"

namespace vok::output {

// One page file as its body comes in, whoever reads the network: created
// new with its top link line when the link is placed at the top, the body
// written byte for byte (a modern answer's with its codings undone,
// PageBody) up to the byte allowance, which counts the body's own bytes,
// and the link back added at the bottom once the page is complete. A page
// that does not come whole is removed, so that no part of a page passes
// for the page and its number is free again.
//
// Holds at most one step of decoded body and 128 KB of page not yet handed
// to the system; HandOver hands it over, and the owner calls it whenever it
// is about to wait for the network.
class PageStream {
 public:
  PageStream();
  ~PageStream();

  PageStream(const PageStream&) = delete;
  PageStream& operator=(const PageStream&) = delete;

  // Creates the page's file ahead of Open, while its answer is still on its
  // way; false, with the reason in *error, when it cannot be made (or one
  // was made already). Discard removes it.
  bool Create(const std::string& name, platform::ErrorRecord* error);

  // Creates the page's file (request.file_name, a name taken by anything
  // fails; unless Create made it) and writes the top link line. False, with the reason in *error,
  // when the file cannot be made: nothing is left to remove. A byte limit
  // that cannot be read, or a content coding that cannot be undone, fails
  // the page at the first Take instead (failed()).
  bool Open(const PageRequest& request, platform::ErrorRecord* error);

  // Takes the next bytes of the body as they came (empty: none came, as
  // after a receive that failed). False once no more is wanted: the page
  // has failed (failed()), reached its allowance (full()) or its body has
  // ended by its own framing.
  bool Take(std::string_view piece);

  // Reading stopped at a head that never ended: the page is stored with
  // no body.
  void StopAtHead() { full_ = true; }

  // Records a failure met elsewhere (a receive that failed); the latest is
  // the one reported.
  void Fail(platform::ErrorRecord error);

  bool failed() const;
  bool full() const { return full_; }
  // The most bytes of body the page takes (the "Bytes per page" rule).
  std::int64_t allowance() const { return allowance_; }

  // Hands what is gathered to the system.
  void HandOver();

  // The body has ended (the connection closed, or Take wanted no more):
  // true when the page is stored whole, its link back added by the
  // placement as it stands now. Otherwise the file is removed and *error
  // holds the reason: a failure recorded, a body shorter than its
  // Content-Length or cut off in its coding (unless the allowance ended
  // it), a write or the close that failed.
  bool Close(platform::ErrorRecord* error);

  // Ends a page that failed: the file is closed and removed; false, with
  // the reason (the one recorded) in *error.
  bool Discard(platform::ErrorRecord* error);

 private:
  class File;

  std::unique_ptr<File> file_;
  PageRequest request_;
  PageBody body_;
  std::int64_t allowance_ = 0;
  std::int64_t written_ = 0;
  bool full_ = false;
  std::string decoded_;
};

}  // namespace vok::output
