/*
 * Keeps the instructions as a constant table of paragraphs and joins them under a title line into
 * one string. The paragraphs hold no line breaks of their own: ComposeHelpText puts them in, as CR
 * LF, and HelpForm::SetText turns those into LF for its text box. The order of the table is the
 * order on the screen.
 */
#include "help/help_text.h"

#include "platform/program_title.h"

namespace vok::help {

namespace {

// A comma ends a paragraph, and literals without one between them are pasted together. A line that
// goes on therefore needs its blank before the closing quote, as in "database " followed by "you
// want", and a forgotten comma would run two paragraphs into one without an error. The array takes
// its size from the list, so a paragraph can be added or removed with no count to change.
constexpr const char* kParagraphs[] = {
    "Instructions:",
    "Type in a search term in the textbox labeled \"For\" using the search syntax of the database "
    "you want to contact. Press enter. Vok contacts the database and gives it your search term. "
    "The database gives back a page of hypertext links to web pages that fit your search term. "
    "Vok then follows the links and fetches the web pages to your hard disk where you can later "
    "browse them at your leisure. Vok gets page after page of links (Alta Vista imposes a maximum "
    "of 200 links per inquiry, other databases such as Deja News have no limit).",
    "You can limit the number of links that Vok will follow by setting the \"Max Links\" radio "
    "box.",
    "You can skip links by setting the \"Skip Links\" boxes (this is handy if Vok errors out "
    "halfway through a run).",
    "The \"Timeout\" textboxes limit how many seconds Vok will wait for a database or a web "
    "server to respond.",
    "There is a light under the \"Max Links\" box. When it is red, Vok is talking to a database. "
    "When it is blue, Vok is fetching a page. When it is green, Vok is waiting for a command. "
    "When the light is blue, you can click the mouse on the light to tell Vok to immediately "
    "abandon the current fetch and go on to fetch the next web page.",
    "Once Vok starts fetching, a stop button appears under the light. Pressing this button tells "
    "Vok to totally stop its search.",
    "The \"Where To Put Fetched Pages\" box tells Vok where to store the pages it fetches. You "
    "can specify a directory and a prefix. The files that Vok generates are named prefix0.htm, "
    "prefix1.htm, etc.",
    "Vok generates an html file called \"fetched.htm\" in the same directory where the pages are "
    "stored. This file contains links pointing to the files Vok has put on your disk. You can "
    "use a web browser such as Netscape to view fetched.htm and thus your files. The name "
    "\"fetched.htm\" can be changed in the \"Name of fetched.htm file\" box",
    "Vok also generates a file called \"badlinks.htm\" where links to pages that Vok was unable "
    "to fetch are stored.",
    "Some web pages are quite big. The \"Bytes per page\" box limits how many bytes of a page "
    "will be copied to your disk drive.",
    "Each downloaded page has a link pointing off into web space where the original page is "
    "located. The \"Placement of 'original page' link\" box allows you to specify if this link "
    "should appear at the top of the downloaded page or at the bottom of it.",
    "See the \"Readme\" file for more complete instructions.",
};

}  // namespace

std::string ComposeHelpText() {
  // The blanks are made as a std::string, so that + appends the title to them.
  std::string text = std::string(53, ' ') + platform::kProgramTitle;
  for (const char* paragraph : kParagraphs) {
    // The break goes in front of each paragraph, which sets the first one off from the title and
    // leaves no empty lines at the end of the text.
    text += "\r\n\r\n";
    text += paragraph;
  }
  return text;
}

}  // namespace vok::help
