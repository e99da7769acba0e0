// The reference's behaviour plots: how a node type's scalar output follows
// one scalar input, drawn by the tool's line chart from the node itself.
#include <cmath>
#include <filesystem>
#include <numbers>

#include "hostsim/drawing/plot.h"
#include "hostsim/reference/reference.h"
#include "hostsim/reference/unchanged.h"

namespace hostsim {

namespace {

// An input held at a value other than a new node's default.
struct Held {
  // The input's name, as the host's connect takes it; the value arrives through a constant node
  // wired to that input.
  const char* input;
  double value;
};

// A panel choice set for a curve.
struct Chosen {
  // The control's ID on the node's panel, and the integer set on it through the host's panel edit.
  uint32_t control;
  int32_t item;
};

// One curve: a label for the legend, and what differs for it.
struct Curve {
  // An empty label marks the single curve of a plain plot; its series then carries the output's
  // name alone.
  const char* label;
  // Added after the plan's own held inputs, for this curve only.
  std::vector<Held> held;
  std::vector<Chosen> chosen;
};

// How a node type is plotted where the plain plot (its first scalar input
// from -3 to 3, the others at their defaults, one curve per scalar output)
// would hide its character. The caption names every value that is not a
// new node's.
struct PlotPlan {
  // Compared with the handler's name to find the plan for a node type.
  const char* server;
  const char* input;  // the input along the horizontal axis
  double low, high;
  std::vector<Held> held;  // for every curve
  // Empty means one curve without a label, with nothing but the plan's held inputs set.
  std::vector<Curve> curves;
  const char* caption;  // what the curves show, in words; "" for none
  std::vector<const char*> outputs;  // plotted; empty: every scalar output
};

constexpr double kPi = std::numbers::pi;

// One row for each node type that needs more than the plain plot, with the fields in the order of
// PlotPlan and, inside, of Curve. The first KxT_LGC1 curve, for example, has B1 at 0.5 from the
// row and True at 3 from the curve, sets control 0x8010 to 2, and plots Out alone. When a row's
// range or values change, its caption has to change with them, since nothing derives one from the
// other.
const std::vector<PlotPlan>& plans() {
  // Built on the first call and kept until the program ends, so the pointers that planOf hands out
  // stay valid.
  static const std::vector<PlotPlan> kPlans = {
      {"KxMs_EXP", "In", -3, 2, {}, {}, "", {}},
      {"KxMs_LOG", "In", -1, 4, {}, {}, "Below 0 there is no value, at 0 minus infinity.", {}},
      {"KxMs_LOG2", "In", -1, 4, {}, {}, "Below 0 there is no value, at 0 minus infinity.", {}},
      {"KxMs_LOG0", "In", -1, 4, {}, {}, "Below 0 there is no value, at 0 minus infinity.", {}},
      {"KxMs_SQRT", "In", -1, 4, {}, {}, "Below 0 there is no value.", {}},
      {"KxMs_POW",
       "In",
       0,
       2,
       {},
       {{"Pow 0.5", {{"Pow", 0.5}}, {}},
        {"Pow 1", {}, {}},
        {"Pow 2", {{"Pow", 2}}, {}},
        {"Pow 3", {{"Pow", 3}}, {}}},
       "One curve for each Pow: 0.5, 1 (a new node's), 2 and 3.",
       {}},
      {"KxMs_ACOS", "In", -1.25, 1.25, {}, {}, "Outside -1 to 1 there is no value.", {}},
      {"KxMs_ASIN", "In", -1.25, 1.25, {}, {}, "Outside -1 to 1 there is no value.", {}},
      {"KxMs_ATAN", "In", -8, 8, {}, {}, "", {}},
      {"KxMs_ATAN2",
       "X",
       -3,
       3,
       {},
       {{"Y 1", {{"Y", 1}}, {}}, {"Y -1", {{"Y", -1}}, {}}},
       "One curve with Y at 1, one with Y at -1: the result jumps by 2 pi where X passes 0 "
       "on the negative side.",
       {}},
      {"KxMs_SIN", "In", -2 * kPi, 2 * kPi, {}, {}, "In from -2 pi to 2 pi.", {}},
      {"KxMs_COS", "In", -2 * kPi, 2 * kPi, {}, {}, "In from -2 pi to 2 pi.", {}},
      {"KxMs_TAN", "In", -1.5, 1.5, {}, {}, "In from -1.5 to 1.5, short of the poles at pi/2.",
       {}},
      {"KxMs_DEG", "In", -2 * kPi, 2 * kPi, {}, {}, "In from -2 pi to 2 pi.", {}},
      {"KxMs_RAD", "In", -360, 360, {}, {}, "In from -360 to 360 degrees.", {}},
      {"KxMs_ANGL", "X", -3, 3, {{"Y", 1}}, {}, "Y at 1.", {}},
      {"KxMs_ANGL2", "Ax", -3, 3, {{"Ay", 1}, {"Bx", 1}}, {}, "Ay at 1, Bx at 1, By at 0.", {}},
      {"KxMs_DIST", "Ax", -3, 3, {{"Bx", 1}}, {}, "Bx at 1, Ay and By at 0.", {}},
      {"KxMs_DOT", "Ax", -3, 3, {{"Ay", 1}, {"Bx", 2}, {"By", 1}}, {},
       "Ay at 1, Bx at 2, By at 1.", {}},
      {"KxMs_LEN", "X", -3, 3, {{"Y", 1}}, {}, "Y at 1.", {}},
      {"KxMs_NORM", "X", -3, 3, {{"Y", 1}}, {}, "Y at 1: both outputs.", {}},
      {"KxMs_CSGN",
       "In",
       -3,
       3,
       {},
       {{"Sign 1", {{"Sign", 1}}, {}}, {"Sign -1", {{"Sign", -1}}, {}}},
       "One curve with Sign at 1, one with Sign at -1.",
       {}},
      {"KxMs_DIV", "In2", 0.25, 4, {{"In1", 1}}, {}, "In1 at 1, In2 from 0.25 to 4.", {}},
      {"KxMs_CLMP", "In", -1, 2, {}, {}, "Min and Max as a new node has them, 0 and 1.", {}},
      {"KxT_MAPR",
       "In",
       -1,
       2,
       {{"mapEd", 2}},
       {{"Linear", {}, {{0x8010, 0}, {0x8011, 0}}},
        {"Constant", {}, {{0x8010, 1}, {0x8011, 1}}},
        {"Repeat", {}, {{0x8010, 2}, {0x8011, 2}}},
        {"Reflect", {}, {{0x8010, 3}, {0x8011, 3}}}},
       "St 0 and Ed 1 mapped onto mapSt 0 and mapEd 2; one curve for each end mode, set at "
       "both ends.",
       {}},
      {"KxT_NOIS", "Shift", -2, 0, {}, {},
       "At scene time 0, Out as Shift moves the noise along time, as the time itself does.", {}},
      {"KxT_G2P", "In", -0.25, 1.25, {}, {}, "", {}},
      {"KxT_LGC1",
       "A1",
       -1,
       2,
       {{"B1", 0.5}},
       {{"A > B, True 3", {{"True", 3}}, {{0x8010, 2}}},
        {"A < B, True 2", {{"True", 2}}, {{0x8010, 3}}},
        {"A == B, True 1", {}, {{0x8010, 0}}}},
       "B1 at 0.5 and False 0; one curve for each of three comparisons, each with its own True "
       "(3, 2 and a new node's 1) so that they can be told apart. A == B holds at 0.5 only.",
       {"Out"}},
      {"KxT_LGC2",
       "A1",
       -1,
       2,
       {{"B1", 0.5}},
       {{"True && True, True 3", {{"True", 3}}, {{0x8010, 2}, {0x8012, 0}}},
        {"False && False, True 2", {{"True", 2}}, {{0x8010, 2}, {0x8012, 1}}},
        {"True || False, True 1", {}, {{0x8010, 2}, {0x8012, 4}}}},
       "The first comparison A1 > B1 with B1 at 0.5; the second, A2 == B2, holds (both 0); "
       "False 0. One curve for each of three ways of joining them, each with its own True (3, 2 "
       "and a new node's 1).",
       {"Out"}},
      {"KxT_SWCHS", "Bool", -1, 3, {{"True1", 1}, {"false1", -1}}, {},
       "True1 at 1, false1 at -1; Bool is a whole number, the value cut toward zero.", {"out1"}},
  };
  return kPlans;
}

// Lets sampleBehaviour check a plan's input name against the node type before any node is made.
// The result points into info, and is null when no input has that name.
const InputInfo* inputNamed(const NodeTypeInfo& info, std::string_view name) {
  for (const InputInfo& input : info.inputs)
    if (input.name == name) return &input;
  return nullptr;
}

// Null means that the type gets the plain plot; it is not an error.
const PlotPlan* planOf(const NodeTypeInfo& info) {
  for (const PlotPlan& plan : plans())
    if (info.handler->name == plan.server) return &plan;
  return nullptr;
}

// The node's first scalar input; null when it has none.
const InputInfo* firstScalarInput(const NodeTypeInfo& info) {
  for (const InputInfo& input : info.inputs)
    if (input.type == KX_TYPE_SCALAR) return &input;
  return nullptr;
}

// Names in the order of the type's outputs, which is also the order of the series unless a plan
// lists its own.
std::vector<std::string> scalarOutputs(const NodeTypeInfo& info) {
  std::vector<std::string> names;
  for (const OutputInfo& output : info.outputs)
    if (output.type == KX_TYPE_SCALAR) names.push_back(output.name);
  return names;
}

// The count is of intervals, so a curve has 1201 points; from -3 to 3 they lie 0.005 apart.
constexpr int kSamples = 1200;  // intervals: jumps look upright at this width

// The values of one curve: a node of the type with constants on the held
// inputs and on the plotted one, the panel's choices made, sampled along x.
bool sampleCurve(Host& host, const NodeTypeInfo& info, const std::string& input,
                 const std::vector<Held>& held, const std::vector<Chosen>& chosen,
                 const std::vector<std::string>& outputs, const std::vector<double>& x,
                 std::vector<std::vector<double>>* values, std::string* error) {
  // Nodes made here are not destroyed here, neither on success nor on an early return. The caller
  // removes them all at the end.
  Node* node = host.createNode(info.handler->name, error);
  if (node == nullptr) return false;
  for (const Held& h : held) {
    Node* constant = host.createConstant(Value::scalar(h.value));
    if (!host.connect(constant, "Out", node, h.input, error)) return false;
  }
  // The panel is opened only for a curve that sets something on it, so types plotted without
  // choices need no panel that opens.
  if (!chosen.empty()) {
    Panel* panel = nullptr;
    if (host.openPanel(node, &panel) != 0 || panel == nullptr) {
      *error = info.handler->name + ": the panel to choose a curve's setting on did not open";
      return false;
    }
    for (const Chosen& c : chosen) {
      // Zero means that the setting was refused. The curve is given up then, because it would be
      // drawn under a label that does not describe it.
      if (host.panelEdit(panel, c.control, Value::integer(c.item)) == 0) {
        *error = info.handler->name + ": the panel did not take a curve's setting";
        return false;
      }
    }
  }
  // A single constant drives the plotted input: it is wired once, and the loop below only changes
  // its value, so the graph keeps its shape while sampling.
  Node* along = host.createConstant(Value::scalar(0));
  if (!host.connect(along, "Out", node, input, error)) return false;
  // Clears what the caller passed in and makes one empty row per output; afterwards row k holds
  // output k, with one entry for each x.
  values->assign(outputs.size(), {});
  for (double at : x) {
    host.setConstant(along, Value::scalar(at));
    for (size_t k = 0; k < outputs.size(); ++k) {
      // Evaluated after the constant is set, once per output. An output without a value is stored
      // as NAN instead of being skipped, which keeps each row as long as x and its entries in step
      // with it.
      const std::optional<Value> value = host.evaluate(node, outputs[k]);
      (*values)[k].push_back(value ? value->v[0] : NAN);
    }
  }
  return true;
}

}  // namespace

// Asks only for a scalar input and a scalar output and does not look at the plans. For a type
// without a plan it is the test to make before sampleBehaviour.
bool hasBehaviourPlot(const NodeTypeInfo& info) {
  return firstScalarInput(info) != nullptr && !scalarOutputs(info).empty();
}

// Relative to the output directory, which writeBehaviourPlot puts in front when it writes the
// picture.
std::string behaviourPicture(const NodeTypeInfo& info) {
  return "img/" + info.handler->name + "-plot.png";
}

// Samples each curve on a node of its own and returns with the host's node count back where it
// was, also on failure. After a failure, samples may still hold the series of the curves that came
// before, so use it only when the result is true.
bool sampleBehaviour(Host& host, const NodeTypeInfo& info, BehaviourSamples* samples,
                     std::string* error) {
  const PlotPlan* plan = planOf(info);
  // Without a plan the first scalar input is used unchecked, so the type must have one, as
  // hasBehaviourPlot tests.
  const std::string input = plan ? plan->input : firstScalarInput(info)->name;
  if (inputNamed(info, input) == nullptr) {
    *error = info.handler->name + ": the behaviour plot names no input " + input;
    return false;
  }
  std::vector<std::string> outputs = scalarOutputs(info);
  // A plan's list replaces the scalar outputs altogether.
  if (plan && !plan->outputs.empty()) outputs.assign(plan->outputs.begin(), plan->outputs.end());
  const double low = plan ? plan->low : -3, high = plan ? plan->high : 3;
  *samples = BehaviourSamples{};
  samples->input = input;
  samples->outputs = outputs;
  samples->caption = plan ? plan->caption : "";
  std::vector<double>& x = samples->x;
  // Both ends are included. From -3 to 3, k = 0 gives -3, k = 600 gives 0 and k = 1200 gives 3;
  // low and high are doubles, so the division does not cut to whole numbers.
  for (int k = 0; k <= kSamples; ++k) x.push_back(low + (high - low) * k / kSamples);

  std::vector<Curve> curves = plan ? plan->curves : std::vector<Curve>{};
  // The loop below needs at least one curve, and this one sets nothing of its own.
  if (curves.empty()) curves.push_back({"", {}, {}});
  std::vector<PlotSeries>& series = samples->series;
  // Marks where this function's nodes begin. The cleanup destroys from the back of the list down
  // to this count, which relies on new nodes being added at the end.
  const size_t nodesBefore = host.nodes().size();
  bool ok = true;
  for (const Curve& curve : curves) {
    // A fresh copy for each curve, so that one curve's held inputs do not carry over to the next.
    std::vector<Held> held = plan ? plan->held : std::vector<Held>{};
    held.insert(held.end(), curve.held.begin(), curve.held.end());
    std::vector<std::vector<double>> values;
    ok = sampleCurve(host, info, input, held, curve.chosen, outputs, x, &values, error);
    // Leaves the loop instead of returning, so that the cleanup below still runs after a failed
    // curve.
    if (!ok) break;
    for (size_t k = 0; k < outputs.size(); ++k) {
      std::string name = outputs[k];
      // With one output the curve's label is enough: "Pow 2". With several, the output's name goes
      // in front, as in "Out, Pow 2", to keep the series apart.
      if (*curve.label != '\0') name = outputs.size() == 1 ? curve.label : name + ", " + curve.label;
      series.push_back({name, std::move(values[k])});
    }
  }
  while (host.nodes().size() > nodesBefore) host.destroyNode(host.nodes().back().get());
  // Comes after the nodes are destroyed, since it deals with the panels that were opened on them
  // for the chosen settings.
  host.releaseDestroyedPanels();
  return ok;
}

// The plot record is left as it was when sampling fails, but is already filled in when the drawing
// itself fails.
bool writeBehaviourPlot(Host& host, const NodeTypeInfo& info, const std::string& outDir,
                        BehaviourPlot* plot, std::string* error) {
  BehaviourSamples samples;
  if (!sampleBehaviour(host, info, &samples, error)) return false;
  const std::vector<std::string>& outputs = samples.outputs;
  const std::string& input = samples.input;
  PlotOptions options;
  options.width = 640;
  options.height = 360;
  // A single output is named in the title and on the vertical axis; several share "the outputs"
  // and "value", and the series names tell them apart.
  options.title = info.handler->userName + ": " +
                  (outputs.size() == 1 ? outputs.front() : std::string("the outputs")) +
                  " against " + input;
  options.xLabel = input;
  options.yLabel = outputs.size() == 1 ? outputs.front() : "value";
  *plot = BehaviourPlot{};
  plot->picture = behaviourPicture(info);
  plot->input = input;
  plot->caption = samples.caption;
  // The callback draws to the path it is handed, not to the picture's final path. It captures the
  // samples and options by reference, so it must not be kept beyond this call.
  return drawIfChanged(
      (std::filesystem::path(outDir) / plot->picture).string(),
      [&](const std::string& to, std::string* why) {
        return writeLinePlot(to, samples.x, samples.series, options, why);
      },
      error);
}

}  // namespace hostsim
