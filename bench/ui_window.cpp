// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's refresh, Recover and Empty on many files, against mv of the same files.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/gui_loader.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/names.h"
#include "platform/run_state.h"
#include "store/settings.h"
#include "ui/main_window.h"

namespace {

std::string gRoot;  // config/, run/, bin/ (the recover directory) and docs/ on one file system

// Ends in a slash because Fill appends file names to it directly.
std::string Bin() { return gRoot + "/bin/"; }
std::string Docs() { return gRoot + "/docs/"; }

// Has to succeed before a benchmark runs: they need the directories under gRoot, the environment
// that points to them and the registered window class.
bool Prepare() {
  char pattern[] = "/tmp/vok-bench-ui-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  gRoot = pattern;
  for (const char* sub : {"/config", "/config/vok", "/run", "/bin", "/docs"}) mkdir((gRoot + sub).c_str(), 0700);
  setenv("XDG_CONFIG_HOME", (gRoot + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (gRoot + "/run").c_str(), 1);
  // The last argument 0 keeps a value already set, so the caller can choose another Qt platform;
  // the two XDG variables above are overwritten in any case.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  SetGuiModulePath(VOK_GUI_MODULE);
  // Nobody is there to press a button, so a box is answered with IDOK at once and its text goes to
  // stderr, where it shows that a run did not go as planned.
  SetMessageBoxAnswerer([](HWND, const std::string& text, const std::string& caption, unsigned) {
    std::fprintf(stderr, "unexpected box: %s: %s\n", caption.c_str(), text.c_str());
    return IDOK;
  });
  WorkOutDriveRoots();
  Settings.VOKDirectory = Bin();
  Settings.WarnRecover = 0;
  Settings.WarnEmpty = 0;
  WNDCLASS windowClass;
  windowClass.lpfnWndProc = VOKDLGPROC;
  windowClass.cbWndExtra = DLGWINDOWEXTRA;
  windowClass.lpszClassName = kMainClass;
  return RegisterClass(&windowClass);
}

// n files in the recover directory and n entries naming docs/ as their original directory.
void Fill(int n) {
  // Truncating drops the entries of an earlier Fill, while files already in Bin() stay, so the
  // callers see to it that the directory is empty. The stream is flushed when it closes at the end
  // of the function, before a caller refreshes the list.
  std::ofstream ini(gRoot + "/config/vok/VOK.INI", std::ios::trunc);
  ini << "[VOK]\nVOKDirectory=" << Bin() << "\n[RECOVER]\n";
  char name[32];
  for (int i = 0; i < n; ++i) {
    // Padded to five digits: 7 gives file00007.txt. The name is 13 characters long for i up to
    // 99,999, well within the buffer.
    std::snprintf(name, sizeof name, "file%05d.txt", i);
    std::ofstream(Bin() + name) << "one hundred bytes of text, more or less, to stand for a small file somebody threw away\n";
    ini << name << '=' << Docs() << '\n';
  }
}

// Removes the entries but keeps the directory itself, which the next Fill or move needs. A failed
// removal throws.
void Clear(const std::string& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) std::filesystem::remove(entry.path());
}

// Run.mainWindow is set before the window is shown and stays set until CloseWindow, so each call
// needs its matching CloseWindow.
HWND OpenWindow() {
  HWND window = CtlCreateDialog(nullptr, Run.templateNames[kMainTemplate].c_str(), nullptr, nullptr);
  Run.mainWindow = window;
  ShowWindow(window, SW_SHOWNORMAL);
  return window;
}

void CloseWindow(HWND window) {
  DestroyWindow(window);
  // Otherwise the global would go on naming a destroyed window until the next OpenWindow.
  Run.mainWindow = nullptr;
}

// The store is filled once and the same unchanged files are listed in every round. Clearing Bin()
// at the end lets the next size or benchmark start from an empty directory.
void BM_RefreshList(benchmark::State& state) {
  Fill(static_cast<int>(state.range(0)));
  HWND window = OpenWindow();
  for (auto _ : state) RefreshList(window);
  // Shown beside the time, so that a short listing is noticed: it should equal the argument, 1000
  // or 10000.
  state.counters["items"] = static_cast<double>(SendDlgItemMessage(window, IDC_LIST, LB_GETCOUNT, 0, 0));
  CloseWindow(window);
  Clear(Bin());
}
BENCHMARK(BM_RefreshList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Recover1000(benchmark::State& state) {
  HWND window = OpenWindow();
  for (auto _ : state) {
    state.PauseTiming();
    Fill(1000);
    RefreshList(window);
    state.ResumeTiming();
    // One command takes at most 512 selected items, so the thousand go back in two, as a
    // user would select all and press Recover twice.
    for (int pass = 0; pass < 2; ++pass) {
      // An index of -1 means every item. When the first pass has taken 512, the second selects the
      // remaining 488.
      SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 1, -1);
      SendMessage(window, WM_COMMAND, IDC_RECOVER, 0);
    }
    state.PauseTiming();
    bool left = SendDlgItemMessage(window, IDC_LIST, LB_GETCOUNT, 0, 0) != 0;
    // The next round sends files of the same names back to docs/, so they must not meet those of
    // this round.
    Clear(Docs());
    state.ResumeTiming();
    if (left) {
      state.SkipWithError("files left behind");
      // SkipWithError does not leave the loop by itself; the break does.
      break;
    }
  }
  CloseWindow(window);
}
// The fixed count becomes part of the reported name, "BM_Recover1000/iterations:5", which main
// looks up. Change the count here and the strings there together, also for the two benchmarks
// below.
BENCHMARK(BM_Recover1000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: one mv process moving the same thousand files back.
void BM_Mv1000(benchmark::State& state) {
  // The star stands outside the quotes so that the shell expands it. The time therefore includes
  // starting the shell and expanding a thousand names.
  std::string command = "mv -- '" + Bin() + "'* '" + Docs() + "'";
  for (auto _ : state) {
    state.PauseTiming();
    Fill(1000);
    state.ResumeTiming();
    bool failed = std::system(command.c_str()) != 0;
    state.PauseTiming();
    Clear(Docs());
    state.ResumeTiming();
    if (failed) {
      state.SkipWithError("mv failed");
      break;
    }
  }
}
BENCHMARK(BM_Mv1000)->Unit(benchmark::kMillisecond)->Iterations(5);

// No cleanup is needed between rounds, since the command itself is to empty Bin(). The count that
// checks this falls within the timed part.
void BM_Empty1000(benchmark::State& state) {
  HWND window = OpenWindow();
  for (auto _ : state) {
    state.PauseTiming();
    Fill(1000);
    RefreshList(window);
    state.ResumeTiming();
    SendMessage(window, WM_COMMAND, IDC_EMPTY, 0);
    if (SendDlgItemMessage(window, IDC_LIST, LB_GETCOUNT, 0, 0) != 0) {
      state.SkipWithError("files left behind");
      break;
    }
  }
  CloseWindow(window);
}
BENCHMARK(BM_Empty1000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Keeps each run's time per iteration, in milliseconds, for the comparisons at the end.
class Collector : public benchmark::ConsoleReporter {
 public:
  // Inside this class Run is the benchmark library's nested type, which hides the global Run used
  // by OpenWindow.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregates and failed runs are left out, so a failed benchmark has no entry in the map.
      // With repetitions the last one stays. The adjusted time is in the unit of the benchmark,
      // which is milliseconds throughout this program.
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> milliseconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!Prepare()) {
    std::fprintf(stderr, "cannot prepare the window\n");
    return 1;
  }
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  auto& ms = collector.milliseconds;
  // The counts are tested first because ms[...] would insert a missing name with 0. A result of
  // 0.00 thus means that one of the two did not run or failed; 60 ms against 5 ms gives 12.00.
  auto ratio = [&](const char* a, const char* b) { return ms.count(a) && ms.count(b) && ms[b] > 0 ? ms[a] / ms[b] : 0.0; };
  // The limits are printed for the reader only; going over them does not change the exit status.
  std::printf("refresh 10000 / refresh 1000: %.2f (limit 12); refresh 10000: %.1f ms (limit 300)\n",
              ratio("BM_RefreshList/10000", "BM_RefreshList/1000"), ms["BM_RefreshList/10000"]);
  std::printf("Recover 1000 / mv 1000: %.2f\n", ratio("BM_Recover1000/iterations:5", "BM_Mv1000/iterations:5"));
  std::printf("Empty 1000: %.1f ms (limit 1000)\n", ms["BM_Empty1000/iterations:5"]);
  std::error_code error;
  // With an error code the removal does not throw, and what it reports is ignored.
  std::filesystem::remove_all(gRoot, error);
  return 0;
}
