// kavrix-host where things go wrong: standard output that cannot be
// written, outputs that cannot be made, names that are near but wrong, and
// what a failed command leaves behind.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>

#include "tests/cli_test.h"

namespace {

using namespace kxcli;

// Every command that prints, into a full disk: a failure, with the reason.
TEST_F(CliTest, StandardOutputThatCannotBeWrittenIsAFailure) {
  const std::vector<std::vector<std::string>> commands = {
      {"eval", example("showcase.kxs")},
      {"eval", example("showcase.kxs"), "--format", "json"},
      {"menu"},
      {"node", "Sin"},
      {"--help"},
      {"help", "eval"},
      {"eval", "-h"},
      {"preview", example("view-nodes.kxs"), "--calls"},
      {"check", example("logic-switch.kxs")},
      {"panel", example("logic-switch.kxs"), "above"},
  };
  for (const auto& args : commands) {
    const Result result = run(args, true, {}, {}, "/dev/full");
    EXPECT_EQ(result.code, 1) << args[0];
    EXPECT_EQ(result.err, "kavrix-host: standard output: " + std::string(std::strerror(ENOSPC)) +
                              "\n")
        << args[0];
  }
}

// A panel edit takes what a scene's float block takes, and the scene file's
// words for what it refuses; nothing is saved after a refused edit.
TEST_F(CliTest, PanelEditsFollowTheSceneFilesRulesForFloats) {
  const std::string vectors = write("v.kxs", "kavrix-scene 1\nnode v KxMv_ADD\n");
  const std::string logic = example("logic-switch.kxs");
  const struct {
    std::string scene, node, edit;
    std::string err;  // after "SCENE: node "NODE": "; empty when taken
  } cases[] = {
      {logic, "above", "True=1e39", "bad number \"1e39\" (a 32-bit float) for 0x8003 (float)"},
      {logic, "above", "True=-1e39", "bad number \"-1e39\" (a 32-bit float) for 0x8003 (float)"},
      {logic, "above", "True=1e999", "bad number \"1e999\" (a 32-bit float) for 0x8003 (float)"},
      {logic, "above", "True=1e-50", "bad number \"1e-50\" (a 32-bit float) for 0x8003 (float)"},
      {logic, "above", "True=ten", "bad value \"ten\" for 0x8003 (float): expected a number"},
      {logic, "above", "True=3.4028235e+38", ""},
      {logic, "above", "True=1e-45", ""},
      {vectors, "v", "In2=1,2,1e39", "bad number \"1e39\" (a 32-bit float) for 0x8002 (float3)"},
      {vectors, "v", "In2=1,2,3e38", ""},
  };
  const fs::path saved = dir_ / "saved.kxs";
  for (const auto& c : cases) {
    fs::remove(saved);
    const Result result = run({"panel", c.scene, c.node, "--set", c.edit, "--save", saved});
    if (c.err.empty()) {
      EXPECT_EQ(result.code, 0) << c.edit << ": " << result.err;
      EXPECT_TRUE(fs::exists(saved)) << c.edit;
      continue;
    }
    EXPECT_EQ(result.code, 1) << c.edit;
    EXPECT_EQ(result.err, c.scene + ": node \"" + c.node + "\": " + c.err + "\n");
    EXPECT_FALSE(fs::exists(saved)) << c.edit;
  }
}

// Each name on the command line that names nothing offers the nearest that
// does; an empty name offers none.
TEST_F(CliTest, NamesOnTheCommandLineOfferTheNearest) {
  const std::string logic = example("logic-switch.kxs");
  const std::string pattern = example("pattern.kxs");
  const std::string noise = example("noise-channel.kxs");
  const std::string png = (dir_ / "x.png").string();
  const struct {
    std::vector<std::string> args;
    int code;
    std::string line;  // the first line of standard error
  } cases[] = {
      {{"evl"}, 2, "kavrix-host: unknown command \"evl\"; did you mean \"eval\"?"},
      {{"--modul", "x", "menu"}, 2, "kavrix-host: unknown option --modul; did you mean \"--module\"?"},
      {{"eval", logic, "--frmes", "1"}, 2,
       "kavrix-host eval: unknown option --frmes; did you mean \"--frames\"?"},
      {{"eval", logic, "--format", "jsn"}, 2,
       "kavrix-host eval: unknown format \"jsn\" (table, csv or json); did you mean \"json\"?"},
      {{"render", pattern, "colour.Out", "--shape", "spher", "-o", png}, 2,
       "kavrix-host render: unknown shape \"spher\" (sphere or plane); did you mean \"sphere\"?"},
      {{"render", pattern, "band.Out", "-o", png}, 2,
       "kavrix-host render: unknown node \"band\" in \"band.Out\"; did you mean \"bands\"?"},
      {{"render", pattern, "colour.Ot", "-o", png}, 2,
       "kavrix-host render: node \"colour\" has no output \"Ot\" (outputs: Out); did you mean "
       "\"Out\"?"},
      {{"plot", noise, "--outputs", "nois.Out", "-o", png}, 2,
       "kavrix-host plot: unknown node \"nois\" in \"nois.Out\"; did you mean \"noise\"?"},
      {{"panel", logic, "abov"}, 1,
       logic + ": no node \"abov\" in the scene; did you mean \"above\"?"},
      {{"panel", logic, "above", "--set", "Tru=1"}, 1,
       logic + ": node \"above\": no control \"Tru\" on this panel (controls: 0x8001, 0x8002, "
               "0x8010 \"Ope\", 0x8003 \"True\", 0x8004 \"False\"); did you mean \"True\"?"},
      {{"node", "Sinn"}, 1, "kavrix-host: no node type \"Sinn\"; did you mean \"Sin\" or \"Sign\"?"},
      {{"node", ""}, 1, "kavrix-host: no node type \"\" (kavrix-host menu lists them)"},
      {{"help", "evl"}, 2, "kavrix-host: unknown command \"evl\"; did you mean \"eval\"?"},
      {{"panel", logic, "above", "--set", "Ope=A >> B"}, 1,
       logic + ": node \"above\": bad value \"A >> B\" for 0x8010 (iPopChoice): expected an item "
               "or its index; did you mean \"A > B\" or \"A >= B\"?"},
  };
  for (const auto& c : cases) {
    const Result result = run(c.args);
    EXPECT_EQ(result.code, c.code) << c.line;
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.line);
  }
}

// Outputs that cannot be written are refused before the work that would fill
// them, with the system's reason; pictures are PNG files whatever the name.
TEST_F(CliTest, OutputsAreCheckedBeforeAnyWork) {
  const std::string pattern = example("pattern.kxs");
  const std::string missing = (dir_ / "nodir" / "x.png").string();
  const std::string file = write("file.txt", "a file\n");
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      // The largest render there is: refused at once, with no summary line.
      {{"render", pattern, "colour.Out", "--size", "16384", "--aa", "16", "--out", missing}, 1,
       missing + ": cannot write: no folder \"" + (dir_ / "nodir").string() + "\"\n"},
      {{"plot", pattern, "--outputs", "bands.Out", "--frames", "0:1000000", "-o", "/proc/x.png"},
       1, "/proc/x.png: cannot write: " + std::string(std::strerror(ENOENT)) + "\n"},
      {{"panel", example("logic-switch.kxs"), "above", "--png", dir_.string()}, 1,
       dir_.string() + ": cannot write: is a folder\n"},
      {{"run", pattern, "--out", file + "/out"}, 1,
       file + "/out: cannot write: \"" + file + "\" is not a folder\n"},
      {{"render", pattern, "colour.Out", "--out", "pattern.jpg"}, 2,
       "kavrix-host render: \"pattern.jpg\" names a jpg file; the tool writes PNG pictures (name "
       "it .png)\nTry 'kavrix-host render --help'.\n"},
  };
  for (const auto& c : cases) {
    const Result result = run(c.args);
    EXPECT_EQ(result.code, c.code) << c.args[0];
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(fs::exists(dir_ / "nodir"));
}

// A command that fails, or writes nothing, leaves its output folder as it
// found it: nothing made, nothing added.
TEST_F(CliTest, AFailedCommandLeavesNothingBehind) {
  // Nothing to draw: no folder.
  const fs::path previews = dir_ / "prev";
  const Result none = run({"preview", example("scalar-wave.kxs"), "--out", previews.string()});
  EXPECT_EQ(none.code, 0) << none.err;
  EXPECT_EQ(none.err,
            example("scalar-wave.kxs") + ": note: the scene has no View node; nothing was written\n");
  EXPECT_FALSE(fs::exists(previews));

  // A reference without its texts: the folders made for it go again.
  const Result doc = run({"doc", "--out", (dir_ / "ref" / "nodes").string(), "--text",
                          (dir_ / "no-texts").string()});
  EXPECT_EQ(doc.code, 1);
  EXPECT_FALSE(fs::exists(dir_ / "ref"));

  // The chart cannot take its place: the values written before it go again,
  // and what was in the folder stays.
  const fs::path out = dir_ / "out";
  fs::create_directories(out / "plot.png");
  std::ofstream(out / "notes.txt") << "mine\n";
  const Result run1 = run({"run", example("noise-channel.kxs"), "--out", out.string()});
  EXPECT_EQ(run1.code, 1);
  EXPECT_NE(run1.err.find((out / "plot.png").string() + ": cannot write: "), std::string::npos)
      << run1.err;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(out)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"notes.txt", "plot.png"}));
}

// A scene of "-" is standard input, named so in its messages.
TEST_F(CliTest, ASceneFromStandardInput) {
  stdinFrom_ = write("bad.kxs", "kavrix-scene 1\nconst c scalar 2\nwatch c.Ot\n");
  const Result bad = run({"eval", "-"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err,
            "standard input:3: constant \"c\" has no output \"Ot\" (outputs: Out); did you mean "
            "\"Out\"?\n");
  stdinFrom_ = write("good.kxs", "kavrix-scene 1\nconst c scalar 2\nwatch c.Out\n");
  const Result good = run({"eval", "-", "--format", "json", "-o", "-"});
  EXPECT_EQ(good.code, 0) << good.err;
  EXPECT_EQ(good.out.rfind("{\n  \"fps\": 24,\n", 0), 0u) << good.out;
  stdinFrom_.clear();
}

TEST_F(CliTest, CountsAreSaidInTheRightNumber) {
  const std::string one = write("one.kxs", "kavrix-scene 1\nnode a KxMs_SIN\n");
  const Result check = run({"check", one});
  EXPECT_EQ(check.out, one + ": ok: 1 node, 0 connections load, save and load back the same "
                             "(saving changes 1 thing; -v lists it)\n");
  const std::string single = write("single.kxs", "kavrix-scene 1\nconst c scalar 1\nwatch c.Out\n");
  const Result runOne = run({"run", single, "--out", (dir_ / "o").string()});
  EXPECT_NE(runOne.out.find("values.csv (1 frame, 1 column)"), std::string::npos) << runOne.out;
  EXPECT_NE(runOne.out.find("(1 output over frames 0 to 0)"), std::string::npos) << runOne.out;
}

// The errors docs/scene-format.md shows, each made by a small scene.
TEST_F(CliTest, TheSceneFormatsErrorsAreWhatTheToolSays) {
  const std::map<std::string, std::string> scenes = {
      {"scene.kxs:3: no node type \"KxMs_SINE\"; did you mean \"KxMs_SIN\"?",
       "kavrix-scene 1\nfps 24\nnode wave KxMs_SINE\n"},
      {"scene.kxs:4: node \"wave\" has no output \"Result\" (outputs: Out)",
       "kavrix-scene 1\nnode wave KxMs_SIN\nnode c KxMs_COS\nwave.Result -> c.In\n"},
      {"scene.kxs:4: type mismatch: v.Out is vector, wave.In is scalar",
       "kavrix-scene 1\nconst v vector 1 2 3\nnode wave KxMs_SIN\nv.Out -> wave.In\n"},
      {"scene.kxs:6: input wave.In is already connected (line 5)",
       "kavrix-scene 1\nconst a scalar 1\nconst b scalar 2\nnode wave KxMs_SIN\n"
       "a.Out -> wave.In\nb.Out -> wave.In\n"},
      {"scene.kxs:7: this connection closes a cycle: c -> a -> b -> c",
       "kavrix-scene 1\nnode a KxMs_SIN\nnode b KxMs_COS\nnode c KxMs_EXP\n"
       "a.Out -> b.In\nb.Out -> c.In\nc.Out -> a.In\n"},
      {"scene.kxs:3: duplicate node name \"wave\" (first at line 2)",
       "kavrix-scene 1\nnode wave KxMs_SIN\nconst wave scalar 1\n"},
      {"scene.kxs:2: bad number \"1.5x\"", "kavrix-scene 1\nconst c scalar 1.5x\n"},
      {"scene.kxs:3: bad number \"1e39\" (a 32-bit float)",
       "kavrix-scene 1\nnode wave KxMs_SIN\n  block VAL0 float 1e39\n"},
      {"scene.kxs:1: unsupported scene version 2 (this host reads version 1)", "kavrix-scene 2\n"},
      {"scene.kxs:3: cannot render time.Frame, an integer (render takes a scalar, vector or "
       "colour)",
       "kavrix-scene 1\nnode time KxMs_TIME\nrender time.Frame\n"},
      {"scene.kxs:3: unknown shape \"cube\" (sphere or plane)",
       "kavrix-scene 1\nnode wave KxMs_SIN\nrender wave.Out cube\n"},
  };
  const std::string doc = slurp(fs::path(KAVRIX_SOURCE_DIR) / "docs/scene-format.md");
  const size_t section = doc.find("\n## Errors\n");
  ASSERT_NE(section, std::string::npos);
  const size_t open = doc.find("```\n", section) + 4;
  std::istringstream block(doc.substr(open, doc.find("```", open) - open));
  int shown = 0;
  for (std::string line; std::getline(block, line); ++shown) {
    const auto scene = scenes.find(line);
    if (scene == scenes.end()) {
      ADD_FAILURE() << "no scene makes the documented error " << line;
      continue;
    }
    write("scene.kxs", scene->second);
    const Result result = run({"check", "scene.kxs"}, true, dir_);
    EXPECT_EQ(result.code, 1) << line;
    EXPECT_EQ(result.err, line + "\n");
  }
  EXPECT_EQ(shown, int(scenes.size()));
}

// Runs the tool with standard error on a terminal; what the terminal got.
std::string onTerminal(const std::vector<std::string>& args, double* seconds) {
  std::vector<std::string> words = {KAVRIX_HOST_TOOL, "--module", KAVRIX_MODULE_PATH};
  words.insert(words.end(), args.begin(), args.end());
  int terminal = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);  // only standard error stays on the terminal
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  std::string seen;
  char buffer[4096];
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) seen.append(buffer, size_t(n));
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(terminal);
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return seen;
}

// The bar is redrawn about ten times a second, however fast the frames go.
TEST_F(CliTest, ProgressRedrawsOnATimer) {
  // A million frames through a chain of Sin nodes: about a second, long
  // enough for the bar to show.
  std::string text = "kavrix-scene 1\nframes 1 1000000\nconst c scalar 1\n";
  const int chain = 12;
  for (int k = 0; k < chain; ++k) text += "node s" + std::to_string(k) + " KxMs_SIN\n";
  text += "c.Out -> s0.In\n";
  for (int k = 1; k < chain; ++k)
    text += "s" + std::to_string(k - 1) + ".Out -> s" + std::to_string(k) + ".In\n";
  const std::string scene = write("long.kxs", text + "watch s11.Out\n");
  double seconds = 0;
  const std::string seen = onTerminal({"eval", scene, "--format", "csv"}, &seconds);
  size_t redraws = 0;
  for (size_t at = seen.find("\r["); at != std::string::npos; at = seen.find("\r[", at + 1))
    ++redraws;
  // At most one per tenth of a second of the run, and one more for the start.
  EXPECT_LE(redraws, size_t(seconds * 10) + 2) << seconds << " s";
  if (seconds > 1.0) {
    EXPECT_GE(redraws, 1u);
  }
}

// A sequence longer than a second shows a bar, taken away before the summary.
TEST_F(CliTest, ASequencesProgressGoesBeforeItsSummary) {
  double seconds = 0;
  const std::string seen =
      onTerminal({"render", example("ripple.kxs"), "shade.Out", "--frames", "0:47", "--size", "384",
                  "--threads", "1", "-o", (dir_ / "r.####.png").string()},
                 &seconds);
  const size_t summary = seen.find("shade.Out on the sphere, frames 0 to 47: ");
  ASSERT_NE(summary, std::string::npos) << seen;
  EXPECT_TRUE(summary == 0 || seen[summary - 1] == '\r' || seen[summary - 1] == '\n')
      << "the bar is left before the summary: " << seen.substr(0, summary);
  if (seconds > 1.5) {
    EXPECT_NE(seen.find("\r["), std::string::npos) << seconds << " s without a bar";
  }
  EXPECT_TRUE(fs::exists(dir_ / "r.0047.png"));
}

}  // namespace
