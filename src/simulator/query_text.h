#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/fault_mode.h"

namespace vok::simulator {

// The path of "GET <path> HTTP/1.0": the bytes between the first blank and
// the last blank of the request line; none when the line is not a GET with
// two blanks.
std::optional<std::string_view> RequestPath(std::string_view request_line);

// The raw value of parameter name in the query part (after the first "?") of
// a path: the bytes after "name=" up to the next "&" or the end. None when the
// parameter is absent.
std::optional<std::string_view> QueryParameter(std::string_view path, std::string_view name);

// Undoes the query encoding of a search term: "+" is a blank and "%XX" is the
// byte of hexadecimal XX ("%2B" a plus sign, "%22" a double quote). A "%" not
// followed by two hex digits stays as it is.
std::string DecodeQueryValue(std::string_view value);

// A raw term made safe to stand inside a double-quoted href of a result page
// and in a request line: a double quote, "<", ">", "%" not starting an escape,
// blanks, control bytes and bytes above 126 are written as "%XX". A term the
// client encoded comes back unchanged.
std::string EscapeForReference(std::string_view raw_term);

// Text escaped for display between tags: "&", "<", ">" and double quotes
// become character references; every other byte is kept.
std::string EscapeHtml(std::string_view text);

// The lower-case words of a text: runs of ASCII letters and digits and of
// bytes above 127. Letters are lowered in ASCII only.
std::vector<std::string> WordsOf(std::string_view text);

// What a decoded search term asks of the simulator.
struct SearchRequest {
  std::vector<std::string> words;             // the words to look for
  bool list_faults = false;                   // the word "faults": list one link per fault mode
  FaultMode answer_fault = FaultMode::kNone;  // a word "fault-NAME"
};

// Splits a decoded term at blanks and double quotes; "faults" and
// "fault-NAME" (any letter case) are taken as requests, every other piece
// gives its words.
SearchRequest ParseSearchTerm(std::string_view decoded_term);

}  // namespace vok::simulator
