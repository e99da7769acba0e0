// Reading files whole, and writing them so that a failure leaves the old
// one in place.
#pragma once

#include <string>
#include <string_view>

namespace hostsim {

// Writes the bytes to a temporary file in the same folder, flushes it
// to the disk and renames it over `path`, so a failure leaves the old file.
// False with `error` as "PATH: cannot write: REASON".
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

// Whether a new file can be made in `folder` (tried with a file made and
// removed again); false with the system's reason.
bool folderTakesFiles(const std::string& folder, std::string* reason);

// The whole file into `bytes`; false with `reason` ("is a folder", or the
// system's text) when it cannot be read.
bool readWholeFile(const std::string& path, std::string* bytes, std::string* reason);

}  // namespace hostsim
