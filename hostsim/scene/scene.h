// Scene files: a small line-oriented text format that holds a node network
// for the stand-in host (docs/scene-format.md).
//
// A Scene is the parsed text; it needs no module. buildScene makes the nodes
// on a host and replays each node's blocks through the module's load
// callback; captureScene asks every node's save callback for its blocks and
// gives back the scene with them. Comments travel with the item they precede.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/common/files.h"
#include "hostsim/common/numbers.h"
#include "hostsim/graph/graph.h"
#include "hostsim/scene/blocks.h"

namespace hostsim {

inline constexpr int kSceneVersion = 1;
inline constexpr std::string_view kSceneMagic = "kavrix-scene";

// "node.Port" or "node.Port#k": the k-th (1-based) port of that name.
struct PortRef {
  std::string node;
  std::string port;
  int occurrence = 1;
  std::string text() const;
};

// Reads "node.Port" or "node.Port#k" into `ref`; what is wrong otherwise:
// its shape, or a number that is not a whole number from 1.
enum class PortRefFault { None, Shape, Number };
PortRefFault parsePortRef(std::string_view text, PortRef* ref);

struct SceneNode {
  int line = 0;
  std::vector<std::string> comments;  // full comment lines before it, '#' included
  std::string name;
  bool constant = false;  // a host node: a constant, or a spot when `spot` is set
  bool spot = false;
  std::string server;  // for module nodes
  Value value;         // for host constants
  Blocks blocks;       // for module nodes, in file order
};

struct SceneConnection {
  int line = 0;
  std::vector<std::string> comments;
  PortRef from;  // an output
  PortRef to;    // an input
};

struct SceneWatch {
  int line = 0;
  std::vector<std::string> comments;
  PortRef output;
};

// An output to render over a surface ("sphere" or "plane"; empty: as
// written, the default sphere).
struct SceneRender {
  int line = 0;
  std::vector<std::string> comments;
  PortRef output;
  std::string shape;
  // Frames to render a picture each of; none: the run's last frame.
  bool hasFrames = false;
  int32_t firstFrame = 0, lastFrame = 0;
  std::string text() const;  // "a.Out", "a.Out plane", "a.Out plane 1:24"
};

struct Scene {
  std::string file;                         // the name used in messages
  std::vector<std::string> headerComments;  // before the version line
  double framesPerSecond = 24.0;
  int32_t firstFrame = 0;
  int32_t lastFrame = 0;
  int framesLine = 0;  // of the frames statement; 0 when there is none
  std::vector<std::string> fpsComments, framesComments;
  std::vector<SceneNode> nodes;
  std::vector<SceneConnection> connections;
  std::vector<SceneWatch> watches;
  std::vector<SceneRender> renders;
  std::vector<std::string> trailingComments;

  const SceneNode* findNode(std::string_view name) const;
};

// The block identifiers a scene names by four characters or token.
struct BlockName {
  uint32_t id;
  const char* chars;
  const char* token;
  bool ints;  // what the module writes under this id
};
const std::vector<BlockName>& blockNames();
std::string blockIdText(uint32_t id);  // "VAL0", or 0xHHHHHHHH for other ids
// As a scene's lines write them: "VAL0 float 0.5" for a block line,
// "1 2 3" for a constant's value.
std::string blockText(const Block& block);
std::string valueText(const Value& value);

// ---- Text

// Parses a scene; on failure `error` is "FILE:LINE: message".
std::optional<Scene> parseScene(std::string_view text, const std::string& file, std::string* error);
std::optional<Scene> readSceneFile(const std::string& path, std::string* error);
std::string writeScene(const Scene& scene);
bool writeSceneFile(const std::string& path, const Scene& scene, std::string* error);

// ---- On a host

struct LoadedScene {
  Scene scene;
  std::vector<Node*> nodes;      // parallel to scene.nodes; null for a node the module refused
  std::vector<Output*> watches;  // parallel to scene.watches; null on a refused node
  std::vector<Output*> renders;  // parallel to scene.renders; likewise
  // One "FILE:LINE: message" per node left out.
  std::vector<std::string> problems;

  Node* node(std::string_view name) const;
  const SceneNode* sceneNode(const Node* node) const;
};

// Which occurrence of its name a port is (1 for the first).
int occurrenceOf(const Node& node, const Input* input);
int occurrenceOf(const Node& node, const Output* output);

const char* typeName(int32_t type);  // "colour", "scalar", "vector", "integer"

// What of the parsed scene the loaded one keeps. A caller that never saves
// needs no connections (the host holds them), and one that names no node
// after the build needs no nodes either: they are dropped as the host's
// records grow, so a large scene needs less memory.
enum class SceneKept { All, NoConnections, NoNodesOrConnections };

// Makes the scene's nodes, loads their blocks, connects them and sets the
// host's frame rate. A node the module refuses to make (its create fails),
// or that fails to load, is reported in `problems` and left out with its
// connections and watches; the rest of the scene is still built. On any
// other failure `error` is "FILE:LINE: message" and the nodes made so far
// stay on the host.
bool buildScene(Graph& host, Scene scene, LoadedScene* loaded, std::string* error,
                SceneKept kept = SceneKept::All);
// The scene with every module node's blocks as its save callback writes
// them. A refused node keeps the blocks it was read with, and so does a node
// whose save fails, with one "FILE:LINE: message" in `problems`.
Scene captureScene(Graph& host, const LoadedScene& loaded,
                   std::vector<std::string>* problems = nullptr);
// The same without a copy: the loaded scene's records take the saved blocks
// (`loaded` keeps its host nodes, not its scene). `saved`, when given, sees
// each module node as it was read beside the blocks it saved now, before
// they replace the ones read.
using SavedBlocks = std::function<void(const SceneNode& read, const Blocks& saved)>;
Scene captureScene(Graph& host, LoadedScene&& loaded, std::vector<std::string>* problems,
                   const SavedBlocks& saved = {});
// What compareScenes says of a node whose blocks became `saved`.
std::vector<std::string> blockChanges(const SceneNode& node, const Blocks& saved);

// Differences between two scenes, one line each ("node a: block VAL0 ..."),
// comments and line numbers aside; empty when they are the same.
std::vector<std::string> compareScenes(const Scene& a, const Scene& b);

}  // namespace hostsim
