#pragma once
// Runs one asynchronous Boost.Asio operation to its end or a time limit, for
// the test clients that speak to the companion server and to Chromium.

#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/system/error_code.hpp>

#include <chrono>

namespace vx::test {

// Starts the operation with `start(handler)` and runs `io` until it completes
// or `timeout` passes. A late operation is cut off by `cut()` (which closes
// its socket, so it cannot complete later) and the context drained.
template <typename Start, typename Cut>
boost::system::error_code AwaitOperation(boost::asio::io_context& io, Start start,
                                         std::chrono::milliseconds timeout, Cut cut) {
  boost::system::error_code result = boost::asio::error::timed_out;
  bool done = false;
  io.restart();
  start([&](boost::system::error_code ec, auto&&...) {
    result = ec;
    done = true;
  });
  io.run_for(timeout);
  if (done)
    return result;
  cut();
  io.restart();
  io.run();
  return boost::asio::error::timed_out;
}

} // namespace vx::test
