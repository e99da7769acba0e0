// Shared parts of the kavrix-host subcommands.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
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

std::string formatTable(const Table& table);
std::string formatCsv(const Table& table);
std::string formatJson(const Table& table, double fps);

// Resolves "node.Out" references against the loaded scene.
bool resolveOutputs(const Session& session, const std::vector<std::string>& refs,
                    std::vector<std::pair<std::string, hostsim::Output*>>* outs,
                    std::string* error);
std::vector<std::pair<std::string, hostsim::Output*>> watchedOutputs(const Session& session);

// Writes a line chart of the table's columns that are not NaN everywhere.
bool plotTable(const Table& table, const std::string& path, const std::string& title,
               std::string* error);

std::vector<std::string> splitList(const std::string& text, char separator);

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
// Renders every `render` line of the scene at the host's current frame into
// DIR/render-NODE-OUTPUT.png, each with a summary line on standard error.
bool writeRenders(Session& session, const std::string& dir, std::vector<std::string>* written,
                  std::string* error);

}  // namespace cli
