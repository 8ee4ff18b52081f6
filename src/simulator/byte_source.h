#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vok::simulator {

// The bytes of one answer, handed out a chunk at a time, so that an answer is
// never held whole: a connection asks for the next chunk only when the bytes
// it wrote before have gone out.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Replaces *chunk with the next at most max_bytes bytes. Returns false
  // (and leaves *chunk empty) when the answer has no more bytes.
  virtual bool Next(std::size_t max_bytes, std::string* chunk) = 0;
};

// Bytes held in memory.
std::unique_ptr<ByteSource> StringSource(std::string bytes);

// The bytes of a file, read as they are asked for. A file that cannot be
// opened or read gives no bytes from that point on.
std::unique_ptr<ByteSource> FileSource(const std::string& path);

// unit repeated without end, or until total bytes have been given (the last
// repetition cut short).
std::unique_ptr<ByteSource> FillerSource(std::string unit, std::uint64_t total);
std::unique_ptr<ByteSource> EndlessSource(std::string unit);

// The sources one after the other.
std::unique_ptr<ByteSource> ConcatSource(std::vector<std::unique_ptr<ByteSource>> parts);

}  // namespace vok::simulator
