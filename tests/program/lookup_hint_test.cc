/*
 * Checks when failed host lookups earn a hint about the services file, and how that hint reads.
 * The first test hands LookupHint a service, the name of the services file and a record that maps
 * each looked-up host to whether it was found. The second goes through HintAfterRun, which finds
 * the service by name and empties the record it is given, so one run's lookups cannot count for
 * the next.
 */
#include "program/lookup_hint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/database_table.h"

namespace vok::program {
namespace {

TEST(LookupHint, OnlyWhenNoServicesFileWasReadAndNoHostOfTheServiceWasFound) {
  const services::DatabaseTable table = services::MakeDatabaseTable(services::ServiceSettings{});
  const services::DatabaseEntry& alta_vista = *services::FindDatabase(table, "Alta Vista");
  const services::DatabaseEntry& deja_news = *services::FindDatabase(table, "Deja News");
  LookupRecord every_probe_lost;
  // Each of the two records copied from this one differs from it in a single host, so one found
  // probe host, or one that was not looked up, is shown to be enough to withhold the hint.
  for (const std::string& host : deja_news.probe_hosts) every_probe_lost[host] = false;
  LookupRecord one_probe_found = every_probe_lost;
  one_probe_found[deja_news.probe_hosts.back()] = true;
  LookupRecord one_probe_untried = every_probe_lost;
  one_probe_untried.erase(deja_news.probe_hosts.front());

  const struct {
    // A reference into table, so table has to outlive the rows.
    const services::DatabaseEntry& service;
    std::string services_file;
    LookupRecord lookups;
    bool hint;
  } cases[] = {
      {alta_vista, "", {{alta_vista.query_host, false}}, true},
      {alta_vista, "", {{alta_vista.query_host, false}, {"pages.test", true}}, true},
      {alta_vista, "services.ini", {{alta_vista.query_host, false}}, false},
      {alta_vista, "", {{alta_vista.query_host, true}}, false},
      {alta_vista, "", {}, false},  // nothing was looked up: the host was overridden
      {deja_news, "", every_probe_lost, true},
      {deja_news, "", one_probe_found, false},
      {deja_news, "", one_probe_untried, false},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> hint = LookupHint(c.service, c.services_file, c.lookups);
    EXPECT_EQ(hint.has_value(), c.hint) << c.service.name << " " << c.lookups.size();
    if (hint) {
      EXPECT_EQ(*hint, "no host of " + c.service.name +
                           " could be found: without a services file Vok asks the services' "
                           "built-in hosts, which are long gone. Start vok-simulator and point "
                           "Vok at it with --resolve or a services.ini, or describe a search "
                           "service of your own there (see SERVICES FILE in man vok-cli)");
    }
  }
}

TEST(HintAfterRun, FindsTheServiceByNameAndStartsTheNextRunAfresh) {
  const services::DatabaseTable table = services::MakeDatabaseTable(services::ServiceSettings{});
  const std::string host = services::FindDatabase(table, "Lycos")->query_host;
  LookupRecord lookups{{host, false}};
  EXPECT_FALSE(HintAfterRun(table, "No Such Service", "", &lookups));
  EXPECT_TRUE(lookups.empty());
  // The call before emptied the record although it knew no such service, so it is filled again.
  // The last call then gets an empty record and gives no hint.
  lookups = {{host, false}};
  EXPECT_TRUE(HintAfterRun(table, "Lycos", "", &lookups));
  EXPECT_TRUE(lookups.empty());
  EXPECT_FALSE(HintAfterRun(table, "Lycos", "", &lookups));
}

}  // namespace
}  // namespace vok::program
