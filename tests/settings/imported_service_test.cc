// A search description imported into a section reads back as the service the
// importer said it would make: what vok-cli --import-opensearch prints runs
// without editing.
#include <gtest/gtest.h>

#include "services/opensearch_description.h"
#include "settings/service_settings_file.h"
#include "simulator/web_formats.h"

namespace vok::settings {
namespace {

TEST(ImportedSection, ReadsBackAsTheServiceItDescribes) {
  using simulator::WebFormat;
  for (const WebFormat format :
       {WebFormat::kHtml, WebFormat::kRss, WebFormat::kAtom, WebFormat::kJson}) {
    SCOPED_TRACE(std::string(simulator::WebFormatName(format)));
    services::ImportedService imported;
    std::string reason;
    ASSERT_TRUE(services::ImportOpenSearch(simulator::BuildDescription(format, "search.vok.test"),
                                           &imported, &reason))
        << reason;
    NetworkSettings settings;
    ASSERT_TRUE(ReadServiceSettings(imported.section, "services.ini", &settings, &reason))
        << reason << "\n"
        << imported.section;
    ASSERT_EQ(settings.services.own_services.size(), 1u);
    const services::OwnService& read = settings.services.own_services.front();
    const services::OwnService& meant = imported.service;
    EXPECT_EQ(read.name, meant.name);
    EXPECT_EQ(read.tls, meant.tls);
    EXPECT_EQ(read.host, meant.host);
    EXPECT_EQ(read.port, meant.port);
    EXPECT_EQ(read.format, meant.format);
    EXPECT_EQ(read.query_path, meant.query_path);
    EXPECT_EQ(read.own_domains, meant.own_domains);
    EXPECT_EQ(read.offset_parameter, meant.offset_parameter);
    EXPECT_EQ(read.first_offset, meant.first_offset);
    EXPECT_EQ(read.results_per_page, meant.results_per_page);
    EXPECT_EQ(read.index_offset, meant.index_offset);
    EXPECT_EQ(read.page_offset, meant.page_offset);
  }
}

}  // namespace
}  // namespace vok::settings
