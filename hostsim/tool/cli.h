// Shared parts of the kavrix-host subcommands.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/host/host.h"
#include "hostsim/scene/scene.h"

namespace cli {

enum Exit { kOk = 0, kFailed = 1, kUsage = 2 };

inline constexpr int64_t kMaxFrames = 1000000;

struct OptionSpec {
  std::string name;  // "--frames"
  bool takesValue = false;
  bool repeatable = false;
  int words = 1;  // values it takes when it takes any ("--range LO HI": 2)
  const char* alias = "";  // a short spelling ("-o" for "--out")
};

struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::vector<std::string>> values;  // option -> its values
  bool has(const std::string& name) const { return values.count(name) != 0; }
  std::string get(const std::string& name, const std::string& fallback = "") const;
};

struct Command {
  const char* name;
  const char* summary;
  const char* usage;  // the full --help text
  std::vector<OptionSpec> options;
  int (*run)(const std::string& exe, const Args& args);
};

const std::vector<Command>& commands();

// Parses `argv` against the command's options (and --module, --help);
// false after printing a usage error.
bool parseArgs(const Command& command, const std::vector<std::string>& argv, Args* args);

int usageError(const char* command, const std::string& message);
int runError(const std::string& message);  // prints it and gives kFailed

// The module file: --module, else kavrix.so (kavrix.p on Windows) beside the tool.
std::string modulePath(const std::string& exe, const Args& args);
std::unique_ptr<hostsim::Host> openHost(const std::string& exe, const Args& args,
                                        std::string* error);

// The scene at `path`, or read from standard input for "-", where messages
// name it kStandardInput.
inline constexpr const char* kStandardInput = "standard input";
std::optional<hostsim::Scene> readScene(const std::string& path, std::string* error);

// A scene read and built on a fresh host.
struct Session {
  std::unique_ptr<hostsim::Host> host;
  hostsim::LoadedScene loaded;
};
// `kept`: what of the parsed scene the session keeps (see buildScene).
std::optional<Session> openScene(const std::string& exe, const Args& args, const std::string& path,
                                 std::string* error,
                                 hostsim::SceneKept kept = hostsim::SceneKept::All);
// The scene as saved now; false after printing each node that could not be saved.
bool captureOrSay(const Session& session, hostsim::Scene* scene);

// A bar on standard error while long work runs, only when standard error is
// a terminal and the work has taken `delay`; redrawn on a timer, so a fast
// loop writes no more to the terminal than a slow one.
inline constexpr std::chrono::milliseconds kProgressInterval{100};
class Progress {
 public:
  Progress(bool wanted, int64_t total, const char* unit,
           std::chrono::milliseconds delay = std::chrono::milliseconds(500));
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void step(int64_t done);  // cheap enough for every frame
  void clear();             // takes the bar away, before what follows it
  ~Progress() { clear(); }

 private:
  bool on_;
  bool shown_ = false;
  int64_t total_;
  const char* unit_;
  std::chrono::steady_clock::time_point next_;  // no drawing before it
};

// A note on standard error when `frame` lies outside the scene's frames.
void noteFrameOutside(const Session& session, int32_t frame);

// "A:B" (or a single frame "A") into a range; false on bad text.
bool parseFrameRange(const std::string& text, int32_t* first, int32_t* last);
// The range of --frames, or the scene's own.
bool frameRange(const Args& args, const hostsim::Scene& scene, int32_t* first, int32_t* last,
                std::string* error);

// One column of values: a scalar or integer output, or one component of a
// vector or colour output.
struct Column {
  std::string name;
  hostsim::Output* output = nullptr;
  int component = 0;  // 0..2
};
std::vector<Column> columnsFor(const std::vector<std::pair<std::string, hostsim::Output*>>& outs);

// The watched outputs (or the ones named) over a frame range.
struct Table {
  std::vector<Column> columns;
  std::vector<int32_t> frames;
  std::vector<double> times;
  std::vector<std::vector<std::optional<double>>> rows;  // [frame][column]
};

// Evaluates the columns frame by frame, delivering new-time on every frame
// change; `progress` draws a bar on standard error when it is a terminal and
// the run is long.
Table evaluateTable(hostsim::Host& host, const std::vector<Column>& columns, int32_t first,
                    int32_t last, bool progress);

// Aligned columns; numbers in their shortest exact text, or with `digits`
// significant digits when it is not 0.
std::string formatTable(const Table& table, int digits = 0);
std::string formatCsv(const Table& table);
std::string formatJson(const Table& table, double fps);
// A JSON string of `text`: quotes, backslashes and control characters escaped.
std::string jsonString(const std::string& text);

// "; did you mean ..." for a node name the scene lacks, or "".
std::string nearestNode(const Session& session, std::string_view name);

// Resolves "node.Out" references against the loaded scene.
bool resolveOutputs(const Session& session, const std::vector<std::string>& refs,
                    std::vector<std::pair<std::string, hostsim::Output*>>* outs,
                    std::string* error);
std::vector<std::pair<std::string, hostsim::Output*>> watchedOutputs(const Session& session);

// Writes a line chart of the table's columns that are not NaN everywhere.
bool plotTable(const Table& table, const std::string& path, const std::string& title,
               std::string* error);

std::vector<std::string> splitList(const std::string& text, char separator);

// Output paths, checked before any work so that a long render or run does
// not fail only at its end. A file: its folder exists and takes new files,
// and the path is no folder. A folder: it is one, or the nearest folder
// above it that exists takes new ones. False with "PATH: cannot write: REASON".
bool checkOutputFile(const std::string& path, std::string* error);
bool checkOutputFolder(const std::string& dir, std::string* error);

// The folder a command writes into, made when missing. Unless kept, it is
// put back as it was when the object goes: the files added are removed, and
// so are the folders made, so a failed command leaves nothing behind.
class OutputFolder {
 public:
  OutputFolder() = default;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  ~OutputFolder();
  bool make(const std::string& dir, std::string* error);
  void keep() { kept_ = true; }

 private:
  std::string dir_;
  std::vector<std::string> made_;    // deepest last
  std::vector<std::string> before_;  // the entries it held, sorted
  bool kept_ = false;
};

// What is wrong with the name of a picture to write: another image
// format's extension (the tool writes PNG only).
std::optional<std::string> pngNameProblem(const std::string& path);

// "1 node", "2 nodes".
std::string counted(size_t count, const std::string& noun);

}  // namespace cli

namespace cli {

inline constexpr int kPreviewWidth = 128;
inline constexpr int kPreviewHeight = 80;

// The nodes with a custom preview (the View nodes), in scene order.
std::vector<size_t> previewNodes(const Session& session);
// Writes DIR/PREFIXNODE.png for every View node at the host's current frame.
bool writePreviews(Session& session, const std::string& dir, const std::string& prefix, int width,
                   int height, std::vector<std::string>* written, std::string* error);

// "render-NODE-OUTPUT.png", each character of the port name that is not a
// letter, digit, '_' or '-' as '_'; "-K" after it for the K-th port of that name.
std::string renderFileName(const hostsim::SceneRender& render);
// Renders every `render` line of the scene into DIR/render-NODE-OUTPUT.png at
// `frame`, or, for a line with frames, into DIR/render-NODE-OUTPUT.####.png at
// each of them; each with a summary line on standard error. `written` gets a
// line per render saying what was written.
bool writeRenders(Session& session, const std::string& dir, int32_t frame,
                  std::vector<std::string>* written, std::string* error);

// NAME.####.png with the run of # (the last in the file name) replaced by the
// frame, zero-padded to the run's length; a minus sign before the digits.
std::string sequenceFileName(const std::string& pattern, int32_t frame);

}  // namespace cli
