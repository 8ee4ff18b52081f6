#include "output/page_receiver.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>

#include "net/answer_head.h"
#include "output/entry_lines.h"
#include "platform/file_system.h"
#include "platform/leading_number.h"
#include "platform/output_defaults.h"

namespace vok::output {
namespace {

constexpr std::int64_t kDefaultAllowance = platform::kDefaultPageBytes;

platform::ErrorRecord ErrnoRecord(int number) {
  // A stream can report a failure without the system having named one.
  if (number == 0) number = EIO;
  platform::ErrorRecord record;
  record.Set(platform::FileErrorText(number), number);
  return record;
}

// The page file as one reception writes it. Lines are gathered and handed to
// the system together whenever the reception is about to wait for the
// network, at the close, and at most kGatherBytes at a time: a big page then
// costs one write per read of the connection, not one per 4 KB piece, a
// small one a single write, and the file holds everything received whenever
// the program waits. A write error (a full disk, a file size limit) is known
// by the next receive and at the latest when the file is closed, so a page
// that did not reach the disk never counts as stored. Whatever was received
// before an error of the reception is in the file once it is closed.
class PageFile {
 public:
  // Room for one whole read of the connection (64 KB) cut into pieces, each
  // with its CR LF.
  static constexpr std::size_t kGatherBytes = 128 * 1024;

  // Creates the file, which must not exist yet in any form. On failure
  // returns false with the reason in *error.
  bool Create(const std::string& name, platform::ErrorRecord* error) {
    const int failure = file_.Open(name, platform::OutputFile::Mode::kCreateNew);
    if (failure == 0) return true;
    *error = ErrnoRecord(failure);
    return false;
  }

  // Adds bytes followed by CR LF. Nothing more is written after an error.
  void WriteLine(std::string_view bytes) {
    if (failed_) return;
    if (gathered_.size() + bytes.size() + 2 > kGatherBytes) HandOver();
    if (failed_) return;
    gathered_.append(bytes).append("\r\n");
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

 private:
  void FailWrite(int number) {
    write_failed_ = true;
    Fail(ErrnoRecord(number));
  }

  platform::OutputFile file_;
  std::string gathered_;
  bool failed_ = false;
  bool write_failed_ = false;
  platform::ErrorRecord error_;
};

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

// The response is never examined beyond its blank line: every status is
// stored the same way. Each piece written gets its own CR LF, wherever it
// ends. A piece that exactly fills the remaining allowance is written whole
// with its CR LF and reading stops at once: nothing more could be stored.
//
// A header that never ends is bounded too: the header bytes dropped so far
// may not exceed the allowance (nor 0 for a negative allowance); past that
// the page is stored with no body, as one whose body reached the limit. The
// body's own allowance is not reduced by the header.
bool ReceivePageToFile(platform::BlockReceiver& connection, const PageRequest& request,
                       platform::ErrorRecord* last_error) {
  PageFile file;
  if (!file.Create(request.file_name, last_error)) return false;
  // The file gets what was gathered whenever the reception waits.
  connection.SetBeforeWait([&file] { file.HandOver(); });
  const struct Unhook {
    platform::BlockReceiver& connection;
    ~Unhook() { connection.SetBeforeWait(nullptr); }
  } unhook{connection};
  if (request.link_placement == 0) file.WriteLine(TopLinkLine(request.url));
  connection.SetTimeout(request.timeout_ms);

  // A limit beyond the signed 64-bit range fails the page at the first
  // receive with the conversion error, the way any earlier error does.
  std::optional<std::int64_t> read_allowance = ReadAllowance(request.byte_limit_text);
  if (!read_allowance) {
    platform::ErrorRecord overflow;
    overflow.Set(platform::kOverflowText, platform::kOverflowNumber);
    file.Fail(std::move(overflow));
  }
  const std::int64_t allowance = read_allowance.value_or(kDefaultAllowance);
  const std::int64_t header_bound = std::max<std::int64_t>(allowance, 0);

  std::int64_t written = 0;
  std::int64_t header_dropped = 0;
  bool header_passed = false;
  // The last bytes of the header dropped so far, at most one short of a
  // CR LF CR LF: the blank line that ends the header may be split between
  // two blocks (or more), and is looked for in these and the next block
  // together.
  std::string header_tail;
  std::string block;
  for (;;) {
    platform::ErrorRecord receive_error;
    if (!connection.ReceiveBlock(&block, &receive_error)) file.Fail(std::move(receive_error));
    if (file.failed()) {
      file.Close(last_error);
      return false;
    }
    if (block.empty()) break;  // the server has closed the connection

    std::string_view piece(block);
    if (!header_passed) {
      // Mostly the whole header comes in the first block, with nothing kept
      // before it.
      const std::size_t kept = header_tail.size();
      if (kept > 0) header_tail += block;
      const std::size_t start =
          net::ClassicHeadEnd(kept > 0 ? std::string_view(header_tail) : piece);
      if (start == std::string_view::npos) {
        header_dropped += static_cast<std::int64_t>(block.size());
        if (header_dropped > header_bound) break;
        if (kept == 0) header_tail = block;
        header_tail.erase(0, header_tail.size() - std::min<std::size_t>(header_tail.size(), 3));
        continue;
      }
      header_passed = true;
      // The blank line cannot lie in the kept bytes alone, which held none:
      // the body begins inside this block.
      piece.remove_prefix(start - kept);
    }
    if (piece.empty()) continue;

    const std::int64_t remaining = allowance - written;
    const auto length = static_cast<std::int64_t>(piece.size());
    if (length < remaining) {
      file.WriteLine(piece);
      written += length;
      continue;
    }
    // The piece fills or overruns the allowance: its first part is stored
    // and the rest of the response is never read. A negative allowance
    // stores nothing at all, not even the CR LF.
    if (remaining >= 0) {
      file.WriteLine(piece.substr(0, static_cast<std::size_t>(remaining)));
      written += remaining;
    }
    break;
  }
  // The link back at the bottom follows the placement as it stands now that
  // the page is complete: a switch during the reception applies to it.
  const int placement =
      request.link_placement_now ? request.link_placement_now() : request.link_placement;
  const std::string link_back = placement == 1 ? BottomLinkLine(request.url) : std::string();
  // The close hands over what is still gathered and catches its errors, so
  // a page that did not reach the disk is never counted as stored.
  if (!file.Close(last_error, link_back)) return false;
  connection.CloseConnection();
  return true;
}

}  // namespace vok::output
