// Deep samples on a thread with a large stack.
#include "hostsim/common/fp_state.h"
#include "hostsim/graph/impl.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#endif

namespace hostsim {

namespace {
// Whether this thread is one of the large-stack threads: a sample started
// on one runs where it is, so a batch of samples pays for one handoff.
thread_local bool onLargeStack = false;
}  // namespace

#ifdef _WIN32

namespace {
struct ThreadCall {
  void (*body)(void*);
  void* argument;
};
DWORD WINAPI threadEntry(LPVOID parameter) {
  auto* call = static_cast<ThreadCall*>(parameter);
  onLargeStack = true;
  call->body(call->argument);
  return 0;
}
}  // namespace

static void runOnLargeStackThread(void (*body)(void*), void* argument) {
  ThreadCall call{body, argument};
  HANDLE thread = CreateThread(nullptr, SIZE_T(512) << 20, threadEntry, &call,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    body(argument);
    return;
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

#else

namespace {

// A thread with a large stack that runs the deep samples of one calling
// thread. It lives as long as that thread, so its stack pages and its value
// caches are reused from sample to sample instead of being mapped, faulted
// in and allocated again each time.
class LargeStackWorker {
 public:
  LargeStackWorker() = default;
  LargeStackWorker(const LargeStackWorker&) = delete;
  LargeStackWorker& operator=(const LargeStackWorker&) = delete;
  ~LargeStackWorker() {
    if (!started_) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    pthread_join(thread_, nullptr);
  }

  // Runs `body` on the worker and waits for it; false when no thread can be made.
  bool run(void (*body)(void*), void* argument) {
    if (!started_ && !start()) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    body_ = body;
    argument_ = argument;
    wake_.notify_one();
    done_.wait(lock, [this] { return body_ == nullptr; });
    return true;
  }

 private:
  bool start() {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    started_ = pthread_attr_setstacksize(&attributes, size_t(512) << 20) == 0 &&
               pthread_create(&thread_, &attributes, entry, this) == 0;
    pthread_attr_destroy(&attributes);
    return started_;
  }

  static void* entry(void* self) {
    static_cast<LargeStackWorker*>(self)->serve();
    return nullptr;
  }

  void serve() {
    onLargeStack = true;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return body_ != nullptr || quit_; });
      if (body_ == nullptr) return;  // quit
      body_(argument_);
      body_ = nullptr;
      done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  void (*body_)(void*) = nullptr;
  void* argument_ = nullptr;
  bool quit_ = false;
  bool started_ = false;
  pthread_t thread_{};
};

thread_local LargeStackWorker largeStackWorker;

}  // namespace

static void runOnLargeStackThread(void (*body)(void*), void* argument) {
  if (!largeStackWorker.run(body, argument)) body(argument);
}

#endif

namespace {

// The work runs in the caller's floating-point state, and the caller goes
// on in the state the work left.
struct CarriedWork {
  void (*body)(void*);
  void* argument;
  FpThread fp;
};

void runCarried(void* carried) {
  auto* work = static_cast<CarriedWork*>(carried);
  const FpThread own = currentFpThread();
  adoptFpThread(work->fp);
  work->body(work->argument);
  work->fp.control = fpControl();
  adoptFpThread(own);
}

}  // namespace

void runOnLargeStack(void (*body)(void*), void* argument) {
  if (onLargeStack) {
    body(argument);
    return;
  }
  CarriedWork work{body, argument, currentFpThread()};
  runOnLargeStackThread(runCarried, &work);
  adoptFpThread(work.fp);
}

}  // namespace hostsim
