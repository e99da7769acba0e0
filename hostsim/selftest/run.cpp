/*
 * Runs a module against stored results and reports where its bits differ. The cases are cut into
 * units, and worker threads, each with its own host, draw jobs from a shared counter, a job being
 * one unit in one floating-point state. A worker keeps the nodes it has made and feeds them each
 * case's constants, so a node type is set up once per block and worker. Differences go to the
 * worker's own list and a shared table of flags; once the threads have joined, the scene is
 * rendered and the flags and lists become counts and a sorted, merged report. Results of the first
 * state are kept as the module's own and give the fingerprint.
 */
#include "hostsim/selftest/run.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <tuple>

#include "hostsim/common/numbers.h"
#include "hostsim/common/text.h"
#include "hostsim/drawing/surface.h"
#include "hostsim/scene/scene.h"
#include "hostsim/selftest/sha256.h"

namespace hostsim {

namespace {

// Cases per unit: small enough to spread a long block over several threads, large enough that the
// shared counter is touched once per unit and state and not once per case.
constexpr size_t kNodeChunk = 32;
constexpr size_t kMathChunk = 128;

// A hash of the point's bits: the same on every platform, and computed
// without rounding (a 53-bit integer scaled by a power of two), so the same
// in every floating-point state the host's call finds.
double fixedNoise(const double point[3]) noexcept {
  // The hash takes the bits and not the value, so 0.0 and -0.0 give different noise.
  uint64_t h = 0x9e3779b97f4a7c15u;
  for (int k = 0; k < 3; ++k) {
    uint64_t bits = 0;
    std::memcpy(&bits, &point[k], sizeof bits);
    h = (h ^ bits) * 0xbf58476d1ce4e5b9u;
    h ^= h >> 31;
  }
  // The result is at least 0 and less than 1, since the shifted integer is below 2 to the 53rd.
  return double(h >> 11) * 0x1p-53;
}

std::string settingText(uint32_t id, int32_t value) {
  return "control " + hexWord(id, 4) + " set to " + std::to_string(value);
}

std::string familyTitle(const std::string& family) {
  return family == "view" ? "previews" : family + " nodes";
}

// One node type made on a worker's host: a node with a host constant on
// every input, and a node with nothing connected.
struct Probe {
  Node* node = nullptr;
  Node* bare = nullptr;
  // One for each input and in the inputs' order, so that a case's value k goes to constant k.
  std::vector<Node*> constants;
  Output* out = nullptr;  // a mathematics node's result
  std::string broken;     // why the cases cannot run, if they cannot
};

// Compares names, types and order through one text form, such as "A:s B:v" or "none", which also
// serves as the message. The case loop indexes a node's ports by the block's, so no case may run
// on a node that fails here. For a preview block only the inputs have to agree, as its cases store
// text and not outputs.
bool samePorts(const Node& node, const NodeBlock& block, std::string* why) {
  auto describe = [](const auto& ports) {
    std::string out;
    for (const auto& port : ports)
      out += (out.empty() ? "" : " ") + std::string(port->name) + ":" + typeLetter(port->type);
    return out.empty() ? std::string("none") : out;
  };
  auto stored = [](const std::vector<SelftestPort>& ports) {
    std::string out;
    for (const auto& port : ports)
      out += (out.empty() ? "" : " ") + port.name + ":" + typeLetter(port.type);
    return out.empty() ? std::string("none") : out;
  };
  const std::string in = describe(node.inputs), out = describe(node.outputs);
  if (in != stored(block.inputs) || (!block.preview && out != stored(block.outputs))) {
    *why = "its ports are inputs " + in + ", outputs " + out + "; the data holds inputs " +
           stored(block.inputs) + ", outputs " + stored(block.outputs);
    return false;
  }
  return true;
}

// A run of cases [begin, end) from one node block or from the mathematics list. Global case
// numbers count all node cases in the file's order first, then the mathematics cases, and index
// the flags in Shared::differs.
struct Unit {
  enum Kind { Nodes, Math } kind = Nodes;
  size_t block = 0;  // for Nodes
  size_t begin = 0, end = 0;
  size_t firstCase = 0;  // global case number of `begin`
};

// What the workers share without a lock. The counter is atomic; data, options, units and names are
// complete before the workers run and must not change while they do. Each pair of case and state
// belongs to a single job, so no two threads write the same flag, and only jobs of state 0 write
// to `actual`.
struct Shared {
  const SelftestData* data = nullptr;
  const SelftestOptions* options = nullptr;
  std::string modulePath;
  std::vector<Unit> units;
  std::atomic<size_t> next{0};
  SelftestData* actual = nullptr;
  // Bytes and not bool: a vector<bool> packs several flags into one word, and threads setting
  // neighbouring flags would then race.
  std::vector<std::vector<uint8_t>> differs;  // [state][case]
  std::map<std::string, std::string> names;   // server -> "User (SERVER)"
};

class Worker {
 public:
  explicit Worker(Shared* shared) : shared_(shared) {}

  // Must succeed before run(), which uses the host unchecked. The fixed noise function makes nodes
  // that ask the host for noise give the same bits on every platform.
  bool open(std::string* error) {
    HostOptions options;
    options.record = false;
    options.noise = fixedNoise;
    host_ = Host::open(shared_->modulePath, options, error);
    return host_ != nullptr;
  }

  void run() {
    const size_t states = shared_->options->states.size();
    const size_t jobs = shared_->units.size() * states;
    // The atomic increment hands each job to one worker. With 3 units and 2 states there are 6
    // jobs, and job 4 is unit 1 in state 1. A worker ends when the number it draws is past the
    // last job.
    for (size_t job = shared_->next++; job < jobs; job = shared_->next++) {
      // State by state across the units, so that every thread meets several.
      const Unit& unit = shared_->units[job % shared_->units.size()];
      const size_t state = job / shared_->units.size();
      // The limit on noted differences holds per job, so one bad unit cannot use up the room of a
      // later one.
      noted_ = 0;
      if (unit.kind == Unit::Nodes) {
        runNodes(unit, state);
      } else {
        runMath(unit, state);
      }
    }
  }

  std::vector<SelftestDifference> differences;
  const Host& host() const { return *host_; }

 private:
  // The first few of each job, which takes its cases in the file's order:
  // so the first ones of the file are among them.
  void note(SelftestDifference difference) {
    if (noted_++ < shared_->options->reportLimit) differences.push_back(std::move(difference));
  }

  void differs(size_t state, size_t number, SelftestDifference difference) {
    // The flag is set even when note() drops the text, so the counts in the report stay complete
    // whatever the limit.
    shared_->differs[state][number] = 1;
    note(std::move(difference));
  }

  void setTime(int32_t frame, double fps) {
    const KxTimeInfo& time = host_->timeInfo();
    // Cases in a row mostly share frame and rate, and then the host is left alone.
    if (time.frame == frame && fps == fps_) return;
    // A new rate at an unchanged frame would otherwise reach the setFrame below with the frame it
    // already has. For frame 10 the host therefore goes to 11 and back to 10.
    if (fps != fps_) host_->setFramesPerSecond(fps);
    fps_ = fps;
    // Always a change of frame, so that every node hears of the new time.
    if (host_->timeInfo().frame == frame) host_->setFrame(frame ^ 1);
    host_->setFrame(frame);
  }

  // The block's option settings, edited through the node's panel as a user
  // would; false with `why` when the panel refuses one.
  bool applySettings(Node* node, const NodeBlock& block, std::string* why) {
    if (block.settings.empty()) return true;
    Panel* panel = nullptr;
    host_->openPanel(node, &panel);
    if (panel == nullptr) {
      *why = "it has no option panel for its settings";
      return false;
    }
    // Edits are made in the stored order, and the first one refused ends the list. The edits
    // before it stay on the node, which is why the caller marks the whole probe as broken.
    for (const auto& [id, value] : block.settings)
      if (host_->panelEdit(panel, id, Value::integer(value)) != KX_PANEL_SET_STORED) {
        *why = "its panel refuses " + settingText(id, value);
        return false;
      }
    return true;
  }

  // Makes the nodes for a block at its first use and keeps them for its later units and states. A
  // failure is kept too: `broken` is set, and every case of the block then reports that reason
  // without another try. The pointer stays valid while other probes are added, because a std::map
  // doesn't move its elements.
  Probe* probe(size_t index) {
    auto found = probes_.find(index);
    if (found != probes_.end()) return &found->second;
    const NodeBlock& block = shared_->data->nodes[index];
    Probe& p = probes_[index];
    std::string error;
    p.node = host_->createNode(block.server, &error);
    if (p.node == nullptr) {
      p.broken = "the module does not make it: " + error;
      return &p;
    }
    if (!samePorts(*p.node, block, &p.broken)) return &p;
    for (const auto& input : p.node->inputs) {
      // The zero only fixes the constant's type for the connection; each case that isn't bare sets
      // the real value before it evaluates.
      Value zero;
      zero.type = input->type;
      Node* constant = host_->createConstant(zero);
      if (!host_->connect(constant->outputs[0].get(), input.get(), &error)) {
        p.broken = "cannot connect its input " + std::string(input->name) + ": " + error;
        return &p;
      }
      p.constants.push_back(constant);
    }
    p.bare = host_->createNode(block.server, &error);
    if (p.bare == nullptr) {
      p.broken = "the module does not make a second one: " + error;
      return &p;
    }
    if (!applySettings(p.node, block, &p.broken)) return &p;
    // The result can be ignored here, as the probe is returned either way and a refusal has
    // already filled `broken`.
    applySettings(p.bare, block, &p.broken);
    return &p;
  }

  // The counterpart of probe() for mathematics cases, kept by server and not by unit, so all units
  // of one function use the same node. The inputs are connected by name, in the order first,
  // second, which is the order in which runMath() sets x and y.
  Probe* mathProbe(const MathNode& math) {
    const std::string key = std::string("math ") + math.server;
    auto found = mathProbes_.find(key);
    if (found != mathProbes_.end()) return &found->second;
    Probe& p = mathProbes_[key];
    std::string error;
    p.node = host_->createNode(math.server, &error);
    if (p.node == nullptr) {
      p.broken = "the module does not make " + std::string(math.server) + ": " + error;
      return &p;
    }
    // `second` is null for a function of one input, and the probe then has a single constant.
    for (const char* name : {math.first, math.second}) {
      if (name == nullptr) continue;
      Node* constant = host_->createConstant(Value::scalar(0.0));
      if (!host_->connect(constant, "Out", p.node, name, &error)) {
        p.broken = std::string(math.server) + ": " + error;
        return &p;
      }
      p.constants.push_back(constant);
    }
    p.out = p.node->output("Out");
    if (p.out == nullptr) p.broken = std::string(math.server) + " has no output Out";
    return &p;
  }

  std::string inputsText(const NodeBlock& block, const NodeCase& c) const {
    std::string out;
    // The time is mentioned only when it isn't frame 0 at 24 fps, the defaults of a case.
    if (c.frame != 0 || c.fps != 24.0)
      out = "at frame " + std::to_string(c.frame) + ", " + formatDouble(c.fps) + " fps; ";
    if (c.bare) return out + "no input connected";
    for (size_t k = 0; k < block.inputs.size(); ++k)
      out += (k == 0 ? "" : " ") + block.inputs[k].name + "=" +
             valueWords(c.inputs[k], block.inputs[k].type);
    return out;
  }

  // Runs one unit of node cases in one state. Time and constants are set first, in the thread's
  // usual state; only the call that evaluates or draws is made inside the scope; comparing and
  // formatting come after it. Keep that split, so that the host's own arithmetic and number
  // formatting don't run with flushing or another rounding.
  void runNodes(const Unit& unit, size_t state) {
    const NodeBlock& block = shared_->data->nodes[unit.block];
    NodeBlock& actual = shared_->actual->nodes[unit.block];
    Probe* p = probe(unit.block);
    const FpState& fp = shared_->options->states[state];
    for (size_t k = unit.begin; k < unit.end; ++k) {
      const NodeCase& c = block.cases[k];
      const size_t number = unit.firstCase + (k - unit.begin);
      SelftestDifference d;
      d.line = c.line;
      d.state = state;
      d.family = familyTitle(block.family);
      d.what = shared_->names[block.server];
      for (const auto& [id, value] : block.settings) d.what += ", " + settingText(id, value);
      // A broken probe still counts every case as differing, so a missing node type shows with its
      // full number of cases.
      if (!p->broken.empty()) {
        d.expected = "the node type";
        d.actual = p->broken;
        differs(state, number, d);
        continue;
      }
      setTime(c.frame, c.fps);
      if (!c.bare)
        for (size_t i = 0; i < p->constants.size(); ++i)
          host_->setConstant(p->constants[i], c.inputs[i]);
      // Bare cases have a node of their own, since the constants stay connected to the other one
      // throughout.
      Node* node = c.bare ? p->bare : p->node;
      if (block.preview) {
        std::vector<DrawCall> calls;
        std::string error;
        {
          ScopedFpState scoped(fp);
          calls = host_->preview(node, block.width, block.height, &error);
        }
        std::string text;
        for (const auto& call : calls)
          if (call.kind == DrawCall::Text) text += call.text + "\n";
        // The failure becomes the text itself, so it goes through the same comparison and shows up
        // as the actual result.
        if (!error.empty()) text = "(no preview: " + error + ")";
        // Only the first state's results are stored. Without this test, jobs of other states would
        // write the same element from other threads.
        if (state == 0) actual.cases[k].text = text;
        if (text != c.text) {
          d.what += " preview";
          d.inputs = inputsText(block, c);
          d.expected = quoteText(c.text);
          d.actual = quoteText(text);
          differs(state, number, d);
        }
        continue;
      }
      // The ports were checked against the block's when the probe was made.
      const size_t outputs = node->outputs.size();
      // The buffer is reused and only grows, so it can hold old values past this node's outputs.
      // The loops must stop at `outputs`, not at its size.
      values_.resize(std::max(values_.size(), outputs));
      {
        ScopedFpState scoped(fp);
        for (size_t o = 0; o < outputs; ++o) values_[o] = host_->evaluate(node->outputs[o].get());
      }
      const auto& values = values_;
      for (size_t o = 0; o < outputs; ++o) {
        const int32_t type = block.outputs[o].type;
        if (state == 0) actual.cases[k].outputs[o] = values[o];
        // No value on both sides is a match, and a value on one side only is a difference. The
        // order matters: once both sides are known to agree on having a value, testing one of them
        // makes both dereferences valid.
        const bool same = values[o].has_value() == c.outputs[o].has_value() &&
                          (!values[o] || sameBits(*values[o], *c.outputs[o], type, anyNaN(block)));
        if (same) continue;
        // Each differing output gets its own entry, while the case's flag is set just once in
        // effect: a case with three wrong outputs counts as one.
        SelftestDifference o1 = d;
        o1.what += " output " + block.outputs[o].name;
        o1.inputs = inputsText(block, c);
        o1.expected = c.outputs[o] ? valueWords(*c.outputs[o], type) : "no value";
        o1.actual = values[o] ? valueWords(*values[o], type) : "no value";
        differs(state, number, o1);
      }
    }
  }

  // Like runNodes() for the mathematics list, with one output per case and no time to set. The
  // function has to be one that mathNode() knows, as its result is used directly.
  void runMath(const Unit& unit, size_t state) {
    const FpState& fp = shared_->options->states[state];
    for (size_t k = unit.begin; k < unit.end; ++k) {
      const MathCase& m = shared_->data->math[k];
      const size_t number = unit.firstCase + (k - unit.begin);
      const MathNode* math = mathNode(m.function);
      Probe* p = mathProbe(*math);
      SelftestDifference d;
      d.line = m.line;
      d.state = state;
      d.family = "mathematics";
      d.what = m.function + " (" + math->server + ")";
      if (!p->broken.empty()) {
        d.expected = "the node type";
        d.actual = p->broken;
        differs(state, number, d);
        continue;
      }
      double x = 0.0, y = 0.0;
      // The words are copied as bits, so NaN payloads, signed zeros and denormals reach the node
      // as stored.
      std::memcpy(&x, &m.x, sizeof x);
      std::memcpy(&y, &m.y, sizeof y);
      host_->setConstant(p->constants[0], Value::scalar(x));
      if (p->constants.size() > 1) host_->setConstant(p->constants[1], Value::scalar(y));
      std::optional<Value> value;
      {
        ScopedFpState scoped(fp);
        value = host_->evaluate(p->out);
      }
      uint64_t bits = 0;
      if (value) std::memcpy(&bits, &value->v[0], sizeof bits);
      if (state == 0) shared_->actual->math[k].result = bits;
      // The comparison is exact, also for a NaN's payload and the sign of zero. `value` must be
      // tested as well, because a missing value leaves the bits at 0, which is also the pattern of
      // +0.0.
      if (value && bits == m.result) continue;
      d.inputs = std::string(math->first) + "=" + valueWords(Value::scalar(x), KX_TYPE_SCALAR);
      if (math->second != nullptr)
        d.inputs +=
            std::string(" ") + math->second + "=" + valueWords(Value::scalar(y), KX_TYPE_SCALAR);
      // From here x holds the stored result and no longer the input, so the inputs' text has to be
      // made before this.
      std::memcpy(&x, &m.result, sizeof x);
      d.expected = valueWords(Value::scalar(x), KX_TYPE_SCALAR);
      d.actual = value ? valueWords(*value, KX_TYPE_SCALAR) : "no value";
      differs(state, number, d);
    }
  }

  Shared* shared_;
  size_t noted_ = 0;
  std::unique_ptr<Host> host_;
  double fps_ = 24.0;
  std::map<size_t, Probe> probes_;  // by node block
  std::vector<std::optional<Value>> values_;
  std::map<std::string, Probe> mathProbes_;
};

// The file's scene rendered on every stored surface, in the default state.
bool runRenders(const std::string& modulePath, const SelftestData& data, int threads,
                SelftestReport* report, std::vector<uint8_t>* differs, std::string* error) {
  // The renders use a host of their own, apart from those of the workers. A scene that cannot be
  // read or built ends the whole selftest with an error, while a picture that cannot be drawn is
  // only a difference of its case.
  HostOptions hostOptions;
  hostOptions.record = false;
  hostOptions.noise = fixedNoise;
  auto host = Host::open(modulePath, hostOptions, error);
  if (!host) return false;
  auto scene = parseScene(data.scene, data.file + " (its scene)", error);
  if (!scene) return false;
  LoadedScene loaded;
  if (!buildScene(*host, std::move(*scene), &loaded, error)) return false;
  if (!loaded.problems.empty()) {
    *error = loaded.problems.front();
    return false;
  }
  // All pictures are taken at the scene's first frame, so the hashes depend on a single time.
  host->setFrame(loaded.scene.firstFrame);
  for (size_t k = 0; k < data.renders.size(); ++k) {
    const RenderCase& r = data.renders[k];
    PortRef ref;
    const Node* node = nullptr;
    const Output* output = nullptr;
    // The reference is parsed, then its node looked up, then the port; a failure at any step
    // leaves `output` null and gives the one message below.
    if (parsePortRef(r.output, &ref) == PortRefFault::None && (node = loaded.node(ref.node)))
      output = node->output(ref.port, ref.occurrence);
    if (output == nullptr) {
      *error = data.file + ":" + std::to_string(r.line) + ": its scene has no output " + r.output;
      return false;
    }
    SurfaceRenderOptions options;
    options.shape = r.shape == "plane" ? SurfaceShape::Plane : SurfaceShape::Sphere;
    options.size = r.size;
    options.threads = threads;
    Image image;
    SurfaceRenderStats stats;
    std::string why;
    // Stays all zero when there is no picture, and is stored like that in the report's own
    // results.
    std::array<uint8_t, 32> hash{};
    if (renderSurface(*host, output, options, &image, &stats, &why)) {
      Sha256 sha;
      sha.add(image.pixels.data(), image.pixels.size() * sizeof(Rgba));
      hash = sha.finish();
    }
    report->actual.renders[k].hash = hash;
    if (hash == r.hash) continue;
    (*differs)[k] = 1;
    SelftestDifference d;
    d.line = r.line;
    d.family = "render";
    d.what = "render " + r.output + " on the " + r.shape;
    d.inputs = std::to_string(r.size) + "x" + std::to_string(r.size) + " pixels";
    d.expected = hexDigits(r.hash.data(), 32);
    d.actual = why.empty() ? hexDigits(hash.data(), 32) : "no picture: " + why;
    report->differences.push_back(d);
  }
  return true;
}

}  // namespace

// Returns false only when the comparison cannot be carried out: a host doesn't open, or the scene
// cannot be set up. Differing results still return true, with the counts in the report.
bool runSelftest(const std::string& modulePath, const SelftestData& data,
                 const SelftestOptions& options, SelftestReport* report, std::string* error) {
  *report = SelftestReport{};
  // This module's results, none until it gives them.
  report->actual = data;
  for (auto& block : report->actual.nodes)
    for (auto& c : block.cases) {
      // Clears the values but keeps the vector's length, so that workers can write each output in
      // place without resizing anything.
      for (auto& output : c.outputs) output.reset();
      c.text.clear();
    }
  for (auto& m : report->actual.math) m.result = 0;
  for (auto& r : report->actual.renders) r.hash = {};
  report->threads = std::max(1, options.threads);
  for (const auto& state : options.states) report->states.push_back(state.name);

  Shared shared;
  shared.data = &data;
  shared.options = &options;
  shared.modulePath = modulePath;
  shared.actual = &report->actual;
  size_t cases = 0;
  for (size_t b = 0; b < data.nodes.size(); ++b)
    for (size_t at = 0; at < data.nodes[b].cases.size(); at += kNodeChunk) {
      const size_t end = std::min(at + kNodeChunk, data.nodes[b].cases.size());
      // A block of 70 cases gives the units 0-32, 32-64 and 64-70, and the next block's global
      // numbers start 70 higher. A unit never spans two blocks, because it runs on one probe.
      shared.units.push_back({Unit::Nodes, b, at, end, cases});
      cases += end - at;
    }
  const size_t nodeCases = cases;
  for (size_t at = 0; at < data.math.size(); at += kMathChunk) {
    const size_t end = std::min(at + kMathChunk, data.math.size());
    shared.units.push_back({Unit::Math, 0, at, end, cases});
    cases += end - at;
  }
  // Sized in full before any thread starts, since the workers write into it without a lock.
  shared.differs.assign(options.states.size(), std::vector<uint8_t>(cases, 0));

  size_t missing = 0;
  std::vector<std::unique_ptr<Worker>> workers;
  for (int t = 0; t < report->threads; ++t) workers.push_back(std::make_unique<Worker>(&shared));
  {
    // Each thread writes only its own slot of `errors` and `opened`, and they are read after the
    // join. The index is captured by value because the loop goes on changing it while the threads
    // start.
    std::vector<std::string> errors(workers.size());
    std::vector<uint8_t> opened(workers.size(), 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < workers.size(); ++t)
      threads.emplace_back([&, t] {
        if (!workers[t]->open(&errors[t])) return;
        opened[t] = 1;
      });
    for (auto& thread : threads) thread.join();
    for (size_t t = 0; t < workers.size(); ++t)
      if (!opened[t]) {
        *error = errors[t].empty() ? modulePath + ": cannot load the module" : errors[t];
        return false;
      }
    // Node types of the module the data does not hold: a release with
    // another node set.
    for (const auto& server : workers[0]->host().servers()) {
      if (server.className != "NodeHandler") continue;
      // The names are gathered from the first worker's host, before any worker runs a case.
      shared.names[server.name] =
          (server.userName.empty() ? server.name : server.userName) + " (" + server.name + ")";
      bool held = false;
      for (const auto& block : data.nodes) held = held || block.server == server.name;
      if (held) continue;
      // Such types have no case to flag, so they are counted apart and added to the total of
      // differences later.
      ++missing;
      SelftestDifference d;
      d.family = "node types";
      d.what = shared.names[server.name];
      d.expected = "no such node type";
      d.actual = "the module has it, but the data holds no cases for it";
      report->differences.push_back(d);
    }
    // Servers the module lacks get their plain name. With this every block's server is in the map,
    // so the lookup by [] in runNodes() only finds and never inserts, which concurrent threads
    // depend on.
    for (const auto& block : data.nodes)
      if (!shared.names.count(block.server)) shared.names[block.server] = block.server;
    threads.clear();
    for (auto& worker : workers) threads.emplace_back([&worker] { worker->run(); });
    for (auto& thread : threads) thread.join();
  }
  // Safe to read only now that the threads have joined. The order depends on which worker drew
  // which job, and the sort below removes that.
  for (auto& worker : workers)
    report->differences.insert(report->differences.end(), worker->differences.begin(),
                               worker->differences.end());

  std::vector<uint8_t> renderDiffers(data.renders.size(), 0);
  if (!runRenders(modulePath, data, report->threads, report, &renderDiffers, error)) return false;

  // A case differs when it differs in any state.
  std::vector<uint8_t> any(cases, 0);
  // A case wrong in four states therefore counts once.
  for (const auto& state : shared.differs)
    for (size_t k = 0; k < cases; ++k) any[k] |= state[k];

  std::map<std::string, SelftestFamily> families;
  const char* order[] = {"scalar nodes", "vector nodes", "matrix nodes", "tool nodes", "previews"};
  size_t number = 0;
  std::set<std::string> servers;
  for (const auto& block : data.nodes) {
    SelftestFamily& f = families[familyTitle(block.family)];
    f.name = familyTitle(block.family);
    f.items = "node types";
    // A server may have several blocks, one for each option setting. The insertion succeeds only
    // the first time, so the type is counted once while the cases of all its blocks add up.
    f.itemCount += servers.insert(block.server).second;
    f.cases += block.cases.size();
    // `number` must go through blocks and cases in the same order in which the units were
    // numbered.
    for (size_t k = 0; k < block.cases.size(); ++k) f.differ += any[number++];
  }
  // The known families come first in this fixed order and are taken out of the map; what is left
  // follows in order of name.
  for (const char* name : order)
    if (families.count(name)) {
      report->families.push_back(families[name]);
      families.erase(name);
    }
  for (auto& [name, family] : families) report->families.push_back(family);
  SelftestFamily math{"mathematics", "functions", 0, data.math.size(), 0};
  std::vector<std::string> functions;
  for (const auto& m : data.math)
    if (std::find(functions.begin(), functions.end(), m.function) == functions.end())
      functions.push_back(m.function);
  math.itemCount = functions.size();
  // The mathematics cases are numbered after all node cases, so their flags start at nodeCases.
  for (size_t k = nodeCases; k < cases; ++k) math.differ += any[k];
  report->families.push_back(math);
  SelftestFamily render{"render", "pictures", data.renders.size(), data.renders.size(), 0};
  for (uint8_t d : renderDiffers) render.differ += d;
  report->families.push_back(render);

  report->nodeTypes = servers.size();
  report->cases = cases + data.renders.size();
  // Missing node types raise the number of differences but not the number of cases, so `differ` is
  // not strictly a part of `cases`.
  report->differ = missing;
  for (const auto& f : report->families) report->differ += f.differ;
  // Sorting by line and then state puts the lowest state of a case first, and that is the entry
  // the merging below keeps. Being stable, the sort leaves the outputs of one case in their order.
  std::stable_sort(report->differences.begin(), report->differences.end(),
                   [](const SelftestDifference& a, const SelftestDifference& b) {
                     return a.line != b.line ? a.line < b.line : a.state < b.state;
                   });
  // One line per difference, with the other states it shows in.
  std::vector<SelftestDifference> merged;
  std::map<std::tuple<int, std::string, std::string>, size_t> seen;
  for (auto& d : report->differences) {
    // The actual result is part of the key: the same wrong bits in states 0, 1 and 4 give one
    // entry for state 0 with two other states counted, while different wrong bits in state 5 get
    // their own entry.
    const auto key = std::make_tuple(d.line, d.what, d.actual);
    const auto found = seen.find(key);
    if (found != seen.end()) {
      ++merged[found->second].otherStates;
      continue;
    }
    seen.emplace(key, merged.size());
    merged.push_back(std::move(d));
  }
  report->differences = std::move(merged);
  // Cut after merging, so the limit counts lines of the report and not repeats of one difference
  // in several states.
  if (report->differences.size() > options.reportLimit)
    report->differences.resize(options.reportLimit);
  report->fingerprint = fingerprintOf(report->actual);
  return true;
}

}  // namespace hostsim
