// The reference's files are written only when what they hold changes, so
// that making the reference again leaves the pages and pictures that stay
// the same alone (their dates too, and a commit shows only real changes).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace hostsim {

// Writes `bytes` over `path` unless the file holds exactly them already.
// False with `error` as "PATH: cannot write: REASON".
bool writeIfChanged(const std::string& path, std::string_view bytes, std::string* error);

// Draws a PNG picture with `draw` (given the path to write to) into a file
// beside `path`, and puts it in place unless the picture at `path` has the
// same size and pixels: an encoding of its own does not make a picture new.
// False with the drawing's `error`, or "PATH: cannot write: REASON".
bool drawIfChanged(const std::string& path,
                   const std::function<bool(const std::string&, std::string*)>& draw,
                   std::string* error);

}  // namespace hostsim
