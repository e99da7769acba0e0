// kavrix-host itself on generated scenes: the wall time of whole commands
// and the peak resident size of their process, as a user runs them.
//
// Shapes:
// - "watched/<N>": a Time node feeds N Sin nodes, every output watched on
//   watch lines of 50; `eval --frames 1:200 --format csv`.
// - "load/<N>": a constant into "In1" of an Add, each Add into "In1" of the
//   next, the last one watched; `eval` (parse, build, one frame).
// - "check/<N>": the same chain under `check` (load, save, load again).
// - "selftest": `selftest --threads 2` on two cores, ten runs: the median,
//   least and most wall time, the median CPU time, the most memory.
//
// Each run is a child process; its peak resident size is what the kernel
// reports for it (wait4), its time the wall time around it. A shape runs
// `--repetitions` times (default 3) and the least time and memory are kept.
// Output: one JSON record per line, {"run", "nodes", "seconds", "peak_kb"};
// the selftest's adds "least", "most" and "cpu_seconds".
//
//   kavrix_bench_tool [--repetitions N] [--only PREFIX]
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Shape {
  const char* name;
  int nodes;
};

// The sizes the tables of docs/performance.md compare: the memory per node
// is taken over the chain's nodes against the 1,000-node chain.
constexpr Shape kShapes[] = {
    {"watched", 400}, {"watched", 3200}, {"watched", 25600}, {"load", 1000},
    {"load", 50000},  {"load", 200000},  {"load", 250000},   {"load", 1000000},
    {"check", 1000},  {"check", 50000},  {"check", 200000},  {"check", 250000},
};

// The scenes are written line by line: the child's peak resident size
// counts what it shared with this process when it was forked, so this
// process stays small.
void writeChain(std::ofstream& out, int count) {
  out << "kavrix-scene 1\nconst c scalar 0.5\n";
  for (int k = 0; k < count; ++k) out << "node a" << k << " KxMs_ADD\n";
  out << "c.Out -> a0.In1\n";
  for (int k = 1; k < count; ++k) out << "a" << k - 1 << ".Out -> a" << k << ".In1\n";
  out << "watch a" << count - 1 << ".Out\n";
}

void writeWatched(std::ofstream& out, int count) {
  out << "kavrix-scene 1\nnode t KxMs_TIME\n";
  for (int k = 0; k < count; ++k) out << "node s" << k << " KxMs_SIN\n";
  for (int k = 0; k < count; ++k) out << "t.Time -> s" << k << ".In\n";
  for (int k = 0; k < count; ++k) {
    out << (k % 50 == 0 ? "watch" : "") << " s" << k << ".Out";
    if (k % 50 == 49 || k + 1 == count) out << "\n";
  }
}

struct Result {
  double seconds = 0.0;
  double cpuSeconds = 0.0;
  long peakKb = 0;
};

double seconds(const timeval& t) {
  return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

// Runs the tool with `args`, its output to /dev/null, on the first `cores`
// CPUs this process may use (0: on all of them); false when it fails.
bool runTool(const std::vector<std::string>& args, Result* result, int cores = 0) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(KAVRIX_HOST_TOOL));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (cores > 0) {
      cpu_set_t allowed, chosen;
      CPU_ZERO(&chosen);
      if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
          if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &chosen), ++taken;
        sched_setaffinity(0, sizeof chosen, &chosen);
      }
    }
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  result->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result->cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  result->peakKb = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = 3;
  std::string only;
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    if (word == "--repetitions" && k + 1 < argc) {
      repetitions = std::max(1, std::atoi(argv[++k]));
    } else if (word == "--only" && k + 1 < argc) {
      only = argv[++k];
    } else {
      std::fprintf(stderr, "usage: kavrix_bench_tool [--repetitions N] [--only PREFIX]\n");
      return 2;
    }
  }
  char folder[] = "/tmp/kavrix-bench-tool-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  int failures = 0;
  for (const Shape& shape : kShapes) {
    const std::string run = std::string(shape.name) + "/" + std::to_string(shape.nodes);
    if (!run.starts_with(only)) continue;
    const bool watched = std::string(shape.name) == "watched";
    const std::string path = std::string(folder) + "/" + run.substr(0, run.find('/')) + "-" +
                             std::to_string(shape.nodes) + ".kxs";
    {
      std::ofstream out(path);
      if (watched) {
        writeWatched(out, shape.nodes);
      } else {
        writeChain(out, shape.nodes);
      }
    }
    std::vector<std::string> args;
    if (watched) {
      args = {"eval", "--frames", "1:200", "--format", "csv", path};
    } else {
      args = {std::string(shape.name) == "check" ? "check" : "eval", path};
    }
    Result best;
    bool ok = true;
    for (int r = 0; r < repetitions && ok; ++r) {
      Result one;
      ok = runTool(args, &one);
      best.seconds = r == 0 ? one.seconds : std::min(best.seconds, one.seconds);
      best.peakKb = r == 0 ? one.peakKb : std::min(best.peakKb, one.peakKb);
    }
    std::remove(path.c_str());
    if (!ok) {
      std::fprintf(stderr, "%s: kavrix-host failed\n", run.c_str());
      ++failures;
      continue;
    }
    std::printf("{\"run\": \"%s\", \"nodes\": %d, \"seconds\": %.4f, \"peak_kb\": %ld}\n",
                run.c_str(), shape.nodes, best.seconds, best.peakKb);
    std::fflush(stdout);
  }
  rmdir(folder);

  if (std::string("selftest").starts_with(only)) {
    std::vector<Result> runs(10);
    bool ok = true;
    for (Result& one : runs) ok = ok && runTool({"selftest", "--threads", "2"}, &one, 2);
    if (!ok) {
      std::fprintf(stderr, "selftest: kavrix-host failed\n");
      return 1;
    }
    const auto median = [&](double Result::*field) {
      std::vector<double> values;
      for (const Result& one : runs) values.push_back(one.*field);
      std::sort(values.begin(), values.end());
      return (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    };
    const auto [least, most] =
        std::minmax_element(runs.begin(), runs.end(),
                            [](const Result& a, const Result& b) { return a.seconds < b.seconds; });
    long peak = 0;
    for (const Result& one : runs) peak = std::max(peak, one.peakKb);
    std::printf(
        "{\"run\": \"selftest\", \"nodes\": 0, \"seconds\": %.4f, \"least\": %.4f, "
        "\"most\": %.4f, \"cpu_seconds\": %.4f, \"peak_kb\": %ld}\n",
        median(&Result::seconds), least->seconds, most->seconds, median(&Result::cpuSeconds), peak);
  }
  return failures == 0 ? 0 : 1;
}
