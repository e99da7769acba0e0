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
     "Linux only: the Windows tool has no Cairo to draw the pictures.\n"
     "\n"
     "  --out DIR   the folder to write into (made when missing)\n"
     "  --text DIR  the hand-written texts (default: DIR/text)\n",
     {{"--out", true, false, 1, "-o"}, {"--text", true}},
     runDoc},
    {"eval",
     "evaluate a scene's watched outputs over its frames",
     "Usage: kavrix-host eval SCENE [--frames A:B] [--format table|csv|json]\n"
     "\n"
     "Evaluates the scene's watched outputs at every frame of its range (or of\n"
     "--frames A:B), moving the host's time from frame to frame, and prints one\n"
     "row per frame: the frame, the time in seconds and each output. Vectors and\n"
     "colours take three columns. A dash (empty in CSV, null in JSON) means the\n"
     "node delivered nothing.\n"
     "\n"
     "  --frames A:B     the frames to evaluate, first and last included\n"
     "  --format FORMAT  table (aligned columns, the default), csv or json\n",
     {{"--frames", true}, {"--format", true}},
     runEval},
    {"preview",
     "draw every View node's preview at a frame",
     "Usage: kavrix-host preview SCENE [--frame N] (--out DIR | --calls) [--size WxH]\n"
     "\n"
     "Moves the host to frame N (default: the scene's first frame) and asks every\n"
     "View node for its preview.\n"
     "\n"
     "  --frame N   the frame\n"
     "  --out DIR   write one PNG file per View node, DIR/NODE.png\n"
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
     "  --png FILE           draw the panel, after the edits, as a PNG picture\n"
     "                       (not in the Windows tool, which has no Cairo)\n",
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
     "  --out FILE      the PNG file to write\n"
     "  --title TEXT    a title above the chart (default: the scene's file name)\n",
     {{"--outputs", true}, {"--frames", true}, {"--out", true, false, 1, "-o"}, {"--title", true}},
     runPlot},
    {"render",
     "shade one output over a sphere or a plane into a PNG file",
     "Usage: kavrix-host render SCENE NODE.OUTPUT [--shape sphere|plane] [--size N]\n"
     "                          [--frame F] [--out FILE] [--threads N] [--aa K]\n"
     "                          [--range LO HI]\n"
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
     "  --out FILE      the PNG file to write (default render.png)\n"
     "  --threads N     threads to render with, 1 to 256 (default: every core)\n"
     "  --aa K          K x K samples a pixel, averaged, 1 to 16 (default 1)\n"
     "  --range LO HI   the values drawn from black to full colour (default 0 1);\n"
     "                  values outside clamp\n",
     {{"--shape", true},
      {"--size", true},
      {"--frame", true},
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
     "Usage: kavrix-host run SCENE --out DIR [--frames A:B]\n"
     "\n"
     "Evaluates the watched outputs over the frames and prints them, then writes\n"
     "into DIR: values.csv, the preview of every View node at the last frame\n"
     "(view-NODE.png), a picture of every rendered output at the last frame\n"
     "(render-NODE-OUTPUT.png) and a line chart of the watched scalar and integer\n"
     "outputs (plot.png). Says what it wrote.\n"
     "\n"
     "  --out DIR     the folder to write into (made when missing)\n"
     "  --frames A:B  the frames (default: the scene's range)\n",
     {{"--out", true, false, 1, "-o"}, {"--frames", true}},
     runRun},
};

}  // namespace

const std::vector<Command>& commands() {
  return kCommands;
}

}  // namespace cli
