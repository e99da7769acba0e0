// Scene text: reading and writing.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>

#include "hostsim/common/text.h"
#include "hostsim/scene/scene.h"

namespace hostsim {

namespace {

struct Line {
  int number = 0;
  std::vector<std::string_view> words;
};

bool validName(std::string_view name) {
  if (name.empty()) return false;
  if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

class Parser {
 public:
  Parser(const std::string& file, std::string* error) : file_(file), error_(error) {}

  std::optional<Scene> run(std::string_view text) {
    scene_.file = file_;
    size_t start = 0;
    int number = 0;
    bool versionSeen = false;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view raw = text.substr(start, end - start);
      ++number;
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      if (end == text.size() && raw.empty()) break;
      start = end + 1;
      if (raw.find('\0') != std::string_view::npos) return fail(number, "NUL byte in the text");

      size_t first = raw.find_first_not_of(" \t\r");
      if (first == std::string_view::npos) continue;
      if (raw[first] == '#') {
        pending_.emplace_back(raw.substr(first));
        continue;
      }
      Line line{number, split(raw)};
      if (!versionSeen) {
        scene_.headerComments = std::move(pending_);
        pending_.clear();
        if (!version(line)) return std::nullopt;
        versionSeen = true;
        continue;
      }
      if (!directive(line)) return std::nullopt;
    }
    if (!versionSeen)
      return fail(number > 0 ? number : 1,
                  "no version line (a scene starts with \"kavrix-scene 1\")");
    scene_.trailingComments = std::move(pending_);
    if (!resolve()) return std::nullopt;
    return std::move(scene_);
  }

 private:
  // A carriage return separates words too: the writer's line ends drop it.
  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

  static std::vector<std::string_view> split(std::string_view raw) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < raw.size()) {
      while (i < raw.size() && blank(raw[i])) ++i;
      size_t j = i;
      while (j < raw.size() && !blank(raw[j])) ++j;
      if (j > i) words.push_back(raw.substr(i, j - i));
      i = j;
    }
    return words;
  }

  std::nullopt_t fail(int line, const std::string& message) {
    if (error_) *error_ = file_ + ":" + std::to_string(line) + ": " + message;
    return std::nullopt;
  }
  bool failed(int line, const std::string& message) {
    fail(line, message);
    return false;
  }

  std::vector<std::string> takeComments() {
    std::vector<std::string> comments = std::move(pending_);
    pending_.clear();
    return comments;
  }

  bool version(const Line& line) {
    if (line.words[0] != kSceneMagic)
      return failed(line.number, "expected the version line \"kavrix-scene " +
                                     std::to_string(kSceneVersion) + "\", found " +
                                     inQuotes(line.words[0]));
    if (line.words.size() != 2)
      return failed(line.number,
                    "the version line is \"kavrix-scene " + std::to_string(kSceneVersion) + "\"");
    int32_t version = 0;
    if (!parseInt32(line.words[1], &version))
      return failed(line.number, "bad version number " + inQuotes(line.words[1]));
    if (version != kSceneVersion)
      return failed(line.number, "unsupported scene version " + std::to_string(version) +
                                     " (this host reads version " + std::to_string(kSceneVersion) +
                                     ")");
    return true;
  }

  bool directive(const Line& line) {
    const auto& w = line.words;
    if (w.size() >= 2 && w[1] == "->") return connection(line);
    for (auto word : w)
      if (word == "->" || word.find("->") != std::string_view::npos)
        return failed(line.number, "a connection is written \"from.output -> to.input\"");
    if (w[0] == "fps") return fps(line);
    if (w[0] == "frames") return frames(line);
    if (w[0] == "node") return node(line);
    if (w[0] == "const") return constant(line);
    if (w[0] == "spot") return spot(line);
    if (w[0] == "render") return render(line);
    if (w[0] == "block") return block(line);
    if (w[0] == "watch") return watch(line);
    if (w[0] == kSceneMagic) return failed(line.number, "second version line");
    return failed(line.number, "unknown directive " + inQuotes(w[0]));
  }

  bool fps(const Line& line) {
    if (fpsLine_)
      return failed(line.number,
                    "frame rate given twice (first at line " + std::to_string(fpsLine_) + ")");
    if (line.words.size() != 2) return failed(line.number, "fps takes one number");
    double rate = 0;
    if (!parseDouble(line.words[1], &rate))
      return failed(line.number, "bad number " + inQuotes(line.words[1]));
    if (!(rate > 0) || !std::isfinite(rate))
      return failed(line.number, "the frame rate must be a positive finite number");
    fpsLine_ = line.number;
    scene_.framesPerSecond = rate;
    scene_.fpsComments = takeComments();
    return true;
  }

  bool frames(const Line& line) {
    if (framesLine_)
      return failed(line.number,
                    "frame range given twice (first at line " + std::to_string(framesLine_) + ")");
    if (line.words.size() != 3)
      return failed(line.number, "frames takes the first and the last frame");
    int32_t first = 0, last = 0;
    for (int i = 1; i <= 2; ++i)
      if (!parseInt32(line.words[i], i == 1 ? &first : &last))
        return failed(line.number, "bad frame number " + inQuotes(line.words[i]));
    if (last < first)
      return failed(line.number, "the last frame " + std::to_string(last) +
                                     " is before the first " + std::to_string(first));
    framesLine_ = line.number;
    scene_.framesLine = line.number;
    scene_.firstFrame = first;
    scene_.lastFrame = last;
    scene_.framesComments = takeComments();
    return true;
  }

  bool newNode(const Line& line, std::string_view name, SceneNode* node) {
    if (!validName(name))
      return failed(line.number, "bad node name " + inQuotes(name) +
                                     " (letters, digits and _, not starting with a digit)");
    const auto [found, fresh] = names_.emplace(name, line.number);
    if (!fresh)
      return failed(line.number, "duplicate node name " + inQuotes(name) + " (first at line " +
                                     std::to_string(found->second) + ")");
    node->line = line.number;
    node->name = std::string(name);
    node->comments = takeComments();
    return true;
  }

  bool node(const Line& line) {
    if (line.words.size() != 3) return failed(line.number, "node takes a name and a server name");
    SceneNode node;
    if (!newNode(line, line.words[1], &node)) return false;
    node.server = std::string(line.words[2]);
    scene_.nodes.push_back(std::move(node));
    return true;
  }

  bool constant(const Line& line) {
    const auto& w = line.words;
    if (w.size() < 3) return failed(line.number, "const takes a name, a type and its value");
    SceneNode node;
    node.constant = true;
    std::string_view type = w[2];
    size_t count = 0;
    if (type == "scalar") {
      node.value.type = KX_TYPE_SCALAR;
      count = 1;
    } else if (type == "vector") {
      node.value.type = KX_TYPE_VECTOR;
      count = 3;
    } else if (type == "colour" || type == "color") {
      node.value.type = KX_TYPE_COLOR;
      count = 3;
    } else if (type == "integer") {
      node.value.type = KX_TYPE_INTEGER;
      count = 1;
    } else {
      return failed(line.number, "unknown constant type " + inQuotes(type) +
                                     " (scalar, vector, colour or integer)");
    }
    if (w.size() != 3 + count)
      return failed(line.number, "a " + std::string(typeName(node.value.type)) +
                                     " constant takes " + std::to_string(count) +
                                     (count == 1 ? " number" : " numbers"));
    if (node.value.type == KX_TYPE_INTEGER) {
      if (!parseInt32(w[3], &node.value.i))
        return failed(line.number, "bad integer " + inQuotes(w[3]));
    } else {
      for (size_t k = 0; k < count; ++k)
        if (!parseDouble(w[3 + k], &node.value.v[k]))
          return failed(line.number, "bad number " + inQuotes(w[3 + k]));
    }
    if (!newNode(line, w[1], &node)) return false;
    scene_.nodes.push_back(std::move(node));
    return true;
  }

  bool spot(const Line& line) {
    if (line.words.size() != 2) return failed(line.number, "spot takes a name");
    SceneNode node;
    node.constant = true;
    node.spot = true;
    if (!newNode(line, line.words[1], &node)) return false;
    scene_.nodes.push_back(std::move(node));
    return true;
  }

  bool render(const Line& line) {
    const auto& w = line.words;
    if (w.size() < 2 || w.size() > 4)
      return failed(line.number, "render takes node.output, then sphere or plane, then frames A:B");
    SceneRender render;
    render.line = line.number;
    if (!portRef(line, w[1], &render.output)) return false;
    for (size_t k = 2; k < w.size(); ++k) {
      const bool range = !w[k].empty() && (std::isdigit(static_cast<unsigned char>(w[k][0])) ||
                                           w[k][0] == '-' || w[k].find(':') != std::string::npos);
      if (range && !render.hasFrames) {
        if (!renderFrames(w[k], &render))
          return failed(line.number,
                        "bad frame range " + inQuotes(w[k]) + " (expected A:B with A <= B)");
        render.hasFrames = true;
      } else if (k == 2 && (w[k] == "sphere" || w[k] == "plane")) {
        render.shape = std::string(w[k]);
      } else if (k == 2 && !range) {
        return failed(line.number, "unknown shape " + inQuotes(w[k]) + " (sphere or plane)");
      } else {
        return failed(line.number,
                      "render takes node.output, then sphere or plane, then frames A:B");
      }
    }
    for (const auto& before : scene_.renders)
      if (before.output.text() == render.output.text())
        return failed(line.number, "render " + render.output.text() +
                                       " given twice (first at line " +
                                       std::to_string(before.line) + ")");
    render.comments = takeComments();
    scene_.renders.push_back(std::move(render));
    return true;
  }

  // "A:B", or a single frame "A".
  static bool renderFrames(std::string_view text, SceneRender* render) {
    const size_t colon = text.find(':');
    int32_t first = 0, last = 0;
    if (colon == std::string_view::npos) {
      if (!parseInt32(text, &first)) return false;
      last = first;
    } else if (!parseInt32(text.substr(0, colon), &first) ||
               !parseInt32(text.substr(colon + 1), &last) || last < first) {
      return false;
    }
    render->firstFrame = first;
    render->lastFrame = last;
    return true;
  }

  // A block id by its four characters, its token or as 0xHHHHHHHH.
  bool blockId(const Line& line, std::string_view id, Block* block) {
    for (const auto& name : blockNames()) {
      if (id == name.chars || id == name.token) {
        block->id = name.id;
        block->token = name.token;
        return true;
      }
    }
    uint32_t value = 0;
    if (id.size() == 10 && id.starts_with("0x") &&
        std::from_chars(id.data() + 2, id.data() + 10, value, 16).ptr == id.data() + 10 &&
        value != 0) {
      block->id = value;
      return true;
    }
    return failed(line.number, "unknown block id " + inQuotes(id));
  }

  // The words from the fourth on, each read by `parse` into `numbers`;
  // `noun` and `kind` name what a bad word should have been.
  template <typename Number>
  bool numbers(const Line& line, bool (*parse)(std::string_view, Number*), const char* noun,
               const char* kind, std::vector<Number>* numbers) {
    for (size_t k = 3; k < line.words.size(); ++k) {
      Number n{};
      if (!parse(line.words[k], &n))
        return failed(line.number, std::string("bad ") + noun + " " + inQuotes(line.words[k]) +
                                       " (a 32-bit " + kind + ")");
      numbers->push_back(n);
    }
    return true;
  }

  bool blockNumbers(const Line& line, Block* block) {
    const std::string_view kind = line.words[2];
    block->ints = kind == "int";
    if (kind == "float") return numbers(line, parseFloat, "number", "float", &block->floats);
    if (kind == "int") return numbers(line, parseInt32, "integer", "integer", &block->intValues);
    return failed(line.number, "block values are \"float\" or \"int\", not " + inQuotes(kind));
  }

  bool block(const Line& line) {
    if (scene_.nodes.empty() || scene_.nodes.back().constant)
      return failed(line.number, "a block belongs to the module node before it");
    if (line.words.size() < 4)
      return failed(line.number, "block takes an id, float or int, and its numbers");
    Block block;
    if (!blockId(line, line.words[1], &block) || !blockNumbers(line, &block)) return false;
    SceneNode& node = scene_.nodes.back();
    for (const auto& before : node.blocks)
      if (before.id == block.id)
        return failed(line.number, "block " + blockIdText(block.id) + " given twice for node " +
                                       inQuotes(node.name));
    // Comments among a node's blocks stay with the node.
    for (auto& comment : takeComments()) node.comments.push_back(std::move(comment));
    node.blocks.push_back(std::move(block));
    return true;
  }

  bool portRef(const Line& line, std::string_view text, PortRef* ref) {
    switch (parsePortRef(text, ref)) {
      case PortRefFault::None:
        return true;
      case PortRefFault::Number:
        return failed(line.number, "bad port number in " + inQuotes(text) +
                                       " (#1 is the first port of that name)");
      case PortRefFault::Shape:
        break;
    }
    return failed(line.number, "expected node.port, found " + inQuotes(text));
  }

  bool connection(const Line& line) {
    if (line.words.size() != 3)
      return failed(line.number, "a connection is written \"from.output -> to.input\"");
    SceneConnection connection;
    connection.line = line.number;
    if (!portRef(line, line.words[0], &connection.from)) return false;
    if (!portRef(line, line.words[2], &connection.to)) return false;
    connection.comments = takeComments();
    scene_.connections.push_back(std::move(connection));
    return true;
  }

  bool watch(const Line& line) {
    if (line.words.size() < 2) return failed(line.number, "watch takes node.output");
    for (size_t k = 1; k < line.words.size(); ++k) {
      SceneWatch watch;
      watch.line = line.number;
      if (!portRef(line, line.words[k], &watch.output)) return false;
      if (k == 1) watch.comments = takeComments();
      scene_.watches.push_back(std::move(watch));
    }
    return true;
  }

  bool known(int line, const PortRef& ref) {
    if (names_.count(ref.node)) return true;
    // In file order, so that the suggestions do not depend on the hash.
    std::vector<std::string_view> names;
    names.reserve(scene_.nodes.size());
    for (const auto& node : scene_.nodes) names.push_back(node.name);
    return failed(line, "unknown node " + inQuotes(ref.node) + suggestNearest(ref.node, names));
  }

  bool resolve() {
    for (const auto& c : scene_.connections)
      if (!known(c.line, c.from) || !known(c.line, c.to)) return false;
    for (const auto& w : scene_.watches)
      if (!known(w.line, w.output)) return false;
    for (const auto& r : scene_.renders)
      if (!known(r.line, r.output)) return false;
    return true;
  }

  std::string file_;
  std::string* error_;
  Scene scene_;
  std::vector<std::string> pending_;
  std::unordered_map<std::string_view, int> names_;  // into the text, which outlives the parser
  int fpsLine_ = 0;
  int framesLine_ = 0;
};

void putComments(std::string& out, const std::vector<std::string>& comments) {
  for (const auto& comment : comments) out += comment + "\n";
}

}  // namespace

PortRefFault parsePortRef(std::string_view text, PortRef* ref) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) {
    return PortRefFault::Shape;
  }
  std::string_view port = text.substr(dot + 1);
  // Port names hold no '#': everything after the first one is the number,
  // so what the writer writes reads back the same.
  const size_t hash = port.find('#');
  int32_t occurrence = 1;
  if (hash != std::string_view::npos) {
    if (!parseInt32(port.substr(hash + 1), &occurrence) || occurrence < 1) {
      return PortRefFault::Number;
    }
    port = port.substr(0, hash);
    if (port.empty()) return PortRefFault::Shape;
  }
  ref->node = std::string(text.substr(0, dot));
  ref->port = std::string(port);
  ref->occurrence = occurrence;
  return PortRefFault::None;
}

std::string SceneRender::text() const {
  std::string out = shape.empty() ? output.text() : output.text() + " " + shape;
  if (hasFrames)
    out.append(" ")
        .append(std::to_string(firstFrame))
        .append(":")
        .append(std::to_string(lastFrame));
  return out;
}

std::string PortRef::text() const {
  std::string out = node + "." + port;
  if (occurrence != 1) out += "#" + std::to_string(occurrence);
  return out;
}

const SceneNode* Scene::findNode(std::string_view name) const {
  for (const auto& node : nodes)
    if (node.name == name) return &node;
  return nullptr;
}

const std::vector<BlockName>& blockNames() {
  static const std::vector<BlockName> names = {
      {0x56414C30, "VAL0", "val0", false}, {0x56414C31, "VAL1", "val1", false},
      {0x56414C32, "VAL2", "val2", false}, {0x56414C33, "VAL3", "val3", false},
      {0x56414C34, "VAL4", "val4", false}, {0x56414C35, "VAL5", "val5", false},
      {0x56414C36, "VAL6", "val6", false}, {0x4C474943, "LGIC", "Logic", true},
      {0x494E5432, "INT2", "Int2", true},  {0x494E5431, "INT1", "Int1", true},
      {0x56414C44, "VALD", "valD", false},
  };
  return names;
}

std::string blockIdText(uint32_t id) {
  for (const auto& name : blockNames())
    if (name.id == id) return name.chars;
  return hexWord(id);
}

std::string valueText(const Value& value) {
  if (value.type == KX_TYPE_INTEGER) return std::to_string(value.i);
  if (value.type == KX_TYPE_SCALAR) return formatDouble(value.v[0]);
  return formatDouble(value.v[0]) + " " + formatDouble(value.v[1]) + " " + formatDouble(value.v[2]);
}

std::string blockText(const Block& block) {
  std::string out = blockIdText(block.id) + (block.ints ? " int" : " float");
  if (block.ints)
    for (int32_t n : block.intValues) out.append(" ").append(std::to_string(n));
  else
    for (float f : block.floats) out.append(" ").append(formatFloat(f));
  return out;
}

const char* typeName(int32_t type) {
  switch (type) {
    case KX_TYPE_COLOR:
      return "colour";
    case KX_TYPE_SCALAR:
      return "scalar";
    case KX_TYPE_VECTOR:
      return "vector";
    case KX_TYPE_INTEGER:
      return "integer";
    default:
      return "unknown type";
  }
}

std::optional<Scene> parseScene(std::string_view text, const std::string& file,
                                std::string* error) {
  // Editors on some systems start UTF-8 text with a byte order mark.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return Parser(file, error).run(text);
}

std::optional<Scene> readSceneFile(const std::string& path, std::string* error) {
  std::string text, reason;
  if (!readWholeFile(path, &text, &reason)) {
    if (error) *error = path + ": cannot read: " + reason;
    return std::nullopt;
  }
  return parseScene(text, path, error);
}

std::string writeScene(const Scene& scene) {
  std::string out;
  putComments(out, scene.headerComments);
  out += std::string(kSceneMagic) + " " + std::to_string(kSceneVersion) + "\n";
  putComments(out, scene.fpsComments);
  out += "fps " + formatDouble(scene.framesPerSecond) + "\n";
  putComments(out, scene.framesComments);
  out +=
      "frames " + std::to_string(scene.firstFrame) + " " + std::to_string(scene.lastFrame) + "\n";
  if (!scene.nodes.empty()) out += "\n";
  for (const auto& node : scene.nodes) {
    putComments(out, node.comments);
    if (node.spot) {
      out += "spot " + node.name + "\n";
      continue;
    }
    if (node.constant) {
      out += "const " + node.name + " " + typeName(node.value.type) + " " + valueText(node.value) +
             "\n";
      continue;
    }
    out += "node " + node.name + " " + node.server + "\n";
    for (const auto& block : node.blocks) out += "  block " + blockText(block) + "\n";
  }
  if (!scene.connections.empty()) out += "\n";
  for (const auto& c : scene.connections) {
    putComments(out, c.comments);
    out += c.from.text() + " -> " + c.to.text() + "\n";
  }
  if (!scene.watches.empty()) out += "\n";
  for (const auto& w : scene.watches) {
    putComments(out, w.comments);
    out += "watch " + w.output.text() + "\n";
  }
  if (!scene.renders.empty()) out += "\n";
  for (const auto& r : scene.renders) {
    putComments(out, r.comments);
    out += "render " + r.text() + "\n";
  }
  if (!scene.trailingComments.empty()) {
    out += "\n";
    putComments(out, scene.trailingComments);
  }
  return out;
}

bool writeSceneFile(const std::string& path, const Scene& scene, std::string* error) {
  return writeFileAtomically(path, writeScene(scene), error);
}

}  // namespace hostsim
