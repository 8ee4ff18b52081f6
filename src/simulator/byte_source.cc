/*
 * Produces an answer's bytes piece by piece from memory, a file, a repeated text or a chain of
 * other sources. Each source keeps its own read position and moves only forward, so it can be read
 * once. An empty chunk is what signals the end, so callers must ask for at least one byte.
 */
#include "simulator/byte_source.h"

#include <algorithm>
#include <limits>

namespace vok::simulator {
namespace {

class StringBytes : public ByteSource {
 public:
  explicit StringBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Next(std::size_t max_bytes, std::string* chunk) override {
    // assign cuts the count at the end of bytes_, so the last chunk may be short and the call
    // after it gives an empty one.
    chunk->assign(bytes_, std::min(offset_, bytes_.size()), max_bytes);
    offset_ += chunk->size();
    return !chunk->empty();
  }

 private:
  std::string bytes_;
  std::size_t offset_ = 0;
};

class FileBytes : public ByteSource {
 public:
  explicit FileBytes(const std::string& path) : in_(path, std::ios::binary) {}
  bool Next(std::size_t max_bytes, std::string* chunk) override {
    chunk->resize(max_bytes);
    if (!in_) {
      chunk->clear();
      return false;
    }
    in_.read(chunk->data(), static_cast<std::streamsize>(max_bytes));
    // A short read sets the stream's fail state but still delivers its bytes, so this chunk counts
    // and the next call stops at the test above.
    chunk->resize(static_cast<std::size_t>(in_.gcount()));
    return !chunk->empty();
  }

 private:
  std::ifstream in_;
};

class FillerBytes : public ByteSource {
 public:
  FillerBytes(std::string unit, std::uint64_t total) : unit_(std::move(unit)), left_(total) {}
  bool Next(std::size_t max_bytes, std::string* chunk) override {
    chunk->clear();
    // An empty unit would never fill the chunk and would make the modulo below divide by zero.
    if (unit_.empty()) return false;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(max_bytes, left_));
    while (chunk->size() < want) {
      const std::size_t take = std::min(unit_.size() - offset_, want - chunk->size());
      chunk->append(unit_, offset_, take);
      // Keeps the repetition seamless across chunks: "abc" read four bytes at a time gives "abca",
      // then "bcab".
      offset_ = (offset_ + take) % unit_.size();
    }
    left_ -= chunk->size();
    return !chunk->empty();
  }

 private:
  std::string unit_;
  std::uint64_t left_;
  std::size_t offset_ = 0;  // where in unit_ the next chunk starts
};

class ConcatBytes : public ByteSource {
 public:
  explicit ConcatBytes(std::vector<std::unique_ptr<ByteSource>> parts) : parts_(std::move(parts)) {}
  bool Next(std::size_t max_bytes, std::string* chunk) override {
    // A part is left only once it has no more bytes, so a chunk never spans two parts and may be
    // shorter than max_bytes at a boundary.
    for (; current_ < parts_.size(); ++current_) {
      if (parts_[current_]->Next(max_bytes, chunk)) return true;
    }
    chunk->clear();
    return false;
  }

 private:
  std::vector<std::unique_ptr<ByteSource>> parts_;
  std::size_t current_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> StringSource(std::string bytes) {
  return std::make_unique<StringBytes>(std::move(bytes));
}

std::unique_ptr<ByteSource> FileSource(const std::string& path) {
  return std::make_unique<FileBytes>(path);
}

std::unique_ptr<ByteSource> FillerSource(std::string unit, std::uint64_t total) {
  return std::make_unique<FillerBytes>(std::move(unit), total);
}

std::unique_ptr<ByteSource> EndlessSource(std::string unit) {
  return FillerSource(std::move(unit), std::numeric_limits<std::uint64_t>::max());
}

std::unique_ptr<ByteSource> ConcatSource(std::vector<std::unique_ptr<ByteSource>> parts) {
  return std::make_unique<ConcatBytes>(std::move(parts));
}

}  // namespace vok::simulator
