// A disk that is slow to delete, for one process: preloaded (LD_PRELOAD), it
// makes every unlink and unlinkat wait SLOW_UNLINK_US microseconds (default
// 2000) before doing its work. Tests and benchmarks use it to see whether the
// window keeps answering while files are deleted.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {

long DelayMicroseconds() {
    static const long us = [] {
        const char* v = std::getenv("SLOW_UNLINK_US");
        const long n = v ? std::atol(v) : 2000;
        return n > 0 ? n : 0;
    }();
    return us;
}

void Delay() {
    const int saved = errno;
    const long us = DelayMicroseconds();
    timespec t{us / 1000000, (us % 1000000) * 1000};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
    errno = saved;
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

// Tells a process that the slow disk is in place.
int pemtest_slow_unlink_active() { return 1; }

int unlink(const char* path) {
    static const auto real = Next<int (*)(const char*)>("unlink");
    Delay();
    return real(path);
}

int unlinkat(int dirFd, const char* path, int flags) {
    static const auto real = Next<int (*)(int, const char*, int)>("unlinkat");
    Delay();
    return real(dirFd, path, flags);
}

} // extern "C"
