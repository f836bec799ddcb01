#pragma once
// Running the current test again in a child process of the test program with
// a library preloaded (a slow disk, say), since a library can only be
// preloaded when a process starts. The test asks whether it is the child; the
// parent runs the child and checks how it ended.
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace pemtest {

constexpr const char* kPreloadedChildVariable = "PEMTEST_PRELOADED_CHILD";

// Whether this process is the child that RerunThisTestPreloaded started.
inline bool InPreloadedChild() { return std::getenv(kPreloadedChildVariable) != nullptr; }

// Whether the process holds the symbol that the preloaded library exports.
inline bool Preloaded(const char* symbol) { return ::dlsym(RTLD_DEFAULT, symbol) != nullptr; }

struct ChildRun {
    int exitCode = -1; // -1: it did not end normally
    std::string output; // standard output and error together
};

// Runs this test alone in a child process with `library` preloaded and the
// given environment variables added; the child's own run is told by
// InPreloadedChild.
inline ChildRun RerunThisTestPreloaded(const std::string& library,
                                       const std::vector<std::pair<std::string, std::string>>& env = {}) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string self = "/proc/self/exe";
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<std::string> vars;
    std::string asan = "verify_asan_link_order=0"; // the sanitizers' library no longer comes first
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("LD_PRELOAD=", 0) == 0) continue;
        if (v.rfind("ASAN_OPTIONS=", 0) == 0) {
            asan = v.substr(13) + ":" + asan;
            continue;
        }
        vars.push_back(v);
    }
    vars.push_back("LD_PRELOAD=" + library);
    vars.push_back("ASAN_OPTIONS=" + asan);
    vars.push_back(std::string(kPreloadedChildVariable) + "=1");
    for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
    std::vector<char*> envp, argv = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);

    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        run.output = "the child could not be started";
        return run;
    }
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;)
        if (n > 0) run.output.append(buf, static_cast<size_t>(n));
        else if (errno != EINTR) break;
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

} // namespace pemtest
