#pragma once

#include <cstddef>
#include <string>

namespace vok::testing {

// The examples the documents of this source tree show, so that tests can
// hold them to what they say.

// The text of the README's ini example number index (0 for the first), or
// an empty text when the README has no such example.
std::string ReadmeIniExample(std::size_t index);

// The text of the first example (.EX to .EE) under the heading section
// (.SH) of the manual page dist/man/page, with the escapes \- \(aq \e
// written as the characters they stand for; empty when there is none.
std::string ManPageExample(const std::string& page, const std::string& section);

}  // namespace vok::testing
