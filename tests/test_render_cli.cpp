// kavrix-host render and the render lines of run, as a process.
#include "tests/cli_test.h"

namespace {

using namespace kxcli;

const char* const kLogScene =
    "kavrix-scene 1\n"
    "spot s\n"
    "node x KxT_VtXYZ\n"
    "node l KxMs_LOG\n"
    "node n KxT_LGC1\n"
    "s.Position -> x.Vec\n"
    "x.X -> l.In\n"
    "x.X -> n.A1\n";

// Nothing is written on a bad command line, not even the default file.
TEST_F(CliTest, RenderRefusesBadArgumentsAndWritesNothing) {
  const std::string scene = write("log.kxs", kLogScene);
  const std::string out = (dir_ / "out.png").string();
  const struct {
    std::vector<std::string> args;  // after "render SCENE"
    std::string message;            // after "kavrix-host render: "
  } cases[] = {
      {{}, "expects SCENE and NODE.OUTPUT"},
      {{"nope.Out"}, "unknown node \"nope\" in \"nope.Out\""},
      {{"l.Nope"}, "node \"l\" has no output \"Nope\" (outputs: Out)"},
      {{"l"}, "bad output \"l\" (expected node.output)"},
      {{"n.Bool"}, "cannot render n.Bool, an integer (render takes a scalar, vector or colour)"},
      {{"l.Out", "--shape", "cube"}, "unknown shape \"cube\" (sphere or plane)"},
      {{"l.Out", "--size", "0"}, "bad size \"0\" (a whole number from 1 to 16384)"},
      {{"l.Out", "--size", "16385"}, "bad size \"16385\" (a whole number from 1 to 16384)"},
      {{"l.Out", "--size", "2x"}, "bad size \"2x\" (a whole number from 1 to 16384)"},
      {{"l.Out", "--threads", "0"}, "bad thread count \"0\" (1 to 256)"},
      {{"l.Out", "--threads", "257"}, "bad thread count \"257\" (1 to 256)"},
      {{"l.Out", "--aa", "0"}, "bad --aa \"0\" (1 to 16 samples a side)"},
      {{"l.Out", "--aa", "17"}, "bad --aa \"17\" (1 to 16 samples a side)"},
      {{"l.Out", "--range", "1", "0"}, "bad range \"1 0\" (two finite numbers, LO below HI)"},
      {{"l.Out", "--range", "nan", "1"}, "bad range \"nan 1\" (two finite numbers, LO below HI)"},
      {{"l.Out", "--range", "-1e308", "1e308"},
       "bad range \"-1e308 1e308\" (two finite numbers, LO below HI)"},
      {{"l.Out", "--range", "0", "--aa", "2"}, "option --range needs 2 values"},
      {{"l.Out", "--frame", "x"}, "bad frame \"x\""},
      {{"l.Out", "--bogus"}, "unknown option --bogus"},
      {{"l.Out", "--frames", "0:3"},
       "--frames 0:3 writes a picture a frame: give --out a run of # for the frame number "
       "(NAME.####.png)"},
      {{"l.Out", "--frames", "3:1"}, "bad frame range \"3:1\" (expected A:B with A <= B)"},
      {{"l.Out", "--frame", "1", "--frames", "1:2"}, "give --frame F or --frames A:B, not both"},
  };
  for (const auto& c : cases) {
    for (bool named : {true, false}) {
      std::vector<std::string> args = {"render", scene};
      args.insert(args.end(), c.args.begin(), c.args.end());
      if (named) args.insert(args.end(), {"--out", out});
      Result result = run(args, true, dir_);
      EXPECT_EQ(result.code, 2) << c.message;
      EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "kavrix-host render: " + c.message);
      EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(fs::exists(out)) << c.message;
    EXPECT_FALSE(fs::exists(dir_ / "render.png")) << c.message;
  }
  Result missing = run({"render", (dir_ / "none.kxs").string(), "l.Out", "--out", out});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err,
            (dir_ / "none.kxs").string() + ": cannot read: No such file or directory\n");
  EXPECT_FALSE(fs::exists(out));
}

// The summary counts NaN and infinite samples and gives the finite range:
// log(x) on the plane at x = -2/3, 0 and 2/3.
TEST_F(CliTest, RenderSaysWhatItSaw) {
  const std::string scene = write("log.kxs", kLogScene);
  const std::string out = (dir_ / "log.png").string();
  Result result = run({"render", scene, "l.Out", "--shape", "plane", "--size", "3", "--threads",
                       "2", "--range", "-1", "0", "--out", out});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.out, "wrote " + out + " (3x3)\n");
  const std::string head =
      "l.Out on the plane: 9 samples, 3 NaN, 3 infinite, values -0.405465 to -0.405465, ";
  EXPECT_EQ(result.err.substr(0, head.size()), head);
  EXPECT_NE(result.err.find(" s on 1 thread\n"), std::string::npos) << result.err;  // one tile
  EXPECT_EQ(slurp(out).substr(1, 3), "PNG");
}

// 1, 2, 8 or 15 threads: the same file, byte for byte.
TEST_F(CliTest, RenderWritesTheSameBytesOnAnyThreadCount) {
  std::string first;
  for (const char* threads : {"1", "2", "8", "15"}) {
    const std::string out = (dir_ / (std::string("t") + threads + ".png")).string();
    Result result = run({"render", example("pattern.kxs"), "colour.Out", "--size", "200", "--aa",
                         "2", "--threads", threads, "--out", out});
    ASSERT_EQ(result.code, 0) << result.err;
    const std::string png = slurp(out);
    if (first.empty()) {
      first = png;
      EXPECT_GT(first.size(), 1000u);
    } else {
      EXPECT_TRUE(png == first) << threads << " threads";
    }
  }
}

// A scene whose picture changes with the frame: U plus the time.
const char* const kTimeScene =
    "kavrix-scene 1\n"
    "frames 0 24\n"
    "spot s\n"
    "node t KxMs_TIME\n"
    "node a KxMs_ADD\n"
    "s.U -> a.In1\n"
    "t.Time -> a.In2\n";

// One picture a frame, named by the run of #, each the picture of that
// frame; a failed frame keeps the ones before it and says how many.
TEST_F(CliTest, RenderWritesFrameSequences) {
  const std::string scene = write("time.kxs", kTimeScene);
  const auto name = [&](const char* file) { return (dir_ / file).string(); };
  const struct {
    std::string frames, pattern;
    std::vector<std::string> files;
  } cases[] = {
      {"-1:1", "p.##.png", {"p.-01.png", "p.00.png", "p.01.png"}},
      {"99:101", "q.#.png", {"q.99.png", "q.100.png", "q.101.png"}},
      {"7", "single.png", {"single.png"}},
      {"7", "s.####.png", {"s.0007.png"}},
  };
  for (const auto& c : cases) {
    const Result result = run({"render", scene, "a.Out", "--size", "8", "--frames", c.frames,
                               "--out", name(c.pattern.c_str())});
    ASSERT_EQ(result.code, 0) << result.err;
    const std::string span = c.files.size() == 1 ? "" : " to " + name(c.files.back().c_str());
    const std::string count = c.files.size() == 1 ? "" : std::to_string(c.files.size()) + " frames, ";
    EXPECT_EQ(result.out, "wrote " + name(c.files.front().c_str()) + span + " (" + count + "8x8)\n");
    for (const auto& file : c.files) EXPECT_TRUE(fs::exists(dir_ / file)) << file;
  }
  // The frame's picture, as a render of that frame draws it.
  ASSERT_EQ(run({"render", scene, "a.Out", "--size", "8", "--frame", "1", "--out",
                 name("alone.png")})
                .code,
            0);
  EXPECT_TRUE(slurp(dir_ / "p.01.png") == slurp(dir_ / "alone.png"));
  EXPECT_FALSE(slurp(dir_ / "p.00.png") == slurp(dir_ / "alone.png"));

  fs::create_directory(dir_ / "r.0002.png");
  const Result failed =
      run({"render", scene, "a.Out", "--size", "8", "--frames", "0:3", "--out", name("r.####.png")});
  EXPECT_EQ(failed.code, 1);
  const std::string head = scene + ": frame 2: " + name("r.0002.png") + ": cannot write: ";
  EXPECT_EQ(failed.err.substr(0, head.size()), head) << failed.err;
  EXPECT_NE(failed.err.find(" (2 frames written before it)\n"), std::string::npos) << failed.err;
  EXPECT_TRUE(fs::exists(dir_ / "r.0000.png"));
  EXPECT_TRUE(fs::exists(dir_ / "r.0001.png"));
  EXPECT_FALSE(fs::exists(dir_ / "r.0003.png"));
}

// Notes where a render may not show what was meant: no spot node (every
// sample the same), a frame outside the scene's.
TEST_F(CliTest, RenderNotesFlatScenesAndFramesOutside) {
  const std::string flat = write("flat.kxs", "kavrix-scene 1\nconst c scalar 0.5\nnode s KxMs_SIN\n"
                                             "c.Out -> s.In\n");
  const std::string timed = write("time.kxs", kTimeScene);
  const struct {
    std::vector<std::string> args;
    std::string notes;
  } cases[] = {
      {{"render", flat, "s.Out"},
       flat + ": note: the scene has no spot node, so nothing it computes depends on the surface "
              "and the picture is flat\n"},
      {{"render", timed, "a.Out", "--frame", "30"},
       timed + ": note: frame 30 lies outside the scene's frames 0 to 24\n"},
      {{"render", timed, "a.Out", "--frame", "24"}, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--size", "4", "--out", (dir_ / "n.png").string()});
    const Result result = run(args);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err.substr(0, c.notes.size()), c.notes);
    EXPECT_EQ(result.err.find("note:", c.notes.size()), std::string::npos) << result.err;
  }
}

// A render line with frames gives run a sequence.
TEST_F(CliTest, RunRendersTheFramesOfARenderLine) {
  const std::string scene = write("time.kxs", std::string(kTimeScene) + "render a.Out plane 2:4\n");
  const fs::path out = dir_ / "out";
  const Result result = run({"run", scene, "--out", out.string(), "--frames", "0:1"});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("wrote " + (out / "render-a-Out.0002.png").string() + " to " +
                            (out / "render-a-Out.0004.png").string() +
                            " (render of frames 2 to 4)\n"),
            std::string::npos)
      << result.out;
  for (const char* file : {"render-a-Out.0002.png", "render-a-Out.0003.png", "render-a-Out.0004.png"})
    EXPECT_TRUE(fs::exists(out / file)) << file;
  // The line reads back as written.
  const Result check = run({"check", scene});
  EXPECT_EQ(check.code, 0) << check.err;
}

// run draws each render line as render draws it, beside its other files.
TEST_F(CliTest, RunWritesAPictureForEachRenderLine) {
  const fs::path out = dir_ / "out";
  Result result = run({"run", example("pattern.kxs"), "--out", out.string()});
  ASSERT_EQ(result.code, 0) << result.err;
  const fs::path picture = out / "render-colour-Out.png";
  EXPECT_NE(result.out.find("wrote " + picture.string()), std::string::npos) << result.out;
  const std::string alone = (dir_ / "alone.png").string();
  ASSERT_EQ(run({"render", example("pattern.kxs"), "colour.Out", "--out", alone}).code, 0);
  EXPECT_TRUE(slurp(picture) == slurp(alone));
}

// The picture the documentation and the README show is what the documented
// command draws; after a change that moves a pixel, run that command and
// commit the picture.
TEST_F(CliTest, ThePictureShownIsWhatRenderDraws) {
  const std::string command = "render examples/pattern.kxs colour.Out --aa 2 --out pattern.png";
  EXPECT_NE(slurp(std::string(KAVRIX_SOURCE_DIR) + "/docs/kavrix-host.md")
                .find("$ build/kavrix-host " + command + "\n"),
            std::string::npos);
  const std::string out = (dir_ / "pattern.png").string();
  Result result = run({"render", example("pattern.kxs"), "colour.Out", "--aa", "2", "--out", out});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.err.rfind("colour.Out on the sphere: 205892 samples, 0 NaN, 0 infinite, "
                             "values 0.15 to 0.949995, ",
                             0),
            0u)
      << result.err;
  EXPECT_TRUE(slurp(out) == slurp(std::string(KAVRIX_SOURCE_DIR) + "/docs/images/pattern.png"))
      << "make it again with: build/kavrix-host " << command
      << " and copy it to docs/images/pattern.png";
}

}  // namespace
