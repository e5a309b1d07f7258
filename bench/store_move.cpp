// SPDX-License-Identifier: GPL-3.0-or-later
// MoveFileTo across file systems. "bench_store_move move SRC DST" moves one file and ends, so
// bench/move_across.sh can time it against mv; without arguments it compares, in process,
// MoveFileTo onto /dev/shm with a bare read/write copy and unlink of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mover/file_transfer.h"

namespace {

// 64 << 20 is 67,108,864 bytes. The buffer in MakeSource and the byte rate of both benchmarks use
// this one constant, so the rate stays right when the size changes.
constexpr std::size_t kFileSize = 64 << 20;

// Both are full paths of files; main takes their parent paths to remove the directories made for
// them.
struct Places {
  std::string source;
  std::string destination;
};

// Makes the two directories on the first call and returns the same paths afterwards; an empty
// source means they are not made yet. mkdtemp writes the final name over the X's, hence the
// mutable strings.
const Places& BenchPlaces() {
  static Places places;
  if (places.source.empty()) {
    const char* base = std::getenv("VOK_BENCH_DIR");
    std::string near = std::string(base ? base : "/tmp") + "/vok-bench-move-XXXXXX";
    std::string far = "/dev/shm/vok-bench-move-XXXXXX";
    if (mkdtemp(near.data()) == nullptr || mkdtemp(far.data()) == nullptr) std::abort();
    places = {near + "/source", far + "/destination"};
  }
  return places;
}

// Runs while timing is paused. The data is built once and reused, and a short write aborts, so no
// round measures a smaller file.
void MakeSource(const std::string& path) {
  static std::vector<char> data(kFileSize, 'v');
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) std::abort();
  close(fd);
}

// The least a move across file systems can do: read, write, unlink; no flush.
void BareCopy(const std::string& from, const std::string& to) {
  static std::vector<char> buffer(128 * 1024);
  int in = open(from.c_str(), O_RDONLY);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // With full reads, 64 MiB in pieces of 128 KiB takes 512 rounds, and one more read that returns
  // 0 ends the loop.
  for (ssize_t n; (n = read(in, buffer.data(), buffer.size())) > 0;) {
    if (write(out, buffer.data(), static_cast<std::size_t>(n)) != n) std::abort();
  }
  close(in);
  close(out);
  unlink(from.c_str());
}

void BM_MoveFileToAcross(benchmark::State& state) {
  const Places& places = BenchPlaces();
  for (auto _ : state) {
    state.PauseTiming();
    MakeSource(places.source);
    // The move takes the source away and leaves a destination, so each round needs a new source
    // and an empty place to move to. On the first round there is nothing to unlink, which does no
    // harm.
    unlink(places.destination.c_str());
    state.ResumeTiming();
    if (MoveFileTo(places.source, places.destination) != 0) state.SkipWithError("the move failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_MoveFileToAcross)->Unit(benchmark::kMillisecond);

// The setup matches BM_MoveFileToAcross step for step, so the two figures differ only by the way
// the file is moved.
void BM_BareCopyAcross(benchmark::State& state) {
  const Places& places = BenchPlaces();
  for (auto _ : state) {
    state.PauseTiming();
    MakeSource(places.source);
    unlink(places.destination.c_str());
    state.ResumeTiming();
    BareCopy(places.source, places.destination);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_BareCopyAcross)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Handled before the benchmark library sees the arguments; the result of MoveFileTo becomes the
  // exit status, 0 for success.
  if (argc == 4 && std::strcmp(argv[1], "move") == 0) return MoveFileTo(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // If a filter left out both benchmarks, this call makes the directories just to have them
  // removed.
  const Places& places = BenchPlaces();
  std::filesystem::remove_all(std::filesystem::path(places.source).parent_path());
  std::filesystem::remove_all(std::filesystem::path(places.destination).parent_path());
  return 0;
}
