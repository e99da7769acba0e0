#include "hostsim/panels/panel_text.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>

#include "hostsim/common/numbers.h"
#include "hostsim/common/text.h"

namespace hostsim {

namespace {

// Longest choice list read before a missing closing null is taken as a fault.
constexpr size_t kMaxChoices = 256;

// Control IDs are shown with four digits: 0x8001.
std::string hexId(uint32_t id) {
  return hexWord(id, 4);
}

std::string text(const char* s) {
  return s != nullptr ? s : "";
}

bool isChoice(std::string_view cls) {
  return cls == "iChoice" || cls == "iPopChoice";
}

std::string dataTypeOf(const Panel& panel, const KxPanelControl& control) {
  for (const KxPanelData& entry : panel.data) {
    if (entry.id == control.id) return text(entry.kind);
  }
  // No description: the class says it (switches and choices hold integers).
  const std::string cls = text(control.kind);
  if (cls == "iBoolean" || isChoice(cls)) return "integer";
  return cls;
}

std::vector<std::string> choicesOf(const Panel& panel, uint32_t id) {
  std::vector<std::string> items;
  for (const auto& array : panel.hints) {
    for (const HintItem& item : array) {
      if (item.tag != KX_HINT_CHOICE_ITEMS || item.args.size() < 2 || item.args[0] != id) {
        continue;
      }
      items.clear();
      const auto* list = reinterpret_cast<const char* const*>(item.args[1]);
      for (size_t k = 0; list != nullptr && list[k] != nullptr && k < kMaxChoices; ++k) {
        items.emplace_back(list[k]);
      }
    }
  }
  return items;
}

bool listedIn(const HintItem& item, uint32_t id) {
  for (uintptr_t word : item.args) {
    if (word == id) return true;
  }
  return false;
}

std::string valueText(const PanelControlView& view) {
  if (!view.value) return "ghosted";
  const Value& value = *view.value;
  if (view.dataType == "float3") {
    return shortestText(value.v[0]) + ", " + shortestText(value.v[1]) + ", " +
           shortestText(value.v[2]);
  }
  if (view.dataType == "integer") {
    std::string out = std::to_string(value.i);
    if (view.cls == "iBoolean") out += value.i == 0 ? " (off)" : value.i == 1 ? " (on)" : "";
    if (isChoice(view.cls)) {
      out += "  items:";
      for (size_t k = 0; k < view.choices.size(); ++k) {
        const bool chosen = value.i >= 0 && size_t(value.i) == k;
        out += (k == 0 ? " " : " | ") + std::string(chosen ? "[" : "") + view.choices[k] +
               (chosen ? "]" : "");
      }
    }
    return out;
  }
  return shortestText(value.v[0]);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The whole text as one double; "+" and the special values allowed.
std::optional<double> parseDouble(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  double x = 0.0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return x;
}

// Decimal or 0x-hexadecimal, within the 32-bit signed range.
std::optional<int32_t> parseInt32(std::string_view s) {
  s = trim(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if (negative ? magnitude > 0x80000000u : magnitude > 0x7FFFFFFFu) return std::nullopt;
  return negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
}

}  // namespace

std::string readableLabel(std::string_view label) {
  std::string out;
  for (unsigned char c : label) {
    if (c == 3) {
      out += ' ';
    } else if (c < 0x20 || c == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::vector<PanelControlView> panelControls(Graph& host, Panel* panel) {
  std::vector<PanelControlView> views;
  if (panel == nullptr) return views;
  for (size_t k = 0; k < panel->controls.size(); ++k) {
    const KxPanelControl& control = panel->controls[k];
    PanelControlView view;
    view.id = control.id;
    view.label = text(control.text);
    view.cls = text(control.kind);
    view.dataType = dataTypeOf(*panel, control);
    view.value = panelValue(host, panel, control.id);
    view.choices = choicesOf(*panel, control.id);
    for (const auto& array : panel->hints) {
      for (const HintItem& item : array) {
        const bool first = !item.args.empty() && item.args[0] == control.id;
        if (item.tag == KX_HINT_INPUT_DEFAULT && first) view.inputDefault = true;
        if (item.tag == KX_HINT_NO_EFFECT && first) view.noEffect = true;
        if (item.tag == KX_HINT_SIDE_BY_SIDE && listedIn(item, control.id) &&
            k + 1 < panel->controls.size()) {
          view.beside = panel->controls[k + 1].id;
        }
        if (item.tag == KX_HINT_GROUP_END && listedIn(item, control.id)) view.groupEnd = true;
      }
    }
    views.push_back(std::move(view));
  }
  return views;
}

std::string panelText(Graph& host, Panel* panel) {
  if (panel == nullptr) return "(no panel)\n";
  std::string out;
  for (const PanelControlView& view : panelControls(host, panel)) {
    out += hexId(view.id) + "  " + inQuotes(readableLabel(view.label)) + "  " + view.cls + " = " +
           valueText(view);
    if (view.inputDefault) out += "  [input default]";
    if (view.noEffect) out += "  [no effect]";
    if (view.beside) out += "  [beside " + hexId(*view.beside) + "]";
    out += '\n';
    if (view.groupEnd) out += "--\n";
  }
  return out;
}

const KxPanelControl* findPanelControl(const Panel& panel, std::string_view key,
                                       std::string* error) {
  key = trim(key);
  if (key.empty()) {
    *error = "no control named: give a control ID or a label";
    return nullptr;
  }
  // An ID wins when it names a control.
  if (std::isdigit(static_cast<unsigned char>(key.front()))) {
    if (auto id = parseInt32(key)) {
      for (const KxPanelControl& control : panel.controls) {
        if (control.id == uint32_t(*id)) return &control;
      }
    }
  }
  std::vector<const KxPanelControl*> matches;
  for (const KxPanelControl& control : panel.controls) {
    const std::string label = text(control.text);
    const std::string shortLabel = label.substr(0, label.find('\3'));
    if (!label.empty() && (key == label || key == readableLabel(label) || key == shortLabel)) {
      matches.push_back(&control);
    }
  }
  if (matches.size() == 1) return matches.front();
  if (matches.empty()) {
    std::string known;
    std::vector<std::string> labels;
    for (const KxPanelControl& control : panel.controls) {
      known += (known.empty() ? "" : ", ") + hexId(control.id);
      if (control.text != nullptr && *control.text != '\0') {
        labels.push_back(readableLabel(control.text));
        known += ' ';
        known += inQuotes(labels.back());
      }
    }
    const std::vector<std::string_view> names(labels.begin(), labels.end());
    *error = "no control " + inQuotes(key) + " on this panel (controls: " + known + ")" +
             suggestNearest(key, names);
    return nullptr;
  }
  std::string ids;
  for (const KxPanelControl* control : matches)
    ids += (ids.empty() ? "" : ", ") + hexId(control->id);
  *error = "label " + inQuotes(key) + " names " + std::to_string(matches.size()) + " controls (" +
           ids + "); use the control ID";
  return nullptr;
}

namespace {

// The words of a value, parentheses and commas aside.
std::vector<std::string_view> numberWords(std::string_view s) {
  std::vector<std::string_view> words;
  size_t k = 0;
  while (k < s.size()) {
    const size_t start = s.find_first_not_of("(), \t", k);
    if (start == std::string_view::npos) break;
    size_t end = s.find_first_of("(), \t", start);
    if (end == std::string_view::npos) end = s.size();
    words.push_back(s.substr(start, end - start));
    k = end;
  }
  return words;
}

// Decimal digits with a point or exponent, as a number is written: such a
// word that a 32-bit float cannot hold is out of range, not misspelt.
bool looksLikeNumber(std::string_view word) {
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
  if (word.empty() || !(std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '.'))
    return false;
  double wide = 0;
  if (hostsim::parseDouble(word, &wide)) return true;
  // Beyond even a double ("1e999"): still a number in form.
  for (char c : word)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' ||
          c == '+' || c == '-'))
      return false;
  const size_t e = word.find_first_of("eE");
  return e != std::string_view::npos && e + 1 < word.size();
}

// Three numbers, "1, 2, 3" or "1 2 3", in parentheses or not.
std::optional<Value> parseVector(std::string_view s) {
  std::string_view rest = s;
  if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')') {
    rest = rest.substr(1, rest.size() - 2);
  }
  std::vector<double> parts;
  while (!trim(rest).empty()) {
    rest = trim(rest);
    const size_t end = rest.find_first_of(", \t");
    const auto x = parseDouble(rest.substr(0, end));
    if (!x) return std::nullopt;
    parts.push_back(*x);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    rest = trim(rest);
    if (!rest.empty() && rest.front() == ',') rest.remove_prefix(1);
  }
  if (parts.size() != 3) return std::nullopt;
  return Value::vector(parts[0], parts[1], parts[2]);
}

// A switch takes on and off too, a choice its item labels, and both a
// number within their range.
std::optional<Value> parseInteger(const Panel& panel, const KxPanelControl& control,
                                  std::string_view s, const std::string& where,
                                  std::string* error) {
  const std::string cls = text(control.kind);
  const bool isSwitch = cls == "iBoolean";
  std::optional<int32_t> n;
  if (isSwitch) {
    if (s == "on" || s == "true" || s == "yes") n = 1;
    if (s == "off" || s == "false" || s == "no") n = 0;
  }
  const std::vector<std::string> items =
      isChoice(cls) ? choicesOf(panel, control.id) : std::vector<std::string>{};
  for (size_t k = 0; !n && k < items.size(); ++k) {
    if (s == items[k]) n = int32_t(k);
  }
  if (!n) n = parseInt32(s);
  const std::string bad = "bad value " + inQuotes(s) + " for " + where + ": ";
  if (!n) {
    const std::vector<std::string_view> names(items.begin(), items.end());
    *error = bad + "expected " +
             (isSwitch        ? "on, off, 0 or 1"
              : isChoice(cls) ? "an item or its index"
                              : "a 32-bit integer") +
             suggestNearest(s, names);
    return std::nullopt;
  }
  if (isSwitch && *n != 0 && *n != 1) {
    *error = bad + "a switch takes 0 or 1";
    return std::nullopt;
  }
  if (isChoice(cls) && !items.empty() && (*n < 0 || size_t(*n) >= items.size())) {
    *error = bad + "choose 0 to " + std::to_string(items.size() - 1);
    return std::nullopt;
  }
  return Value::integer(*n);
}

}  // namespace

std::optional<Value> parsePanelValue(const Panel& panel, const KxPanelControl& control,
                                     std::string_view input, std::string* error) {
  const std::string type = dataTypeOf(panel, control);
  const std::string_view s = trim(input);
  const std::string where = hexId(control.id) + " (" + text(control.kind) + ")";
  if (type == "float" || type == "percent" || type == "float3") {
    // The node keeps the value as a 32-bit float, so it takes what a scene's
    // float block takes: a number out of that range is refused as the scene
    // file refuses it, not stored as a silent infinity or zero.
    const std::vector<std::string_view> words = numberWords(s);
    for (std::string_view word : words) {
      float narrow = 0;
      if (looksLikeNumber(word) && !parseFloat(word, &narrow)) {
        *error = "bad number " + inQuotes(word) + " (a 32-bit float) for " + where;
        return std::nullopt;
      }
    }
    if (type != "float3") {
      if (auto x = parseDouble(s)) return Value::scalar(*x);
      *error = "bad value " + inQuotes(s) + " for " + where + ": expected a number";
      return std::nullopt;
    }
    if (auto v = parseVector(s)) return v;
    *error = "bad value " + inQuotes(s) + " for " + where + ": expected three numbers, as 1, 2, 3";
    return std::nullopt;
  }
  if (type == "integer") return parseInteger(panel, control, s, where, error);
  *error = "control " + where + " has the unknown data type " + inQuotes(type);
  return std::nullopt;
}

bool editPanel(Graph& host, Panel* panel, std::string_view key, std::string_view text,
               std::string* error) {
  if (panel == nullptr) {
    *error = "the node has no panel";
    return false;
  }
  const KxPanelControl* control = findPanelControl(*panel, key, error);
  if (control == nullptr) return false;
  const std::optional<Value> value = parsePanelValue(*panel, *control, text, error);
  if (!value) return false;
  if (panelEdit(host, panel, control->id, *value) == 0) {
    *error = "the node did not take the value for control " + hexId(control->id);
    return false;
  }
  return true;
}

}  // namespace hostsim
