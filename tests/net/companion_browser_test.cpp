// The companion server as a real browser meets it: the page's own script
// pairs, gets the session cookie and opens the WebSocket under the server's
// content security policy and origin check.
#include "net/companion_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vx::test {
namespace {

// Pairs through /api/pair, then opens a secure WebSocket to the same host. Each outcome is written
// to the body's data-state attribute, which the dumped DOM then shows. A policy violation, a
// failed pairing or a socket close overwrites the mark, and a received message is echoed back.
constexpr const char* kPageScript = R"(
window.addEventListener('load', async () => {
  const mark = text => document.body.setAttribute('data-state', text);
  document.addEventListener('securitypolicyviolation',
                            e => mark('policy refused ' + e.violatedDirective));
  const answer = await fetch('/api/pair', {
    method: 'POST',
    headers: {'Content-Type': 'application/json'},
    body: JSON.stringify({token: 'good', name: 'Anna'})
  });
  if (!answer.ok) {
    mark('pairing answered ' + answer.status);
    return;
  }
  const socket = new WebSocket('wss://' + location.host + '/ws');
  socket.onmessage = e => { mark('got ' + e.data); socket.send('echo:from the page'); };
  socket.onclose = e => mark('closed ' + e.code);
});
)";

TEST_F(CompanionServerTest, ABrowserPairsAndOpensTheSocketUnderThePolicy) {
  if (std::system("command -v chromium >/dev/null 2>&1") != 0)
    FAIL() << "chromium is missing: it is part of the project's setup (scripts/setup installs it)";
  // The page loads its script from a separate file rather than inline.
  WriteFile(
      Dir / "page" / "index.html",
      "<!doctype html><html><head><script src=\"app.js\"></script></head><body></body></html>");
  WriteFile(Dir / "page" / "app.js", kPageScript);
  Start();
  const std::filesystem::path dom = Dir / "dom.html";
  // timeout bounds the run at 60 seconds. The browser accepts the server's certificate without
  // checking who issued it, keeps its profile in the temporary folder, and gives the page 3000 ms
  // of virtual time before writing the DOM to dom.html.
  const std::string command =
      "timeout 60 chromium --headless=new --no-sandbox --disable-gpu --no-first-run "
      "--ignore-certificate-errors --user-data-dir=" +
      (Dir / "profile").string() +
      " --virtual-time-budget=3000 --dump-dom https://127.0.0.1:" + std::to_string(Server.Port()) +
      "/ >" + dom.string() + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const std::string page = ReadFile(dom);
  // The page must show no policy refusal and no failed pairing. The host must have seen one pair
  // request named Anna and, within WaitUntil's limit, one opened socket.
  EXPECT_EQ(page.find("policy refused"), std::string::npos) << page;
  EXPECT_EQ(page.find("pairing answered"), std::string::npos) << page;
  ASSERT_EQ(Host.PairRequests().size(), 1u);
  EXPECT_EQ(Host.PairRequests()[0].Name, "Anna");
  EXPECT_TRUE(WaitUntil([&] { return Host.OpenedCount() == 1; })) << page;
}

} // namespace
} // namespace vx::test
