// kavrix-host node, panel --png and doc, run as processes: the examples of
// docs/kavrix-host.md, and the node reference under docs/nodes/ made again.
#include <regex>
#include <set>

#include "tests/cli_test.h"

namespace {

using namespace kxcli;

const fs::path kSource = KAVRIX_SOURCE_DIR;

std::vector<fs::path> filesUnder(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().extension() == extension) files.push_back(fs::relative(entry.path(), dir));
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool isPng(const fs::path& path) {
  return slurp(path).substr(0, 8) == "\x89PNG\r\n\x1a\n";
}

// Width and height from a PNG file's header.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& path) {
  const std::string bytes = slurp(path);
  auto word = [&](size_t at) {
    uint32_t n = 0;
    for (size_t k = 0; k < 4 && at + k < bytes.size(); ++k) n = n << 8 | uint8_t(bytes[at + k]);
    return n;
  };
  return {word(16), word(20)};
}

class NodeReference : public CliTest {
 protected:
  // What a run in the documentation's folder finds beside it.
  fs::path docFolder() {
    fs::path root = dir_ / "doc";
    fs::create_directories(root / "docs" / "nodes");
    fs::create_directory_symlink(kSource / "examples", root / "examples");
    fs::create_directory_symlink(kSource / "docs" / "nodes" / "text",
                                 root / "docs" / "nodes" / "text");
    return root;
  }
  // A copy of the node texts, for changing.
  fs::path texts() {
    fs::path copy = dir_ / "texts";
    fs::copy(kSource / "docs" / "nodes" / "text", copy, fs::copy_options::recursive);
    return copy;
  }
};

TEST_F(NodeReference, DocumentedExamplesGiveWhatTheDocumentationShows) {
  const std::vector<DocExample> examples = docExamples(slurp(kSource / "docs/kavrix-host.md"));
  const fs::path root = docFolder();
  std::set<std::string> commands;
  for (const DocExample& example : examples) {
    // The examples of node, doc and panel --png; the other commands' are others' to check.
    const std::string& command = example.args.front();
    const bool drawsPanel =
        std::find(example.args.begin(), example.args.end(), "--png") != example.args.end();
    if (command != "node" && command != "doc" && !(command == "panel" && drawsPanel)) continue;
    commands.insert(command);
    std::string shown;
    for (const auto& arg : example.args) shown += " " + arg;
    const Result result = run(example.args, true, root);
    const std::string output = result.out + result.err;
    if (example.prefixOnly) {
      EXPECT_EQ(output.substr(0, example.output.size()), example.output) << shown;
    } else {
      EXPECT_EQ(output, example.output) << shown;
    }
    for (size_t k = 0; k + 1 < example.args.size(); ++k) {
      if (example.args[k] == "--png") {
        EXPECT_TRUE(isPng(root / example.args[k + 1])) << shown;
      }
    }
  }
  for (const char* command : {"node", "panel", "doc"}) EXPECT_EQ(commands.count(command), 1u);
}

// The README's picture is the showcase's View node at its last frame, as
// preview draws it, byte for byte.
TEST_F(NodeReference, TheReadmePictureIsWhatPreviewDraws) {
  const fs::path out = dir_ / "preview";
  const Result result =
      run({"preview", (kSource / "examples/showcase.kxs").string(), "--frame", "48", "--out",
           out.string()});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_TRUE(slurp(out / "view.png") == slurp(kSource / "docs/images/showcase-view.png"))
      << "make it again with: build/kavrix-host preview examples/showcase.kxs --frame 48 "
         "--out DIR and copy DIR/view.png to docs/images/showcase-view.png";
}

TEST_F(NodeReference, DocsNodesIsWhatDocMakesAndEveryLinkResolves) {
  const fs::path made = dir_ / "ref", kept = kSource / "docs" / "nodes";
  const Result result = run({"doc", "--out", made.string(), "--text", (kept / "text").string()});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const char* again = "; make it again with: build/kavrix-host doc --out docs/nodes";
  for (const char* extension : {".html", ".css", ".png"}) {
    const std::vector<fs::path> files = filesUnder(made, extension);
    ASSERT_EQ(files, filesUnder(kept, extension)) << extension << " files differ" << again;
    // Pictures too: the host draws them itself with the fonts built into it,
    // the same bytes on every machine.
    for (const fs::path& file : files) {
      EXPECT_TRUE(slurp(made / file) == slurp(kept / file))
          << "docs/nodes/" << file.string() << " is out of date" << again;
    }
  }
  // Every href and src names a file of the reference, and an anchor of it.
  const std::regex reference(R"re((href|src)="([^"]*)")re");
  const std::regex anchor(R"re(id="([^"]*)")re");
  const std::regex escapedTwice("&amp;(amp|lt|gt|quot);");
  for (const fs::path& page : filesUnder(made, ".html")) {
    const std::string html = slurp(made / page);
    EXPECT_FALSE(std::regex_search(html, escapedTwice)) << page << " escapes a text twice";
    for (std::sregex_iterator it(html.begin(), html.end(), reference), end; it != end; ++it) {
      const std::string target = (*it)[2];
      const std::string where = page.string() + ": " + target;
      ASSERT_EQ(target.find(':'), std::string::npos) << where << " leaves the reference";
      ASSERT_FALSE(target.starts_with("/")) << where;
      const size_t hash = target.find('#');
      const fs::path file = target.substr(0, hash);
      const fs::path path = file.empty() ? made / page : made / page.parent_path() / file;
      ASSERT_TRUE(fs::is_regular_file(path)) << where << " leads nowhere";
      if (hash == std::string::npos) continue;
      const std::string id = target.substr(hash + 1), text = slurp(path);
      bool found = false;
      for (std::sregex_iterator a(text.begin(), text.end(), anchor), end; a != end; ++a) {
        found = found || (*a)[1] == id;
      }
      EXPECT_TRUE(found) << where << ": no such anchor";
    }
  }
}

// A count of node types in the documentation's prose is the module's. (The
// examples in code blocks are run and compared by the tests above.) A new
// node type changes the published table, and these counts with it.
TEST_F(NodeReference, DocumentedCountsAreTheModules) {
  const Result menu = run({"menu"});
  ASSERT_EQ(menu.code, 0) << menu.err;
  // One line a node type, indented under its group.
  size_t types = 0;
  std::istringstream entries(menu.out);
  for (std::string line; std::getline(entries, line);) types += line.starts_with("  ") ? 1 : 0;
  ASSERT_GT(types, 0u);
  std::vector<fs::path> documents = {kSource / "README.md"};
  for (const fs::path& dir : {kSource / "docs", kSource / "packaging"}) {
    for (const auto& file : fs::directory_iterator(dir)) {
      const std::string extension = file.path().extension().string();
      if (extension == ".md" || extension == ".in") documents.push_back(file.path());
    }
  }
  const std::regex count(R"re(\b(\d+) node (types|pages)\b)re");
  size_t found = 0;
  for (const fs::path& document : documents) {
    std::istringstream lines(slurp(document));
    bool code = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("```")) code = !code;
      if (code) continue;
      for (std::sregex_iterator it(line.begin(), line.end(), count), end; it != end; ++it) {
        ++found;
        EXPECT_EQ(std::stoul((*it)[1]), types)
            << fs::relative(document, kSource).string() << ": \"" << (*it)[0]
            << "\"; the module has " << types << " node types";
      }
    }
  }
  EXPECT_GT(found, 0u);
}

// The PNG with a private ancillary chunk after its header: other bytes, the
// same pixels.
std::string withExtraChunk(const std::string& png) {
  auto crc32 = [](const std::string& bytes) {
    uint32_t crc = ~0u;
    for (unsigned char c : bytes) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  const std::string body = "kvRxsame pixels";
  const uint32_t length = uint32_t(body.size() - 4), crc = crc32(body);
  std::string chunk;
  for (int shift = 24; shift >= 0; shift -= 8) chunk += char(length >> shift & 0xFF);
  chunk += body;
  for (int shift = 24; shift >= 0; shift -= 8) chunk += char(crc >> shift & 0xFF);
  const size_t afterHeader = 8 + 4 + 4 + 13 + 4;
  return png.substr(0, afterHeader) + chunk + png.substr(afterHeader);
}

TEST_F(NodeReference, MadeAgainItRewritesOnlyWhatChanged) {
  const fs::path text = texts(), made = dir_ / "ref";
  const std::vector<std::string> args = {"doc", "--out", made.string(), "--text", text.string()};
  ASSERT_EQ(run(args).code, 0);
  // Every file dated an hour back; then a text, a picture's pixels and
  // another picture's encoding changed.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(made)) {
    if (!entry.is_regular_file()) continue;
    files.push_back(fs::relative(entry.path(), made));
    fs::last_write_time(entry.path(), old);
  }
  std::ofstream(text / "KxMs_SIN.txt", std::ios::app) << "\nOne paragraph more.\n";
  const std::string cosPanel = slurp(made / "img/KxMs_COS-panel.png");
  fs::copy_file(made / "img/KxMs_DIST-panel.png", made / "img/KxMs_COS-panel.png",
                fs::copy_options::overwrite_existing);
  const std::string encoded = withExtraChunk(slurp(made / "img/KxMs_ABS-panel.png"));
  std::ofstream(made / "img/KxMs_ABS-panel.png", std::ios::binary) << encoded;
  fs::last_write_time(made / "img/KxMs_ABS-panel.png", old);
  fs::last_write_time(made / "img/KxMs_COS-panel.png", old);

  const Result again = run(args);
  ASSERT_EQ(again.code, 0) << again.err;
  std::vector<fs::path> rewritten;
  for (const fs::path& file : files) {
    if (fs::last_write_time(made / file) != old) rewritten.push_back(file);
  }
  EXPECT_EQ(rewritten, (std::vector<fs::path>{"KxMs_SIN.html", "img/KxMs_COS-panel.png"}));
  EXPECT_TRUE(slurp(made / "img/KxMs_ABS-panel.png") == encoded) << "the same pixels rewritten";
  EXPECT_TRUE(slurp(made / "img/KxMs_COS-panel.png") == cosPanel) << "other pixels not drawn again";
  size_t now = 0;
  for (const auto& entry : fs::recursive_directory_iterator(made)) now += entry.is_regular_file();
  EXPECT_EQ(now, files.size()) << "files left beside the reference";
}

TEST_F(NodeReference, TextsAtFaultAreNamedAndNothingIsWritten) {
  const fs::path text = texts();
  fs::remove(text / "KxMs_SIN.txt");
  fs::remove(text / "KxT_VIEW.txt");
  std::ofstream(text / "KxMs_ABS.txt") << "Abs gives the absolute value.\n\nThe `In\ninput.\n";
  const fs::path out = dir_ / "out";
  Result result = run({"doc", "--out", out.string(), "--text", text.string()});
  EXPECT_EQ(result.code, 1);
  // In the order of the server table.
  EXPECT_EQ(result.err, (text / "KxMs_SIN.txt").string() +
                            ": missing: every node type's page takes its text from this file\n" +
                            (text / "KxMs_ABS.txt").string() +
                            ":3: a code span opened with ` does not close\n" +
                            (text / "KxT_VIEW.txt").string() +
                            ": missing: every node type's page takes its text from this file\n");
  EXPECT_FALSE(fs::exists(out));

  // The default text folder is DIR/text; a text of no node type is noted.
  fs::create_directories(out);
  fs::rename(text, out / "text");
  std::ofstream(out / "text" / "KxMs_ABS.txt") << "Abs gives the absolute value.\n";
  fs::copy(kSource / "docs" / "nodes" / "text" / "KxMs_SIN.txt", out / "text" / "KxMs_SIN.txt");
  fs::copy(kSource / "docs" / "nodes" / "text" / "KxT_VIEW.txt", out / "text" / "KxT_VIEW.txt");
  std::ofstream(out / "text" / "KxMs_GONE.txt") << "Gone.\n";
  result = run({"doc", "--out", out.string()});
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.err, (out / "text" / "KxMs_GONE.txt").string() +
                            ": note: names no node type of the module; not used\n");
  EXPECT_TRUE(fs::exists(out / "index.html"));
  EXPECT_EQ(run({"doc"}).code, 2);
}

TEST_F(NodeReference, NodeNamesAndTheirFaults) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* firstLine;  // of standard output, or of standard error on failure
  };
  const Case cases[] = {
      {{"node", "KxMs_SIN"}, 0, "Sin (KxMs_SIN), in the menu as Math/Func_T/Sin"},
      {{"node", "Kavrix/Tool/View/ViewS"}, 0, "ViewS (KxT_VIEWS), in the menu as Tool/View/ViewS"},
      {{"node", "Multi"},
       0,
       "\"Multi\" names 3 node types: \"Math/Scalar_/Multi\" (KxMs_MUL), \"Math/Vector_/Multi\" "
       "(KxMv_MUL), \"Math/Matrix/Multi\" (KxT_MULMat)"},
      {{"node", "Math/Func_C/Sin"},
       1,
       "kavrix-host: no node type \"Math/Func_C/Sin\"; did you mean \"Math/Func_T/Sin\"?"},
      {{"node", "--help"}, 0, "Usage: kavrix-host node NAME"},
      {{"doc", "--help"}, 0, "Usage: kavrix-host doc --out DIR [--text DIR]"},
      {{"node"}, 2, "kavrix-host node: expects one NAME"},
      {{"node", "Sin", "Cos"}, 2, "kavrix-host node: expects one NAME"},
  };
  for (const Case& c : cases) {
    const Result result = run(c.args);
    EXPECT_EQ(result.code, c.code) << c.args.back();
    const std::string& text = c.code == 0 ? result.out : result.err;
    EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine) << c.args.back();
  }
  // Each of several fits is shown whole.
  const std::string multi = run({"node", "Multi"}).out;
  size_t shown = 0;
  for (size_t at = multi.find("\nserver records\n"); at != std::string::npos;
       at = multi.find("\nserver records\n", at + 1)) {
    ++shown;
  }
  EXPECT_EQ(shown, 3u);
}

TEST_F(NodeReference, PanelPicturesGrowWithTheirControls) {
  const std::string scene = write("s.kxs",
                                  "kavrix-scene 1\n"
                                  "node one KxMs_SIN\n"
                                  "node many KxT_LGC2\n"
                                  "node pair KxMs_DIST\n"
                                  "node none KxT_SWCHS\n");
  std::map<std::string, std::pair<uint32_t, uint32_t>> sizes;
  for (const char* node : {"one", "many", "pair"}) {
    const fs::path png = dir_ / (std::string(node) + ".png");
    const Result result = run({"panel", scene, node, "--png", png.string()});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(result.out.ends_with("wrote " + png.string() + "\n")) << result.out;
    ASSERT_TRUE(isPng(png)) << node;
    sizes[node] = pngSize(png);
  }
  EXPECT_GT(sizes["many"].second, sizes["one"].second);
  // Dist's four fields stand in two rows of two, a group line between them:
  // one row (26 pixels) and one line (12) more than Sin's single field.
  EXPECT_EQ(sizes["pair"].second, sizes["one"].second + 26 + 12);

  const Result none = run({"panel", scene, "none", "--png", (dir_ / "none.png").string()});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.err, scene + ": node \"none\" (KxT_SWCHS) has no option panel to draw\n");
  EXPECT_FALSE(fs::exists(dir_ / "none.png"));
}

}  // namespace
