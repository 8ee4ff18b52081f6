/*
 * Builds a word index in memory over a directory of HTML pages and answers lookups by file name
 * and by word. Load lists the directory, sorts the pages by name and gives each one its position
 * in pages_ as its id. by_name_ and index_ hold those ids, so they mean something only together
 * with the pages_ of the same Load. Pages are indexed in rising id order, which leaves the id
 * lists in index_ sorted, as Search needs them for merging.
 */
#include "simulator/corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/ascii.h"
#include "simulator/query_text.h"

namespace vok::simulator {
namespace {

// The suffix test is on the exact lower-case letters, so "index.HTM" is left out.
bool IsServableName(const std::string& name) {
  if (!(name.ends_with(".htm") || name.ends_with(".html"))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return platform::IsAsciiLetterOrDigit(c) || c == '.' || c == '-' || c == '_';
  });
}

bool ReadWhole(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The page with every tag replaced by a blank, so that tag and attribute
// names are not searched.
std::string TextOutsideTags(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  bool in_tag = false;
  for (const char c : bytes) {
    if (c == '<') {
      in_tag = true;
      // The blank keeps the words on both sides of a tag apart: "one<br>two" gives "one two".
      text += ' ';
    } else if (c == '>' && in_tag) {
      in_tag = false;
    } else if (!in_tag) {
      text += c;
    }
  }
  return text;
}

}  // namespace

std::string PageTitle(std::string_view bytes) {
  const std::size_t open = platform::FindNoCase(bytes, "<title>");
  if (open == std::string_view::npos) return {};
  const std::size_t start = open + 7;
  const std::size_t close = platform::FindNoCase(bytes, "</title>", start);
  if (close == std::string_view::npos) return {};
  std::string title;
  for (const char c : bytes.substr(start, close - start)) {
    // Leading white space adds nothing and a run adds one blank, so at most one blank is left to
    // cut at the end.
    if (!platform::IsWhiteSpace(c)) {
      title += c;
    } else if (!title.empty() && title.back() != ' ') {
      title += ' ';
    }
  }
  if (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

bool Corpus::Load(const std::string& dir, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<CorpusPage> found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    if (!IsServableName(name)) continue;
    found.push_back({std::move(name), it->path().string(), {}, 0});
  }
  if (ec) {
    *error = "cannot list " + dir + ": " + ec.message();
    return false;
  }
  std::sort(found.begin(), found.end(),
            [](const CorpusPage& a, const CorpusPage& b) { return a.name < b.name; });

  // Cleared only once dir has been listed, so a failed listing keeps the pages of an earlier Load.
  pages_.clear();
  by_name_.clear();
  index_.clear();
  std::string bytes;
  for (CorpusPage& page : found) {
    if (!ReadWhole(page.path, &bytes)) {
      *error = "cannot read " + page.path;
      return false;
    }
    // The position the page takes at push_back below.
    const auto id = static_cast<std::uint32_t>(pages_.size());
    page.size = bytes.size();
    page.title = PageTitle(bytes);
    if (page.title.empty()) page.title = page.name;
    IndexPage(id, bytes);
    by_name_.emplace(page.name, id);
    pages_.push_back(std::move(page));
  }
  return true;
}

void Corpus::IndexPage(std::uint32_t id, std::string_view bytes) {
  for (std::string& word : WordsOf(TextOutsideTags(bytes))) {
    std::vector<std::uint32_t>& ids = index_[std::move(word)];
    // One page is indexed in one go, so the last id alone shows that a word is already noted.
    if (ids.empty() || ids.back() != id) ids.push_back(id);
  }
}

const CorpusPage* Corpus::Find(std::string_view name) const {
  const auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : &pages_[it->second];
}

std::vector<std::uint32_t> Corpus::Search(const std::vector<std::string>& words) const {
  std::vector<std::uint32_t> ids;
  for (const std::string& word : words) {
    const auto it = index_.find(word);
    if (it == index_.end()) continue;
    std::vector<std::uint32_t> merged;
    merged.reserve(ids.size() + it->second.size());
    // set_union needs both lists sorted and gives each id once: {0, 2} and {2, 5} make {0, 2, 5}.
    std::set_union(ids.begin(), ids.end(), it->second.begin(), it->second.end(),
                   std::back_inserter(merged));
    ids = std::move(merged);
  }
  return ids;
}

}  // namespace vok::simulator
