#include "hostsim/graph/node_names.h"

#include <algorithm>
#include <cctype>

#include "hostsim/common/text.h"

namespace hostsim {

namespace {

constexpr size_t kMaxSuggestions = 3;

bool isNodeType(const ServerInfo& server) {
  return server.className == "NodeHandler";
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Every spelling that names the node type, the forms a user may type.
std::vector<std::string> spellings(const ServerInfo& server) {
  std::vector<std::string> names{server.name};
  if (!server.userName.empty()) {
    names.push_back(server.userName);
    if (!server.group.empty()) {
      names.push_back(menuName(server));
      names.push_back(server.group + "/" + server.userName);
    }
  }
  return names;
}

std::vector<std::string> suggest(const std::vector<ServerInfo>& servers, std::string_view name) {
  const std::string typed = lower(name);
  if (typed.empty()) return {};  // every short name would be as near
  // A known user name under a wrong group: offer it under its own groups.
  const size_t slash = typed.rfind('/');
  std::vector<std::string> regrouped;
  if (slash != std::string::npos) {
    const std::string user = typed.substr(slash + 1);
    for (const ServerInfo& server : servers) {
      if (isNodeType(server) && !server.userName.empty() && lower(server.userName) == user) {
        regrouped.push_back(menuName(server));
      }
    }
  }
  const size_t limit = std::max<size_t>(2, typed.size() / 3);
  size_t best = limit + 1;
  std::vector<std::string> nearest;
  for (const ServerInfo& server : servers) {
    if (!isNodeType(server)) continue;
    for (const std::string& spelling : spellings(server)) {
      const size_t distance = editDistance(typed, lower(spelling));
      if (distance > best) continue;
      if (distance < best) nearest.clear();
      best = distance;
      if (std::find(nearest.begin(), nearest.end(), spelling) == nearest.end()) {
        nearest.push_back(spelling);
      }
    }
  }
  for (const std::string& spelling : nearest) {
    if (std::find(regrouped.begin(), regrouped.end(), spelling) == regrouped.end()) {
      regrouped.push_back(spelling);
    }
  }
  if (regrouped.size() > kMaxSuggestions) regrouped.resize(kMaxSuggestions);
  return regrouped;
}

}  // namespace

std::string menuName(const ServerInfo& server) {
  if (server.userName.empty()) return server.name;
  if (server.group.empty()) return server.userName;
  std::string_view group = server.group;
  if (group.starts_with(kMenuRoot)) group.remove_prefix(kMenuRoot.size());
  return std::string(group) + "/" + server.userName;
}

NodeTypeMatch resolveNodeType(const std::vector<ServerInfo>& servers, std::string_view name) {
  NodeTypeMatch match;
  for (const ServerInfo& server : servers) {
    if (!isNodeType(server)) continue;
    const std::vector<std::string> names = spellings(server);
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      match.types.push_back(&server);
    }
  }
  if (match.types.empty()) match.suggestions = suggest(servers, name);
  return match;
}

std::string nodeTypeProblem(std::string_view name, const NodeTypeMatch& match) {
  if (match.types.size() == 1) return "";
  if (match.types.empty()) {
    std::string text = "no node type " + inQuotes(name);
    for (size_t k = 0; k < match.suggestions.size(); ++k) {
      text += k == 0 ? "; did you mean " : k + 1 == match.suggestions.size() ? " or " : ", ";
      text += inQuotes(match.suggestions[k]);
    }
    return text + (match.suggestions.empty() ? " (kavrix-host menu lists them)" : "?");
  }
  std::string text =
      inQuotes(name) + " names " + std::to_string(match.types.size()) + " node types:";
  for (size_t k = 0; k < match.types.size(); ++k) {
    text += (k == 0 ? " " : ", ") + inQuotes(menuName(*match.types[k])) + " (" +
            match.types[k]->name + ")";
  }
  return text;
}

const ServerInfo* resolveOneNodeType(const std::vector<ServerInfo>& servers, std::string_view name,
                                     std::string* error) {
  const NodeTypeMatch match = resolveNodeType(servers, name);
  if (match.types.size() == 1) return match.types.front();
  if (error != nullptr) *error = nodeTypeProblem(name, match);
  return nullptr;
}

}  // namespace hostsim
