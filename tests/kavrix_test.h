// Shared test helpers: a stand-in host on the freshly built module.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostsim/host/host.h"

namespace kxtest {

// A host on its own copy of the module, so every test starts with the
// module's service cache empty.
inline std::unique_ptr<hostsim::Host> openHost(const hostsim::HostOptions& options = {}) {
  std::string error;
  auto host = hostsim::Host::open(KAVRIX_MODULE_PATH, options, &error);
  EXPECT_TRUE(host) << error;
  return host;
}

// Creates a node and fails the test when the module refuses.
inline hostsim::Node* make(hostsim::Host& host, const char* server) {
  std::string error;
  hostsim::Node* node = host.createNode(server, &error);
  EXPECT_NE(node, nullptr) << server << ": " << error;
  return node;
}

// Connects a host constant holding `value` to the named input.
inline hostsim::Node* feed(hostsim::Host& host, hostsim::Node* node, const char* input,
                           const hostsim::Value& value) {
  hostsim::Node* source = host.createConstant(value);
  std::string error;
  EXPECT_TRUE(host.connect(source, "Out", node, input, &error)) << input << ": " << error;
  return source;
}

// The host calls one create of `server` makes, in order.
inline std::vector<std::string> createCalls(hostsim::Host& host, const char* server) {
  host.clearCallLog();
  EXPECT_NE(make(host, server), nullptr) << server;
  return host.callLog();
}

// Opens the node's panel and fails the test when there is none.
inline hostsim::Panel* openPanel(hostsim::Host& host, hostsim::Node* node) {
  hostsim::Panel* panel = nullptr;
  EXPECT_EQ(host.openPanel(node, &panel), KX_ACTIVATE_OK) << node->server;
  EXPECT_NE(panel, nullptr) << node->server;
  return panel;
}

// A host of its own with one node and its open panel.
struct Opened {
  std::unique_ptr<hostsim::Host> host;
  hostsim::Node* node = nullptr;
  hostsim::Panel* panel = nullptr;
};

inline Opened openPanelOf(const char* server) {
  Opened o;
  o.host = openHost();
  if (o.host == nullptr) return o;
  o.node = make(*o.host, server);
  if (o.node != nullptr) o.panel = openPanel(*o.host, o.node);
  return o;
}

inline double scalarOut(hostsim::Host& host, hostsim::Node* node, const char* output = "Out") {
  auto value = host.evaluate(node, output);
  EXPECT_TRUE(value.has_value()) << output;
  return value ? value->v[0] : 0.0;
}

}  // namespace kxtest
