// kavrix-host, run as a process on the example scenes and on damaged ones.
#include <algorithm>

#include "hostsim/common/text.h"
#include "tests/catalogue.h"
#include "tests/cli_test.h"

namespace {

using namespace kxcli;

TEST_F(CliTest, HelpOnTheToolAndEveryCommand) {
  Result top = run({"--help"}, false);
  EXPECT_EQ(top.code, 0);
  for (const char* command :
       {"menu", "eval", "preview", "panel", "plot", "render", "check", "run"}) {
    EXPECT_NE(top.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    Result help = run({command, "--help"}, false);
    EXPECT_EQ(help.code, 0) << command;
    EXPECT_EQ(help.out.rfind(std::string("Usage: kavrix-host ") + command, 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    // The same text however it is asked for.
    EXPECT_EQ(run({command, "-h"}, false).out, help.out) << command;
    EXPECT_EQ(run({"help", command}, false).out, help.out) << command;
    EXPECT_EQ(run({command, "x.kxs", "-h"}, false).out, help.out) << command;
  }
}

TEST_F(CliTest, BadUsageExitsTwoAndSaysWhat) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "kavrix-host: no command given\n"},
      {{"frobnicate"}, "kavrix-host: unknown command \"frobnicate\"\n"},
      {{"eval"}, "kavrix-host eval: expects one SCENE file\n"},
      {{"eval", "x.kxs", "--format", "xml"},
       "kavrix-host eval: unknown format \"xml\" (table, csv or json)\n"},
      {{"eval", "x.kxs", "--bogus"}, "kavrix-host eval: unknown option --bogus\n"},
      {{"eval", "x.kxs", "--frames"}, "kavrix-host eval: option --frames needs a value\n"},
      {{"plot", "x.kxs"}, "kavrix-host plot: needs --out FILE.png\n"},
      {{"preview", "x.kxs"}, "kavrix-host preview: needs --out DIR or --calls\n"},
      {{"preview", "x.kxs", "--calls", "--out", "d"},
       "kavrix-host preview: give --out DIR or --calls, not both\n"},
      {{"panel", "x.kxs"}, "kavrix-host panel: expects SCENE and NODE\n"},
      {{"panel", "x.kxs", "n", "--save", "a", "--in-place"},
       "kavrix-host panel: give --save FILE or --in-place, not both\n"},
      {{"run", "x.kxs"}, "kavrix-host run: needs --out DIR\n"},
      {{"--version", "menu"}, "kavrix-host: --version takes no command\n"},
      {{"eval", "x.kxs", "--digits", "0"},
       "kavrix-host eval: bad --digits \"0\" (1 to 17 significant digits)\n"},
      {{"eval", "x.kxs", "--digits", "4", "--format", "csv"},
       "kavrix-host eval: --digits is for the table; CSV and JSON are always exact\n"},
      {{"panel", "-", "n", "--in-place"},
       "kavrix-host panel: --in-place needs a scene file, not standard input\n"},
      {{"plot", "x.kxs", "-o", "chart.gif"},
       "kavrix-host plot: \"chart.gif\" names a gif file; the tool writes PNG pictures (name it "
       ".png)\n"},
      {{"help", "eval", "plot"}, "kavrix-host help: takes one COMMAND\n"},
  };
  for (const auto& c : cases) {
    Result result = run(c.args);
    EXPECT_EQ(result.code, 2) << c.message;
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), c.message);
  }
  Result range = run({"eval", example("scalar-wave.kxs"), "--frames", "5:2"});
  EXPECT_EQ(range.code, 2);
  EXPECT_NE(range.err.find("bad frame range \"5:2\""), std::string::npos) << range.err;
}

TEST_F(CliTest, MenuListsEveryGroupWithUserAndServerNames) {
  Result result = run({"menu"});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.out.rfind("Kavrix/Const\n  Epsilon     KxMs_EPSI\n  PI          KxMs_PI\n"
                             "  Time        KxMs_TIME\n",
                             0),
            0u)
      << result.out;
  for (const char* group :
       {"Kavrix/Const", "Kavrix/Math/Func_T", "Kavrix/Math/Func_C", "Kavrix/Math/Scalar",
        "Kavrix/Math/Scalar_", "Kavrix/Math/Vector", "Kavrix/Math/Vector_", "Kavrix/Math/Matrix",
        "Kavrix/Tool", "Kavrix/Tool/Conv", "Kavrix/Tool/View", "Kavrix/Tool/Logic"})
    EXPECT_NE(("\n" + result.out).find(std::string("\n") + group + "\n"), std::string::npos)
        << group;
  // Divide sits among the Scalar records but in the Scalar_ group.
  size_t ops = result.out.find("\nKavrix/Math/Scalar_\n");
  EXPECT_NE(result.out.find("  Divide      KxMs_DIV\n", ops), std::string::npos);
  const std::string count =
      std::string("\n").append(std::to_string(kxtest::kNodeTypeCount)).append(" node types") +
      " in 12 groups\n";
  EXPECT_NE(result.out.find(count), std::string::npos);
}

// The module beside the tool, or the one named; a missing one is a run error.
TEST_F(CliTest, FindsTheModuleBesideItselfOrWhereNamed) {
  const std::string missing = (dir_ / "none.so").string();
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{"menu"}, 0, ""},
      {{"--module", missing, "menu"}, 1, missing + ": no module there\n"},
  };
  for (const auto& c : cases) {
    Result result = run(c.args, false);
    EXPECT_EQ(result.code, c.code) << c.args[0];
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(CliTest, VersionOfTheToolAndOfTheModuleFile) {
  const std::string tool = "kavrix-host " KAVRIX_VERSION "\n";
  const std::string release = "Kavrix " KAVRIX_VERSION "\n";
  fs::path beside = fs::canonical(KAVRIX_HOST_TOOL).parent_path() / "kavrix.so";
  Result found = run({"--version"}, false);
  EXPECT_EQ(found.code, 0) << found.err;
  EXPECT_EQ(found.out, tool + beside.string() + ": " + release);
  Result named = run({"--version"});
  EXPECT_EQ(named.out, tool + KAVRIX_MODULE_PATH + ": " + release);
  Result after = run({"--version", "--module", FIXTURE_MODULE_PATH}, false);
  EXPECT_EQ(after.code, 0) << after.err;
  EXPECT_EQ(after.out, tool + FIXTURE_MODULE_PATH + ": no Kavrix version in this file\n");

  Result missing = run({"--version", "--module", (dir_ / "none.so").string()}, false);
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, tool);
  EXPECT_EQ(missing.err, (dir_ / "none.so").string() + ": no module there\n");

  // Only a whole version, ended where the string ends, counts.
  using namespace std::string_literals;
  struct Case {
    std::string bytes, says;
  } cases[] = {
      {"x\0Kavrix 2.5.1\0y"s, "Kavrix 2.5.1"},
      {"Kavrix 1.\0Kavrix .1\0Kavrix 7\0Kavrix 3..0\0Kavrix 3.0\0"s, "Kavrix 3.0"},
      {"Kavrix 1.0x\0Kavrix/Const\0"s, "no Kavrix version in this file"},
      {"Kavrix 1.0.0", "no Kavrix version in this file"},  // cut off at the end
      {"", "no Kavrix version in this file"},
  };
  for (const auto& c : cases) {
    std::string path = write("module.bin", c.bytes);
    Result result = run({"--version", "--module", path}, false);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, tool + path + ": " + c.says + "\n");
  }
}

// Exact output in each format: a run without a terminal draws no progress
// bar; vectors and colours take three columns, special values spelled out.
TEST_F(CliTest, EvalPrintsTheGoldenValues) {
  const std::string vectors = write("v.kxs",
                                    "kavrix-scene 1\n"
                                    "const v vector 1 -0 inf\n"
                                    "const c colour 0.5 0.25 nan\n"
                                    "node e KxMs_EPSI\n"
                                    "watch v.Out c.Out e.Float\n");
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{example("scalar-wave.kxs"), "--frames", "0:6"},
       "frame                  time             wave.Out           offset.Out          "
       "clamped.Out            power.Out\n"
       "    0                     0                    0                 0.25             "
       "    0.25                    0\n"
       "    1  0.041666666666666664  0.25881904510252074  0.44411428382689055  "
       "0.44411428382689055  0.06698729810778066\n"
       "    2   0.08333333333333333  0.49999999999999994                0.625             "
       "   0.625  0.24999999999999994\n"
       "    3                 0.125   0.7071067811865475   0.7803300858899106   "
       "0.7803300858899106   0.4999999999999999\n"
       "    4   0.16666666666666666   0.8660254037844386    0.899519052838329    "
       "0.899519052838329   0.7499999999999999\n"
       "    5   0.20833333333333334   0.9659258262890683   0.9744443697168013   "
       "0.9744443697168013   0.9330127018922194\n"
       "    6                  0.25                    1                    1             "
       "       1                    1\n"},
      {{example("logic-switch.kxs"), "--frames", "2:4", "--format", "csv"},
       "frame,time,wave.Out,above.Out,above.Bool,switch.out1,switch.out2\n"
       "2,0.08333333333333333,0.49999999999999994,-10,0,-1,0\n"
       "3,0.125,0.7071067811865475,10,1,1,0.7071067811865475\n"
       "4,0.16666666666666666,0.8660254037844386,10,1,1,0.8660254037844386\n"},
      {{example("logic-switch.kxs"), "--frames", "3", "--format", "json"},
       "{\n  \"fps\": 24,\n  \"columns\": [\"wave.Out\", \"above.Out\", \"above.Bool\", "
       "\"switch.out1\", \"switch.out2\"],\n  \"frames\": [\n    {\"frame\": 3, \"time\": "
       "0.125, \"values\": [0.7071067811865475, 10, 1, 1, 0.7071067811865475]}\n  ]\n}\n"},
      {{vectors, "--format", "csv"},
       "frame,time,v.Out.x,v.Out.y,v.Out.z,c.Out.r,c.Out.g,c.Out.b,e.Float\n"
       "0,0,1,-0,inf,0.5,0.25,nan,1.1920928955078125e-07\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"eval"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result result = run(args);
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, c.out);
  }
}

TEST_F(CliTest, DamagedScenesNameFileLineAndFault) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // after "FILE:"
  } cases[] = {
      {"empty", "", "1: no version line (a scene starts with \"kavrix-scene 1\")"},
      {"version", "# old\nkavrix-scene 2\n",
       "2: unsupported scene version 2 (this host reads version 1)"},
      {"magic", "scene 1\n", "1: expected the version line \"kavrix-scene 1\", found \"scene\""},
      {"directive", "kavrix-scene 1\nfps 24\nnodes a KxMs_SIN\n", "3: unknown directive \"nodes\""},
      {"server", "kavrix-scene 1\nnode a KxMs_NOPE\n",
       "2: no node type \"KxMs_NOPE\"; did you mean \"KxMs_NORM\"?"},
      {"typo", "kavrix-scene 1\nnode a Sinn\n",
       "2: no node type \"Sinn\"; did you mean \"Sin\" or \"Sign\"?"},
      {"shared", "kavrix-scene 1\nnode a Add\n",
       "2: \"Add\" names 2 node types: \"Math/Scalar_/Add\" (KxMs_ADD), \"Math/Vector_/Add\" "
       "(KxMv_ADD)"},
      {"nearnode", "kavrix-scene 1\nnode wave KxMs_SIN\nnode c KxMs_COS\nwav.Out -> c.In\n",
       "4: unknown node \"wav\"; did you mean \"wave\"?"},
      {"nearport", "kavrix-scene 1\nnode s KxMs_SIN\nnode c KxMs_COS\ns.out -> c.In\n",
       "4: node \"s\" has no output \"out\" (outputs: Out); did you mean \"Out\"?"},
      {"duplicate", "kavrix-scene 1\nnode a KxMs_SIN\n\nconst a scalar 1\n",
       "4: duplicate node name \"a\" (first at line 2)"},
      {"badname", "kavrix-scene 1\nnode 1a KxMs_SIN\n",
       "2: bad node name \"1a\" (letters, digits and _, not starting with a digit)"},
      {"number", "kavrix-scene 1\nconst c scalar 1.5x\n", "2: bad number \"1.5x\""},
      {"float", "kavrix-scene 1\nnode s KxMs_SIN\n  block VAL0 float 1e39\n",
       "3: bad number \"1e39\" (a 32-bit float)"},
      {"integer", "kavrix-scene 1\nconst n integer 2147483648\n", "2: bad integer \"2147483648\""},
      {"fps", "kavrix-scene 1\nfps 0\n", "2: the frame rate must be a positive finite number"},
      {"frames", "kavrix-scene 1\nframes 10 2\n", "2: the last frame 2 is before the first 10"},
      {"blockid", "kavrix-scene 1\nnode s KxMs_SIN\nblock VALX float 1\n",
       "3: unknown block id \"VALX\""},
      {"orphan", "kavrix-scene 1\nblock VAL0 float 1\n",
       "2: a block belongs to the module node before it"},
      {"unknownnode", "kavrix-scene 1\nnode s KxMs_SIN\nt.Out -> s.In\n", "3: unknown node \"t\""},
      {"output", "kavrix-scene 1\nnode s KxMs_SIN\nnode t KxMs_COS\ns.Result -> t.In\n",
       "4: node \"s\" has no output \"Result\" (outputs: Out)"},
      {"input", "kavrix-scene 1\nconst c scalar 1\nnode t KxMs_COS\nc.Out -> t.X\n",
       "4: node \"t\" has no input \"X\" (inputs: In)"},
      {"occurrence", "kavrix-scene 1\nconst c scalar 1\nnode t KxMs_ADD\nc.Out -> t.In1#2\n",
       "4: node \"t\" has 1 input named \"In1\", not 2"},
      {"type", "kavrix-scene 1\nconst v vector 1 2 3\nnode s KxMs_SIN\nv.Out -> s.In\n",
       "4: type mismatch: v.Out is vector, s.In is scalar"},
      {"twice",
       "kavrix-scene 1\nconst a scalar 1\nconst b scalar 2\nnode s KxMs_SIN\n"
       "a.Out -> s.In\nb.Out -> s.In\n",
       "6: input s.In is already connected (line 5)"},
      {"cycle",
       "kavrix-scene 1\nnode a KxMs_SIN\nnode b KxMs_COS\nnode c KxMs_EXP\n"
       "a.Out -> b.In\nb.Out -> c.In\nc.Out -> a.In\n",
       "7: this connection closes a cycle: c -> a -> b -> c"},
      {"self", "kavrix-scene 1\nnode a KxMs_SIN\na.Out -> a.In\n",
       "3: this connection closes a cycle: a -> a"},
      {"arrow", "kavrix-scene 1\nnode a KxMs_SIN\na.Out->a.In\n",
       "3: a connection is written \"from.output -> to.input\""},
      {"watch", "kavrix-scene 1\nnode a KxMs_SIN\nwatch a.In\n",
       "3: node \"a\" has no output \"In\" (outputs: Out)"},
      {"spot", "kavrix-scene 1\nspot s extra\n", "2: spot takes a name"},
      {"spotport", "kavrix-scene 1\nspot s\nwatch s.W\n",
       "3: spot \"s\" has no output \"W\" (outputs: Position, Normal, U, V)"},
      {"render", "kavrix-scene 1\nnode a KxMs_SIN\nrender a.Out sphere x\n",
       "3: render takes node.output, then sphere or plane, then frames A:B"},
      {"shape", "kavrix-scene 1\nnode a KxMs_SIN\nrender a.Out cube\n",
       "3: unknown shape \"cube\" (sphere or plane)"},
      {"rendertwice", "kavrix-scene 1\nnode a KxMs_SIN\nrender a.Out\nrender a.Out plane\n",
       "4: render a.Out given twice (first at line 3)"},
      {"renderint", "kavrix-scene 1\nnode a KxT_LGC1\nrender a.Bool\n",
       "3: cannot render a.Bool, an integer (render takes a scalar, vector or colour)"},
      {"nul", std::string("kavrix-scene 1\nnode a\0 KxMs_SIN\n", 32), "2: NUL byte in the text"},
  };
  for (const auto& c : cases) {
    std::string path = write(std::string(c.name) + ".kxs", c.text);
    std::string before = slurp(path);
    for (const char* command : {"eval", "check"}) {
      Result result = run({command, path});
      EXPECT_EQ(result.code, 1) << c.name << " " << command;
      EXPECT_EQ(result.err, path + ":" + c.message + "\n") << c.name << " " << command;
    }
    EXPECT_EQ(slurp(path), before) << c.name;  // a failed run leaves the scene alone
  }
}

// Failures past parsing, each with the file (and line) it comes from, and
// quoted text that cannot upset a terminal.
TEST_F(CliTest, FailuresNameTheUsersFileAndQuoteSafely) {
  const std::string junk = write("junk.so", "not a library\n");
  const std::string longWord(1 << 20, 'x');
  const struct {
    const char* name;
    std::string scene;
    std::vector<std::string> args;  // after the scene, or the whole command line when no scene
    std::string err;                // after "SCENE:", or whole when no scene
  } cases[] = {
      {"cap", "kavrix-scene 1\nframes 0 2000000\nconst c scalar 1\nwatch c.Out\n", {"eval"},
       "2: frame range 0:2000000 is too long (at most 1000000 frames)\n"},
      {"nopanel", "kavrix-scene 1\nnode t KxMs_TIME\n", {"panel", "@", "t", "--save", "out.kxs"},
       " node \"t\" (KxMs_TIME) has no option panel to save\n"},
      {"control", "kavrix-scene 1\n\xc3\xa9no\x01" "de\xff\"a\\ b\n", {"eval"},
       "2: unknown directive \"\xc3\xa9no\\x01" "de\\xFF\\\"a\\\\\"\n"},
      {"long", "kavrix-scene 1\n" + longWord + "\n", {"eval"},
       "2: unknown directive \"" + std::string(hostsim::kQuotedLimit, 'x') + "...\"\n"},
      {"module", "", {"--module", junk, "menu"}, junk + ": not a loadable library: "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    std::string path, expected = c.err;
    if (!c.scene.empty()) {
      path = write(std::string(c.name) + ".kxs", c.scene);
      if (args.size() > 1 && args[1] == "@")
        args[1] = path;
      else
        args.insert(args.begin() + 1, path);
      expected = path + ":" + c.err;
    }
    Result result = run(args, !c.scene.empty());
    EXPECT_EQ(result.code, 1) << c.name;
    if (c.scene.empty()) {
      EXPECT_EQ(result.err.rfind(expected, 0), 0u) << result.err;
      EXPECT_EQ(result.err.find("hostsim-module"), std::string::npos) << result.err;
    } else {
      EXPECT_EQ(result.err, expected) << c.name;
    }
  }
  EXPECT_FALSE(fs::exists(dir_ / "out.kxs"));
}

// Sanitizers reserve more address space than the limit allows.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define KXTEST_NO_MEMORY_LIMIT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(_WIN32)
#define KXTEST_NO_MEMORY_LIMIT 1
#endif
#ifndef KXTEST_NO_MEMORY_LIMIT
TEST_F(CliTest, ASceneTooLargeForMemoryIsSaidAndChangesNothing) {
  std::string text = "kavrix-scene 1\nconst c scalar 0.5\n";
  const int count = 400000;  // well past the limit for every command
  for (int k = 0; k < count; ++k) text.append("node a").append(std::to_string(k)) += " KxMs_ADD\n";
  text += "c.Out -> a0.In1\n";
  for (int k = 1; k < count; ++k) {
    text.append("a").append(std::to_string(k - 1)).append(".Out -> a");
    text.append(std::to_string(k)) += ".In1\n";
  }
  const std::string path = write("large.kxs", text);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"eval", path}, {"panel", path, "a0", "--in-place"}}) {
    Result result = run(args, true, {}, "ulimit -v 150000");
    EXPECT_EQ(result.code, 1) << args[0];
    EXPECT_EQ(result.err, path + ": does not fit in memory; nothing was written\n") << args[0];
  }
  EXPECT_EQ(slurp(path), text);
}
#endif

// The examples of the scene commands in the documentation, run from a folder
// that sees the example scenes, so what they write stays there.
TEST_F(CliTest, DocumentedSceneExamplesGiveWhatTheDocumentationShows) {
  const fs::path source = KAVRIX_SOURCE_DIR;
  const fs::path root = dir_ / "root";
  fs::create_directories(root);
  fs::create_directory_symlink(source / "examples", root / "examples");
  int count = 0;
  for (const char* doc : {"docs/kavrix-host.md", "docs/scene-format.md"}) {
    for (const DocExample& example : docExamples(slurp(source / doc))) {
      // node, doc, panel --png and --version are the node reference's to
      // check, a whole render (which prints its time) the render tests'.
      const std::string& command = example.args.front();
      if (command == "node" || command == "doc" || (command == "render" && !example.prefixOnly) ||
          command.starts_with("--") ||
          std::find(example.args.begin(), example.args.end(), "--png") != example.args.end())
        continue;
      ++count;
      std::string shown = doc;
      for (const auto& arg : example.args) shown += " " + arg;
      // "< FILE" at the end: the file on standard input.
      std::vector<std::string> args = example.args;
      stdinFrom_.clear();
      if (args.size() >= 2 && args[args.size() - 2] == "<") {
        stdinFrom_ = (root / args.back()).string();
        args.resize(args.size() - 2);
      }
      const Result result = run(args, true, root);
      const std::string output = result.out + result.err;
      EXPECT_EQ(example.prefixOnly ? output.substr(0, example.output.size()) : output,
                example.output)
          << shown;
    }
  }
  EXPECT_GT(count, 0);
}

TEST_F(CliTest, UnreadableSceneFiles) {
  const std::string missing = (dir_ / "missing.kxs").string();
  const struct {
    const char* command;
    std::string path;
    std::string err;
  } cases[] = {
      {"eval", missing, missing + ": cannot read: No such file or directory\n"},
      {"check", dir_.string(), dir_.string() + ": cannot read: is a folder\n"},
  };
  for (const auto& c : cases) {
    Result result = run({c.command, c.path});
    EXPECT_EQ(result.code, 1) << c.path;
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(CliTest, EveryExampleSurvivesCheck) {
  for (const auto& entry : fs::directory_iterator(std::string(KAVRIX_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() != ".kxs") continue;
    SCOPED_TRACE(entry.path().string());
    // The text itself reads and writes back to a fixed point.
    std::string error;
    auto scene = hostsim::readSceneFile(entry.path().string(), &error);
    ASSERT_TRUE(scene) << error;
    std::string text = hostsim::writeScene(*scene);
    auto again = hostsim::parseScene(text, "again", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(hostsim::writeScene(*again), text);

    // Through the module, once it can make every node type of the scene.
    auto host = kxtest::openHost();
    bool ready = true;
    for (const auto& node : scene->nodes)
      if (!node.constant && !host->createNode(node.server, &error)) ready = false;
    if (!ready) continue;
    Result result = run({"check", entry.path().string()});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find(": ok: "), std::string::npos) << result.out;
  }
}

// Float bits survive the round trip; what saving adds is noted, not an error.
TEST_F(CliTest, CheckSaysWhatSavingChanges) {
  const struct {
    const char* name;
    const char* text;
    std::string notes;  // before the "ok" line, each after "FILE: ", with -v
    const char* ok;
    const char* summary;  // ending the "ok" line without -v
  } cases[] = {
      {"bits.kxs",
       "kavrix-scene 1\n"
       "node a KxMs_SIN\n  block VAL0 float 0.1\n"
       "node b KxMs_SIN\n  block VAL0 float -0\n"
       "node c KxMs_SIN\n  block val0 float 1e-45\n"
       "node d KxMs_SIN\n  block VAL0 float -inf\n"
       "node e KxMs_SIN\n  block VAL0 float nan(0x7fc00001)\n"
       "node f KxMs_SIN\n  block VAL0 float 3.4028235e+38\n",
       "", "6 nodes", ""},
      {"notes.kxs", "kavrix-scene 1\nnode a KxMs_SIN\n",
       "note: saving changes it: node a: block VAL0 float 0 is new\n", "1 node",
       " (saving changes 1 thing; -v lists it)"},
  };
  const std::string same = ", 0 connections load, save and load back the same";
  std::vector<std::string> scenes;
  std::string lines;
  for (const auto& c : cases) {
    const std::string scene = write(c.name, c.text);
    scenes.push_back(scene);
    lines += scene + ": ok: " + c.ok + same + c.summary + "\n";
    Result result = run({"check", "-v", scene});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out,
              (c.notes.empty() ? "" : scene + ": " + c.notes) + scene + ": ok: " + c.ok + same + "\n");
  }
  // Without -v, one line per scene.
  scenes.insert(scenes.begin(), "check");
  Result result = run(scenes);
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.out, lines);
}

// Node types by menu name, after a byte order mark; saving writes server names.
TEST_F(CliTest, ScenesNameNodeTypesAsTheMenuShowsThem) {
  const std::string scene = write("menu.kxs",
                                  "\xEF\xBB\xBFkavrix-scene 1\n"
                                  "const c scalar 0.5\n"
                                  "node s Sin\n"
                                  "node v Math/Vector_/Add\n"
                                  "node l Kavrix/Math/Vector/Length\n"
                                  "c.Out -> s.In\n"
                                  "v.Out -> l.In\n"
                                  "watch s.Out l.Out\n");
  Result eval = run({"eval", scene, "--format", "csv"});
  EXPECT_EQ(eval.code, 0) << eval.err;
  EXPECT_EQ(eval.out, "frame,time,s.Out,l.Out\n0,0,0.479425538604203,0\n");
  const std::string saved = (dir_ / "saved.kxs").string();
  Result panel = run({"panel", scene, "s", "--save", saved});
  ASSERT_EQ(panel.code, 0) << panel.err;
  const std::string text = slurp(saved);
  for (const char* server : {"node s KxMs_SIN\n", "node v KxMv_ADD\n", "node l KxMv_LEN\n"})
    EXPECT_NE(text.find(server), std::string::npos) << server << " in " << text;
  EXPECT_EQ(text.find("Sin\n"), std::string::npos) << text;
}

TEST_F(CliTest, PanelShowsEditsAndSavesInOnePiece) {
  std::string scene = write("p.kxs",
                            "# two sums\n"
                            "kavrix-scene 1\n"
                            "const c scalar 2\n"
                            "node add KxMs_ADD\n"
                            "c.Out -> add.In1\n"
                            "watch add.Out\n");
  Result shown = run({"panel", scene, "add"});
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_EQ(shown.out.rfind("add (KxMs_ADD)\n", 0), 0u) << shown.out;
  EXPECT_NE(shown.out.find("ghosted"), std::string::npos) << shown.out;  // In1 is connected

  std::string saved = (dir_ / "saved.kxs").string();
  Result edited =
      run({"panel", scene, "add", "--set", "In2=0.5", "--set", "0x8001=7", "--save", saved});
  ASSERT_EQ(edited.code, 0) << edited.err;
  EXPECT_NE(edited.out.find("wrote " + saved), std::string::npos);
  EXPECT_EQ(slurp(saved),
            "# two sums\nkavrix-scene 1\nfps 24\nframes 0 0\n\nconst c scalar 2\n"
            "node add KxMs_ADD\n  block VAL0 float 7\n  block VAL1 float 0.5\n\n"
            "c.Out -> add.In1\n\nwatch add.Out\n");
  Result value = run({"eval", saved, "--format", "csv"});
  EXPECT_EQ(value.out, "frame,time,add.Out\n0,0,2.5\n");

  // In place, and no temporary file left beside it.
  Result inPlace = run({"panel", scene, "add", "--set", "In2=-1", "--in-place"});
  ASSERT_EQ(inPlace.code, 0) << inPlace.err;
  EXPECT_NE(slurp(scene).find("block VAL1 float -1\n"), std::string::npos);
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".p.kxs."), std::string::npos);

  Result bad = run({"panel", scene, "add", "--set", "Nope=1", "--in-place"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err.rfind(scene + ": node \"add\": ", 0), 0u) << bad.err;
  Result none = run({"panel", scene, "ghost"});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.err, scene + ": no node \"ghost\" in the scene\n");
}

TEST_F(CliTest, PlotWritesAPng) {
  std::string png = (dir_ / "wave.png").string();
  Result result = run({"plot", example("scalar-wave.kxs"), "--outputs", "wave.Out,power.Out",
                       "--frames", "0:24", "--out", png});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.out, "wrote " + png + "\n");
  std::string bytes = slurp(png);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");

  Result unknown =
      run({"plot", example("scalar-wave.kxs"), "--outputs", "wave.Nope", "--out", png});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("node \"wave\" has no output \"Nope\" (outputs: Out)"),
            std::string::npos)
      << unknown.err;
}

TEST_F(CliTest, RunWritesValuesAndPlotAndSaysSo) {
  fs::path out = dir_ / "out";
  Result result = run({"run", example("noise-channel.kxs"), "--out", out.string()});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("wrote " + (out / "values.csv").string() + " (24 frames, 4 columns)"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("wrote " + (out / "plot.png").string()), std::string::npos);
  EXPECT_TRUE(fs::exists(out / "plot.png"));
  std::string csv = slurp(out / "values.csv");
  EXPECT_EQ(csv.rfind("frame,time,time.Frame,seconds.Time,noise.Out,mapped.Out\n1,", 0), 0u) << csv;
}

TEST_F(CliTest, PreviewCallsOfTheViewNodes) {
  std::string scene = example("view-nodes.kxs");
  requireNodes(scene);
  if (HasFatalFailure() || IsSkipped()) return;
  Result result = run({"preview", scene, "--frame", "12", "--calls"});
  ASSERT_EQ(result.code, 0) << result.err;
  // The View node: colour, frame, PI and the vector with Time in X.
  EXPECT_EQ(result.out.substr(0, result.out.find("preview scalars")),
            "preview view (KxT_VIEW) at frame 12, 128x80\n"
            "  box 0x01000000 0 0 128 80\n"
            "  text 0x01B0B0B0 0 0 \"255 : 127 : 000\"\n"
            "  text 0x01B0B0B0 0 13 \"12\"\n"
            "  text 0x01B0B0B0 0 26 \"+3.14159\"\n"
            "  text 0x01B0B0B0 0 39 \"+0.500000\"\n"
            "  text 0x01B0B0B0 0 51 \"+1.00000\"\n"
            "  text 0x01B0B0B0 0 63 \"+0.00000\"\n"
            "  line 0x01F02020 0 11 128 11\n"
            "  line 0x01F0F060 0 24 128 24\n"
            "  line 0x012020E0 0 37 128 37\n"
            "  line 0x0120F0A0 0 74 128 74\n");
  for (const char* header : {"preview scalars (KxT_VIEWS)", "preview vectors (KxT_VIEWV)",
                             "preview integers (KxT_VIEWI)"})
    EXPECT_NE(result.out.find(header), std::string::npos) << header;
  EXPECT_NE(result.out.find("  text 0x01B0B0B0 0 13 \"-1\"\n"), std::string::npos);
}

TEST_F(CliTest, PreviewWritesOnePngPerViewNode) {
  std::string scene = example("view-nodes.kxs");
  requireNodes(scene);
  if (HasFatalFailure() || IsSkipped()) return;
  fs::path out = dir_ / "previews";
  Result result = run({"preview", scene, "--out", out.string(), "--size", "160x90"});
  ASSERT_EQ(result.code, 0) << result.err;
  std::string said;
  for (const char* name : {"view", "scalars", "vectors", "integers"}) {
    fs::path png = out / (std::string(name) + ".png");
    said += "wrote " + png.string() + "\n";
    EXPECT_EQ(slurp(png).substr(0, 8), "\x89PNG\r\n\x1a\n") << png;
  }
  EXPECT_EQ(result.out, said);
  Result size = run({"preview", scene, "--calls", "--size", "0x9"});
  EXPECT_EQ(size.code, 2);
}

TEST_F(CliTest, RunTheShowcase) {
  std::string scene = example("showcase.kxs");
  requireNodes(scene);
  if (HasFatalFailure() || IsSkipped()) return;
  fs::path out = dir_ / "showcase";
  Result result = run({"run", scene, "--out", out.string()});
  ASSERT_EQ(result.code, 0) << result.err;
  for (const char* file : {"values.csv", "plot.png", "view-view.png", "view-scalars.png",
                           "view-vectors.png", "view-integers.png"}) {
    EXPECT_TRUE(fs::exists(out / file)) << file;
    EXPECT_NE(result.out.find("wrote " + (out / file).string() + " ("), std::string::npos) << file;
  }
  EXPECT_NE(result.out.find("(preview at frame 48)"), std::string::npos);
}

}  // namespace
