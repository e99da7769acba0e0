// The reference's HTML: one page per node type, the index and the style.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "hostsim/common/text.h"
#include "hostsim/graph/node_names.h"
#include "hostsim/reference/node_text.h"
#include "hostsim/reference/reference.h"
#include "hostsim/reference/unchanged.h"
#include "hostsim/scene/scene.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStyle = R"(/* The Kavrix node reference: plain pages, no scripts. */
body {
  font-family: "DejaVu Sans", Verdana, sans-serif;
  max-width: 58em;
  margin: 1.5em auto 3em;
  padding: 0 1.2em;
  color: #1e1e1e;
  background: #fcfcfb;
  line-height: 1.45;
}
nav { font-size: 0.9em; color: #555; }
nav a { color: #2a5d9f; }
h1 { margin: 0.4em 0 0.3em; }
h1 .server, td.server { font-family: "DejaVu Sans Mono", monospace; }
h1 .server { font-size: 0.55em; font-weight: normal; color: #555; margin-left: 0.6em; }
h2 { margin-top: 1.6em; border-bottom: 1px solid #d4d4d4; padding-bottom: 0.15em; }
p.summary { font-size: 1.08em; }
code, pre { font-family: "DejaVu Sans Mono", monospace; font-size: 0.9em; }
code { background: #edf0f3; padding: 0 0.25em; border-radius: 3px; }
pre { background: #edf0f3; padding: 0.6em 0.9em; overflow-x: auto; line-height: 1.3; }
table { border-collapse: collapse; margin: 0.6em 0 1em; }
th, td { border: 1px solid #c9c9c9; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
th { background: #e7eaee; font-weight: 600; }
td.none, span.none { color: #777; font-style: italic; }
figure { display: inline-block; margin: 0.4em 1.5em 1em 0; vertical-align: top; }
figure img { border: 1px solid #8a8a8a; display: block; }
img.preview { width: 256px; height: 160px; image-rendering: pixelated; }
figcaption { font-size: 0.88em; color: #444; margin-top: 0.3em; max-width: 22em; }
ul.groups { columns: 2; }
table.index { width: 100%; }
footer { margin-top: 3em; padding-top: 0.5em; border-top: 1px solid #d4d4d4; font-size: 0.85em; color: #666; }
)";

std::string esc(std::string_view text) {
  return escapeHtml(text);
}

// Group headings' anchors: "Kavrix/Math/Scalar_" is "math-scalar_".
std::string groupAnchor(const std::string& group) {
  std::string_view name = group;
  if (name.starts_with(kMenuRoot)) name.remove_prefix(kMenuRoot.size());
  std::string anchor;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    anchor += std::isalnum(u) ? char(std::tolower(u)) : c == '_' ? '_' : '-';
  }
  return anchor.empty() ? "kavrix" : anchor;
}

std::string groupOf(const ServerInfo& server) {
  return server.group.empty() ? "(no group)" : server.group;
}

std::string pageOf(const ServerInfo& server) {
  return server.name + ".html";
}

std::string head(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         esc(title) + "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n";
}

std::string row(const std::vector<std::string>& cells, const char* tag = "td") {
  std::string out = "<tr>";
  for (const std::string& cell : cells) {
    out.append("<").append(tag).append(">").append(cell).append("</").append(tag).append(">");
  }
  return out + "</tr>\n";
}

std::string table(const std::vector<std::string>& headings, const std::string& rows,
                  const char* opening = "<table>") {
  return opening + ("\n" + row(headings, "th")) + rows + "</table>\n";
}

std::string none(const std::string& text) {
  return "<span class=\"none\">" + esc(text) + "</span>";
}

std::string code(const std::string& text) {
  return "<code>" + esc(text) + "</code>";
}

std::string typeCell(int32_t type) {
  return esc(typeName(type)) + " (" + std::to_string(type) + ")";
}

std::string label(const std::string& text) {
  return text.empty() ? none("none") : "\"" + esc(readableLabel(text)) + "\"";
}

std::string inputsSection(const NodeTypeInfo& info) {
  std::string out = "<h2 id=\"inputs\">Inputs</h2>\n";
  if (info.inputs.empty()) return out + "<p>None.</p>\n";
  bool anyDefault = false;
  for (const InputInfo& input : info.inputs) anyDefault = anyDefault || input.control.has_value();
  std::string rows;
  for (size_t k = 0; k < info.inputs.size(); ++k) {
    const InputInfo& input = info.inputs[k];
    std::vector<std::string> cells{code(portName(info.inputs, k)), typeCell(input.type)};
    if (anyDefault && input.control) {
      cells.push_back(code(shownValue(*input.defaultValue)));
      cells.push_back(code(hexWord(info.controls[*input.control].view.id, 4)));
    } else if (anyDefault) {
      cells.push_back(none("not on the panel"));
      cells.push_back(none("none"));
    }
    rows += row(cells);
  }
  if (!anyDefault) {
    return out +
           "<p>No panel control holds a default for them; the text above says what an "
           "unconnected input gives.</p>\n" +
           table({"Input", "Type"}, rows);
  }
  return out +
         "<p>While an input is not connected the node uses its default; the option panel "
         "edits the defaults it shows.</p>\n" +
         table({"Input", "Type", "Default of a new node", "Panel control"}, rows);
}

std::string outputsSection(const NodeTypeInfo& info) {
  std::string out = "<h2 id=\"outputs\">Outputs</h2>\n";
  if (info.outputs.empty()) return out + "<p>None.</p>\n";
  std::string rows;
  for (const OutputInfo& output : info.outputs) {
    rows += row({code(output.name), typeCell(output.type),
                 output.value ? code(shownValue(*output.value)) : none("nothing")});
  }
  return out + table({"Output", "Type", "A new node, nothing connected, gives"}, rows);
}

std::string controlValue(const PanelControlView& view) {
  if (!view.value) return none("ghosted");
  std::string text = code(shownValue(*view.value));
  const int32_t index = view.value->i;
  if (!view.choices.empty() && index >= 0 && size_t(index) < view.choices.size()) {
    text += " \"" + esc(view.choices[size_t(index)]) + "\"";
  }
  return text;
}

// As HTML: the item labels escaped.
std::string controlNotes(const PanelControlView& view) {
  std::vector<std::string> notes;
  if (!view.choices.empty()) {
    std::string items = "items";
    for (size_t k = 0; k < view.choices.size(); ++k) {
      items += (k == 0 ? " " : ", ") + std::to_string(k) + " \"" + esc(view.choices[k]) + "\"";
    }
    notes.push_back(items);
  }
  if (view.inputDefault) notes.push_back("an input's default");
  if (view.beside) notes.push_back("beside the next control");
  if (view.groupEnd) notes.push_back("ends a group");
  if (view.noEffect) notes.push_back("marked as having no effect");
  std::string out;
  for (const std::string& note : notes) out += (out.empty() ? "" : "; ") + note;
  return out;
}

std::string panelSection(const NodeTypeInfo& info) {
  std::string out = "<h2 id=\"panel\">Option panel</h2>\n";
  if (!info.hasPanel) {
    return out + "<p>None: the node type's \"NodeInterface\" server hands over no panel.</p>\n";
  }
  out += "<figure><img src=\"" + panelPicture(info) + "\" alt=\"The option panel of " +
         esc(info.handler->userName) +
         "\"><figcaption>The panel of a new node.</figcaption></figure>\n";
  std::string rows;
  for (const ControlInfo& control : info.controls) {
    const PanelControlView& view = control.view;
    std::string ghosted;
    for (size_t k = 0; k < control.watched.size(); ++k) {
      ghosted += (k == 0 ? "" : " or ") + code(portName(info.inputs, control.watched[k]));
    }
    std::string saved;
    for (uint32_t id : control.saved) saved += (saved.empty() ? "" : ", ") + code(blockIdText(id));
    rows += row({code(hexWord(view.id, 4)), label(view.label), esc(view.cls), esc(view.dataType),
                 controlValue(view), ghosted.empty() ? none("never") : ghosted,
                 saved.empty() ? none("not saved") : saved, controlNotes(view)});
  }
  return out + table({"ID", "Label", "Control", "Data", "New node", "Ghosted while connected",
                      "Saved in", "Notes"},
                     rows);
}

std::string previewSection(const NodeTypeInfo& info, const PreviewExample& example) {
  std::string switches;
  for (size_t k = 0; k < example.switches.size(); ++k) {
    switches += std::string(k == 0                             ? ""
                            : k + 1 == example.switches.size() ? " and "
                                                               : ", ") +
                "\"" + esc(example.switches[k]) + "\"";
  }
  const std::string& user = esc(info.handler->userName);
  return "<h2 id=\"preview\">Preview</h2>\n<p>The node draws the values on its inputs in its "
         "preview area. The pictures show the preview, " +
         std::to_string(kReferencePreviewWidth) + " × " + std::to_string(kReferencePreviewHeight) +
         " pixels drawn twice as large, of the node <code>view</code> in this scene (see "
         "<code>kavrix-host preview</code>):</p>\n<pre>" +
         esc(example.scene) + "</pre>\n<figure><img class=\"preview\" src=\"" + example.plain +
         "\" alt=\"The preview of " + user +
         "\"><figcaption>The switches off, as a new node has them.</figcaption></figure>\n"
         "<figure><img class=\"preview\" src=\"" +
         example.switched + "\" alt=\"The preview of " + user +
         " with its switches on\"><figcaption>With " + switches + " on.</figcaption></figure>\n";
}

std::string savedSection(const NodeTypeInfo& info) {
  std::string out = "<h2 id=\"saved\">Saved with the scene</h2>\n";
  if (info.saved.empty()) return out + "<p>Nothing: the node saves no block.</p>\n";
  std::string rows;
  for (const Block& block : info.saved) {
    const size_t count = block.ints ? block.intValues.size() : block.floats.size();
    rows += row({code(blockIdText(block.id)), code(block.token),
                 std::to_string(count) + (block.ints ? " 32-bit integer" : " 32-bit float") +
                     (count == 1 ? "" : "s"),
                 code("block " + blockText(block))});
  }
  return out +
         "<p>The blocks a new node's save writes, in order, and how a scene file writes "
         "them.</p>\n" +
         table({"Block", "Token", "Numbers", "In a scene file"}, rows);
}

std::string recordsSection(const NodeTypeInfo& info) {
  std::string rows;
  for (const ServerInfo* server : {info.handler, info.interface}) {
    if (server == nullptr) continue;
    std::string tags;
    for (const auto& [tagCode, text] : server->tags) {
      const char* meaning = tagCode == KX_TAG_USER_NAME ? " (user name)"
                            : tagCode == KX_TAG_GROUP   ? " (menu group)"
                                                        : "";
      tags += (tags.empty() ? "" : "<br>") + code(hexWord(tagCode, 5)) + meaning + " \"" +
              esc(text) + "\"";
    }
    rows += row({std::to_string(server->position + 1), "\"" + esc(server->className) + "\"",
                 code(server->name), tags.empty() ? none("none") : tags});
  }
  return "<h2 id=\"records\">Server records</h2>\n<p>The records of the module's server table "
         "for this node type: its \"NodeHandler\" record makes the node, its \"NodeInterface\" "
         "record its option panel.</p>\n" +
         table({"Position", "Class", "Server name", "Tags"}, rows);
}

std::string namesakes(const NodeTypeInfo& info, const std::vector<NodeTypeInfo>& all) {
  std::string links;
  for (const NodeTypeInfo& other : all) {
    if (other.handler == info.handler || other.handler->userName != info.handler->userName) {
      continue;
    }
    links += std::string(links.empty() ? "" : ", ") + "<a href=\"" + pageOf(*other.handler) +
             "\">" + esc(menuName(*other.handler)) + "</a>";
  }
  return links.empty()
             ? ""
             : "<p>Also named \"" + esc(info.handler->userName) + "\": " + links + ".</p>\n";
}

std::string behaviourSection(const NodeTypeInfo& info, const BehaviourPlot& plot) {
  const std::string user = esc(info.handler->userName);
  return "<h2 id=\"behaviour\">Behaviour</h2>\n<figure><img src=\"" + plot.picture +
         "\" alt=\"A plot of the output of " + user + " against its input " + esc(plot.input) +
         "\"><figcaption>The output against " + code(plot.input) +
         (plot.caption.empty() ? ", the other inputs as a new node has them."
                               : ". " + esc(plot.caption)) +
         " Drawn by <code>kavrix-host doc</code> from the node itself.</figcaption></figure>\n";
}

std::string nodePage(const NodeTypeInfo& info, const NodeText& text, const PreviewExample* example,
                     const BehaviourPlot* plot, const std::vector<NodeTypeInfo>& all) {
  const ServerInfo& server = *info.handler;
  std::string out = head(server.userName + " (" + server.name + ") - Kavrix node reference");
  out += "<nav><a href=\"index.html\">Kavrix nodes</a> › <a href=\"index.html#" +
         groupAnchor(groupOf(server)) + "\">" + esc(groupOf(server)) + "</a></nav>\n";
  out += "<h1>" + esc(server.userName) + " <span class=\"server\">" + esc(server.name) +
         "</span></h1>\n";
  out += "<p class=\"summary\">" + text.summary + "</p>\n" + text.body;
  out += "<p>In the node menu: \"" + esc(groupOf(server)) + "\", as \"" + esc(server.userName) +
         "\"; on the command line and in scene files also " + code(menuName(server)) + " or " +
         code(server.name) + ".</p>\n" + namesakes(info, all);
  if (plot != nullptr) out += behaviourSection(info, *plot);
  out += inputsSection(info) + outputsSection(info) + panelSection(info);
  if (example != nullptr) out += previewSection(info, *example);
  out += savedSection(info) + recordsSection(info);
  out +=
      "<footer>Made by <code>kavrix-host doc</code> from the module itself; the text above "
      "the tables from <code>text/" +
      esc(server.name) + ".txt</code>.</footer>\n</body>\n</html>\n";
  return out;
}

std::string indexPage(const std::vector<NodeTypeInfo>& all, const std::vector<NodeText>& texts) {
  std::map<std::string, std::vector<size_t>> groups;  // in menu order
  size_t panels = 0;
  for (size_t k = 0; k < all.size(); ++k) {
    groups[groupOf(*all[k].handler)].push_back(k);
    if (all[k].hasPanel) ++panels;
  }
  std::string out = head("Kavrix node reference");
  out += "<h1>Kavrix node reference</h1>\n<p>The " + std::to_string(all.size()) +
         " node types the Kavrix module adds to the node editor, in " +
         std::to_string(groups.size()) + " menu groups; " + std::to_string(panels) +
         " of them have an option panel. Every page is made by <code>kavrix-host doc</code> "
         "from the module itself: the names and server records, the inputs and outputs with "
         "their types and defaults, the option panel and what the node saves with the "
         "scene.</p>\n<ul class=\"groups\">\n";
  for (const auto& [group, members] : groups) {
    out += "<li><a href=\"#" + groupAnchor(group) + "\">" + esc(group) + "</a> (" +
           std::to_string(members.size()) + ")</li>\n";
  }
  out += "</ul>\n";
  for (const auto& [group, members] : groups) {
    out += "<h2 id=\"" + groupAnchor(group) + "\">" + esc(group) + "</h2>\n";
    std::string rows;
    for (size_t k : members) {
      const ServerInfo& server = *all[k].handler;
      rows += row({"<a href=\"" + pageOf(server) + "\">" + esc(server.userName) + "</a>",
                   code(server.name), all[k].hasPanel ? "yes" : none("no"), texts[k].summary});
    }
    out += table({"Node", "Server name", "Panel", "What it does"}, rows, "<table class=\"index\">");
  }
  return out +
         "<footer>Made by <code>kavrix-host doc</code> from the module itself.</footer>\n"
         "</body>\n</html>\n";
}

bool writeFile(const std::string& dir, const std::string& name, const std::string& text,
               std::string* error) {
  return writeIfChanged((fs::path(dir) / name).string(), text, error);
}

// Every node type's text, or an error naming each file at fault.
bool readTexts(const std::vector<NodeTypeInfo>& all, const ReferenceOptions& options,
               std::vector<NodeText>* texts, ReferenceReport* report, std::string* error) {
  std::string problems;
  for (const NodeTypeInfo& info : all) {
    NodeText text;
    std::string why;
    const std::string path = (fs::path(options.textDir) / (info.handler->name + ".txt")).string();
    if (!readNodeText(path, &text, &why)) problems += (problems.empty() ? "" : "\n") + why;
    texts->push_back(std::move(text));
  }
  if (!problems.empty()) {
    *error = problems;
    return false;
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(options.textDir, ec)) {
    const fs::path& file = entry.path();
    if (file.extension() != ".txt" || file.stem() == "README") continue;
    bool used = false;
    for (const NodeTypeInfo& info : all) used = used || file.stem() == info.handler->name;
    if (!used) report->unusedTexts.push_back(file.string());
  }
  std::sort(report->unusedTexts.begin(), report->unusedTexts.end());
  return true;
}

}  // namespace

bool writeReference(Host& host, const ReferenceOptions& options, ReferenceReport* report,
                    std::string* error) {
  *report = ReferenceReport{};
  std::vector<NodeTypeInfo> all;
  for (const ServerInfo& server : host.servers()) {
    if (server.className != "NodeHandler") continue;
    all.emplace_back();
    if (!describeNodeType(host, server, &all.back(), error)) return false;
  }
  std::vector<NodeText> texts;
  if (!readTexts(all, options, &texts, report, error)) return false;

  std::error_code ec;
  fs::create_directories(fs::path(options.outDir) / "img", ec);
  if (ec) {
    *error = options.outDir + ": cannot make the folder: " + ec.message();
    return false;
  }
  for (size_t k = 0; k < all.size(); ++k) {
    const NodeTypeInfo& info = all[k];
    PreviewExample example;
    if (info.hasPanel) {
      if (!writePanelPicture(info, options.outDir, error)) return false;
      ++report->panelPictures;
    }
    if (info.ownPreview) {
      if (!writePreviewPictures(host, info, options.outDir, &example, error)) return false;
      report->previewPictures += 2;
    }
    BehaviourPlot plot;
    const bool plotted = hasBehaviourPlot(info);
    if (plotted) {
      if (!writeBehaviourPlot(host, info, options.outDir, &plot, error)) return false;
      ++report->behaviourPlots;
    }
    const std::string page = nodePage(info, texts[k], info.ownPreview ? &example : nullptr,
                                      plotted ? &plot : nullptr, all);
    if (!writeFile(options.outDir, pageOf(*info.handler), page, error)) return false;
    ++report->pages;
  }
  return writeFile(options.outDir, "index.html", indexPage(all, texts), error) &&
         writeFile(options.outDir, "style.css", kStyle, error);
}

}  // namespace hostsim
