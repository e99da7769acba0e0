# Writes a C++ source file holding the bytes of a file, for the fonts the
# stand-in host draws its text with. Run as
#   cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DSYMBOL=name -P embed-file.cmake
# The source defines `extern const unsigned char SYMBOL[]` and
# `extern const unsigned long SYMBOL_size` in namespace hostsim.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
# One string literal per 64 bytes: compilers read escapes much faster than
# lists of numbers.
set(body "")
set(chunk 128)
set(at 0)
while(at LESS digits)
  string(SUBSTRING "${hex}" ${at} ${chunk} piece)
  string(REGEX REPLACE "(..)" "\\\\x\\1" piece "${piece}")
  string(APPEND body "    \"${piece}\"\n")
  math(EXPR at "${at} + ${chunk}")
endwhile()
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Made by the build from ${name}; not edited by hand.
namespace hostsim {
extern const unsigned char ${SYMBOL}[];
extern const unsigned long ${SYMBOL}_size;
// The literal's closing zero is not part of the file.
alignas(4) const unsigned char ${SYMBOL}[${bytes} + 1] =
${body};
const unsigned long ${SYMBOL}_size = ${bytes};
}  // namespace hostsim
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
