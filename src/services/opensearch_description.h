#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/service_settings.h"

namespace vok::services {

// A search description (the XML document a site links with
// rel="search" type="application/opensearchdescription+xml") turned into a
// [service:NAME] section of the services settings file.
struct ImportedService {
  std::string name;  // the description's ShortName, as the section names it
  // The section, its header first, ready to be added to services.ini; what
  // could not be taken stands in it as comment lines too.
  std::string section;
  // What the section says, as a service row is made from it.
  OwnService service;
  // One sentence for each part of the description that the section leaves
  // out, or that the section cannot say.
  std::vector<std::string> not_taken;
};

// Reads description (read by GuardedXmlReader's rules) and makes the section
// of the best result address it offers: RSS, else Atom, else a metasearch
// instance's JSON, else HTML; suggestion and self addresses are no result
// addresses. The address goes into query= with its fields as a section
// takes them ({searchTerms}, {startIndex}, {startPage}, {count}; each
// optional "?" dropped; inputEncoding and outputEncoding as UTF-8, language
// as "*"; any other optional field left empty), its <Param> children added
// to its query, and its indexOffset and pageOffset as index_offset and
// page_offset. An address that asks for POST or for a field of its own
// without a default is passed over for the next. Returns false with the
// reason when the document is no description, has no ShortName or has no
// address that can be taken.
bool ImportOpenSearch(std::string_view description, ImportedService* imported, std::string* reason);

}  // namespace vok::services
