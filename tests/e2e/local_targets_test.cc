// Links and redirects that lead to this machine's own addresses: refused
// after the name is resolved, for a row of modern requests by default and
// whenever local_targets says refuse, unless the service's own connections
// went to an address of the same kind. The service is reached through a
// proxy here, so that its address is none the run knows, while the pages'
// host is reached directly (no_proxy) at its loopback address.
#include <gtest/gtest.h>

#include <string>

#include "support/loopback_proxy.h"
#include "support/result_pages.h"
#include "web_rig.h"

namespace vok::testing {
namespace {

std::string Refusal(const std::string& address) {
  return "Failed to connect: Refused to connect to " + address +
         ": a loopback address, which links may not reach (local_targets=allow)";
}

TEST(LocalTargets, LinksAndRedirectsToThisMachineAreRefusedUnlessTheServiceLivesThere) {
  SmallWeb web;
  ASSERT_TRUE(web.ok());
  LoopbackProxy proxy;
  ASSERT_TRUE(proxy.Listening());
  for (const auto& [name, address] : web.Names()) proxy.Resolve(name, address);
  const std::string direct = SimLink("ok.htm");
  // Through the proxy to the scripted service, which sends the fetch on to
  // the pages' host, reached directly.
  const std::string moved = PageLink("moved");
  web.Route("/moved", Reply::Answer("HTTP/1.1 302 Found\r\nLocation: " + direct +
                                    "\r\nContent-Length: 0\r\n\r\n"));
  const struct {
    bool modern;
    run::LocalTargets setting;
    bool refused;
  } cases[] = {
      {true, run::LocalTargets::kByRequests, true},
      {false, run::LocalTargets::kByRequests, false},
      {false, run::LocalTargets::kRefuse, true},
      {true, run::LocalTargets::kAllow, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.modern << " " << static_cast<int>(c.setting));
    const std::size_t asked_before = web.simulator().request_lines().size();
    const auto asked = [&] { return web.simulator().request_lines().size() - asked_before; };
    web.ServeResults({direct, moved});
    frontend::NetworkSettings network = SmallWebNetwork(web);
    network.http_proxy = network.tunnel_proxy = {"127.0.0.1", proxy.port()};
    network.no_proxy = net::ParseNoProxy(kPagesHostName);
    network.modern_requests = c.modern;
    network.local_targets = c.setting;
    RunRig rig(web, network);
    rig.controller.RunSearch();
    ASSERT_TRUE(rig.controller.finished());

    const std::string refusal = Refusal(kSimulatorAddress);
    if (c.refused && c.modern) {
      EXPECT_EQ(rig.log.lines(), Concat({RunRig::ResultPage(),
                                         RunRig::Failed(direct, refusal),
                                         {"", "    Connecting with " + moved,
                                          "    Redirected to " + direct, "    " + refusal},
                                         {"", "Query finished", "Nothing found"}}));
      EXPECT_EQ(asked(), 0u);
    } else if (c.refused) {
      // A classic request follows no redirect: the service's answer is the page.
      EXPECT_EQ(rig.log.lines(), Concat({RunRig::ResultPage(), RunRig::Failed(direct, refusal),
                                         rig.Stored(moved, 0), rig.Finished()}));
      EXPECT_EQ(asked(), 0u);
    } else {
      EXPECT_EQ(asked(), c.modern ? 2u : 1u);
      EXPECT_EQ(rig.log.lines().back(), "Output is in " + rig.Out("fetched.htm"));
    }
  }
}

// The tests and the demo run the service on this machine: its links to
// this machine are fetched whatever the requests.
TEST(LocalTargets, AServiceOnThisMachineHasItsLinksThereFetched) {
  SmallWeb web;
  ASSERT_TRUE(web.ok());
  const std::string link = SimLink("ok.htm");
  web.ServeResults({link});
  frontend::NetworkSettings network = SmallWebNetwork(web);
  network.modern_requests = true;
  network.local_targets = run::LocalTargets::kRefuse;
  RunRig rig(web, network);
  rig.controller.RunSearch();
  ASSERT_TRUE(rig.controller.finished());
  EXPECT_EQ(rig.log.lines(), Concat({RunRig::ResultPage(), rig.Stored(link, 0), rig.Finished()}));
}

// A page saved as one file asks for its requisites under its link's check:
// an image on this machine that the link could not reach is left out, with
// the refusal as its reason, and never asked for.
TEST(LocalTargets, ARequisiteOnThisMachineIsLeftOutWhereItsPagesLinkWouldBe) {
  SmallWeb web;
  ASSERT_TRUE(web.ok());
  LoopbackProxy proxy;
  ASSERT_TRUE(proxy.Listening());
  for (const auto& [name, address] : web.Names()) proxy.Resolve(name, address);
  const std::string image = SimLink("ok.htm");
  const std::string page = PageLink("page");
  web.Route("/page", Reply::Answer(HttpAnswer("<p><img src=\"" + image + "\"></p>")));
  web.ServeResults({page});
  frontend::NetworkSettings network = SmallWebNetwork(web);
  network.http_proxy = network.tunnel_proxy = {"127.0.0.1", proxy.port()};
  network.no_proxy = net::ParseNoProxy(kPagesHostName);
  network.local_targets = run::LocalTargets::kRefuse;
  network.saving.mode = run::SaveMode::kSingle;
  const std::size_t asked_before = web.simulator().request_lines().size();
  RunRig rig(web, network);
  rig.controller.RunSearch();
  ASSERT_TRUE(rig.controller.finished());
  EXPECT_EQ(rig.log.lines(),
            Concat({RunRig::ResultPage(),
                    {"", "    Connecting with " + page, "    0 requisites embedded, 1 left out",
                     "    Page written to file: " + rig.Out("prefix0.htm")},
                    rig.Finished()}));
  EXPECT_EQ(web.simulator().request_lines().size(), asked_before);
  const std::string bad = ReadFile(rig.Out("badlinks.htm"));
  EXPECT_NE(bad.find("Left out: " + image + " (" + Refusal(kSimulatorAddress) + ") of " + page),
            std::string::npos)
      << bad;
}

}  // namespace
}  // namespace vok::testing
