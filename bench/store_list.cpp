// SPDX-License-Identifier: GPL-3.0-or-later
// The recover store at scale: ListRecoverable over 1,000 and 10,000 files and entries (the
// larger must cost no more than linearly more), and PurgeIndex over 10,000 entries.
// "bench_store_list list DIR" instead prints the display texts of DIR once, so a whole
// process can be timed against the listers of the desktop's Trash.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "profile/profile.h"
#include "store/recover_directory.h"
#include "store/recover_index.h"
#include "store/settings.h"
#include "store/store_command.h"

namespace {

std::string BenchRoot() {
  static std::string root;
  if (root.empty()) {
    const char* base = std::getenv("VOK_BENCH_DIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/vok-bench-list-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
  }
  return root;
}

std::string IndexText(int count) {
  std::string text = "[VOK]\nSafeDelete=1\n[RECOVER]\n";
  for (int i = 0; i < count; ++i) text += "RECOVERABLE-" + std::to_string(i) + ".TXT=/home/ann/documents/\n";
  return text;
}

// A recover directory of count files and a VOK.INI of count entries, made once per size.
void UseStoreOf(int count) {
  static std::map<int, std::string> made;
  std::string& home = made[count];
  if (home.empty()) {
    home = BenchRoot() + "/store-" + std::to_string(count);
    std::filesystem::create_directories(home + "/bin");
    std::filesystem::permissions(home + "/bin", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(home + "/config/vok");
    for (int i = 0; i < count; ++i) {
      std::string path = home + "/bin/RECOVERABLE-" + std::to_string(i) + ".TXT";
      close(open(path.c_str(), O_WRONLY | O_CREAT, 0600));
    }
    std::ofstream(home + "/config/vok/VOK.INI") << IndexText(count);
  }
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  Settings.VOKDirectory = home + "/bin/";
  CurrentDriveRoot = "/";
}

// Each listing a command of its own, as each refresh of the window is.
std::vector<std::string> ListInACommand() {
  StoreCommand command;
  return ListRecoverable(command);
}

void BM_ListRecoverable(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  UseStoreOf(count);
  if (static_cast<int>(ListInACommand().size()) != count) state.SkipWithError("the listing is incomplete");
  for (auto _ : state) {
    auto texts = ListInACommand();
    benchmark::DoNotOptimize(texts.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ListRecoverable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The directory search alone, without the index: what the listing costs beyond the lookups.
void BM_CountRecoverable(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  UseStoreOf(count);
  for (auto _ : state) benchmark::DoNotOptimize(CountRecoverable(RecoverDirectory{}));
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CountRecoverable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// VOK.INI lies where VOK_PURGE_DIR says (the disk by default; /dev/shm for comparison). The
// peer, timed in the same run on the same file: one ForgetOriginal, a single delete, which
// rewrites VOK.INI once. per_single_delete is what the whole purge costs in such deletes.
void BM_PurgeIndex(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const char* place = std::getenv("VOK_PURGE_DIR");
  std::string config = place ? std::string(place) : BenchRoot();
  config += "/purge-config";
  std::filesystem::create_directories(config + "/vok");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // An empty recover directory of its own: every entry is of a file that is gone.
  std::filesystem::create_directories(config + "/bin");
  std::filesystem::permissions(config + "/bin", std::filesystem::perms::owner_all);
  Settings.VOKDirectory = config + "/bin/";
  const std::string text = IndexText(count);
  double purgeSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(config + "/vok/VOK.INI", std::ios::trunc) << text;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    PurgeIndex(RecoverDirectory{});
    purgeSeconds += SecondsSince(start);
  }
  char keys[64];
  if (GetPrivateProfileString("RECOVER", nullptr, "", keys, sizeof keys, "VOK.INI") != 0) {
    state.SkipWithError("entries are left");
  }
  constexpr int kSingleDeletes = 50;
  std::ofstream(config + "/vok/VOK.INI", std::ios::trunc) << text;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSingleDeletes; ++i) ForgetOriginal("RECOVERABLE-" + std::to_string(i * (count / kSingleDeletes)) + ".TXT");
  const double singleSeconds = SecondsSince(start) / kSingleDeletes;
  state.counters["single_delete_ms"] = singleSeconds * 1e3;
  state.counters["per_single_delete"] = purgeSeconds / static_cast<double>(state.iterations()) / singleSeconds;
  std::filesystem::remove_all(config);
}
BENCHMARK(BM_PurgeIndex)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

int ListOnce(const char* directory) {
  Settings.VOKDirectory = directory;
  if (!Settings.VOKDirectory.empty() && Settings.VOKDirectory.back() != '/') Settings.VOKDirectory += '/';
  CurrentDriveRoot = "/";
  std::string out;
  for (const std::string& text : ListInACommand()) out.append(text).push_back('\n');
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) return ListOnce(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(BenchRoot());
  return 0;
}
