#pragma once

#include "services/database_table.h"
#include "services/service_settings.h"

namespace vok::services {

// The table row of a service of the user's own. Its first request asks for
// service.query_path expanded (ExpandQueryTemplate: the encoded term in
// place of "{terms}", the paging fields at their first values); its links
// are taken by the reader of its format: GetHtmlLinks for HTML,
// GetFeedLinks for RSS and Atom, GetJsonLinks for JSON, the last two
// through read_links so that a page they refuse says why. Its next page is
// the request with the offset parameter and the query's paging fields
// stepped (StepParameters); without either, for HTML the address of the
// first href after the next marker (GetHrefAfterMarker), for a feed the
// next page it names (GetFeedNext), each as the page writes it, which a
// modern request resolves against the page; for JSON the request with
// "pageno" stepped by one from 1. Its requests are modern ones, over TLS
// for an https:// service, to the port the query address names.
DatabaseEntry MakeOwnServiceRow(const OwnService& service);

}  // namespace vok::services
