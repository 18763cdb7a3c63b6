#pragma once
// A sound server of our own for the device tests: PulseAudio with a null
// sink named "speakers", listening on pulse.sock in `dir` (its log in
// pulse.log there), with the test's extra modules, and stopped (by its
// process id) with the object. A watchdog ends it after a minute whatever
// happens to the test.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vx::test {

class TPulseServer {
public:
  // `modules` are module lines, each loaded with its own "-L".
  TPulseServer(const std::filesystem::path& dir, const std::vector<std::string>& modules)
      : FDir(dir) {
    using namespace std::chrono_literals;
    const std::string socket = (dir / "pulse.sock").string();
    std::vector<std::string> args = {
        "/usr/bin/timeout",
        "60",
        "/usr/bin/pulseaudio",
        "-n",
        "--daemonize=no",
        "--exit-idle-time=-1",
        "--disable-shm=yes",
        "--use-pid-file=no",
        "-L",
        "module-native-protocol-unix socket=" + socket + " auth-anonymous=1",
        "-L",
        "module-null-sink sink_name=speakers",
    };
    for (const std::string& module : modules) {
      args.push_back("-L");
      args.push_back(module);
    }
    std::vector<char*> argv;
    for (auto& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (dir / "pulse.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
      FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 500 && FPid > 0 && !std::filesystem::exists(dir / "pulse.sock"); ++i)
      std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms); // let the modules finish loading
  }
  ~TPulseServer() {
    if (FPid > 0) {
      ::kill(FPid, SIGTERM);
      int status = 0;
      ::waitpid(FPid, &status, 0);
    }
  }
  TPulseServer(const TPulseServer&) = delete;
  TPulseServer& operator=(const TPulseServer&) = delete;

  bool Running() const { return FPid > 0 && std::filesystem::exists(FDir / "pulse.sock"); }

private:
  std::filesystem::path FDir;
  pid_t FPid = -1;
};

} // namespace vx::test
