#pragma once

#include "services/database_table.h"
#include "services/service_settings.h"

namespace vok::services {

// The table row of a service of the user's own. Its first request asks for
// service.query_path with the encoded term in place of "{terms}"; its links
// are taken by GetHtmlLinks; its next page is the address of the first
// href after the next marker (GetHrefAfterMarker), as the page writes it,
// which a modern request resolves against the page, or the request with the
// offset parameter stepped (StepOffset). Its requests are modern ones, over
// TLS for an https:// service, to the port the query address names.
DatabaseEntry MakeOwnServiceRow(const OwnService& service);

}  // namespace vok::services
