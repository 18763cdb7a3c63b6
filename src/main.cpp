// Vocalumen: the program's entry point.
#include "app/main_app.h"
#include "core/log.h"
#include "core/platform.h"

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // Dates and messages follow the user's locale; numbers never do.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  // A file-size limit makes a save fail, never the game die mid-write.
  vx::IgnoreFileSizeSignal();

  std::vector<std::string> args(argv, argv + argc);
  std::vector<std::string> restartArgs;
  int exitCode;
  {
    vx::TMain app(args);
    exitCode = app.Run();
    if (app.RestartRequested())
      restartArgs = app.RestartArgs();
  }
  if (!restartArgs.empty()) {
    std::string error = vx::ExecSelf(restartArgs);
    vx::Log().Error("TMain.Restart: " + error);
    std::fprintf(stderr, "Vocalumen: restart failed: %s\n", error.c_str());
    return 1;
  }
  return exitCode;
}
