#include "output/page_receiver.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "net/answer_head.h"
#include "output/entry_lines.h"
#include "output/page_body.h"
#include "platform/file_system.h"
#include "platform/leading_number.h"

namespace vok::output {
namespace {

constexpr std::int64_t kDefaultAllowance = 1000000;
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

// Where the body begins in the stream of blocks. A head that was read
// already (a modern answer's, net::ReadAnswerHead) is dropped by its size.
// Otherwise the head is cut where the page files have always cut it: after
// the blank line net::ClassicHeadEnd finds in a block and the three bytes
// received before it, so a blank line split between blocks ends it too. A
// head that never ends is bounded: past bound dropped bytes it is given up.
class HeadCut {
 public:
  HeadCut(std::optional<std::size_t> head_size, std::int64_t bound)
      : left_(head_size), bound_(bound) {}

  // Sets *piece to the part of block that is body, a view into block
  // (empty while the head goes on). False once the head has passed its
  // bound.
  bool Take(std::string_view block, std::string_view* piece) {
    *piece = block;
    if (passed_) return true;
    if (left_) {
      const std::size_t dropped = std::min(*left_, block.size());
      *left_ -= dropped;
      passed_ = *left_ == 0;
      piece->remove_prefix(dropped);
      return true;
    }
    // Mostly the whole head comes in the first block, with nothing kept
    // before it.
    const std::size_t kept = tail_.size();
    if (kept > 0) tail_.append(block);
    const std::size_t start = net::ClassicHeadEnd(kept > 0 ? std::string_view(tail_) : block);
    if (start == std::string_view::npos) {
      *piece = {};
      dropped_ += static_cast<std::int64_t>(block.size());
      if (dropped_ > bound_) return false;
      if (kept == 0) tail_ = block;
      tail_.erase(0, tail_.size() - std::min<std::size_t>(tail_.size(), 3));
      return true;
    }
    passed_ = true;
    tail_.clear();
    // The blank line cannot lie in the kept bytes alone, which held none:
    // the body begins inside this block.
    piece->remove_prefix(start - kept);
    return true;
  }

 private:
  std::optional<std::size_t> left_;  // bytes of a head read already still to drop
  std::int64_t bound_;
  std::int64_t dropped_ = 0;
  bool passed_ = false;
  // The last bytes of the head dropped so far, at most one short of a
  // CR LF CR LF, looked for again with the next block.
  std::string tail_;
};

}  // namespace

// The response is never examined beyond its head: every status is stored
// the same way. The body is stored byte for byte as it came (a modern
// answer's once its codings are undone), however the network cut it into
// blocks. A piece that exactly fills the remaining allowance is written
// whole and reading stops at once: nothing more could be stored.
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
  if (request.link_back && request.link_placement == 0) file.WriteLine(TopLinkLine(request.url));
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

  PageBody body;
  if (platform::ErrorRecord coding; !body.Begin(request.head, request.modern, &coding))
    file.Fail(std::move(coding));
  HeadCut cut(request.modern && request.head ? std::optional<std::size_t>(request.head->size)
                                             : std::nullopt,
              std::max<std::int64_t>(allowance, 0));

  std::int64_t written = 0;
  // Reading ended at the allowance: the page is stored as far as it goes,
  // whatever more the server had.
  bool full = false;
  std::string block;
  std::string decoded;
  for (;;) {
    platform::ErrorRecord receive_error;
    if (!connection.ReceiveBlock(&block, &receive_error)) file.Fail(std::move(receive_error));
    if (file.failed()) return file.Discard(last_error);
    if (block.empty()) break;  // the server has closed the connection

    std::string_view piece;
    if (!cut.Take(block, &piece)) {
      full = true;  // a head that never ends: stored with no body
      break;
    }
    if (piece.empty()) continue;

    // What the piece stands for goes out in steps of a bounded size, so
    // that a piece of a compressed body that stands for a great deal costs
    // no more memory than one step.
    for (;;) {
      const std::int64_t remaining = allowance - written;
      const std::size_t room =
          remaining <= 0 ? 0 : static_cast<std::size_t>(std::min<std::int64_t>(remaining, kStep));
      decoded.clear();
      platform::ErrorRecord coding;
      if (!body.Take(piece, room, &decoded, &coding)) file.Fail(std::move(coding));
      piece = {};
      file.Write(decoded);
      written += static_cast<std::int64_t>(decoded.size());
      // A negative allowance stores nothing at all: reading stops at the
      // first byte of body.
      if (written >= allowance) full = true;
      if (full || file.failed() || decoded.size() < room) break;
    }
    if (file.failed()) return file.Discard(last_error);
    if (full || body.Complete()) break;
  }
  // A body that came whole: as long as its head announced, its last chunk
  // and its compressed stream's end read.
  if (platform::ErrorRecord short_body; !full && !body.Finish(&short_body))
    return file.Discard(last_error, std::move(short_body));
  // The link back at the bottom follows the placement as it stands now that
  // the page is complete: a switch during the reception applies to it.
  const int placement =
      request.link_placement_now ? request.link_placement_now() : request.link_placement;
  const std::string link_back =
      request.link_back && placement == 1 ? BottomLinkLine(request.url) : std::string();
  // The close hands over what is still gathered and catches its errors, so
  // a page that did not reach the disk is never counted as stored.
  if (!file.Close(last_error, link_back)) return file.Discard(last_error);
  connection.CloseConnection();
  return true;
}

}  // namespace vok::output
