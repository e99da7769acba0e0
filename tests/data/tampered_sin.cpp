// A test build of the module whose Sin node is one unit in the last place
// off for arguments from 1 to 100: linked with --wrap around the function
// the Sin node's row points at, so no other node changes.
#include <cstdint>
#include <cstring>

extern "C" double __real__ZN6kavrix4sineEd(double x);

extern "C" double __wrap__ZN6kavrix4sineEd(double x) {
  double r = __real__ZN6kavrix4sineEd(x);
  if (x >= 1.0 && x <= 100.0) {
    uint64_t bits = 0;
    std::memcpy(&bits, &r, sizeof bits);
    bits ^= 1;
    std::memcpy(&r, &bits, sizeof r);
  }
  return r;
}
