// SPDX-License-Identifier: GPL-3.0-or-later
// The profile service on a VOK.INI of 10 and of 10,000 [RECOVER] entries: looking keys up in
// a row, recording new files in a row, and changing a value; the large file against the small.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "profile/profile.h"

namespace {

std::string benchRoot;

// A config home holding a VOK.INI of entries [RECOVER] keys, made once per size.
std::string HomeWith(int entries) {
  const std::string home = benchRoot + "/" + std::to_string(entries);
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home + "/vok");
  std::ofstream out(home + "/vok/VOK.INI", std::ios::binary);
  out << "[VOK]\nSafeDelete=1\nWarnDelete=1\nWarnRecover=1\nWarnEmpty=1\nX=10\nY=10\nVOKDirectory=/home/u/bin/\n"
      << "[RECOVER]\n";
  for (int i = 0; i < entries; ++i) out << "FILE" << i << ".TXT=/home/u/documents/project " << i % 97 << "/\n";
  return home;
}

void UseHome(const std::string& home) { setenv("XDG_CONFIG_HOME", home.c_str(), 1); }

void BM_LookUpKeysInARow(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  UseHome(HomeWith(entries));
  std::vector<std::string> keys;
  for (int i = 0; i < entries; ++i) keys.push_back("file" + std::to_string(i) + ".txt");
  char buffer[4096];
  std::size_t next = 0;
  for (auto _ : state) {
    int length = GetPrivateProfileString("RECOVER", keys[next].c_str(), "/", buffer, sizeof buffer, "VOK.INI");
    benchmark::DoNotOptimize(length);
    next = next + 1 == keys.size() ? 0 : next + 1;
  }
}
BENCHMARK(BM_LookUpKeysInARow)->Arg(10)->Arg(10000);

// What a drop run of 1,000 files does to the index: a new key at the end, one after another.
void BM_RecordNewKeysInARow(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  UseHome(HomeWith(entries));
  int next = 0;
  for (auto _ : state) {
    const std::string key = "DROPPED" + std::to_string(next++) + ".TXT";
    benchmark::DoNotOptimize(WritePrivateProfileString("RECOVER", key.c_str(), "/home/u/tmp/", "VOK.INI"));
  }
}
BENCHMARK(BM_RecordNewKeysInARow)->Arg(10)->Arg(10000)->Iterations(1000);

// A changed value in [VOK]: the whole file written anew, flushed and renamed.
void BM_ChangeAValue(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  UseHome(HomeWith(entries));
  int next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WritePrivateProfileString("VOK", "X", std::to_string(next++ % 2).c_str(), "VOK.INI"));
  }
}
BENCHMARK(BM_ChangeAValue)->Arg(10)->Arg(10000)->Iterations(100);

// Prints each large-file figure as a ratio to the small-file one of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    for (const char* name : {"BM_LookUpKeysInARow", "BM_RecordNewKeysInARow", "BM_ChangeAValue"}) {
      const std::string small = std::string(name) + "/10";
      const std::string large = std::string(name) + "/10000";
      auto a = FindPrefix(small), b = FindPrefix(large);
      if (a > 0 && b > 0) std::printf("%s: 10,000 entries / 10 entries = %.2f\n", name, b / a);
    }
  }

 private:
  double FindPrefix(const std::string& prefix) const {
    for (const auto& [name, time] : times_) {
      if (name == prefix || name.rfind(prefix + "/", 0) == 0) return time;
    }
    return 0;
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/vok-bench-profile-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  benchRoot = pattern;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  std::filesystem::remove_all(benchRoot);
  return 0;
}
