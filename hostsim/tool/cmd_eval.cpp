// eval, plot and run: values over frames as text, charts and files.
#include <filesystem>
#include <iostream>

#include "hostsim/common/text.h"
#include "hostsim/tool/cli.h"

namespace cli {

namespace {

// The frame range, as a usage error when --frames is at fault.
int rangeOf(const char* command, const Args& args, const hostsim::Scene& scene, int32_t* first,
            int32_t* last) {
  std::string error;
  if (frameRange(args, scene, first, last, &error)) return kOk;
  if (args.has("--frames")) return usageError(command, error);
  std::string line;
  if (scene.framesLine > 0) line.append(":").append(std::to_string(scene.framesLine));
  return runError(scene.file + line + ": " + error);
}

// The scene named on the command line, built on a fresh host, and its frame
// range; kOk, or the exit code of what went wrong, said.
int openWithRange(const char* command, const std::string& exe, const Args& args,
                  std::optional<Session>* session, int32_t* first, int32_t* last,
                  hostsim::SceneKept kept = hostsim::SceneKept::NoConnections) {
  std::string error;
  // These commands never save, so the host alone holds the connections:
  // for a large scene the parsed ones are a sixth of the memory.
  *session = openScene(exe, args, args.positional[0], &error, kept);
  if (!*session) return runError(error);
  return rangeOf(command, args, (*session)->loaded.scene, first, last);
}

// Only the scalar and integer columns of the table, in its order.
Table scalarColumns(const Table& table,
                    const std::vector<std::pair<std::string, hostsim::Output*>>& scalars) {
  Table chart;
  chart.columns = columnsFor(scalars);
  chart.frames = table.frames;
  chart.times = table.times;
  for (const auto& row : table.rows) {
    std::vector<std::optional<double>> line;
    for (size_t c = 0; c < table.columns.size(); ++c) {
      const int type = table.columns[c].output->type;
      if (type == KX_TYPE_SCALAR || type == KX_TYPE_INTEGER) line.push_back(row[c]);
    }
    chart.rows.push_back(std::move(line));
  }
  return chart;
}

// --digits N: significant digits for the table, 1 to 17; 0 without it (exact).
int digitsOf(const char* command, const Args& args, int* digits) {
  *digits = 0;
  if (!args.has("--digits")) return kOk;
  int32_t n = 0;
  if (!hostsim::parseInt32(args.get("--digits"), &n) || n < 1 || n > 17)
    return usageError(command, "bad --digits " + hostsim::inQuotes(args.get("--digits")) +
                                   " (1 to 17 significant digits)");
  *digits = n;
  return kOk;
}

// "N frames, N columns", as a written table is described.
std::string tableSize(const Table& table) {
  return counted(table.rows.size(), "frame") + ", " + counted(table.columns.size(), "column");
}

// The outputs of --outputs, or the watched ones.
int chosenOutputs(const char* command, const Args& args, const Session& session,
                  std::vector<std::pair<std::string, hostsim::Output*>>* outs) {
  if (!args.has("--outputs")) {
    *outs = watchedOutputs(session);
    return kOk;
  }
  const auto refs = splitList(args.get("--outputs"), ',');
  if (refs.empty()) return usageError(command, "--outputs names no output");
  std::string error;
  if (!resolveOutputs(session, refs, outs, &error)) return usageError(command, error);
  return kOk;
}

}  // namespace

int runEval(const std::string& exe, const Args& args) {
  if (args.positional.size() != 1) return usageError("eval", "expects one SCENE file");
  std::string format = args.get("--format", "table");
  if (format != "table" && format != "csv" && format != "json")
    return usageError("eval", "unknown format " + hostsim::inQuotes(format) +
                                  " (table, csv or json)" +
                                  hostsim::suggestNearest(format, {"table", "csv", "json"}));
  int digits = 0;
  if (int code = digitsOf("eval", args, &digits)) return code;
  if (args.has("--digits") && format != "table")
    return usageError("eval", "--digits is for the table; CSV and JSON are always exact");
  const std::string out = args.get("--out", "-");
  std::string error;
  if (out != "-" && !checkOutputFile(out, &error)) return runError(error);
  std::optional<Session> session;
  int32_t first = 0, last = 0;
  // Only the watches are printed: the scene's node records go too, unless
  // --outputs names nodes.
  if (int code = openWithRange("eval", exe, args, &session, &first, &last,
                               args.has("--outputs") ? hostsim::SceneKept::NoConnections
                                                     : hostsim::SceneKept::NoNodesOrConnections))
    return code;
  std::vector<std::pair<std::string, hostsim::Output*>> outs;
  if (int code = chosenOutputs("eval", args, *session, &outs)) return code;
  if (outs.empty())
    std::cerr << session->loaded.scene.file << ": note: the scene watches no outputs\n";

  Table table = evaluateTable(*session->host, columnsFor(outs), first, last, true);
  std::string text;
  if (format == "csv")
    text = formatCsv(table);
  else if (format == "json")
    text = formatJson(table, session->loaded.scene.framesPerSecond);
  else
    text = formatTable(table, digits);
  if (out == "-") {
    std::cout << text;
    return kOk;
  }
  if (!hostsim::writeFileAtomically(out, text, &error)) return runError(error);
  std::cout << "wrote " << out << " (" << tableSize(table) << ")\n";
  return kOk;
}

int runPlot(const std::string& exe, const Args& args) {
  if (args.positional.size() != 1) return usageError("plot", "expects one SCENE file");
  if (!args.has("--out")) return usageError("plot", "needs --out FILE.png");
  if (auto wrong = pngNameProblem(args.get("--out"))) return usageError("plot", *wrong);
  std::string error;
  if (!checkOutputFile(args.get("--out"), &error)) return runError(error);
  std::optional<Session> session;
  int32_t first = 0, last = 0;
  if (int code = openWithRange("plot", exe, args, &session, &first, &last)) return code;

  std::vector<std::pair<std::string, hostsim::Output*>> outs;
  if (int code = chosenOutputs("plot", args, *session, &outs)) return code;
  if (outs.empty())
    return runError(session->loaded.scene.file +
                    ": the scene watches no outputs (name some with --outputs)");
  Table table = evaluateTable(*session->host, columnsFor(outs), first, last, true);
  std::string title =
      args.get("--title", std::filesystem::path(session->loaded.scene.file).filename().string());
  if (!plotTable(table, args.get("--out"), title, &error)) return runError(error);
  std::cout << "wrote " << args.get("--out") << "\n";
  return kOk;
}

namespace {

// The steps of a run, each adding what it wrote to `wrote`.
struct RunOutput {
  std::filesystem::path dir;
  std::vector<std::string> wrote;
  std::string error;
};

bool writeValues(const Table& table, RunOutput* run) {
  const std::string csv = (run->dir / "values.csv").string();
  if (!hostsim::writeFileAtomically(csv, formatCsv(table), &run->error)) return false;
  run->wrote.push_back(csv + " (" + tableSize(table) + ")");
  return true;
}

// Previews at the last frame: the host is there after the evaluation.
bool writeRunPreviews(Session& session, int32_t last, RunOutput* run, bool* any) {
  std::vector<std::string> previews;
  if (!writePreviews(session, run->dir.string(), "view-", kPreviewWidth, kPreviewHeight, &previews,
                     &run->error))
    return false;
  for (const auto& file : previews)
    run->wrote.push_back(file + " (preview at frame " + std::to_string(last) + ")");
  *any = !previews.empty();
  return true;
}

bool writeRunRenders(Session& session, int32_t last, RunOutput* run) {
  std::vector<std::string> renders;
  if (!writeRenders(session, run->dir.string(), last, &renders, &run->error)) return false;
  run->wrote.insert(run->wrote.end(), renders.begin(), renders.end());
  return true;
}

bool writeRunPlot(const Table& table,
                  const std::vector<std::pair<std::string, hostsim::Output*>>& scalars,
                  const std::string& title, int32_t first, int32_t last, RunOutput* run) {
  const std::string plot = (run->dir / "plot.png").string();
  if (!plotTable(scalarColumns(table, scalars), plot, title, &run->error)) return false;
  run->wrote.push_back(plot + " (" + counted(scalars.size(), "output") + " over frames " +
                       std::to_string(first) + " to " + std::to_string(last) + ")");
  return true;
}

}  // namespace

int runRun(const std::string& exe, const Args& args) {
  if (args.positional.size() != 1) return usageError("run", "expects one SCENE file");
  if (!args.has("--out")) return usageError("run", "needs --out DIR");
  namespace fs = std::filesystem;
  RunOutput run;
  run.dir = args.get("--out");
  int digits = 0;
  if (int code = digitsOf("run", args, &digits)) return code;
  if (!checkOutputFolder(run.dir.string(), &run.error)) return runError(run.error);
  std::optional<Session> session;
  int32_t first = 0, last = 0;
  if (int code = openWithRange("run", exe, args, &session, &first, &last)) return code;

  OutputFolder folder;
  if (!folder.make(run.dir.string(), &run.error)) return runError(run.error);

  const auto outs = watchedOutputs(*session);
  const Table table = evaluateTable(*session->host, columnsFor(outs), first, last, true);
  std::cout << formatTable(table, digits) << "\n";

  std::vector<std::pair<std::string, hostsim::Output*>> scalars;
  for (const auto& out : outs)
    if (out.second->type == KX_TYPE_SCALAR || out.second->type == KX_TYPE_INTEGER)
      scalars.push_back(out);
  bool previews = false;
  const std::string title = fs::path(session->loaded.scene.file).filename().string();
  if (!writeValues(table, &run) || !writeRunPreviews(*session, last, &run, &previews) ||
      !writeRunRenders(*session, last, &run) ||
      (!scalars.empty() && !writeRunPlot(table, scalars, title, first, last, &run)))
    return runError(run.error);

  folder.keep();
  for (const auto& line : run.wrote) std::cout << "wrote " << line << "\n";
  if (!previews) std::cout << "(the scene has no View node, so no preview)\n";
  if (scalars.empty()) std::cout << "(no watched scalar output, so no plot)\n";
  return kOk;
}

}  // namespace cli
