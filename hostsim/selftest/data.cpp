/*
 * Reads and writes a line-based text format that holds stored results: node cases, mathematics
 * cases, a scene and render hashes. The parser fills a SelftestData one line at a time, then
 * recomputes the fingerprint from the parsed results and refuses the data if it differs from the
 * stored one. The writer prints the sections in the order the parser demands, and copies
 * data.fingerprint as it stands, so that field must be set from fingerprintOf beforehand. Case
 * values travel as hex bit patterns, so they come back bit for bit. Frame and rate carry over from
 * case to case within a node, and both sides must start them at 0 and 24.0.
 */
#include "hostsim/selftest/data.h"

#include <cstring>
#include <sstream>

#include "hostsim/common/numbers.h"
#include "hostsim/common/text.h"
#include "hostsim/selftest/sha256.h"

namespace hostsim {

namespace {

// A null last entry marks a function of one argument; only atan2 and pow take two. The parser and
// the writer both take the operand count of a "math" line from here, so changing that entry
// changes the file format.
const std::vector<MathNode> kMathNodes = {
    {"acos", "KxMs_ACOS", "In", nullptr},  {"asin", "KxMs_ASIN", "In", nullptr},
    {"atan", "KxMs_ATAN", "In", nullptr},  {"atan2", "KxMs_ATAN2", "Y", "X"},
    {"sin", "KxMs_SIN", "In", nullptr},    {"cos", "KxMs_COS", "In", nullptr},
    {"tan", "KxMs_TAN", "In", nullptr},    {"exp", "KxMs_EXP", "In", nullptr},
    {"log", "KxMs_LOG", "In", nullptr},    {"log2", "KxMs_LOG2", "In", nullptr},
    {"log10", "KxMs_LOG0", "In", nullptr}, {"pow", "KxMs_POW", "In", "Pow"},
    {"erf", "KxMs_ERF", "In", nullptr},    {"round", "KxMs_ROND", "In", nullptr},
    {"trunc", "KxMs_TRNC", "In", nullptr}, {"sqrt", "KxMs_SQRT", "In", nullptr},
};

// Copying the bytes keeps what a numeric conversion would lose: the sign of zero and the payload
// of a NaN.
uint64_t bitsOf(double x) {
  uint64_t b = 0;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

double fromBits(uint64_t b) {
  double x = 0.0;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Fills from the right, so short values get leading zeros and bits above the requested digits are
// dropped: hex(0x2f, 4) gives "002f".
std::string hex(uint64_t bits, int digits) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out(size_t(digits), '0');
  for (int k = digits - 1; k >= 0; --k, bits >>= 4) out[size_t(k)] = kDigits[bits & 15];
  return out;
}

// Strict counterpart of hex: the length must match exactly and capitals are refused, so each value
// has one spelling. *bits is written only on success. More than 16 digits would shift the top ones
// out.
bool parseHex(std::string_view text, int digits, uint64_t* bits) {
  if (text.size() != size_t(digits)) return false;
  uint64_t value = 0;
  for (char c : text) {
    int d = 0;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else {
      return false;
    }
    value = value << 4 | uint64_t(d);
  }
  *bits = value;
  return true;
}

// Inverse of typeLetter, except that an unknown letter is an error here and leaves *type
// untouched.
bool typeOfLetter(char c, int32_t* type) {
  switch (c) {
    case 's':
      *type = KX_TYPE_SCALAR;
      return true;
    case 'i':
      *type = KX_TYPE_INTEGER;
      return true;
    case 'v':
      *type = KX_TYPE_VECTOR;
      return true;
    case 'c':
      *type = KX_TYPE_COLOR;
      return true;
    default:
      return false;
  }
}

// Reads what valueWords writes. A failure can leave *value partly filled, so callers must drop it.
bool parseValue(std::string_view word, int32_t type, Value* value) {
  value->type = type;
  if (type == KX_TYPE_INTEGER) {
    uint64_t bits = 0;
    if (!parseHex(word, 8, &bits)) return false;
    // Going through uint32_t keeps the 32-bit pattern, so "ffffffff" becomes -1.
    value->i = int32_t(uint32_t(bits));
    return true;
  }
  if (type == KX_TYPE_SCALAR) {
    uint64_t bits = 0;
    if (!parseHex(word, 16, &bits)) return false;
    value->v[0] = fromBits(bits);
    return true;
  }
  // Three words of 16 digits and two commas make 50 characters. The words start at 0, 17 and 34,
  // which is 17 * k below, and the commas sit at 16 and 33.
  if (word.size() != 50 || word[16] != ',' || word[33] != ',') return false;
  for (int k = 0; k < 3; ++k) {
    uint64_t bits = 0;
    if (!parseHex(word.substr(size_t(17 * k), 16), 16, &bits)) return false;
    value->v[k] = fromBits(bits);
  }
  return true;
}

// Touches only A to F, because the result goes to parseHex, which refuses every other letter
// anyway.
std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
  return out;
}

// The words are views into the line and live only as long as its text. Runs of spaces give no
// empty words, a line of spaces gives none at all, and a tab counts as part of a word.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ') ++end;
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// Inverse of quoteText. A bare quote inside the text or an unknown escape is an error, and *text
// may then hold the part read so far.
bool unquoteText(std::string_view quoted, std::string* text) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
  text->clear();
  for (size_t k = 1; k + 1 < quoted.size(); ++k) {
    char c = quoted[k];
    if (c == '"') return false;
    if (c != '\\') {
      *text += c;
      continue;
    }
    // The character after a backslash must lie before the closing quote. In the three characters
    // "\" the backslash is followed by the closing quote itself, so the text is refused.
    if (++k + 1 >= quoted.size()) return false;
    c = quoted[k];
    if (c == 'n') {
      *text += '\n';
    } else if (c == '"' || c == '\\') {
      *text += c;
    } else if (c == 'x' && k + 3 < quoted.size()) {
      // The bound k + 3 keeps both digits in front of the closing quote: in "\x0a", of size 6, k
      // is 2 at the x and 5 < 6 holds.
      uint64_t byte = 0;
      std::string lower(quoted.substr(k + 1, 2));
      if (!parseHex(lower, 2, &byte)) return false;
      *text += char(byte);
      k += 2;
    } else {
      return false;
    }
  }
  return true;
}

// words[0] is the keyword "in" or "out". A lone "-" means no ports, while a keyword with nothing
// after it is an error, so an empty list has to be spelled out.
bool parsePorts(const std::vector<std::string_view>& words, std::vector<SelftestPort>* ports) {
  if (words.size() == 2 && words[1] == "-") return true;
  for (size_t k = 1; k < words.size(); ++k) {
    const std::string_view word = words[k];
    SelftestPort port;
    // The type is the last letter and the colon stands just before it, so a name may contain
    // colons itself: "a:b:s" is the scalar port "a:b".
    if (word.size() < 3 || word[word.size() - 2] != ':' || !typeOfLetter(word.back(), &port.type))
      return false;
    port.name = std::string(word.substr(0, word.size() - 2));
    ports->push_back(port);
  }
  return words.size() > 1;
}

std::string portsText(const std::vector<SelftestPort>& ports) {
  if (ports.empty()) return " -";
  std::string out;
  for (const auto& port : ports) out += " " + port.name + ":" + typeLetter(port.type);
  return out;
}

std::string counted(size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Reads "IN... = OUT..." of a node case into `c`.
std::optional<std::string> parseCase(const NodeBlock& block, const std::vector<std::string_view>& w,
                                     std::string_view line, NodeCase* c) {
  // w[0] is the word "case", so the inputs start at 1 and number equals - 1. For "case A B = C",
  // equals is 3 and there are two inputs.
  size_t equals = 1;
  while (equals < w.size() && w[equals] != "=") ++equals;
  if (equals == w.size()) return "a case needs its inputs, '=' and its results";
  // A lone "-" skips the input count check: c->inputs stays empty even when the block has inputs,
  // and the bare flag tells the writer to print "-" again.
  if (equals == 2 && w[1] == "-") {
    c->bare = true;
  } else {
    if (equals - 1 != block.inputs.size())
      return "a case of " + block.server + " needs " + counted(block.inputs.size(), "input value") +
             ", not " + std::to_string(equals - 1);
    for (size_t k = 0; k < block.inputs.size(); ++k) {
      Value value;
      if (!parseValue(w[k + 1], block.inputs[k].type, &value))
        return "bad value " + inQuotes(w[k + 1]) + " for input " + block.inputs[k].name;
      c->inputs.push_back(value);
    }
  }
  if (block.preview) {
    // The text is cut from the raw line because splitting into words would lose its spaces. The
    // first " = " is the separator, as no input word before it is "=". If the line stops at "=",
    // the search fails, npos + 3 wraps to 2, and what remains does not open with a quote, so it is
    // refused.
    const size_t at = line.find(" = ");
    if (!unquoteText(line.substr(at + 3), &c->text)) return "bad preview text";
    return std::nullopt;
  }
  if (w.size() - equals - 1 != block.outputs.size())
    return "a case of " + block.server + " needs " + counted(block.outputs.size(), "result") +
           ", not " + std::to_string(w.size() - equals - 1);
  for (size_t k = 0; k < block.outputs.size(); ++k) {
    const std::string_view word = w[equals + 1 + k];
    // A "-" stores an empty optional, which keeps later outputs at the index of their port. The
    // fingerprint passes over it.
    if (word == "-") {
      c->outputs.emplace_back();
      continue;
    }
    Value value;
    if (!parseValue(word, block.outputs[k].type, &value))
      return "bad value " + inQuotes(word) + " for output " + block.outputs[k].name;
    c->outputs.push_back(value);
  }
  return std::nullopt;
}

}  // namespace

const std::vector<MathNode>& mathNodes() {
  return kMathNodes;
}

// Decides whether NaNs with different bits count as the same result: for "mpfr" blocks the bits
// must match, for other sources they need not.
bool anyNaN(const NodeBlock& block) {
  return block.source != "mpfr";
}

// Returns a pointer into the constant table, or null for an unknown name. The match is exact,
// including case.
const MathNode* mathNode(std::string_view function) {
  for (const auto& node : kMathNodes)
    if (function == node.function) return &node;
  return nullptr;
}

// A type outside the listed ones is written as a scalar.
char typeLetter(int32_t type) {
  switch (type) {
    case KX_TYPE_INTEGER:
      return 'i';
    case KX_TYPE_VECTOR:
      return 'v';
    case KX_TYPE_COLOR:
      return 'c';
    default:
      return 's';
  }
}

// The type comes from the port, not from the value, and must be the one parseValue will be given.
// Vectors and colors share the three-word form.
std::string valueWords(const Value& value, int32_t type) {
  if (type == KX_TYPE_INTEGER) return hex(uint32_t(value.i), 8);
  if (type == KX_TYPE_SCALAR) return hex(bitsOf(value.v[0]), 16);
  return hex(bitsOf(value.v[0]), 16) + "," + hex(bitsOf(value.v[1]), 16) + "," +
         hex(bitsOf(value.v[2]), 16);
}

// Compares bits, not numbers: 0.0 and -0.0 differ, and a NaN equals a NaN with the same bits. The
// test v != v holds for NaN alone, so with anyNaN set two NaNs match whatever their payload.
bool sameBits(const Value& a, const Value& b, int32_t type, bool anyNaN) {
  if (type == KX_TYPE_INTEGER) return a.i == b.i;
  const int words = type == KX_TYPE_SCALAR ? 1 : 3;
  for (int k = 0; k < words; ++k)
    if (bitsOf(a.v[k]) != bitsOf(b.v[k]) && !(anyNaN && a.v[k] != a.v[k] && b.v[k] != b.v[k]))
      return false;
  return true;
}

// Shifting out the low byte first fixes the order whatever the machine's own byte order, so
// integer 1 gives the bytes 01 00 00 00. With anyNaN set each NaN becomes kCanonicalNaN, so values
// that sameBits calls equal also add equal bytes.
void appendValueBytes(const Value& value, int32_t type, bool anyNaN, std::string* bytes) {
  auto put = [bytes](uint64_t word, int size) {
    for (int k = 0; k < size; ++k) *bytes += char(uint8_t(word >> (8 * k)));
  };
  if (type == KX_TYPE_INTEGER) {
    put(uint32_t(value.i), 4);
    return;
  }
  const int words = type == KX_TYPE_SCALAR ? 1 : 3;
  for (int k = 0; k < words; ++k)
    put(anyNaN && value.v[k] != value.v[k] ? kCanonicalNaN : bitsOf(value.v[k]), 8);
}

// The format is read line by line, so the quoted text must stay on one line: a newline becomes \n,
// and other bytes outside printable ASCII become \x and two digits, a tab for example \x09.
std::string quoteText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (u < 0x20 || u >= 0x7f) {
      out += "\\x" + hex(u, 2);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Covers results only: node outputs or preview texts, then mathematics results, then render
// hashes. Inputs, settings, comments and the scene do not enter it. The order of blocks and cases
// does, so reordering them in the data calls for a new fingerprint.
std::string fingerprintOf(const SelftestData& data) {
  Sha256 sha;
  std::string bytes;
  for (const auto& block : data.nodes) {
    for (const auto& c : block.cases) {
      bytes.clear();
      if (block.preview) {
        bytes = c.text;
      } else {
        for (size_t k = 0; k < c.outputs.size(); ++k)
          if (c.outputs[k])
            appendValueBytes(*c.outputs[k], block.outputs[k].type, anyNaN(block), &bytes);
      }
      sha.add(bytes);
    }
  }
  for (const auto& m : data.math) {
    // The stored result is already a bit pattern. Passing false keeps NaN bits as they are, so a
    // mathematics result counts exactly.
    bytes.clear();
    appendValueBytes(Value::scalar(fromBits(m.result)), KX_TYPE_SCALAR, false, &bytes);
    sha.add(bytes);
  }
  for (const auto& r : data.renders) sha.add(r.hash.data(), r.hash.size());
  const auto digest = sha.finish();
  // Eight bytes of the digest give the 16 hex digits that the parser expects on the "fingerprint"
  // line.
  return hexDigits(digest.data(), 8);
}

std::string writeSelftestData(const SelftestData& data) {
  std::ostringstream out;
  out << kSelftestMagic << " " << kSelftestFormat << "\n";
  // The version already begins with "Kavrix ", because the parser strips only the word "module"
  // and its space.
  out << "module " << data.version << "\n";
  // Comments go before the first node because the parser keeps them only there. Each must already
  // begin with '#', or it would be read as a keyword line.
  for (const auto& comment : data.comments) out << comment << "\n";
  for (const auto& block : data.nodes) {
    out << "node " << block.server << " " << block.family << " " << block.source;
    if (block.preview) out << " " << block.width << "x" << block.height;
    // The newline comes before each "set" and before "in", so the node line ends correctly with or
    // without settings.
    for (const auto& [id, value] : block.settings)
      out << "\nset " << hexWord(id, 4) << " " << value;
    out << "\nin" << portsText(block.inputs) << "\nout" << portsText(block.outputs) << "\n";
    // An "at" line is written only where frame or rate changes. Three cases at frames 0, 0 and 5,
    // all at 24 fps, need a single one, before the third. These starting values must equal those
    // the parser sets at each "node" line, or the first cases would be read back with another
    // time.
    int32_t frame = 0;
    double fps = 24.0;
    for (const auto& c : block.cases) {
      if (c.frame != frame || bitsOf(c.fps) != bitsOf(fps)) {
        frame = c.frame;
        fps = c.fps;
        out << "at " << frame << " " << formatDouble(fps) << "\n";
      }
      out << "case";
      if (c.bare) {
        out << " -";
      } else {
        for (size_t k = 0; k < c.inputs.size(); ++k)
          out << " " << valueWords(c.inputs[k], block.inputs[k].type);
      }
      out << " =";
      if (block.preview) {
        out << " " << quoteText(c.text);
      } else {
        for (size_t k = 0; k < c.outputs.size(); ++k)
          out << " " << (c.outputs[k] ? valueWords(*c.outputs[k], block.outputs[k].type) : "-");
      }
      out << "\n";
    }
  }
  for (const auto& m : data.math) {
    out << "math " << m.function << " " << hex(m.x, 16);
    const MathNode* node = mathNode(m.function);
    // The second operand is printed only for functions that take one, since the parser refuses a
    // surplus word.
    if (node != nullptr && node->second != nullptr) out << " " << hex(m.y, 16);
    out << " = " << hex(m.result, 16) << "\n";
  }
  // A scene that is not empty must end with a newline, or "end scene" would join its last line and
  // the parser would not find the end. The parser adds that newline to each scene line it reads.
  out << "scene\n" << data.scene << "end scene\n";
  for (const auto& r : data.renders)
    out << "render " << r.output << " " << r.shape << " " << r.size << " "
        << hexDigits(r.hash.data(), r.hash.size()) << "\n";
  out << "fingerprint " << data.fingerprint << "\nend\n";
  return out.str();
}

// On failure *error holds the reason and *data may be partly filled, so use the data only after
// true. The text needs to live only during the call, since what is kept is copied into strings.
bool parseSelftestData(std::string_view text, const std::string& file, SelftestData* data,
                       std::string* error) {
  *data = SelftestData{};
  data->file = file;
  int lineNo = 0;
  // Reads lineNo by reference, so the message names the line that next() returned last.
  auto fail = [&](const std::string& message) {
    *error = file + ":" + std::to_string(lineNo) + ": " + message;
    return false;
  };
  std::vector<std::string_view> lines;
  // A final newline adds no empty line and a last line without one still counts: "a\n" and "a"
  // both give one line. A carriage return before the newline is dropped.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  if (lines.empty()) {
    *error = file + ": empty, not a selftest data file";
    return false;
  }
  size_t k = 0;
  // Does not check the end, so k < lines.size() must hold before each call. Line numbers count
  // from 1.
  auto next = [&]() -> std::string_view {
    lineNo = int(k + 1);
    return lines[k++];
  };
  {
    const auto w = splitWords(next());
    int32_t format = 0;
    if (w.size() != 2 || w[0] != kSelftestMagic)
      return fail("not a selftest data file (its first line is \"kavrix-selftest " +
                  std::to_string(kSelftestFormat) + "\")");
    if (!parseInt32(w[1], &format) || format != kSelftestFormat)
      return fail("data format " + std::string(w[1]) + ", but this tool reads format " +
                  std::to_string(kSelftestFormat));
  }
  if (k >= lines.size()) return fail("no \"module Kavrix VERSION\" line");
  {
    const std::string_view line = next();
    // "module Kavrix " is 14 characters long, so a line of just that length has no version after
    // it.
    if (!line.starts_with("module Kavrix ") || line.size() == 14)
      return fail("expected \"module Kavrix VERSION\"");
    data->version = std::string(line.substr(7));
  }
  // What the next line may be.
  enum class Expect { Any, In, Out } expect = Expect::Any;
  NodeBlock* block = nullptr;
  int32_t frame = 0;
  double fps = 24.0;
  bool ended = false, haveScene = false, haveFingerprint = false;
  while (k < lines.size()) {
    const std::string_view line = next();
    if (line.empty()) continue;
    // Blank and '#' lines may stand between any two lines, even inside a node's head or after
    // "end". Comments after the first node are read but not kept, so writing the data again drops
    // them.
    if (line.front() == '#') {
      if (data->nodes.empty()) data->comments.emplace_back(line);
      continue;
    }
    if (ended) return fail("text after the line \"end\"");
    const auto w = splitWords(line);
    const std::string_view key = w.empty() ? std::string_view() : w[0];
    // A head runs "node", any number of "set" lines, "in", "out". Other keywords are refused until
    // it is complete, so a case never meets a block whose ports are unknown.
    if (expect == Expect::In && key != "in" && key != "set")
      return fail("expected the node's \"in\" line");
    if (expect == Expect::Out && key != "out") return fail("expected the node's \"out\" line");
    if (key == "node") {
      if (!data->math.empty() || haveScene)
        return fail("node cases come before the mathematics cases and the scene");
      if (w.size() != 4 && w.size() != 5)
        return fail("expected \"node SERVER FAMILY SOURCE [WxH]\"");
      NodeBlock added;
      added.line = lineNo;
      added.server = std::string(w[1]);
      added.family = std::string(w[2]);
      added.source = std::string(w[3]);
      if (added.source != "mpfr" && added.source != "linux")
        return fail("unknown source " + inQuotes(w[3]) + " (mpfr or linux)");
      if (w.size() == 5) {
        const std::string size(w[4]);
        const size_t x = size.find('x');
        if (x == std::string::npos || !parseInt32(size.substr(0, x), &added.width) ||
            !parseInt32(size.substr(x + 1), &added.height) || added.width < 1 || added.height < 1 ||
            added.width > 4096 || added.height > 4096)
          return fail("bad preview size " + inQuotes(w[4]) + " (WxH, 1 to 4096 each)");
        added.preview = true;
      }
      data->nodes.push_back(std::move(added));
      // Growing the vector can move its elements, so the pointer is taken again after each
      // push_back. Time starts afresh too: an "at" line does not reach into the next node.
      block = &data->nodes.back();
      frame = 0;
      fps = 24.0;
      expect = Expect::In;
    } else if (key == "set") {
      if (expect != Expect::In) return fail("a \"set\" line outside a node's head");
      uint64_t id = 0;
      int32_t value = 0;
      // The id needs exactly four digits but may use capitals, unlike value words: "0x00AF" is
      // lowered to "00af" first.
      if (w.size() != 3 || !w[1].starts_with("0x") ||
          !parseHex(lowerCase(w[1].substr(2)), 4, &id) || !parseInt32(w[2], &value))
        return fail("expected \"set 0xID VALUE\" (a control's 4 hex digits, a whole number)");
      block->settings.emplace_back(uint32_t(id), value);
    } else if (key == "in" || key == "out") {
      if (expect == Expect::Any)
        return fail("an \"" + std::string(key) + "\" line outside a node's head");
      auto* ports = key == "in" ? &block->inputs : &block->outputs;
      if (!parsePorts(w, ports))
        return fail("bad ports (NAME:TYPE each, type s, i, v or c; - for none)");
      // A preview block must say "out -", as parseCase reads quoted text after "=" and never looks
      // at output ports.
      if (key == "out" && block->preview && !block->outputs.empty())
        return fail("a preview node's cases store its text: it takes no outputs");
      expect = key == "in" ? Expect::Out : Expect::Any;
    } else if (key == "at") {
      if (block == nullptr || !data->math.empty()) return fail("\"at\" outside a node's cases");
      // Holds for the cases that follow until the next "at" or "node". Writing !(fps > 0.0) rather
      // than fps <= 0.0 also refuses NaN.
      if (w.size() != 3 || !parseInt32(w[1], &frame) || !parseDouble(w[2], &fps) || !(fps > 0.0) ||
          fps > 1e6)
        return fail("expected \"at FRAME FPS\" (a whole frame, a rate above 0)");
    } else if (key == "case") {
      if (block == nullptr || !data->math.empty()) return fail("a case outside a node");
      NodeCase c;
      c.line = lineNo;
      c.frame = frame;
      c.fps = fps;
      // parseCase returns a message on error and an empty optional on success, so a value here
      // means failure.
      if (auto wrong = parseCase(*block, w, line, &c)) return fail(*wrong);
      block->cases.push_back(std::move(c));
    } else if (key == "math") {
      if (haveScene) return fail("mathematics cases come before the scene");
      MathCase m;
      m.line = lineNo;
      const MathNode* node = w.size() > 1 ? mathNode(w[1]) : nullptr;
      if (node == nullptr)
        return fail("unknown mathematics function " + inQuotes(w.size() > 1 ? w[1] : ""));
      // With one argument the line has 5 words and "=" is w[3]; with two it has 6 and "=" is w[4].
      // The size is tested first, which keeps the later indexes in range.
      const size_t args = node->second != nullptr ? 2 : 1;
      if (w.size() != 4 + args || w[2 + args] != "=" || !parseHex(w[2], 16, &m.x) ||
          (args == 2 && !parseHex(w[3], 16, &m.y)) || !parseHex(w[3 + args], 16, &m.result))
        return fail("expected \"math " + std::string(w[1]) + (args == 2 ? " Y X" : " X") +
                    " = RESULT\", 16 hex digits each");
      m.function = std::string(w[1]);
      data->math.push_back(m);
    } else if (key == "scene") {
      if (haveScene) return fail("a second scene");
      haveScene = true;
      bool closed = false;
      // Scene lines bypass the checks above, so blank lines and lines starting with '#' belong to
      // the scene. Only a line that is exactly "end scene" closes it; one with extra spaces
      // becomes scene text.
      while (k < lines.size()) {
        const std::string_view sceneLine = next();
        if (sceneLine == "end scene") {
          closed = true;
          break;
        }
        data->scene.append(sceneLine).append("\n");
      }
      if (!closed) return fail("the scene has no line \"end scene\"");
    } else if (key == "render") {
      if (!haveScene) return fail("a render before the scene");
      RenderCase r;
      r.line = lineNo;
      std::string hash;
      if (w.size() != 5 || (w[2] != "plane" && w[2] != "sphere") || !parseInt32(w[3], &r.size) ||
          r.size < 1 || r.size > 1024 || w[4].size() != 64)
        return fail("expected \"render NODE.OUTPUT plane|sphere SIZE HASH\" (size 1 to 1024)");
      // The hash was checked to be 64 characters, so 32 pairs of digits fill it exactly.
      for (size_t b = 0; b < 32; ++b) {
        uint64_t byte = 0;
        if (!parseHex(w[4].substr(2 * b, 2), 2, &byte)) return fail("bad hash " + inQuotes(w[4]));
        r.hash[b] = uint8_t(byte);
      }
      r.output = std::string(w[1]);
      r.shape = std::string(w[2]);
      data->renders.push_back(r);
    } else if (key == "fingerprint") {
      uint64_t bits = 0;
      if (w.size() != 2 || !parseHex(w[1], 16, &bits))
        return fail("expected \"fingerprint\" and 16 hex digits");
      data->fingerprint = std::string(w[1]);
      haveFingerprint = true;
    } else if (key == "end") {
      if (w.size() != 1) return fail("expected \"end\" alone");
      ended = true;
    } else {
      return fail("unknown line " + inQuotes(line));
    }
  }
  // Tested before the missing "end", so a file that stops inside a node's head gets the more
  // precise message.
  if (expect != Expect::Any) return fail("the node's head is cut short");
  lineNo = int(lines.size());
  if (!ended) return fail("the file ends before its last line \"end\": cut short?");
  if (!haveFingerprint) return fail("no fingerprint line");
  if (data->nodes.empty() || data->math.empty() || data->renders.empty())
    return fail("the file holds no node cases, mathematics cases or renders");
  // Computed from the parsed values rather than the text, so changes in spacing or comments do not
  // matter. It comes last because all results must have been read.
  const std::string computed = fingerprintOf(*data);
  if (computed != data->fingerprint) {
    *error = file + ": its results do not give its fingerprint " + data->fingerprint + " but " +
             computed + ": the file was changed after it was made";
    return false;
  }
  return true;
}

}  // namespace hostsim
