/* A loadable library that exports no module descriptor. */
#if defined(_WIN32)
__declspec(dllexport)
#endif
    int fixtureNothing(void) {
  return 1;
}
