#include "output/page_receiver.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "net/answer_head.h"
#include "output/page_stream.h"

namespace vok::output {
namespace {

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
                       platform::ErrorRecord* last_error, PageStream* made) {
  PageStream own;
  PageStream& page = made != nullptr ? *made : own;
  if (!page.Open(request, last_error)) return false;
  // The file gets what was gathered whenever the reception waits.
  connection.SetBeforeWait([&page] { page.HandOver(); });
  const struct Unhook {
    platform::BlockReceiver& connection;
    ~Unhook() { connection.SetBeforeWait(nullptr); }
  } unhook{connection};
  connection.SetTimeout(request.timeout_ms);
  HeadCut cut(request.modern && request.head ? std::optional<std::size_t>(request.head->size)
                                             : std::nullopt,
              std::max<std::int64_t>(page.allowance(), 0));

  std::string block;
  for (;;) {
    platform::ErrorRecord receive_error;
    if (!connection.ReceiveBlock(&block, &receive_error)) page.Fail(std::move(receive_error));
    if (page.failed()) return page.Discard(last_error);
    if (block.empty()) break;  // the server has closed the connection

    std::string_view piece;
    if (!cut.Take(block, &piece)) {
      page.StopAtHead();  // a head that never ends: stored with no body
      break;
    }
    if (piece.empty()) continue;
    if (!page.Take(piece)) {
      if (page.failed()) return page.Discard(last_error);
      break;
    }
  }
  if (!page.Close(last_error)) return false;
  connection.CloseConnection();
  return true;
}

}  // namespace vok::output
