// node: one node type as the module makes it.
#include <iostream>

#include "hostsim/graph/node_names.h"
#include "hostsim/reference/node_info.h"
#include "hostsim/tool/cli.h"

namespace cli {

int runNode(const std::string& exe, const Args& args) {
  if (args.positional.size() != 1) return usageError("node", "expects one NAME");
  const std::string& name = args.positional[0];
  std::string error;
  auto host = openHost(exe, args, &error);
  if (!host) return runError(error);
  const hostsim::NodeTypeMatch match = hostsim::resolveNodeType(host->servers(), name);
  if (match.types.empty()) return runError("kavrix-host: " + hostsim::nodeTypeProblem(name, match));
  if (match.types.size() > 1) std::cout << hostsim::nodeTypeProblem(name, match) << "\n";
  for (const hostsim::ServerInfo* server : match.types) {
    hostsim::NodeTypeInfo info;
    if (!hostsim::describeNodeType(*host, *server, &info, &error)) return runError(error);
    std::cout << (match.types.size() > 1 ? "\n" : "") << hostsim::nodeTypeText(info);
  }
  return kOk;
}

}  // namespace cli
