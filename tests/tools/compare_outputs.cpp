// Compares two CSV evaluations of a scene cell by cell: equal texts match;
// numbers match within |a - b| <= absolute + relative * max(|a|, |b|), and
// NaN matches NaN. Prints the largest difference per column; exit 1 when
// any cell is beyond the tolerance or the shapes differ.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<std::string>> readCsv(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::stringstream split(line);
    std::string cell;
    while (std::getline(split, cell, ',')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

bool number(const std::string& text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text.c_str(), &end);
  return !text.empty() && end != nullptr && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: compare_outputs A.csv B.csv ABSOLUTE RELATIVE\n");
    return 2;
  }
  const auto a = readCsv(argv[1]);
  const auto b = readCsv(argv[2]);
  const double absolute = std::atof(argv[3]);
  const double relative = std::atof(argv[4]);
  if (a.size() != b.size() || a.empty()) {
    std::printf("  %s: %zu rows against %zu\n", argv[1], a.size(), b.size());
    return 1;
  }
  const auto& header = a[0];
  std::vector<double> largest(header.size(), 0.0);
  bool ok = true;
  for (size_t r = 0; r < a.size(); ++r) {
    if (a[r].size() != b[r].size() || a[r].size() != header.size()) {
      std::printf("  row %zu: %zu cells against %zu\n", r, a[r].size(), b[r].size());
      return 1;
    }
    for (size_t c = 0; c < a[r].size(); ++c) {
      if (a[r][c] == b[r][c]) continue;
      double x = 0, y = 0;
      if (!number(a[r][c], &x) || !number(b[r][c], &y)) {
        std::printf("  row %zu %s: %s against %s\n", r, header[c].c_str(), a[r][c].c_str(),
                    b[r][c].c_str());
        ok = false;
        continue;
      }
      if (std::isnan(x) && std::isnan(y)) continue;
      const double difference = std::fabs(x - y);
      if (!(difference <= absolute + relative * std::fmax(std::fabs(x), std::fabs(y)))) {
        std::printf("  row %zu %s: %.17g against %.17g\n", r, header[c].c_str(), x, y);
        ok = false;
      }
      if (difference > largest[c]) largest[c] = difference;
    }
  }
  for (size_t c = 0; c < header.size(); ++c) {
    if (largest[c] > 0) std::printf("  %-14s differs by at most %.3g\n", header[c].c_str(), largest[c]);
  }
  return ok ? 0 : 1;
}
