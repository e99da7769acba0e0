// The subcommands, their options and their help texts.
#include "hostsim/tool/cli.h"

namespace cli {

int runMenu(const std::string& exe, const Args& args);
int runNode(const std::string& exe, const Args& args);
int runDoc(const std::string& exe, const Args& args);
int runEval(const std::string& exe, const Args& args);
int runPreview(const std::string& exe, const Args& args);
int runPanel(const std::string& exe, const Args& args);
int runPlot(const std::string& exe, const Args& args);
int runCheck(const std::string& exe, const Args& args);
int runRun(const std::string& exe, const Args& args);
int runRender(const std::string& exe, const Args& args);
int runSelftest(const std::string& exe, const Args& args);

namespace {

const std::vector<Command> kCommands = {
    {"menu",
     "list the node menu: groups, user names and server names",
     "Usage: kavrix-host menu [--module PATH]\n"
     "\n"
     "Lists the module's node types as the node editor's menu shows them: each\n"
     "group, and in it every node's user name and server name, read from the\n"
     "module's server table.\n",
     {},
     runMenu},
    {"node",
     "show one node type: names, ports, defaults, panel and saved blocks",
     "Usage: kavrix-host node NAME\n"
     "\n"
     "Makes a node of the type on the host and shows what the module made: its\n"
     "user name, server name and menu group, both server records, its inputs\n"
     "with their types and the defaults its panel holds, its outputs with what a\n"
     "new node delivers, its option panel's controls (which input ghosts each,\n"
     "which block saves it) and the blocks a new node saves.\n"
     "\n"
     "NAME is a server name (KxMs_SIN), a user name (Sin) or a user name under\n"
     "its menu group (Math/Vector_/Add). A name that fits several node types\n"
     "shows them all; an unknown name gets the nearest spellings.\n",
     {},
     runNode},
    {"doc",
     "write the node reference as HTML pages with panel and preview pictures",
     "Usage: kavrix-host doc --out DIR [--text DIR]\n"
     "\n"
     "Makes every node type on the host and writes the node reference into DIR:\n"
     "index.html (the node types by menu group), one page SERVER.html per node\n"
     "type, style.css, and in DIR/img the option panels' pictures and the View\n"
     "nodes' previews drawn from example scenes. Each page takes its text from\n"
     "SERVER.txt in the text folder; a missing text is an error naming it.\n"
     "\n"
     "  -o, --out DIR  the folder to write into (made when missing)\n"
     "  --text DIR     the hand-written texts (default: DIR/text)\n",
     {{"--out", true, false, 1, "-o"}, {"--text", true}},
     runDoc},
    {"eval",
     "evaluate a scene's watched outputs over its frames",
     "Usage: kavrix-host eval SCENE [--frames A:B] [--format table|csv|json] [--outputs LIST]\n"
     "                        [--digits N] [--out FILE]\n"
     "\n"
     "Evaluates the scene's watched outputs (or those of --outputs) at every frame\n"
     "of its range (or of --frames A:B), moving the host's time from frame to\n"
     "frame, and prints one row per frame: the frame, the time in seconds and each\n"
     "output. Vectors and colours take three columns. A dash (empty in CSV, null in\n"
     "JSON) means the node delivered nothing. SCENE - reads the scene from\n"
     "standard input.\n"
     "\n"
     "  --frames A:B     the frames to evaluate, first and last included\n"
     "  --format FORMAT  table (aligned columns, the default), csv or json\n"
     "  --outputs LIST   comma-separated node.output names (default: the watched ones)\n"
     "  --digits N       significant digits in the table, 1 to 17 (default: the\n"
     "                   shortest exact text); CSV and JSON are always exact\n"
     "  -o, --out FILE   write the values to FILE (- or none: standard output)\n",
     {{"--frames", true},
      {"--format", true},
      {"--outputs", true},
      {"--digits", true},
      {"--out", true, false, 1, "-o"}},
     runEval},
    {"preview",
     "draw every View node's preview at a frame",
     "Usage: kavrix-host preview SCENE [--frame N] (--out DIR | --calls) [--size WxH]\n"
     "\n"
     "Moves the host to frame N (default: the scene's first frame) and asks every\n"
     "View node for its preview.\n"
     "\n"
     "  --frame N   the frame\n"
     "  -o, --out DIR  write one PNG file per View node, DIR/NODE.png\n"
     "  --calls     print the drawing calls instead\n"
     "  --size WxH  the preview area in pixels (default 128x80)\n",
     {{"--frame", true}, {"--out", true, false, 1, "-o"}, {"--calls", false}, {"--size", true}},
     runPreview},
    {"panel",
     "show a node's option panel; edit it and save the scene",
     "Usage: kavrix-host panel SCENE NODE [--set CONTROL=VALUE]... [--save FILE | --in-place]\n"
     "                         [--png FILE]\n"
     "\n"
     "Opens the option panel of the scene's node NODE and prints its controls with\n"
     "their values; a control whose input is connected is shown ghosted.\n"
     "\n"
     "  --set CONTROL=VALUE  edit a control, named by its label or its id (0x8001);\n"
     "                       a vector is written x,y,z, a choice by its number or\n"
     "                       its item text; may be repeated\n"
     "  --save FILE          write the edited scene to FILE\n"
     "  --in-place           write it over SCENE\n"
     "  --png FILE           draw the panel, after the edits, as a PNG picture\n",
     {{"--set", true, true}, {"--save", true}, {"--in-place", false}, {"--png", true}},
     runPanel},
    {"plot",
     "draw chosen outputs over frames as a PNG line chart",
     "Usage: kavrix-host plot SCENE --out FILE.png [--outputs a.Out,b.X] [--frames A:B]\n"
     "                        [--title TEXT]\n"
     "\n"
     "Evaluates the outputs at every frame and draws them as lines against the\n"
     "frame number, with axes, labels and a legend. Vector and colour outputs give\n"
     "one line per component.\n"
     "\n"
     "  --outputs LIST  comma-separated node.output names (default: the watched ones)\n"
     "  --frames A:B    the frames (default: the scene's range)\n"
     "  -o, --out FILE  the PNG file to write\n"
     "  --title TEXT    a title above the chart (default: the scene's file name)\n",
     {{"--outputs", true}, {"--frames", true}, {"--out", true, false, 1, "-o"}, {"--title", true}},
     runPlot},
    {"render",
     "shade one output over a sphere or a plane into a PNG file",
     "Usage: kavrix-host render SCENE NODE.OUTPUT [--shape sphere|plane] [--size N]\n"
     "                          [--frame F | --frames A:B] [--out FILE] [--threads N]\n"
     "                          [--aa K] [--range LO HI]\n"
     "\n"
     "Evaluates the output once per sample over a surface, as the host's renderer\n"
     "would, and writes the picture. The scene's spot nodes give each sample's\n"
     "Position, Normal, U and V. A scalar is drawn grey, a vector or colour as RGB;\n"
     "a pixel with a NaN sample is magenta. A summary goes to standard error.\n"
     "\n"
     "  --shape SHAPE   sphere (the unit sphere seen along -Z, the default) or plane\n"
     "                  (the square [-1,1]^2 at z = 0)\n"
     "  --size N        width and height in pixels, 1 to 16384 (default 256)\n"
     "  --frame F       the scene time (default: the scene's first frame)\n"
     "  --frames A:B    a picture for each frame from A to B, named by the run of #\n"
     "                  in --out, the frame padded with zeros (NAME.####.png)\n"
     "  -o, --out FILE  the PNG file to write (default render.png)\n"
     "  --threads N     threads to render with, 1 to 256 (default: every core)\n"
     "  --aa K          K x K samples a pixel, averaged, 1 to 16 (default 1)\n"
     "  --range LO HI   the values drawn from black to full colour (default 0 1);\n"
     "                  values outside clamp\n",
     {{"--shape", true},
      {"--size", true},
      {"--frame", true},
      {"--frames", true},
      {"--out", true, false, 1, "-o"},
      {"--threads", true},
      {"--aa", true},
      {"--range", true, false, 2}},
     runRender},
    {"check",
     "load, save and load again; report any difference",
     "Usage: kavrix-host check SCENE... [-v]\n"
     "\n"
     "Loads each scene, saves every node through the module's save callback, loads\n"
     "the saved text on a fresh host and saves it again. Prints one line per scene\n"
     "that survives; reports where the second save differs from the first (errors).\n"
     "Exits 1 when the two saves of any scene differ.\n"
     "\n"
     "  -v, --verbose  also say where the saved scene differs from the file (notes)\n",
     {{"-v", false}, {"--verbose", false}},
     runCheck},
    {"run",
     "evaluate, write previews and a plot into a folder",
     "Usage: kavrix-host run SCENE --out DIR [--frames A:B] [--digits N]\n"
     "\n"
     "Evaluates the watched outputs over the frames and prints them, then writes\n"
     "into DIR: values.csv, the preview of every View node at the last frame\n"
     "(view-NODE.png), a picture of every rendered output at the last frame\n"
     "(render-NODE-OUTPUT.png, or one a frame for a render line with frames) and a\n"
     "line chart of the watched scalar and integer outputs (plot.png). Says what it\n"
     "wrote.\n"
     "\n"
     "  -o, --out DIR  the folder to write into (made when missing)\n"
     "  --frames A:B   the frames (default: the scene's range)\n"
     "  --digits N     significant digits in the printed table, 1 to 17\n",
     {{"--out", true, false, 1, "-o"}, {"--frames", true}, {"--digits", true}},
     runRun},
    {"selftest",
     "check that this machine computes the release's bits",
     "Usage: kavrix-host selftest [--module FILE] [--threads N] [--json] [--data FILE]\n"
     "\n"
     "Loads the module through its descriptor, as the host does, and checks bit for\n"
     "bit against the stored results shipped beside the tool: every node type's\n"
     "outputs on a table of inputs, the View nodes' preview texts, the mathematics\n"
     "functions' correctly rounded cases, and a render of a pattern scene on the\n"
     "plane and on the sphere. Every case runs on worker threads in every\n"
     "floating-point state (flush-to-zero, denormals-are-zero, each rounding\n"
     "direction; on Windows both x87 precisions). Prints a line per family of\n"
     "checks and, when all pass, the fingerprint of the results.\n"
     "\n"
     "  --module FILE  the module to check (default: the one beside the tool)\n"
     "  --threads N    worker threads, 1 to 256 (default: every core)\n"
     "  --json         the same report as one JSON document\n"
     "  --data FILE    the stored results (default: kavrix-selftest.txt beside the tool)\n"
     "\n"
     "Exit status: 0 all pass, 1 a difference, 2 bad usage, 3 the check could not run\n"
     "(the module does not load, or the data is missing, damaged or for another version).\n",
     {{"--threads", true}, {"--json", false}, {"--data", true}},
     runSelftest},
};

}  // namespace

const std::vector<Command>& commands() {
  return kCommands;
}

}  // namespace cli
