// Streams an arbitrary response, cut into arbitrary blocks, through the page
// receiver. Input: one byte choosing the byte limit, the placement and
// whether the answer is a modern one (its head read first, its codings
// undone), then blocks, each a length byte followed by that many bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "net/answer_head.h"
#include "output/page_receiver.h"
#include "platform/block_receiver.h"
#include "scratch_file.h"

namespace {

class FedBlocks : public vok::platform::BlockReceiver {
 public:
  explicit FedBlocks(std::vector<std::string> blocks) : blocks_(std::move(blocks)) {}
  void SetTimeout(int) override {}
  bool ReceiveBlock(std::string* block, vok::platform::ErrorRecord*) override {
    // Every other block arrives after a wait, the rest is at hand.
    if (before_wait_ && next_ % 2 == 0) before_wait_();
    if (next_ < blocks_.size()) {
      *block = blocks_[next_++];
    } else {
      block->clear();
    }
    return true;
  }
  void CloseConnection() override {}
  void SetBeforeWait(std::function<void()> hook) override { before_wait_ = std::move(hook); }

 private:
  std::function<void()> before_wait_;
  std::vector<std::string> blocks_;
  std::size_t next_ = 0;
};

const char* const kLimits[] = {"", "0", "1", "7", "100", "-5", "4096", "99999999999", "abc", "1e3"};

const std::string& FileName() {
  static const ScratchFile file("page");
  return file.name();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  std::vector<std::string> blocks;
  std::size_t i = 1;
  while (i < size) {
    const std::size_t length = data[i++];
    const std::size_t take = std::min(length, size - i);
    blocks.emplace_back(reinterpret_cast<const char*>(data + i), take);
    i += take;
  }
  std::string all;
  for (const std::string& block : blocks) all += block;
  FedBlocks connection(std::move(blocks));
  vok::output::PageRequest request;
  request.file_name = FileName();
  // A page file is always created new: the last input's goes first.
  unlink(request.file_name.c_str());
  request.timeout_ms = 1000;
  request.url = "http://fuzz.example/page";
  request.byte_limit_text = kLimits[selector % (sizeof kLimits / sizeof kLimits[0])];
  request.link_placement = (selector / 16) % 3;
  request.modern = (selector & 0x80) != 0;
  request.head = vok::net::ReadAnswerHead(all);
  vok::platform::ErrorRecord error;
  vok::output::ReceivePageToFile(connection, request, &error);
  return 0;
}
