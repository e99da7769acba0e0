// Option parsing, module lookup, scene sessions and value tables.
#include "hostsim/tool/cli.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "hostsim/common/text.h"
#include "hostsim/drawing/plot.h"

namespace cli {

std::string Args::get(const std::string& name, const std::string& fallback) const {
  auto found = values.find(name);
  if (found == values.end() || found->second.empty()) return fallback;
  return found->second.back();
}

Progress::Progress(bool wanted, int64_t total, const char* unit, std::chrono::milliseconds delay)
    : on_(wanted && total > 0 && isatty(STDERR_FILENO)),
      total_(total),
      unit_(unit),
      next_(std::chrono::steady_clock::now() + delay) {}

void Progress::step(int64_t done) {
  if (!on_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) return;
  next_ = now + kProgressInterval;
  if (!shown_) std::cout.flush();  // what came before the bar stays before it
  shown_ = true;
  const int percent = static_cast<int>(done * 100 / total_);
  const int bar = percent * 30 / 100;
  std::fprintf(stderr, "\r[%-30s] %3d%% %lld/%lld %s", std::string(bar, '#').c_str(), percent,
               static_cast<long long>(done), static_cast<long long>(total_), unit_);
  std::fflush(stderr);
}

void Progress::clear() {
  if (shown_) std::fprintf(stderr, "\r%70s\r", "");
  shown_ = false;
  on_ = false;
}

int usageError(const char* command, const std::string& message) {
  std::string who = command ? std::string("kavrix-host ") + command : "kavrix-host";
  std::cerr << who << ": " << message << "\n"
            << "Try '" << who << " --help'.\n";
  return kUsage;
}

int runError(const std::string& message) {
  std::cerr << message << "\n";
  return kFailed;
}

bool captureOrSay(const Session& session, hostsim::Scene* scene) {
  std::vector<std::string> problems;
  *scene = hostsim::captureScene(*session.host, session.loaded, &problems);
  for (const auto& problem : problems) std::cerr << problem << "\n";
  return problems.empty();
}

bool parseArgs(const Command& command, const std::vector<std::string>& argv, Args* args) {
  bool onlyPositional = false;
  for (size_t k = 0; k < argv.size(); ++k) {
    const std::string& word = argv[k];
    if (onlyPositional || word.size() < 2 || word[0] != '-' || word == "-") {
      args->positional.push_back(word);
      continue;
    }
    if (word == "--") {
      onlyPositional = true;
      continue;
    }
    std::string name = word, value;
    bool inlineValue = false;
    size_t eq = word.find('=');
    if (word.starts_with("--") && eq != std::string::npos) {
      name = word.substr(0, eq);
      value = word.substr(eq + 1);
      inlineValue = true;
    }
    const OptionSpec* found = nullptr;
    static const OptionSpec kCommon[] = {{"--module", true, false}, {"--help", false, false}};
    if (name == "-h") name = "--help";
    for (const auto& option : kCommon)
      if (option.name == name) found = &option;
    for (const auto& option : command.options)
      if (option.name == name || option.alias == name) found = &option;
    if (!found) {
      std::vector<std::string_view> known;
      for (const auto& option : kCommon) known.push_back(option.name);
      for (const auto& option : command.options) known.push_back(option.name);
      usageError(command.name, "unknown option " + name + hostsim::suggestNearest(name, known));
      return false;
    }
    name = found->name;
    std::vector<std::string> taken;
    if (inlineValue) taken.push_back(value);
    if (found->takesValue) {
      const size_t wanted = size_t(found->words);
      // A value of several words stops short at the next option ("--range 0
      // --out x.png"); the words are numbers, which never start with "--".
      size_t available = 0;
      while (available < wanted - taken.size() && k + 1 + available < argv.size() &&
             (wanted == 1 || !argv[k + 1 + available].starts_with("--")))
        ++available;
      if (available < wanted - taken.size()) {
        usageError(command.name, "option " + name +
                                     (wanted == 1 ? " needs a value"
                                                  : " needs " + std::to_string(wanted) + " values"));
        return false;
      }
      while (taken.size() < wanted) taken.push_back(argv[++k]);
    } else if (inlineValue) {
      usageError(command.name, "option " + name + " takes no value");
      return false;
    }
    if (!found->takesValue) taken.push_back(value);
    auto& slot = args->values[name];
    if (!slot.empty() && !found->repeatable && name != "--module") {
      usageError(command.name, "option " + name + " given twice");
      return false;
    }
    slot.insert(slot.end(), taken.begin(), taken.end());
  }
  return true;
}

std::string modulePath(const std::string& exe, const Args& args) {
  if (args.has("--module")) return args.get("--module");
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(exe, ec);
#ifdef _WIN32
  const char* file = "kavrix.p";
#else
  const char* file = "kavrix.so";
#endif
  return (self.parent_path() / file).string();
}

std::unique_ptr<hostsim::Host> openHost(const std::string& exe, const Args& args,
                                        std::string* error) {
  std::string path = modulePath(exe, args);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    *error =
        path + ": no module there" + (args.has("--module") ? "" : " (name one with --module PATH)");
    return nullptr;
  }
  std::string why;
  hostsim::HostOptions options;
  options.record = false;  // nothing reads the host's logs here
  auto host = hostsim::Host::open(path, options, &why);
  if (!host) *error = why.empty() ? path + ": cannot load the module" : why;
  return host;
}

std::optional<hostsim::Scene> readScene(const std::string& path, std::string* error) {
  if (path != "-") return hostsim::readSceneFile(path, error);
  std::string text;
  char buffer[1 << 16];
  while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0)
    text.append(buffer, size_t(std::cin.gcount()));
  if (std::cin.bad()) {
    *error = std::string(kStandardInput) + ": cannot read";
    return std::nullopt;
  }
  return hostsim::parseScene(text, kStandardInput, error);
}

std::optional<Session> openScene(const std::string& exe, const Args& args, const std::string& path,
                                 std::string* error, hostsim::SceneKept kept) {
  auto scene = readScene(path, error);
  if (!scene) return std::nullopt;
  Session session;
  session.host = openHost(exe, args, error);
  if (!session.host) return std::nullopt;
  if (!hostsim::buildScene(*session.host, std::move(*scene), &session.loaded, error,
                           kept))
    return std::nullopt;
  for (const auto& problem : session.loaded.problems) std::cerr << problem << "\n";
  return session;
}

void noteFrameOutside(const Session& session, int32_t frame) {
  const hostsim::Scene& scene = session.loaded.scene;
  if (frame >= scene.firstFrame && frame <= scene.lastFrame) return;
  std::cerr << scene.file << ": note: frame " << frame << " lies outside the scene's frames "
            << scene.firstFrame << " to " << scene.lastFrame << "\n";
}

bool parseFrameRange(const std::string& text, int32_t* first, int32_t* last) {
  size_t colon = text.find(':');
  if (colon == std::string::npos) {
    if (!hostsim::parseInt32(text, first)) return false;
    *last = *first;
    return true;
  }
  return hostsim::parseInt32(text.substr(0, colon), first) &&
         hostsim::parseInt32(text.substr(colon + 1), last) && *first <= *last;
}

bool frameRange(const Args& args, const hostsim::Scene& scene, int32_t* first, int32_t* last,
                std::string* error) {
  *first = scene.firstFrame;
  *last = scene.lastFrame;
  if (args.has("--frames") && !parseFrameRange(args.get("--frames"), first, last)) {
    *error = "bad frame range " + hostsim::inQuotes(args.get("--frames")) + " (expected A:B with A <= B)";
    return false;
  }
  // Every frame's values are kept for the table and the plot.
  if (static_cast<int64_t>(*last) - *first >= kMaxFrames) {
    *error = "frame range " + std::to_string(*first) + ":" + std::to_string(*last) +
             " is too long (at most " + std::to_string(kMaxFrames) + " frames)";
    return false;
  }
  return true;
}

std::vector<Column> columnsFor(const std::vector<std::pair<std::string, hostsim::Output*>>& outs) {
  std::vector<Column> columns;
  for (const auto& [name, output] : outs) {
    if (output->type == KX_TYPE_VECTOR || output->type == KX_TYPE_COLOR) {
      const char* parts = output->type == KX_TYPE_VECTOR ? "xyz" : "rgb";
      for (int k = 0; k < 3; ++k) columns.push_back({name + "." + parts[k], output, k});
    } else {
      columns.push_back({name, output, 0});
    }
  }
  return columns;
}

namespace {

std::string rounded(double value, int digits) {
  if (digits == 0 || !std::isfinite(value)) return hostsim::formatDouble(value);
  char text[64];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  return std::string(text, end.ptr);
}

std::string cell(const std::optional<double>& value, const Column& column, int digits = 0) {
  if (!value) return "-";
  if (column.output->type == KX_TYPE_INTEGER) return std::to_string(static_cast<int32_t>(*value));
  return rounded(*value, digits);
}

std::string jsonNumber(double value) {
  if (!std::isfinite(value))
    return std::string(1, '"').append(hostsim::formatDouble(value)).append(1, '"');
  return hostsim::formatDouble(value);
}


std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

Table evaluateTable(hostsim::Host& host, const std::vector<Column>& columns, int32_t first,
                    int32_t last, bool progress) {
  Table table;
  table.columns = columns;
  int64_t total = static_cast<int64_t>(last) - first + 1;
  Progress bar(progress, total, "frames");
  // One evaluation per output, shared by its component columns, and the
  // outputs of a frame as one batch.
  std::vector<hostsim::Output*> outputs;
  std::vector<size_t> outputOf;  // per column
  for (const auto& column : columns) {
    if (outputs.empty() || outputs.back() != column.output) outputs.push_back(column.output);
    outputOf.push_back(outputs.size() - 1);
  }
  std::vector<std::optional<hostsim::Value>> values;
  for (int64_t f = first; f <= last; ++f) {
    host.setFrame(static_cast<int32_t>(f));
    table.frames.push_back(static_cast<int32_t>(f));
    table.times.push_back(host.timeInfo().time);
    host.evaluate(outputs, &values);
    std::vector<std::optional<double>> row;
    row.reserve(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
      const auto& value = values[outputOf[c]];
      if (!value)
        row.push_back(std::nullopt);
      else if (value->type == KX_TYPE_INTEGER)
        row.push_back(static_cast<double>(value->i));
      else
        row.push_back(value->v[columns[c].component]);
    }
    table.rows.push_back(std::move(row));
    bar.step(f - first + 1);
  }
  return table;
}

std::string formatTable(const Table& table, int digits) {
  std::vector<std::string> header = {"frame", "time"};
  for (const auto& column : table.columns) header.push_back(column.name);
  std::vector<size_t> width(header.size());
  for (size_t k = 0; k < header.size(); ++k) width[k] = header[k].size();
  std::vector<std::vector<std::string>> cells;
  for (size_t r = 0; r < table.rows.size(); ++r) {
    std::vector<std::string> line = {std::to_string(table.frames[r]),
                                     rounded(table.times[r], digits)};
    for (size_t c = 0; c < table.columns.size(); ++c)
      line.push_back(cell(table.rows[r][c], table.columns[c], digits));
    for (size_t k = 0; k < line.size(); ++k) width[k] = std::max(width[k], line[k].size());
    cells.push_back(std::move(line));
  }
  std::string out;
  auto put = [&](const std::vector<std::string>& line) {
    std::string text;
    for (size_t k = 0; k < line.size(); ++k) {
      if (k) text += "  ";
      text += std::string(width[k] - line[k].size(), ' ') + line[k];
    }
    out += text + "\n";
  };
  put(header);
  for (const auto& line : cells) put(line);
  return out;
}

std::string formatCsv(const Table& table) {
  std::string out = "frame,time";
  for (const auto& column : table.columns) out.append(",").append(csvField(column.name));
  out += "\n";
  for (size_t r = 0; r < table.rows.size(); ++r) {
    out += std::to_string(table.frames[r]) + "," + hostsim::formatDouble(table.times[r]);
    for (size_t c = 0; c < table.columns.size(); ++c) {
      const auto& value = table.rows[r][c];
      out += ',';
      if (value) out += cell(value, table.columns[c]);
    }
    out += "\n";
  }
  return out;
}

std::string formatJson(const Table& table, double fps) {
  std::string out = "{\n  \"fps\": " + jsonNumber(fps) + ",\n  \"columns\": [";
  for (size_t c = 0; c < table.columns.size(); ++c) {
    if (c) out += ", ";
    out += jsonString(table.columns[c].name);
  }
  out += "],\n  \"frames\": [";
  for (size_t r = 0; r < table.rows.size(); ++r) {
    out += r ? ",\n    " : "\n    ";
    out += "{\"frame\": " + std::to_string(table.frames[r]) +
           ", \"time\": " + jsonNumber(table.times[r]) + ", \"values\": [";
    for (size_t c = 0; c < table.columns.size(); ++c) {
      if (c) out += ", ";
      const auto& value = table.rows[r][c];
      if (!value)
        out += "null";
      else if (table.columns[c].output->type == KX_TYPE_INTEGER)
        out += std::to_string(static_cast<int32_t>(*value));
      else
        out += jsonNumber(*value);
    }
    out += "]}";
  }
  out += table.rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

std::string nearestNode(const Session& session, std::string_view name) {
  std::vector<std::string_view> names;
  for (const auto& node : session.loaded.scene.nodes) names.push_back(node.name);
  return hostsim::suggestNearest(name, names);
}

bool resolveOutputs(const Session& session, const std::vector<std::string>& refs,
                    std::vector<std::pair<std::string, hostsim::Output*>>* outs,
                    std::string* error) {
  for (const auto& text : refs) {
    hostsim::PortRef ref;
    const hostsim::PortRefFault fault = hostsim::parsePortRef(text, &ref);
    if (fault != hostsim::PortRefFault::None) {
      *error = "bad output " + hostsim::inQuotes(text) +
               (fault == hostsim::PortRefFault::Shape ? " (expected node.output)" : "");
      return false;
    }
    hostsim::Node* node = session.loaded.node(ref.node);
    if (!node) {
      *error = "unknown node " + hostsim::inQuotes(ref.node) + " in " + hostsim::inQuotes(text) +
               nearestNode(session, ref.node);
      return false;
    }
    hostsim::Output* output = node->output(ref.port, ref.occurrence);
    if (!output) {
      std::string list;
      std::vector<std::string_view> names;
      for (const auto& o : node->outputs) {
        list += (list.empty() ? "" : ", ") + std::string(o->name);
        names.push_back(o->name);
      }
      *error = "node " + hostsim::inQuotes(ref.node) + " has no output " +
               hostsim::inQuotes(ref.port) +
               (list.empty() ? " (it has none)" : " (outputs: " + list + ")") +
               hostsim::suggestNearest(ref.port, names);
      return false;
    }
    outs->push_back({ref.text(), output});
  }
  return true;
}

std::vector<std::pair<std::string, hostsim::Output*>> watchedOutputs(const Session& session) {
  std::vector<std::pair<std::string, hostsim::Output*>> outs;
  for (size_t k = 0; k < session.loaded.watches.size(); ++k)
    if (session.loaded.watches[k])  // null on a node the module refused
      outs.push_back({session.loaded.scene.watches[k].output.text(), session.loaded.watches[k]});
  return outs;
}

bool plotTable(const Table& table, const std::string& path, const std::string& title,
               std::string* error) {
  std::vector<double> x(table.frames.begin(), table.frames.end());
  std::vector<hostsim::PlotSeries> series;
  for (size_t c = 0; c < table.columns.size(); ++c) {
    hostsim::PlotSeries s{table.columns[c].name, {}};
    for (const auto& row : table.rows) s.values.push_back(row[c] ? *row[c] : NAN);
    series.push_back(std::move(s));
  }
  hostsim::PlotOptions options;
  options.title = title;
  return hostsim::writeLinePlot(path, x, series, options, error);
}

bool checkOutputFile(const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string reason;
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (path.empty() || path.back() == '/' || fs::is_directory(path, ec)) {
    reason = "is a folder";
  } else if (!fs::exists(folder, ec)) {
    reason = "no folder " + hostsim::inQuotes(folder.string());
  } else if (!fs::is_directory(folder, ec)) {
    reason = hostsim::inQuotes(folder.string()) + " is not a folder";
  } else if (hostsim::folderTakesFiles(folder.string(), &reason)) {
    return true;
  }
  *error = path + ": cannot write: " + reason;
  return false;
}

bool checkOutputFolder(const std::string& dir, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string reason;
  fs::path existing = dir.empty() ? fs::path(".") : fs::path(dir);
  while (!existing.empty() && !fs::exists(existing, ec)) existing = existing.parent_path();
  if (existing.empty()) existing = ".";
  if (!fs::is_directory(existing, ec))
    reason = hostsim::inQuotes(existing.string()) + " is not a folder";
  else if (hostsim::folderTakesFiles(existing.string(), &reason))
    return true;
  *error = dir + ": cannot write: " + reason;
  return false;
}

bool OutputFolder::make(const std::string& dir, std::string* error) {
  namespace fs = std::filesystem;
  if (!checkOutputFolder(dir, error)) return false;
  dir_ = dir;
  std::error_code ec;
  std::vector<fs::path> missing;
  for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path())
    missing.push_back(p);
  for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
    if (!fs::create_directory(*p, ec) && ec) {
      *error = dir + ": cannot make the folder: " + ec.message();
      return false;
    }
    made_.push_back(p->string());
  }
  if (made_.empty())
    for (const auto& entry : fs::directory_iterator(dir, ec))
      before_.push_back(entry.path().filename().string());
  std::sort(before_.begin(), before_.end());
  return true;
}

OutputFolder::~OutputFolder() {
  namespace fs = std::filesystem;
  if (kept_ || dir_.empty()) return;
  std::error_code ec;
  std::vector<fs::path> added;
  for (const auto& entry : fs::directory_iterator(dir_, ec))
    if (!std::binary_search(before_.begin(), before_.end(), entry.path().filename().string()))
      added.push_back(entry.path());
  for (const auto& path : added) fs::remove_all(path, ec);
  for (auto p = made_.rbegin(); p != made_.rend(); ++p) fs::remove(*p, ec);
}

std::optional<std::string> pngNameProblem(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  static const char* const kOthers[] = {".jpg",  ".jpeg", ".gif", ".bmp", ".tif",  ".tiff",
                                        ".webp", ".tga",  ".exr", ".hdr", ".ppm",  ".pgm",
                                        ".svg",  ".pdf",  ".ico", ".psd", ".avif", ".heic"};
  for (const char* other : kOthers)
    if (extension == other)
      return hostsim::inQuotes(path) + " names a " + extension.substr(1) +
             " file; the tool writes PNG pictures (name it .png)";
  return std::nullopt;
}

std::string counted(size_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::vector<std::string> splitList(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace cli
