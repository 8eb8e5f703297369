#pragma once
// What the side-by-side benchmarks share: a fresh Windows prefix for the word processor,
// running a program as a child of its own (so that its time and peak memory are its own,
// and its caches start cold), and keeping each benchmark's median as it is reported.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/drives.h"

namespace korvane::bench {

// A new prefix folder under the temporary folder, made the prefix of this process and of
// the children it starts.
inline std::filesystem::path MakePrefix(const std::string& stem) {
  std::string templ = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (!mkdtemp(templ.data())) std::abort();
  setenv("KORVANE_PREFIX", templ.c_str(), 1);
  win32::SetupPrefix();
  return templ;
}

inline std::string SelfPath() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Runs argv (argv[0] a path) to its end; quiet sends its output to /dev/null. Returns its
// peak resident set in KB (wait4's ru_maxrss), or nothing when it did not exit with 0.
inline std::optional<long> RunChild(const std::vector<std::string>& argv, bool quiet = false) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    if (quiet) {
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
      }
    }
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0].c_str());
    return std::nullopt;
  }
  return usage.ru_maxrss;
}

// Keeps each benchmark's median (in its time unit) and the medians of its counters.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;
  std::map<std::string, std::map<std::string, double>> counter_medians;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      const std::string& name = run.run_name.function_name;
      medians[name] = run.GetAdjustedRealTime();
      for (const auto& [key, counter] : run.counters) counter_medians[name][key] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace korvane::bench
