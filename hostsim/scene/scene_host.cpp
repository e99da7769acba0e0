// Scenes on a host: building the nodes, saving them back, comparing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "hostsim/common/text.h"
#include "hostsim/graph/node_names.h"
#include "hostsim/scene/scene.h"

namespace hostsim {

namespace {

template <typename Port, uint32_t N>
std::string portList(const PortList<Port, N>& ports) {
  if (ports.empty()) return "none";
  std::string list;
  for (const auto& port : ports) {
    if (!list.empty()) list += ", ";
    list += port->name;
  }
  return list;
}

template <typename Port, uint32_t N>
int countPorts(const PortList<Port, N>& ports, std::string_view name) {
  int seen = 0;
  for (const auto& port : ports) seen += port->name == name;
  return seen;
}

template <typename Port, uint32_t N>
int occurrenceIn(const PortList<Port, N>& ports, const Port* wanted) {
  int seen = 0;
  for (const auto& port : ports) {
    if (port->name == wanted->name) ++seen;
    if (port.get() == wanted) return seen;
  }
  return 0;
}

bool fail(const Scene& scene, int line, const std::string& message, std::string* error) {
  if (error) *error = scene.file + ":" + std::to_string(line) + ": " + message;
  return false;
}

// What is wrong with a reference to a port the node does not have.
template <typename Port, uint32_t N>
std::string missingPort(const Node& node, const PortList<Port, N>& ports, const PortRef& ref,
                        const char* kind) {
  const int count = countPorts(ports, ref.port);
  const std::string what =
      std::string(node.spot ? "spot" : node.constant ? "constant" : "node") + " " +
      inQuotes(ref.node) + " has ";
  if (count == 0) {
    std::vector<std::string_view> names;
    for (const auto& port : ports) names.push_back(port->name);
    return what + "no " + kind + " " + inQuotes(ref.port) + " (" + kind + "s: " + portList(ports) +
           ")" + suggestNearest(ref.port, names);
  }
  return what + std::to_string(count) + " " + kind + (count == 1 ? " " : "s ") + "named " +
         inQuotes(ref.port) + ", not " + std::to_string(ref.occurrence);
}

bool sameValue(const Value& a, const Value& b) {
  if (a.type != b.type) return false;
  if (a.type == KX_TYPE_INTEGER) return a.i == b.i;
  size_t count = a.type == KX_TYPE_SCALAR ? 1 : 3;
  return std::memcmp(a.v, b.v, count * sizeof(double)) == 0;
}


}  // namespace

bool sameBlock(const Block& a, const Block& b) {
  if (a.id != b.id || a.ints != b.ints) return false;
  if (a.ints) return a.intValues == b.intValues;
  return a.floats.size() == b.floats.size() &&
         (a.floats.empty() ||
          std::memcmp(a.floats.data(), b.floats.data(), a.floats.size() * sizeof(float)) == 0);
}

Node* LoadedScene::node(std::string_view name) const {
  for (size_t k = 0; k < scene.nodes.size(); ++k)
    if (scene.nodes[k].name == name) return nodes[k];
  return nullptr;
}

const SceneNode* LoadedScene::sceneNode(const Node* node) const {
  for (size_t k = 0; k < nodes.size() && k < scene.nodes.size(); ++k)
    if (nodes[k] == node) return &scene.nodes[k];
  return nullptr;
}

int occurrenceOf(const Node& node, const Input* input) {
  return occurrenceIn(node.inputs, input);
}

int occurrenceOf(const Node& node, const Output* output) {
  return occurrenceIn(node.outputs, output);
}

namespace {

// Frees a container's memory: assigning {} clears it and keeps its capacity.
template <typename Container>
void release(Container& container) {
  Container().swap(container);
}

// Scene node names -> their positions, filled while the nodes are made and
// asked only afterwards: a sorted list, a third of a hash map's memory in a
// large scene. The names are the scene's own.
class NameIndex {
 public:
  void reserve(size_t count) { entries_.reserve(count); }
  void emplace(std::string_view name, uint32_t position) {
    entries_.emplace_back(name, position);
    sorted_ = false;
  }
  // The position of a name the scene has (the parser saw to that).
  uint32_t at(std::string_view name) {
    if (!sorted_) {
      std::sort(entries_.begin(), entries_.end());
      sorted_ = true;
    }
    const auto found = std::lower_bound(entries_.begin(), entries_.end(),
                                        std::pair<std::string_view, uint32_t>(name, 0));
    if (found == entries_.end() || found->first != name) throw std::out_of_range("scene node name");
    return found->second;
  }

 private:
  std::vector<std::pair<std::string_view, uint32_t>> entries_;
  bool sorted_ = true;
};

// Builds one scene on a host in five passes: the names kept for messages, the
// connections indexed, then the nodes, the connections, the watches and renders.
class SceneBuilder {
 public:
  SceneBuilder(Graph& host, Scene scene, LoadedScene* loaded, std::string* error, SceneKept kept)
      : host_(host), scene_(loaded->scene), loaded_(*loaded), error_(error), kept_(kept) {
    loaded_.scene = std::move(scene);
  }

  bool run() {
    loaded_.nodes.clear();
    loaded_.watches.clear();
    loaded_.renders.clear();
    loaded_.problems.clear();
    host_.setFramesPerSecond(scene_.framesPerSecond);
    nodeCount_ = scene_.nodes.size();
    keepNamesInOneText();
    indexReferences();
    if (kept_ != SceneKept::All) release(loaded_.scene.connections);
    return makeNodes() && connectAll() && addWatchesAndRenders();
  }

 private:
  // The names, for messages, once more in one text when the parsed nodes go.
  void keepNamesInOneText() {
    if (kept_ != SceneKept::NoNodesOrConnections) return;
    nameEnds_.reserve(nodeCount_);
    size_t length = 0;
    for (const auto& sceneNode : scene_.nodes) length += sceneNode.name.size();
    names_.reserve(length);
    for (const auto& sceneNode : scene_.nodes) {
      names_ += sceneNode.name;
      nameEnds_.push_back(uint32_t(names_.size()));
    }
  }

  // The connections by node position and port name number, a sixth of their
  // parsed size; without a save to come the parsed ones go before the host's
  // records grow.
  void indexReferences() {
    NameIndex index;
    index.reserve(nodeCount_);
    for (size_t k = 0; k < nodeCount_; ++k) index.emplace(nameOf(k), uint32_t(k));
    links_.reserve(scene_.connections.size());
    for (const auto& c : scene_.connections)
      links_.push_back({index.at(c.from.node), index.at(c.to.node), portName(c.from.port),
                        portName(c.to.port), c.from.occurrence, c.to.occurrence, c.line});
    watchAt_.reserve(scene_.watches.size());
    for (const auto& w : scene_.watches) watchAt_.push_back(index.at(w.output.node));
    renderAt_.reserve(scene_.renders.size());
    for (const auto& r : scene_.renders) renderAt_.push_back(index.at(r.output.node));
  }

  bool makeNodes() {
    loaded_.nodes.reserve(nodeCount_);
    if (kept_ != SceneKept::NoNodesOrConnections) {
      for (auto& sceneNode : loaded_.scene.nodes)
        if (!makeNode(sceneNode)) return false;
      return true;
    }
    // In parts, each freed once its nodes are made.
    constexpr size_t kPart = 4096;
    std::vector<std::vector<SceneNode>> parts;
    {
      auto& all = loaded_.scene.nodes;
      parts.reserve(nodeCount_ / kPart + 1);
      for (size_t k = 0; k < nodeCount_; k += kPart)
        parts.emplace_back(
            std::make_move_iterator(all.begin() + ptrdiff_t(k)),
            std::make_move_iterator(all.begin() + ptrdiff_t(std::min(k + kPart, nodeCount_))));
      release(all);
    }
    for (auto& part : parts) {
      for (auto& sceneNode : part)
        if (!makeNode(sceneNode)) return false;
      release(part);
    }
    return true;
  }

  // Every connection is resolved first: a cycle is refused before any is
  // made. The first fault in the file's order is the one reported.
  bool connectAll() {
    edges_.reserve(links_.size());
    // Each input's place in one list of every node's inputs, in node order.
    firstInput_.assign(loaded_.nodes.size() + 1, 0);
    for (size_t k = 0; k < loaded_.nodes.size(); ++k)
      firstInput_[k + 1] =
          firstInput_[k] + uint32_t(loaded_.nodes[k] ? loaded_.nodes[k]->inputs.size() : 0);
    taken_.assign(firstInput_.back(), 0);
    std::optional<std::pair<int, std::string>> fault;
    for (const auto& link : links_) {
      std::string why;
      if (!resolve(link, &why)) {
        fault.emplace(link.line, std::move(why));
        break;
      }
    }
    if (auto cycle = firstCycle()) return fail(cycle->first, cycle->second);
    if (fault) return fail(fault->first, fault->second);
    release(taken_);
    release(firstInput_);
    release(links_);
    release(portNames_);
    release(portNumbers_);
    for (const auto& edge : edges_) {
      std::string why;
      if (!host_.connect(edge.from, edge.to, &why))
        return fail(edge.line, "cannot connect: " + why);
    }
    release(edges_);
    return true;
  }

  bool addWatchesAndRenders() {
    loaded_.watches.reserve(scene_.watches.size());
    for (size_t k = 0; k < scene_.watches.size(); ++k) {
      if (!addWatch(scene_.watches[k], watchAt_[k])) return false;
    }
    for (size_t k = 0; k < scene_.renders.size(); ++k) {
      if (!addRender(scene_.renders[k], renderAt_[k])) return false;
    }
    return true;
  }

  struct Edge {
    Output* from;
    Input* to;
    uint32_t a, b;  // positions of the nodes in the scene
    int line;       // of the connection
  };

  // A connection as the builder reads it.
  struct Link {
    uint32_t a, b;            // positions of the nodes in the scene
    uint32_t output, input;   // port names, numbered by portName
    int fromOccurrence, toOccurrence;
    int line;
  };

  // The number of a port name; a scene has few distinct ones.
  uint32_t portName(const std::string& name) {
    const auto [found, fresh] = portNumbers_.try_emplace(name, uint32_t(portNames_.size()));
    if (fresh) portNames_.push_back(name);
    return found->second;
  }

  // The reference as the file wrote it, for messages.
  PortRef portRef(uint32_t node, uint32_t port, int occurrence) const {
    return {std::string(nameOf(node)), portNames_[port], occurrence};
  }

  std::string_view nameOf(size_t k) const {
    if (kept_ != SceneKept::NoNodesOrConnections) return scene_.nodes[k].name;
    const size_t start = k == 0 ? 0 : nameEnds_[k - 1];
    return std::string_view(names_).substr(start, nameEnds_[k] - start);
  }

  bool fail(int line, const std::string& message) {
    return hostsim::fail(scene_, line, message, error_);
  }

  // A node the module refuses to make or load (out of memory, say) is
  // reported and left out, and does not cost the rest of the scene.
  void leaveOut(const SceneNode& sceneNode, const char* failed, std::string why) {
    if (why.starts_with(sceneNode.server + ": ")) why.erase(0, sceneNode.server.size() + 2);
    std::string problem;
    hostsim::fail(scene_, sceneNode.line,
                  failed + inQuotes(sceneNode.name) + " of server " + inQuotes(sceneNode.server) +
                      (why.empty() ? "" : ": " + why) +
                      "; left out with its connections and watches",
                  &problem);
    loaded_.problems.push_back(problem);
  }

  // The node type a scene names by server name or by menu name; the scene
  // keeps the server name, so that saving writes it. Each distinct name is
  // looked up once.
  bool resolveType(SceneNode& sceneNode) {
    auto [known, fresh] = types_.try_emplace(sceneNode.server, nullptr);
    if (fresh) {
      std::string why;
      known->second = resolveOneNodeType(host_.servers(), sceneNode.server, &why);
      if (known->second == nullptr) return fail(sceneNode.line, why);
    }
    if (known->second == nullptr) return false;
    sceneNode.server = known->second->name;
    return true;
  }

  bool makeNode(SceneNode& sceneNode) {
    Node* node = nullptr;
    if (sceneNode.spot) {
      node = host_.createSpot();
    } else if (sceneNode.constant) {
      node = host_.createConstant(sceneNode.value);
    } else {
      if (!resolveType(sceneNode)) return false;
      std::string why;
      node = host_.createNode(sceneNode.server, &why);
      const char* failed = "the module refused to make node ";
      if (node != nullptr && !loadBlocks(host_, node, sceneNode.blocks, &why)) {
        host_.destroyNode(node);
        node = nullptr;
        failed = "could not load node ";
      }
      if (node == nullptr) leaveOut(sceneNode, failed, why);
    }
    loaded_.nodes.push_back(node);
    return true;
  }

  bool resolve(const Link& c, std::string* why) {
    const uint32_t a = c.a, b = c.b;
    Node* source = loaded_.nodes[a];
    Node* target = loaded_.nodes[b];
    if (!source || !target) return true;  // a refused node
    Output* from = source->output(portNames_[c.output], c.fromOccurrence);
    if (!from) {
      *why = missingPort(*source, source->outputs, portRef(a, c.output, c.fromOccurrence),
                         "output");
      return false;
    }
    Input* to = target->input(portNames_[c.input], c.toOccurrence);
    if (!to) {
      *why = missingPort(*target, target->inputs, portRef(b, c.input, c.toOccurrence), "input");
      return false;
    }
    if (!convertible(from->type, to->type)) {
      *why = "type mismatch: " + portRef(a, c.output, c.fromOccurrence).text() + " is " +
             typeName(from->type) + ", " + portRef(b, c.input, c.toOccurrence).text() + " is " +
             typeName(to->type);
      return false;
    }
    int& taken = taken_[firstInput_[b] + to->index];
    if (taken != 0) {
      *why = "input " + portRef(b, c.input, c.toOccurrence).text() +
             " is already connected (line " + std::to_string(taken) + ")";
      return false;
    }
    taken = c.line;
    edges_.push_back({from, to, a, b, c.line});
    return true;
  }

  // Whether the first `count` edges, taken together, hold a cycle: Kahn's
  // count of the nodes that can be ordered, in time linear in the scene.
  bool cyclic(size_t count) const {
    const size_t n = nodeCount_;
    std::vector<uint32_t> pending(n, 0), start(n + 1, 0), next(count);
    for (size_t e = 0; e < count; ++e) {
      ++pending[edges_[e].b];
      ++start[edges_[e].a + 1];
    }
    for (size_t k = 0; k < n; ++k) start[k + 1] += start[k];
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t e = 0; e < count; ++e) next[fill[edges_[e].a]++] = edges_[e].b;
    release(fill);
    std::vector<uint32_t> ready;
    for (size_t k = 0; k < n; ++k)
      if (pending[k] == 0) ready.push_back(uint32_t(k));
    size_t ordered = 0;
    while (!ready.empty()) {
      const uint32_t k = ready.back();
      ready.pop_back();
      ++ordered;
      for (uint32_t at = start[k]; at < start[k + 1]; ++at)
        if (--pending[next[at]] == 0) ready.push_back(next[at]);
    }
    return ordered != n;
  }

  // The line and message of the first connection, in the file's order,
  // that closes a cycle with those before it; found by halving, since a
  // longer run of edges holds every cycle a shorter one does.
  std::optional<std::pair<int, std::string>> firstCycle() const {
    if (!cyclic(edges_.size())) return std::nullopt;
    size_t low = 0, high = edges_.size();  // edges_[0, low) acyclic, [0, high) not
    while (high - low > 1) {
      const size_t middle = low + (high - low) / 2;
      (cyclic(middle) ? high : low) = middle;
    }
    const Edge& closing = edges_[high - 1];
    return std::make_pair(closing.line,
                          "this connection closes a cycle: " + cyclePath(high - 1));
  }

  // The path a -> b -> ... -> a that edges_[last] (a -> b) closes, by node
  // names, through the edges before it.
  std::string cyclePath(size_t last) const {
    const uint32_t a = edges_[last].a, b = edges_[last].b;
    std::unordered_map<uint32_t, std::vector<uint32_t>> next;
    for (size_t e = 0; e < last; ++e) next[edges_[e].a].push_back(edges_[e].b);
    std::unordered_map<uint32_t, uint32_t> parent{{b, b}};
    std::deque<uint32_t> queue{b};
    while (!queue.empty() && !parent.count(a)) {
      const uint32_t n = queue.front();
      queue.pop_front();
      const auto found = next.find(n);
      if (found == next.end()) continue;
      for (uint32_t m : found->second)
        if (parent.emplace(m, n).second) queue.push_back(m);
    }
    std::vector<std::string_view> path;
    for (uint32_t n = a;; n = parent.at(n)) {
      path.push_back(nameOf(n));
      if (n == b) break;
    }
    std::string text(nameOf(a));
    for (auto it = path.rbegin(); it != path.rend(); ++it) text.append(" -> ").append(*it);
    return text;
  }

  bool addWatch(const SceneWatch& w, uint32_t at) {
    const Node* node = loaded_.nodes[at];
    if (!node) {
      loaded_.watches.push_back(nullptr);
      return true;
    }
    Output* output = node->output(w.output.port, w.output.occurrence);
    if (!output) return fail(w.line, missingPort(*node, node->outputs, w.output, "output"));
    loaded_.watches.push_back(output);
    return true;
  }

  // A render draws scalars, vectors and colours.
  bool addRender(const SceneRender& r, uint32_t at) {
    const Node* node = loaded_.nodes[at];
    if (!node) {
      loaded_.renders.push_back(nullptr);
      return true;
    }
    Output* output = node->output(r.output.port, r.output.occurrence);
    if (!output) return fail(r.line, missingPort(*node, node->outputs, r.output, "output"));
    if (output->type == KX_TYPE_INTEGER)
      return fail(r.line, "cannot render " + r.output.text() +
                              ", an integer (render takes a scalar, vector or colour)");
    loaded_.renders.push_back(output);
    return true;
  }

  Graph& host_;
  const Scene& scene_;
  LoadedScene& loaded_;
  std::string* error_;
  std::vector<uint32_t> firstInput_;  // by node position: where its inputs start in taken_
  std::vector<int> taken_;            // by input: the line that connects it, or 0
  std::unordered_map<std::string, const ServerInfo*> types_;  // names -> their node types
  std::vector<Edge> edges_;
  SceneKept kept_;
  size_t nodeCount_ = 0;
  // Without the parsed nodes: their names one after another, and where each ends.
  std::string names_;
  std::vector<uint32_t> nameEnds_;
  std::vector<uint32_t> watchAt_, renderAt_;  // positions of the nodes watched, rendered
  std::vector<Link> links_;
  std::vector<std::string> portNames_;
  std::unordered_map<std::string, uint32_t> portNumbers_;
};

}  // namespace

bool buildScene(Graph& host, Scene scene, LoadedScene* loaded, std::string* error, SceneKept kept) {
  return SceneBuilder(host, std::move(scene), loaded, error, kept).run();
}

Scene captureScene(Graph& host, const LoadedScene& loaded, std::vector<std::string>* problems) {
  LoadedScene copy;
  copy.scene = loaded.scene;
  copy.nodes = loaded.nodes;
  return captureScene(host, std::move(copy), problems);
}

Scene captureScene(Graph& host, LoadedScene&& loaded, std::vector<std::string>* problems,
                   const SavedBlocks& saved) {
  Scene scene = std::move(loaded.scene);
  for (size_t k = 0; k < scene.nodes.size(); ++k) {
    SceneNode& node = scene.nodes[k];
    if (node.constant || !loaded.nodes[k]) continue;
    std::string why;
    Blocks blocks = saveBlocks(host, loaded.nodes[k], &why);
    if (why.empty()) {
      if (saved) saved(node, blocks);
      node.blocks = std::move(blocks);
      continue;
    }
    if (why.starts_with(node.server + ": ")) why.erase(0, node.server.size() + 2);
    std::string problem;
    fail(scene, node.line,
         "could not save node " + inQuotes(node.name) + ": " + why +
             "; it keeps the blocks it was read with",
         &problem);
    if (problems != nullptr) problems->push_back(problem);
  }
  return scene;
}

namespace {

// A module node's blocks: changed, gone or new, by block id.
void compareBlocks(const std::string& who, const SceneNode& node, const Blocks& otherBlocks,
                   std::vector<std::string>* out) {
  std::map<uint32_t, const Block*> blocks;
  for (const auto& block : otherBlocks) blocks[block.id] = &block;
  for (const auto& block : node.blocks) {
    auto match = blocks.find(block.id);
    if (match == blocks.end()) {
      out->push_back(who + "block " + blockText(block) + " is gone");
      continue;
    }
    if (!sameBlock(block, *match->second))
      out->push_back(who + "block " + blockText(block) + " became " + blockText(*match->second));
    blocks.erase(match);
  }
  for (const auto& block : otherBlocks)
    if (blocks.count(block.id)) out->push_back(who + "block " + blockText(block) + " is new");
}

// The nodes, matched by name, through a sorted list of the other scene's.
void compareNodes(const Scene& a, const Scene& b, std::vector<std::string>* out) {
  using Named = std::pair<std::string_view, size_t>;  // name, position in b
  std::vector<Named> others;
  others.reserve(b.nodes.size());
  for (size_t k = 0; k < b.nodes.size(); ++k) others.emplace_back(b.nodes[k].name, k);
  std::sort(others.begin(), others.end());
  std::vector<bool> matched(b.nodes.size(), false);
  for (const auto& node : a.nodes) {
    auto found = std::lower_bound(others.begin(), others.end(), Named(node.name, 0));
    while (found != others.end() && found->first == node.name && matched[found->second]) ++found;
    if (found == others.end() || found->first != node.name) {
      out->push_back("node " + node.name + " is missing");
      continue;
    }
    matched[found->second] = true;
    const SceneNode& other = b.nodes[found->second];
    const std::string who = "node " + node.name + ": ";
    if (node.constant != other.constant || node.spot != other.spot ||
        node.server != other.server) {
      out->push_back(who + "kind changed");
    } else if (!node.constant) {
      compareBlocks(who, node, other.blocks, out);
    } else if (!sameValue(node.value, other.value)) {
      out->push_back(who + "value " + valueText(node.value) + " became " + valueText(other.value));
    }
  }
  for (const auto& [name, k] : others)
    if (!matched[k]) out->push_back("node " + std::string(name) + " is new");
}

std::string connectionText(const SceneConnection& c) {
  return c.from.text() + " -> " + c.to.text();
}

// The parts of a connection that its text shows.
auto connectionKey(const SceneConnection& c) {
  return std::tie(c.from.node, c.from.port, c.from.occurrence, c.to.node, c.to.port,
                  c.to.occurrence);
}

// The connections, through a sorted list of each scene's.
std::vector<const SceneConnection*> sortedConnections(const Scene& scene) {
  std::vector<const SceneConnection*> list;
  list.reserve(scene.connections.size());
  for (const auto& c : scene.connections) list.push_back(&c);
  std::sort(list.begin(), list.end(), [](const SceneConnection* x, const SceneConnection* y) {
    return connectionKey(*x) < connectionKey(*y);
  });
  return list;
}

bool contains(const std::vector<const SceneConnection*>& sorted, const SceneConnection& c) {
  const auto at = std::lower_bound(sorted.begin(), sorted.end(), &c,
                                   [](const SceneConnection* x, const SceneConnection* y) {
                                     return connectionKey(*x) < connectionKey(*y);
                                   });
  return at != sorted.end() && connectionKey(**at) == connectionKey(c);
}

void compareConnections(const Scene& a, const Scene& b, std::vector<std::string>* out) {
  const auto inA = sortedConnections(a), inB = sortedConnections(b);
  for (const auto& c : a.connections)
    if (!contains(inB, c)) out->push_back("connection " + connectionText(c) + " is gone");
  for (const auto& c : b.connections)
    if (!contains(inA, c)) out->push_back("connection " + connectionText(c) + " is new");
}

std::vector<std::string> watchTexts(const Scene& scene) {
  std::vector<std::string> list;
  for (const auto& w : scene.watches) list.push_back(w.output.text());
  return list;
}

std::vector<std::string> renderTexts(const Scene& scene) {
  std::vector<std::string> list;
  for (const auto& r : scene.renders) list.push_back(r.text());
  return list;
}

}  // namespace

std::vector<std::string> blockChanges(const SceneNode& node, const Blocks& saved) {
  std::vector<std::string> out;
  compareBlocks("node " + node.name + ": ", node, saved, &out);
  return out;
}

std::vector<std::string> compareScenes(const Scene& a, const Scene& b) {
  std::vector<std::string> out;
  if (std::memcmp(&a.framesPerSecond, &b.framesPerSecond, sizeof(double)) != 0)
    out.push_back("fps " + formatDouble(a.framesPerSecond) + " became " +
                  formatDouble(b.framesPerSecond));
  if (a.firstFrame != b.firstFrame || a.lastFrame != b.lastFrame)
    out.push_back("frames " + std::to_string(a.firstFrame) + " " + std::to_string(a.lastFrame) +
                  " became " + std::to_string(b.firstFrame) + " " + std::to_string(b.lastFrame));
  compareNodes(a, b, &out);
  compareConnections(a, b, &out);
  if (watchTexts(a) != watchTexts(b)) out.push_back("watched outputs changed");
  if (renderTexts(a) != renderTexts(b)) out.push_back("rendered outputs changed");
  return out;
}

}  // namespace hostsim
