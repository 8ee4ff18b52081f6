/*
 * Builds both sides of a run test: the host names, clock readings and result pages fed to the run,
 * and the text its output files and logs are compared with. The settings are the one source of the
 * service host names, so the name table and the help link in a page agree with them. The builders
 * keep no state and insert links, terms and addresses as given, without escaping.
 */
#include "support/result_pages.h"

#include <string_view>

namespace vok::testing {

services::ServiceSettings TestServiceSettings() {
  services::ServiceSettings settings;
  settings.altavista_host = "altavista.test";
  settings.altavista_own_domain = "altavista.test";
  settings.dejanews_host_suffix = ".news.test";
  settings.lycos_host = "lycos.test";
  settings.webcrawler_host = "webcrawler.test";
  settings.infoseek_host = "infoseek.test";
  return settings;
}

std::map<std::string, std::string> LoopbackServiceNames(bool every_deja_news_host) {
  constexpr const char* kListening = "127.0.0.1";
  constexpr const char* kNobody = "127.0.0.2";
  const services::ServiceSettings s = TestServiceSettings();
  std::map<std::string, std::string> names = {
      {s.altavista_host, kListening}, {s.lycos_host, kListening}, {s.webcrawler_host, kListening},
      {s.infoseek_host, kListening},  {kPagesHost, kListening},   {"closed.test", kNobody}};
  for (int n = 1; n <= 5; ++n)
    names["xp" + std::to_string(n) + s.dejanews_host_suffix] =
        every_deja_news_host || n == 2 ? kListening : kNobody;
  return names;
}

std::vector<std::int64_t> PausesEndingAtOnceMs() {
  std::vector<std::int64_t> ms;
  // Gives 29 readings, 0, 2000, 4000 and so on, with 56000 included.
  for (std::int64_t at = 0; at <= 56000; at += 2000) ms.push_back(at);
  return ms;
}

// The service name selects the markup before each link and around the next reference. A name that
// matches none gets bare links, and next is then ignored.
std::string ResultPageBody(const std::string& service, const std::vector<std::string>& links,
                           const std::string& next) {
  std::string before;  // what stands before each link's anchor
  std::string next_part;
  if (service == "Alta Vista") {
    next_part = "<a href=\"" + next + "\">[Next]</a>\n";
  } else if (service == "Deja News") {
    before = "<DT>";
    next_part = "</PRE></DL>\n<a href=\"" + next + "\">Next</a>\n";
  } else if (service == "Lycos") {
    before = "1) ";
    next_part = "<p><b><a href=\"" + next + "\">Next</a></b>\n";
  } else if (service == "Webcrawler") {
    before = "<img src=dot.gif>";
  } else if (service == "Infoseek") {
    before = "<DT><B>";
    next_part = "</dl>\n<p><a href=\"" + next + "\">Next</a>\n";
  }
  std::string body = "<html><title>Results</title>\n<a href=\"http://" +
                     TestServiceSettings().altavista_own_domain + "/help.html\">Help</a>\n";
  // Only the Alta Vista page keeps the title and the help link to the service's own domain; the
  // others begin at the list.
  if (service != "Alta Vista") body.clear();
  body += "<dl>\n";
  for (const std::string& link : links) body += before + "<a href=\"" + link + "\">x</a>\n";
  if (!next.empty()) body += next_part;
  body += "</html>\n";
  return body;
}

std::string PageLink(const std::string& name) {
  return "http://" + std::string(kPagesHost) + "/" + name;
}

std::string HeaderBlock(const std::string& database, const std::string& term,
                        const std::string& date_time) {
  const std::string rule = std::string(36, '#') + "<br>\r\n";
  return rule + "# Database name was : " + database + "<br>\r\n" + "# Search string was : " + term +
         "<br>\r\n" + "# Date/time was     : " + date_time + "<br>\r\n" + rule;
}

std::string WithDatesMasked(std::string text) {
  constexpr std::string_view kDateLabel = "# Date/time was     : ";
  // The label itself stays in the text, so the search must resume one past its start or it would
  // find the same label for ever.
  for (std::size_t at = text.find(kDateLabel); at != std::string::npos;
       at = text.find(kDateLabel, at + 1)) {
    const std::size_t begin = at + kDateLabel.size();
    // Replaces up to the next "<br>", which is kept. Without one the count runs past the end, and
    // replace cuts it off there, masking the rest of the text.
    text.replace(begin, text.find("<br>", begin) - begin, kMaskedDate);
  }
  return text;
}

std::string IndexEntry(int number, const std::string& url, const std::string& prefix) {
  // Number 3 with the default prefix links to prefix3.htm.
  return "<A HREF=\"" + prefix + std::to_string(number) + ".htm\">" + url + "</A><BR>\r\n";
}

std::string BottomLink(const std::string& url) {
  return "<br><br><A HREF=\"" + url + "\"><b>Original File</b></A>\r\n";
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace vok::testing
