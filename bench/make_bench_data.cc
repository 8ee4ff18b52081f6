// Writes the static trees that the benchmark suite's web server serves. The
// server ignores query strings, so the first Alta Vista request
// (/cgi-bin/query?...) gets the file cgi-bin/query, and every further result
// page is reached through the "[Next]" link of the one before.
//
//   make_bench_data small  ROOT HOST RESULT_PAGES LINKS_PER_PAGE PAGE_BYTES
//       cgi-bin/query and r/2.htm .. r/RESULT_PAGES.htm, each listing
//       LINKS_PER_PAGE links to http://HOST/p/N.htm; p/0.htm .. p/M-1.htm of
//       about PAGE_BYTES each.
//   make_bench_data result ROOT HOST LINKS PAGE_BYTES
//       one result page of about PAGE_BYTES with LINKS links and no next
//       page; only the first link (p/0.htm) exists.
//   make_bench_data big    ROOT HOST BYTES
//       one result page with one link, to big.htm of exactly BYTES bytes.
//
// Every result page also carries two links into the service's own domain
// (HOST with "search." in front), which the Alta Vista extractor drops.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "make_bench_data: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

// Words to pad entries and pages with, so that they read like text.
constexpr char kFiller[] =
    "offline reading of the pages found for the search term, stored one file a page, ";

void Pad(std::string* text, std::size_t size) {
  const std::size_t filler = sizeof kFiller - 1;
  while (text->size() + filler <= size) text->append(kFiller, filler);
  if (text->size() < size) text->append(kFiller, size - text->size());
}

// A result page as a search service of the time wrote it: a heading, the
// entries, and the link to the next page when there is one.
class ResultPage {
 public:
  explicit ResultPage(const std::string& host) : own_("http://search." + host) {
    page_ = "<html><head><title>Search results</title></head><body>\n<a href=\"" + own_ +
            "/\"><img src=\"" + own_ + "/logo.gif\"></a>\n<dl>\n";
  }

  void AddEntry(const std::string& link, std::size_t number, std::size_t entry_bytes) {
    std::string entry = "<dt><b><a href=\"" + link + "\">Page " + std::to_string(number) +
                        " of the bench corpus</a></b><dd>";
    if (entry_bytes > entry.size() + 6) Pad(&entry, entry_bytes - 6);
    entry += "<br>\n";
    page_ += entry;
  }

  std::string Finish(const std::string& next) {
    page_ += "</dl>\n";
    if (!next.empty()) page_ += "<a href=\"" + next + "\">[Next]</a>\n";
    page_ += "</body></html>\n";
    return std::move(page_);
  }

 private:
  std::string own_;
  std::string page_;
};

std::string PageLink(const std::string& host, std::size_t number) {
  return "http://" + host + "/p/" + std::to_string(number) + ".htm";
}

std::string SmallPage(std::size_t number, std::size_t bytes) {
  std::string page =
      "<html><head><title>Page " + std::to_string(number) + "</title></head><body>\n<p>";
  if (bytes > page.size() + 20) Pad(&page, bytes - 20);
  page += "</p></body></html>\n";
  return page;
}

bool MakeDirs(const fs::path& root) {
  std::error_code ec;
  for (const char* dir : {"cgi-bin", "r", "p"}) fs::create_directories(root / dir, ec);
  if (ec) std::fprintf(stderr, "make_bench_data: cannot create %s\n", root.c_str());
  return !ec;
}

// The file that serves result page k (k from 1).
fs::path ResultFile(const fs::path& root, std::size_t k) {
  return k == 1 ? root / "cgi-bin" / "query" : root / "r" / (std::to_string(k) + ".htm");
}

bool MakeSmall(const fs::path& root, const std::string& host, std::size_t result_pages,
               std::size_t links_per_page, std::size_t page_bytes) {
  if (!MakeDirs(root)) return false;
  std::size_t number = 0;
  for (std::size_t k = 1; k <= result_pages; ++k) {
    ResultPage page(host);
    for (std::size_t i = 0; i < links_per_page; ++i, ++number) {
      page.AddEntry(PageLink(host, number), number, 200);
      if (!WriteFile(root / "p" / (std::to_string(number) + ".htm"), SmallPage(number, page_bytes)))
        return false;
    }
    const std::string next = k < result_pages ? "/r/" + std::to_string(k + 1) + ".htm" : "";
    if (!WriteFile(ResultFile(root, k), page.Finish(next))) return false;
  }
  return true;
}

bool MakeResult(const fs::path& root, const std::string& host, std::size_t links,
                std::size_t page_bytes) {
  if (!MakeDirs(root)) return false;
  ResultPage page(host);
  const std::size_t entry_bytes = page_bytes / links;
  for (std::size_t i = 0; i < links; ++i) page.AddEntry(PageLink(host, i), i, entry_bytes);
  return WriteFile(ResultFile(root, 1), page.Finish("")) &&
         WriteFile(root / "p" / "0.htm", SmallPage(0, 2000));
}

bool MakeBig(const fs::path& root, const std::string& host, std::size_t bytes) {
  if (!MakeDirs(root)) return false;
  ResultPage page(host);
  page.AddEntry("http://" + host + "/big.htm", 0, 200);
  if (!WriteFile(ResultFile(root, 1), page.Finish(""))) return false;

  // Written a block at a time: the page may be larger than the memory one
  // wants to spend on making it.
  std::string block;
  Pad(&block, 1 << 20);
  std::ofstream out(root / "big.htm", std::ios::binary | std::ios::trunc);
  for (std::size_t left = bytes; left > 0 && out;) {
    const std::size_t n = std::min(left, block.size());
    out.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  out.close();
  if (!out) std::fprintf(stderr, "make_bench_data: cannot write the big page\n");
  return static_cast<bool>(out);
}

bool ParseCount(const char* text, std::size_t* value) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || n == 0) return false;
  *value = static_cast<std::size_t>(n);
  return true;
}

int Usage() {
  std::fputs(
      "usage: make_bench_data small ROOT HOST RESULT_PAGES LINKS_PER_PAGE PAGE_BYTES\n"
      "       make_bench_data result ROOT HOST LINKS PAGE_BYTES\n"
      "       make_bench_data big ROOT HOST BYTES\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<std::size_t> counts;
  for (std::size_t i = 3; i < args.size(); ++i) {
    std::size_t n = 0;
    if (!ParseCount(args[i].c_str(), &n)) return Usage();
    counts.push_back(n);
  }
  if (args.size() < 3) return Usage();
  const std::string& mode = args[0];
  const fs::path root = args[1];
  const std::string& host = args[2];
  bool ok = false;
  if (mode == "small" && counts.size() == 3)
    ok = MakeSmall(root, host, counts[0], counts[1], counts[2]);
  else if (mode == "result" && counts.size() == 2)
    ok = MakeResult(root, host, counts[0], counts[1]);
  else if (mode == "big" && counts.size() == 1)
    ok = MakeBig(root, host, counts[0]);
  else
    return Usage();
  return ok ? 0 : 1;
}
