// kavrix-host selftest, as a process: the module passes it, a module with a
// wrong Sin fails it, and a check that cannot run says why and exits 3.
#include <regex>

#include "tests/catalogue.h"
#include "tests/cli_test.h"

namespace {

using namespace kxcli;

std::string storedData() {
  return slurp(std::string(KAVRIX_SOURCE_DIR) + "/hostsim/selftest/kavrix-selftest.txt");
}

// The search runs backwards, so the last fingerprint line in the data counts. The marker
// "\nfingerprint " is 13 characters long, which is why the 16 digits start at at + 13. Data
// without such a line gives "", which fails the size check in the passing test.
std::string storedFingerprint() {
  const std::string data = storedData();
  const size_t at = data.rfind("\nfingerprint ");
  return at == std::string::npos ? "" : data.substr(at + 13, 16);
}

// Trailing newlines are skipped first: in "a\nb\n\n" end is 2, the newline before it is at 1, so
// the substring starts at 2 with length 1 and gives "b". Text that is empty or holds only newlines
// gives "", and a single line is taken from position 0.
std::string lastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The same fingerprint as the stored one, in the text and in JSON, on one
// thread and on several.
TEST_F(CliTest, SelftestPassesWithTheStoredFingerprint) {
  const std::string fingerprint = storedFingerprint();
  // With an empty fingerprint the searches below would look for the wrong text, so the test stops
  // here.
  ASSERT_EQ(fingerprint.size(), 16u);
  // One thread and then five must end in the same line, so the result may not depend on how the
  // work is divided.
  for (const char* threads : {"1", "5"}) {
    Result result = run({"selftest", "--threads", threads});
    EXPECT_EQ(result.code, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    // regex_match has to cover the whole line, so extra text before or after the summary fails as
    // well. The number of cases is left open, the number of node types is not.
    const std::regex last("selftest: " + std::to_string(kxtest::kNodeTypeCount) +
                          " node types, [0-9]+ cases, 0 differ: this machine computes "
                          "the bits of Kavrix " KAVRIX_VERSION " \\(fingerprint " +
                          fingerprint + "\\)");
    EXPECT_TRUE(std::regex_match(lastLine(result.out), last)) << result.out;
    // The leading newline ties these texts to the start of a line, so a match in the middle of
    // another line does not count.
    for (const char* line :
         {"\nprocessor: FMA ", "\nthreads: ", "\nscalar nodes: ", "\nvector nodes: ",
          "\nmatrix nodes: ", "\ntool nodes: ", "\npreviews: 4 node types, ",
          "\nmathematics: 16 functions, ", "\nrender: 2 pictures, 2 cases, 0 differ\n"})
      EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
  }
  // The documentation shows the release's fingerprint.
  EXPECT_NE(slurp(std::string(KAVRIX_SOURCE_DIR) + "/docs/kavrix-host.md")
                .find("(fingerprint " + fingerprint + ")"),
            std::string::npos)
      << "docs/kavrix-host.md: show the selftest's output with fingerprint " << fingerprint;
  Result json = run({"selftest", "--json", "--threads", "2"});
  EXPECT_EQ(json.code, 0) << json.err;
  EXPECT_NE(json.out.find("\"passed\": true"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"fingerprint\": \"" + fingerprint + "\""), std::string::npos);
  // The JSON document must stand alone on standard output: it opens with the first character and
  // its closing brace is the last line.
  EXPECT_EQ(json.out.front(), '{');
  EXPECT_EQ(lastLine(json.out), "}");
}

#ifdef TAMPERED_SIN_MODULE_PATH
TEST_F(CliTest, SelftestFailsAModuleWhoseSinIsOneUnitOff) {
  Result result = run({"selftest", "--module", TAMPERED_SIN_MODULE_PATH, "--threads", "2"}, false);
  // Exit code 1 means the check ran and found differences; 2 stands for bad usage and 3 for a
  // check that could not run.
  EXPECT_EQ(result.code, 1) << result.out << result.err;
  EXPECT_NE(result.out.find("\n  Sin (KxMs_SIN) output Out, In="), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("this machine does not compute the bits of Kavrix"), std::string::npos);
  // A failing run must not print the stored fingerprint, or a search for it in the output would
  // take the failure for a pass.
  EXPECT_EQ(result.out.find("fingerprint " + storedFingerprint()), std::string::npos);
  // The Sin node and its mathematics cases, no other family.
  for (const char* family : {"scalar nodes", "mathematics"})
    EXPECT_TRUE(std::regex_search(
        result.out, std::regex(std::string("\n") + family + ": [^\n]*, [1-9][0-9]* differ\n")))
        << family << "\n"
        << result.out;
  // [^\n]* cannot leave the family's own line, so a "0 differ" printed for another family does not
  // satisfy the pattern.
  for (const char* family : {"vector nodes", "tool nodes", "previews"})
    EXPECT_TRUE(std::regex_search(result.out,
                                  std::regex(std::string("\n") + family + ": [^\n]*, 0 differ\n")))
        << family << "\n"
        << result.out;
  Result json = run({"selftest", "--module", TAMPERED_SIN_MODULE_PATH, "--json"}, false);
  EXPECT_EQ(json.code, 1);
  EXPECT_NE(json.out.find("\"what\": \"Sin (KxMs_SIN) output Out\""), std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"passed\": false"), std::string::npos);
}
#endif

// Damaged or foreign data, and modules that do not load: exit 3, the file
// and what is wrong named.
TEST_F(CliTest, SelftestThatCannotRunSaysWhyAndExits3) {
  const std::string data = storedData();
  // Changes the first occurrence only. If the text is not found, the expectation fails and names
  // it, and the data comes back unchanged, so a change in the data's layout shows up here first.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = data;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  const size_t firstCase = data.find("\ncase ");
  std::string flipped = data;
  // The separator is three characters long, so + 4 reaches the second character after it. The line
  // must stay readable, because the expected complaint is about the fingerprint and not about the
  // line.
  flipped[data.find(" = ", firstCase) + 4] ^= 1;  // a result digit: 0<->1, 2<->3, ...
  const struct {
    std::string name, text;
    std::string message;  // after "kavrix-host selftest: FILE:"
  } files[] = {
      {"empty.txt", "", "empty, not a selftest data file"},
      {"scene.txt", "kavrix-scene 1\n", "1: not a selftest data file"},
      {"format.txt", replaced("kavrix-selftest 1\n", "kavrix-selftest 2\n"),
       "1: data format 2, but this tool reads format 1"},
      {"version.txt", replaced("module Kavrix " KAVRIX_VERSION, "module Kavrix 0.9.0"),
       " made for Kavrix 0.9.0, but the module is Kavrix " KAVRIX_VERSION},
      {"cut.txt", data.substr(0, data.find('\n', data.size() / 2) + 1),
       ": the file ends before its last line"},
      {"edited.txt", flipped, " its results do not give its fingerprint"},
      {"bad-line.txt", replaced("\nout Out:s\ncase ", "\nout Out:s\ncase 0 "),
       ": a case of KxMs_ACOS needs 1 input value, not 2"},
      {"unknown.txt", replaced("\nmath ", "\nmath gamma 0 = 0\nmath "),
       ": unknown mathematics function \"gamma\""},
  };
  // In cut.txt the text ends just after the first newline from the middle on, so its remaining
  // lines are whole and only the missing end is wrong. In bad-line.txt the inserted 0 gives a
  // one-input case two inputs.
  for (const auto& f : files) {
    const std::string path = write(f.name, f.text);
    Result result = run({"selftest", "--data", path});
    EXPECT_EQ(result.code, 3) << f.name << "\n" << result.out << result.err;
    EXPECT_EQ(result.out, "") << f.name;
    EXPECT_TRUE(result.err.starts_with("kavrix-host selftest: " + path + ":")) << result.err;
    EXPECT_NE(result.err.find(f.message), std::string::npos) << f.name << ": " << result.err;
  }
  // A dashboard gets the error as its document.
  Result json = run({"selftest", "--json", "--data", write("empty.txt", "")});
  EXPECT_EQ(json.code, 3);
  // The whole document is compared: the error is the same text as on standard error, but without
  // the "kavrix-host selftest: " prefix.
  EXPECT_EQ(json.out, "{\n  \"passed\": false,\n  \"error\": \"" + (dir_ / "empty.txt").string() +
                          ": empty, not a selftest data file\"\n}\n");
  Result missing = run({"selftest", "--data", (dir_ / "none.txt").string()});
  EXPECT_EQ(missing.code, 3);
  EXPECT_NE(missing.err.find("none.txt: no selftest data there"), std::string::npos) << missing.err;

  // A file that carries the version text but is no module; a file that is none.
  const std::string fake =
      write("kavrix.so", std::string("not a library: Kavrix " KAVRIX_VERSION) + '\0');
  const std::string nowhere = (dir_ / "nowhere.so").string();
  // The expectation covers only the prefix and the module's path, and leaves the wording of the
  // reason open.
  for (const std::string& module : {fake, nowhere, std::string(FIXTURE_TEXT_PATH)}) {
    Result result = run({"selftest", "--module", module}, false);
    EXPECT_EQ(result.code, 3) << module << result.out;
    EXPECT_TRUE(result.err.starts_with("kavrix-host selftest: " + module)) << result.err;
  }
}

TEST_F(CliTest, SelftestRefusesBadUsage) {
  // The first element spells out its type because a nested brace list gives the loop nothing to
  // deduce from. The offending word comes last in each list, so args.back() names the failing
  // case.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"selftest", "--threads", "0"},
        {"selftest", "--threads", "x"},
        {"selftest", "--threads", "257"},
        {"selftest", "scene.kxs"},
        {"selftest", "--bogus"}}) {
    Result result = run(args);
    EXPECT_EQ(result.code, 2) << args.back();
    EXPECT_TRUE(result.err.starts_with("kavrix-host selftest: ")) << result.err;
  }
}

}  // namespace
