// Names a user gives a node type, as the node menu shows them: the server
// name ("KxMs_SIN"), the user name ("Sin"), or the user name under its menu
// group without the leading "Kavrix/" ("Math/Func_T/Sin"; the whole group,
// "Kavrix/Math/Func_T/Sin", works too). The command line and scene files
// resolve names through this one place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hostsim/graph/graph.h"

namespace hostsim {

inline constexpr std::string_view kMenuRoot = "Kavrix/";

struct NodeTypeMatch {
  // Every "NodeHandler" record the name fits, in table order.
  std::vector<const ServerInfo*> types;
  // When none fits: the nearest spellings (any of the three forms, letter
  // case aside), nearest first, at most three.
  std::vector<std::string> suggestions;
};

// Names are matched exactly, letter case included; a spelling that differs
// only in case is offered as a suggestion.
NodeTypeMatch resolveNodeType(const std::vector<ServerInfo>& servers, std::string_view name);

// What stops `name` naming one node type: no type ("no node type \"Sinn\";
// did you mean \"Sin\"?") or several ("\"Add\" names 2 node types:
// \"Math/Scalar_/Add\" (KxMs_ADD), \"Math/Vector_/Add\" (KxMv_ADD)").
// Empty when exactly one fits.
std::string nodeTypeProblem(std::string_view name, const NodeTypeMatch& match);

// The one node type `name` fits, or null with `error` from nodeTypeProblem.
const ServerInfo* resolveOneNodeType(const std::vector<ServerInfo>& servers, std::string_view name,
                                     std::string* error);

// The user name under its group, without the leading "Kavrix/":
// "Math/Vector_/Add". A record without a group gives its user name alone;
// one without a user name gives its server name.
std::string menuName(const ServerInfo& server);

}  // namespace hostsim
