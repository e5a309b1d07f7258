// SPDX-License-Identifier: GPL-3.0-or-later
// The trash library's listing at scale: ListTrash over 1,000 and 10,000 items of a home trash
// laid out as trash-put lays it out (the larger must cost no more than linearly more).
// "bench_trash_list list" instead lists every trash of the user once, one original path a
// line, so that a whole process can be compared with trash-list and gio trash --list
// (bench/list_trash.sh).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "platform/posix_io.h"
#include "trash/trash_directories.h"
#include "trash/trash_listing.h"

namespace {

std::string BenchRoot() {
  static std::string root;
  if (root.empty()) {
    const char* base = std::getenv("VOK_BENCH_DIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/vok-bench-trash-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
  }
  return root;
}

void WriteFile(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || !WriteAll(fd, text)) std::abort();
  close(fd);
}

// A home trash of count items with their infos, made once per size; XDG_DATA_HOME names it.
void UseTrashOf(int count) {
  static std::map<int, std::string> made;
  std::string& data = made[count];
  if (data.empty()) {
    data = BenchRoot() + "/data-" + std::to_string(count);
    std::filesystem::create_directories(data + "/Trash/files");
    std::filesystem::create_directories(data + "/Trash/info");
    for (const char* sub : {"/Trash", "/Trash/files", "/Trash/info"}) chmod((data + sub).c_str(), 0700);
    for (int i = 1; i <= count; ++i) {
      const std::string name = "f" + std::to_string(i);
      WriteFile(data + "/Trash/files/" + name, "");
      WriteFile(data + "/Trash/info/" + name + ".trashinfo",
                "[Trash Info]\nPath=/home/ann/documents/" + name + "\nDeletionDate=2026-01-02T03:04:05\n");
    }
  }
  setenv("XDG_DATA_HOME", data.c_str(), 1);
}

void BM_ListTrash(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  UseTrashOf(count);
  TrashCheck check;
  TrashDirectory home = OpenHomeTrash(MakeMissing::No, &check);
  if (static_cast<int>(ListTrash(home).size()) != count) state.SkipWithError("the listing is incomplete");
  for (auto _ : state) {
    auto items = ListTrash(home);
    benchmark::DoNotOptimize(items.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ListTrash)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every trash of the user, as the list shows it: each item's original path, or its name and
// "(origin unknown)" for an orphan.
int ListOnce() {
  const UserTrashes trashes = UserTrashes::Open(MakeMissing::No);
  std::string out;
  for (const TrashDirectory& trash : trashes.All()) {
    for (const TrashItem& item : ListTrash(trash)) {
      out.append(item.IsOrphan() ? item.name + " (origin unknown)" : item.originalPath).push_back('\n');
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "list") == 0) return ListOnce();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(BenchRoot());
  return 0;
}
