// A console stub of another installation, for the tests: it knows nothing
// of the shell's report and closes nothing; it becomes the command it is
// given (program, then its arguments), and ends with 127 when that cannot
// be started.
//
//   plain_stub PROGRAM [ARGUMENTS...]
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    ::execvp(argv[1], argv + 1);
    std::fprintf(stderr, "plain_stub: cannot start %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
