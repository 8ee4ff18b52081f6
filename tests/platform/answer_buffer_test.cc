#include "platform/answer_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace vok::platform {
namespace {

// Writes bytes at the end as a receive does, as far as the room goes.
std::size_t Put(AnswerBuffer* buffer, const std::string& bytes) {
  std::size_t room = 0;
  char* at = buffer->Room(bytes.size(), &room);
  if (at == nullptr) return 0;
  std::memcpy(at, bytes.data(), room);
  buffer->Grow(room);
  return room;
}

TEST(AnswerBuffer, GrowsAsBytesArriveUpToItsCapacity) {
  AnswerBuffer buffer;
  ASSERT_TRUE(buffer.Reserve(10'000'001));
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_EQ(buffer.capacity(), 10'000'001u);
  std::string expected;
  // Steps past the first few, with every byte value.
  for (int i = 0; expected.size() < 10'000'000; ++i) {
    std::string block(100'000, static_cast<char>(i));
    while (!block.empty()) {
      const std::size_t put = Put(&buffer, block);
      ASSERT_GT(put, 0u);
      expected += block.substr(0, put);
      block.erase(0, put);
    }
  }
  EXPECT_EQ(buffer.view(), expected);
  // One byte more fits; then the capacity is used up.
  EXPECT_EQ(Put(&buffer, "ab"), 1u);
  std::size_t room = 99;
  EXPECT_EQ(buffer.Room(1, &room), nullptr);
  EXPECT_EQ(room, 0u);
  EXPECT_EQ(buffer.size(), 10'000'001u);
}

TEST(AnswerBuffer, TruncateKeepsTheFrontAndRoomComesBack) {
  AnswerBuffer buffer;
  ASSERT_TRUE(buffer.Reserve(3'000'000));
  const std::string big(2'500'000, 'x');
  ASSERT_EQ(Put(&buffer, big), big.size());
  buffer.Truncate(5);
  EXPECT_EQ(buffer.view(), "xxxxx");
  // The room given back can be had again, and holds no old bytes.
  ASSERT_EQ(Put(&buffer, std::string(400'000, 'y')), 400'000u);
  EXPECT_EQ(buffer.view(), "xxxxx" + std::string(400'000, 'y'));
  buffer.Truncate(1'000'000'000);
  EXPECT_EQ(buffer.size(), 400'005u);
  buffer.Truncate(0);
  EXPECT_EQ(buffer.view(), "");
  EXPECT_EQ(Put(&buffer, "again"), 5u);
  EXPECT_EQ(buffer.view(), "again");
}

TEST(AnswerBuffer, MovesReservesAgainAndReleases) {
  AnswerBuffer first;
  ASSERT_TRUE(first.Reserve(100));
  Put(&first, "kept");
  AnswerBuffer second = std::move(first);
  EXPECT_EQ(second.view(), "kept");
  EXPECT_EQ(first.capacity(), 0u);
  ASSERT_TRUE(second.Reserve(4));
  EXPECT_EQ(second.view(), "");
  EXPECT_EQ(Put(&second, "12345"), 4u);
  second.Release();
  EXPECT_EQ(second.capacity(), 0u);
  EXPECT_EQ(second.view(), "");
  std::size_t room = 1;
  EXPECT_EQ(second.Room(10, &room), nullptr);
  // Address space the system cannot give is refused, not taken.
  EXPECT_FALSE(second.Reserve(static_cast<std::size_t>(-1) / 2));
  EXPECT_EQ(second.capacity(), 0u);
}

}  // namespace
}  // namespace vok::platform
