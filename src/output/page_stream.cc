#include "output/page_stream.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "output/entry_lines.h"
#include "platform/file_system.h"
#include "platform/leading_number.h"
#include "platform/output_defaults.h"

namespace vok::output {
namespace {

constexpr std::int64_t kDefaultAllowance = platform::kDefaultPageBytes;
// The most bytes of body handed out at a time: what one piece of a
// compressed body stands for goes to the file in steps of this size.
constexpr std::int64_t kStep = 64 * 1024;

platform::ErrorRecord ErrnoRecord(int number) {
  // A stream can report a failure without the system having named one.
  if (number == 0) number = EIO;
  platform::ErrorRecord record;
  record.Set(platform::FileErrorText(number), number);
  return record;
}

// The byte allowance of one page: the leading number of the "Bytes per page"
// text rounded halves-to-even; 0 (also no number at all) stands for
// 1,000,000. The box holds ten characters, so a limit of more than 32 bits
// is an ordinary one; a number outside the signed 64-bit range gives no
// allowance.
std::optional<std::int64_t> ReadAllowance(const std::string& text) {
  const std::optional<std::int64_t> value = platform::ToInt64(platform::ReadLeadingNumber(text));
  if (!value) return std::nullopt;
  return *value == 0 ? kDefaultAllowance : *value;
}

}  // namespace

// The page file as one reception writes it. Lines are gathered and handed to
// the system together whenever the reception is about to wait for the
// network, at the close, and at most kGatherBytes at a time: a big page then
// costs one write per read of the connection, not one per 4 KB piece, a
// small one a single write, and the file holds everything received whenever
// the program waits. A write error (a full disk, a file size limit) is known
// by the next receive and at the latest when the file is closed, so a page
// that did not reach the disk never counts as stored. Whatever was received
// before an error of the reception is in the file once it is closed.
class PageStream::File {
 public:
  // Room for one whole read of the connection (64 KB) and the link lines.
  static constexpr std::size_t kGatherBytes = 128 * 1024;

  // Creates the file, which must not exist yet in any form. On failure
  // returns false with the reason in *error.
  bool Create(const std::string& name, platform::ErrorRecord* error) {
    const int failure = file_.Open(name, platform::OutputFile::Mode::kCreateNew);
    if (failure == 0) {
      name_ = name;
      return true;
    }
    *error = ErrnoRecord(failure);
    return false;
  }

  // The name of the file created; empty before.
  const std::string& name() const { return name_; }

  // Adds bytes as they are. Nothing more is written after an error.
  void Write(std::string_view bytes) {
    if (failed_) return;
    if (gathered_.size() + bytes.size() > kGatherBytes) HandOver();
    if (failed_) return;
    gathered_.append(bytes);
  }

  // Adds a line of the program's own (a link line) and its CR LF.
  void WriteLine(std::string_view bytes) {
    Write(bytes);
    Write("\r\n");
  }

  // Hands what is gathered to the system.
  void HandOver() {
    if (failed_ || gathered_.empty()) return;
    if (const int failure = file_.Write(gathered_); failure != 0) FailWrite(failure);
    gathered_.clear();
  }

  // Records an error met elsewhere in the reception; the latest one is the
  // one reported.
  void Fail(platform::ErrorRecord error) {
    error_ = std::move(error);
    failed_ = true;
  }

  bool failed() const { return failed_; }
  const platform::ErrorRecord& error() const { return error_; }

  // Hands over what is gathered and closes the file; a page without an
  // error gets last_line (the link back at the bottom) and its CR LF too,
  // a line whose loss alone does not fail the page. False, with the reason
  // in *error, when any error was recorded or the last writes or the close
  // failed.
  bool Close(platform::ErrorRecord* error, std::string_view last_line = {}) {
    if (!write_failed_) {
      std::string tail;
      if (!failed_ && !last_line.empty()) tail.append(last_line).append("\r\n");
      std::size_t written = 0;
      const int failure = file_.Write(gathered_, tail, &written);
      if (failure != 0 && written < gathered_.size()) {
        // An error of the reception met before stays the one reported.
        if (failed_)
          write_failed_ = true;
        else
          FailWrite(failure);
      } else if (failure != 0) {
        // The link back is a line of its own: whole or absent.
        file_.CutBack(written - gathered_.size());
      }
      gathered_.clear();
    }
    const int failure = file_.Close();
    if (failure != 0 && !failed_) Fail(ErrnoRecord(failure));
    if (failed_) *error = error_;
    return !failed_;
  }

  // Closes the file and removes it, for a page that failed (with reason
  // when it is given, else with the error recorded): a part of a page
  // must not pass for the whole of it, and its number is free again.
  // Returns false, with the reason in *error.
  bool Discard(platform::ErrorRecord* error, std::optional<platform::ErrorRecord> reason = {}) {
    if (reason) Fail(std::move(*reason));
    gathered_.clear();
    Close(error);
    std::error_code ignored;
    std::filesystem::remove(name_, ignored);
    return false;
  }

 private:
  void FailWrite(int number) {
    write_failed_ = true;
    Fail(ErrnoRecord(number));
  }

  platform::OutputFile file_;
  std::string name_;
  std::string gathered_;
  bool failed_ = false;
  bool write_failed_ = false;
  platform::ErrorRecord error_;
};

PageStream::PageStream() : file_(std::make_unique<File>()) {}
PageStream::~PageStream() = default;

bool PageStream::Create(const std::string& name, platform::ErrorRecord* error) {
  return file_->name().empty() && file_->Create(name, error);
}

bool PageStream::Open(const PageRequest& request, platform::ErrorRecord* error) {
  request_ = request;
  if (file_->name() != request.file_name && !file_->Create(request.file_name, error)) return false;
  if (request.link_back && request.link_placement == 0) file_->WriteLine(TopLinkLine(request.url));
  // A limit beyond the signed 64-bit range fails the page at the first
  // receive with the conversion error, the way any earlier error does.
  const std::optional<std::int64_t> read_allowance = ReadAllowance(request.byte_limit_text);
  if (!read_allowance) {
    platform::ErrorRecord overflow;
    overflow.Set(platform::kOverflowText, platform::kOverflowNumber);
    file_->Fail(std::move(overflow));
  }
  allowance_ = read_allowance.value_or(kDefaultAllowance);
  if (platform::ErrorRecord coding; !body_.Begin(request.head, request.modern, &coding))
    file_->Fail(std::move(coding));
  return true;
}

bool PageStream::Take(std::string_view piece) {
  if (file_->failed()) return false;
  if (full_) return false;
  if (piece.empty()) return !body_.Complete();
  // What the piece stands for goes out in steps of a bounded size, so
  // that a piece of a compressed body that stands for a great deal costs
  // no more memory than one step.
  for (;;) {
    const std::int64_t remaining = allowance_ - written_;
    const std::size_t room =
        remaining <= 0 ? 0 : static_cast<std::size_t>(std::min<std::int64_t>(remaining, kStep));
    decoded_.clear();
    platform::ErrorRecord coding;
    if (!body_.Take(piece, room, &decoded_, &coding)) file_->Fail(std::move(coding));
    piece = {};
    file_->Write(decoded_);
    written_ += static_cast<std::int64_t>(decoded_.size());
    // A negative allowance stores nothing at all: reading stops at the
    // first byte of body.
    if (written_ >= allowance_) full_ = true;
    if (full_ || file_->failed() || decoded_.size() < room) break;
  }
  return !file_->failed() && !full_ && !body_.Complete();
}

void PageStream::Fail(platform::ErrorRecord error) { file_->Fail(std::move(error)); }

bool PageStream::failed() const { return file_->failed(); }

void PageStream::HandOver() { file_->HandOver(); }

bool PageStream::Close(platform::ErrorRecord* error) {
  if (file_->failed()) return file_->Discard(error);
  // A body that came whole: as long as its head announced, its last chunk
  // and its compressed stream's end read.
  if (platform::ErrorRecord short_body; !full_ && !body_.Finish(&short_body))
    return file_->Discard(error, std::move(short_body));
  // The link back at the bottom follows the placement as it stands now that
  // the page is complete: a switch during the reception applies to it.
  const int placement =
      request_.link_placement_now ? request_.link_placement_now() : request_.link_placement;
  const std::string link_back =
      request_.link_back && placement == 1 ? BottomLinkLine(request_.url) : std::string();
  // The close hands over what is still gathered and catches its errors, so
  // a page that did not reach the disk is never counted as stored.
  if (!file_->Close(error, link_back)) return file_->Discard(error);
  return true;
}

bool PageStream::Discard(platform::ErrorRecord* error) { return file_->Discard(error); }

}  // namespace vok::output
