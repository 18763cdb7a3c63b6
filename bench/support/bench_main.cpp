// Shared main() of every benchmark: runs Google Benchmark and prints each
// result as "name: value" lines (time per iteration and any counters), the
// form our tooling reads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

class NameValueReporter : public benchmark::BenchmarkReporter {
public:
  bool ReportContext(const Context&) override { return true; }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) {
        std::printf("%s: error %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
        continue;
      }
      std::string name = run.benchmark_name();
      std::printf("%s_ns_per_iteration: %.1f\n", name.c_str(),
                  run.GetAdjustedRealTime() * (run.time_unit == benchmark::kNanosecond    ? 1.0
                                               : run.time_unit == benchmark::kMicrosecond ? 1e3
                                               : run.time_unit == benchmark::kMillisecond ? 1e6
                                                                                          : 1e9));
      for (const auto& [counter, value] : run.counters)
        std::printf("%s_%s: %.3f\n", name.c_str(), counter.c_str(), static_cast<double>(value));
    }
    std::fflush(stdout);
  }
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  NameValueReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
