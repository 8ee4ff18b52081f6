// What vok-cli stores of an answer, end to end: the real binary runs a
// search service of the user's own on loopback whose result page links
// answers of every kind, and the files it leaves are read back. A binary
// answer is stored byte for byte under the extension of its type, and a
// page sent in a content coding is stored as the same page sent plainly.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "linked_answers.h"
#include "support/encoded_bodies.h"
#include "support/loopback_server.h"
#include "support/result_pages.h"
#include "support/temp_dir.h"

namespace vok::testing {
namespace {

constexpr int kServerMs = 60000;
const std::string kFixtures = VOK_SOURCE_DIR "/tests/offline/fixtures";

std::string Sha256(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
  return bytes;
}

// An answer with this type, the body in the coding named (none when empty).
std::string CodedAnswer(const std::string& body, const std::string& content_type,
                        const std::string& coding) {
  const std::string sent = coding.empty() ? body : Encoded(coding, body);
  std::string head = "HTTP/1.0 200 OK\r\nContent-Type: " + content_type + "\r\n";
  if (!coding.empty()) head += "Content-Encoding: " + coding + "\r\n";
  return head + "Content-Length: " + std::to_string(sent.size()) + "\r\n\r\n" + sent;
}

class StoredAnswersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(site.Listening()); }
  // Each path served, linked in the order served.
  void Serve(const std::string& path, const std::string& answer) {
    site.Serve(path, answer);
    paths.push_back(path);
  }
  std::string Run() { return site.Run(paths, "out"); }
  std::string Link(const std::string& path) const { return site.Link(path); }
  const std::string& log() const { return site.log(); }

  LinkedAnswers site{kServerMs};
  std::vector<std::string> paths;
};

// Answers that are not HTML keep every byte, whatever their coding on the
// wire, and are named by their Content-Type.
TEST_F(StoredAnswersTest, ABinaryAnswerIsStoredByteForByteUnderItsTypesExtension) {
  struct Case {
    const char* path;
    const char* content_type;
    const char* coding;
    const char* file;  // what the run names it
    unsigned seed;
  };
  const Case cases[] = {
      {"/data", "application/octet-stream", "", "prefix0.bin", 1},
      {"/picture", "image/png", "", "prefix1.png", 2},
      {"/paper", "application/pdf", "gzip", "prefix2.pdf", 3},
      {"/archive", "application/zip", "br", "prefix3.zip", 4},
  };
  std::map<std::string, std::string> originals;
  for (const Case& c : cases) {
    // Every byte value, CR LF pairs and NULs among them.
    const std::string bytes = RandomBytes(200 * 1024 + c.seed, c.seed);
    originals[c.file] = bytes;
    Serve(c.path, CodedAnswer(bytes, c.content_type, c.coding));
  }
  const std::string out = Run();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_NE(log().find("Page written to file: " + out + "/" + c.file + "\n"), std::string::npos)
        << log();
    EXPECT_EQ(Sha256(ReadFile(out + "/" + c.file)), Sha256(originals[c.file]));
  }
}

// The fixture page and a binary one, plainly and in each coding a modern
// request accepts: every coded copy is the plain copy's file, byte for
// byte, but for the link back, which names its own address.
TEST_F(StoredAnswersTest, ACodedAnswerIsStoredAsThePlainAnswerIs) {
  const std::string page = ReadFile(kFixtures + "/page.htm");
  const std::string binary = RandomBytes(64 * 1024, 9);
  const std::vector<std::string> codings = {"", "gzip", "deflate", "br", "gzip, br"};
  for (std::size_t i = 0; i < codings.size(); ++i) {
    Serve("/page" + std::to_string(i) + ".htm", CodedAnswer(page, "text/html", codings[i]));
    Serve("/blob" + std::to_string(i), CodedAnswer(binary, "application/octet-stream", codings[i]));
  }
  const std::string out = Run();
  const auto page_file = [&](std::size_t i) {
    std::string stored = ReadFile(out + "/prefix" + std::to_string(2 * i) + ".htm");
    const std::string link_back = BottomLink(Link("/page" + std::to_string(i) + ".htm"));
    EXPECT_TRUE(stored.ends_with(link_back)) << stored;
    if (stored.ends_with(link_back)) stored.resize(stored.size() - link_back.size());
    return stored;
  };
  EXPECT_EQ(page_file(0), page);
  const std::string plain_blob = ReadFile(out + "/prefix1.bin");
  EXPECT_EQ(Sha256(plain_blob), Sha256(binary));
  for (std::size_t i = 1; i < codings.size(); ++i) {
    SCOPED_TRACE(codings[i]);
    EXPECT_EQ(page_file(i), page_file(0));
    EXPECT_EQ(ReadFile(out + "/prefix" + std::to_string(2 * i + 1) + ".bin"), plain_blob);
  }
}

}  // namespace
}  // namespace vok::testing
