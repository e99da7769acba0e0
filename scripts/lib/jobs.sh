# One limit for every job count the scripts start, on a shared machine:
# KAVRIX_JOBS (default: every core) sets the build's and CTest's parallel
# jobs and the threads of the tool's renders.
KAVRIX_JOBS=${KAVRIX_JOBS:-$(nproc)}
case "$KAVRIX_JOBS" in
  '' | *[!0-9]* | 0)
    echo "KAVRIX_JOBS must be a whole number from 1, not '$KAVRIX_JOBS'" >&2
    exit 2
    ;;
esac
export KAVRIX_JOBS
export CMAKE_BUILD_PARALLEL_LEVEL=$KAVRIX_JOBS
export CTEST_PARALLEL_LEVEL=$KAVRIX_JOBS
