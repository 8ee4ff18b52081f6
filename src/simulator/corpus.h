#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vok::simulator {

// One page of the corpus: a file of the corpus directory.
struct CorpusPage {
  std::string name;   // file name, also the path it is served under ("/" + name)
  std::string path;   // the file on disk
  std::string title;  // the text of its <title>, or its name
  std::uint64_t size = 0;
};

// The pages the simulator searches and serves, read once at start-up. Only
// the word index, the titles and the file names are kept in memory; the
// pages themselves are read from disk each time they are served, so a corpus
// of many large pages costs little memory.
class Corpus {
 public:
  // Reads every regular file of dir whose name ends in ".htm" or ".html" and
  // is made of letters, digits, ".", "-" and "_" (so that it can stand in a
  // link unchanged); other files are ignored. Pages are kept sorted by name.
  // Returns false with a reason in *error when dir cannot be listed or a
  // page cannot be read.
  bool Load(const std::string& dir, std::string* error);

  const std::vector<CorpusPage>& pages() const { return pages_; }

  // The page of that exact name, or null. Only names of loaded pages are
  // found, so no request can reach another file.
  const CorpusPage* Find(std::string_view name) const;

  // The positions in pages() of the pages whose text (outside tags) holds
  // any of the words (lower case, as WordsOf gives them), in page order.
  std::vector<std::uint32_t> Search(const std::vector<std::string>& words) const;

 private:
  void IndexPage(std::uint32_t id, std::string_view bytes);

  std::vector<CorpusPage> pages_;
  std::unordered_map<std::string, std::uint32_t> by_name_;
  std::unordered_map<std::string, std::vector<std::uint32_t>> index_;
};

// The text of the first <title> element of a page (tag names in any case),
// with runs of white space made single blanks; empty when there is none.
std::string PageTitle(std::string_view bytes);

}  // namespace vok::simulator
