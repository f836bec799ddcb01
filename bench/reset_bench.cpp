// "Reset output" chosen in the main window, against rm -r of an identical
// output directory of old result files, in one run:
//
//   reset_bench [--files N] [--slow-files M] [--runs R] [--budget S]
//
// Two phases, each making both trees afresh for every run (written, then
// synced to the disk, as results of earlier runs are), the order of the two
// sides alternating from run to run:
//  1. The disk as it is: N files (default 5,000).
//  2. A slow disk: M files (default 3,000) with every unlink and unlinkat
//     made to take 2 ms longer by a preloaded library, for both sides.
// Our side is the main window (offscreen, the demo installation) in a fresh
// process: its names and output directory set, then Reset output chosen and
// its question answered Yes; the reset is timed from the choice until it
// returns, while a 5 ms timer measures the longest time the window went
// without serving its events. rm -r is timed as a process. After every run
// both trees must hold no file any more, and the question must have
// announced every file.
//
// Goals, each judged with the load average beside it:
//  - the reset within 1.5x of rm -r in both phases: both walk the tree and
//    unlink every file and folder relative to its folder; the reset walks it
//    once more to collect what it announces, which costs far less than the
//    unlinks;
//  - no event-loop pause over 100 ms in any run of either phase: the window
//    is served every 30 ms however slow each deletion is.
//
// The whole benchmark keeps to a time budget (default 300 s). A run the
// budget ends does not count; "N of M runs not done within the budget" is
// printed, and the benchmark fails when no run of a phase was done.
#include "DialogService.h"
#include "FindDirectoryFrame.h"
#include "PemarisMain.h"

#include "BenchCompare.h"
#include "BenchVerdict.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr double kTimeGoal = 1.5; // x rm -r
constexpr double kPauseGoalMs = 100;
constexpr const char* kSlowUnlinkUs = "2000";

using Deadline = std::chrono::steady_clock::time_point;

bool Past(Deadline d) { return std::chrono::steady_clock::now() >= d; }

// Old results of a run: the input tree and three result folders, components
// of ten modules, a hundred files per module, synced to the disk. False
// when the deadline passed first.
bool MakeTree(const std::string& out, int files, Deadline deadline) {
    const char* folders[] = {"workinp", "Metrics", "Defis", "Specs"};
    int made = 0;
    for (int comp = 1; made < files; ++comp)
        for (int mod = 1; mod <= 10 && made < files; ++mod) {
            if (Past(deadline)) return false;
            char rel[64];
            std::snprintf(rel, sizeof rel, "/COMP%04d/MOD%04d", comp, mod);
            const std::string folder = out + "/" + folders[comp % 4] + rel;
            fs::create_directories(folder);
            for (int i = 0; i < 100 && made < files; ++i, ++made) {
                const std::string f = folder + "/SRC" + std::to_string(1000 + i) + ".met";
                const int fd = ::open(f.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                if (fd < 0 || ::write(fd, "x\n", 2) != 2) {
                    std::perror(f.c_str());
                    std::exit(1);
                }
                ::close(fd);
            }
        }
    ::sync();
    return true;
}

// Runs a program in a fresh process with extra environment variables and
// its standard output in outFile; its time in seconds, or -1 when the
// deadline came first (the process is then stopped). Ends the benchmark
// when it fails.
double TimedRun(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& outFile,
                Deadline deadline) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> vars(env);
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "%s: %s\n", argv[0], std::strerror(spawned));
        std::exit(1);
    }
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) {
            std::perror("waitpid");
            std::exit(1);
        }
        if (Past(deadline)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        ::usleep(1000);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return s;
}

long FilesLeft(const std::string& root) {
    long n = 0;
    std::error_code ec;
    if (!fs::exists(root, ec)) return 0;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) ++n;
    return n;
}

// The reset from the window, in the child process: prints "result <seconds>
// <longest pause in ms> <files announced>".
int WindowChild(int argc, char** argv, const std::string& root, const std::string& out) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("HOME", (root + "/home").c_str(), 1);
    QApplication app(argc, argv);
    static pem::ScriptedDialogService dialogs;
    pem::SetDialogService(&dialogs);
    pem::TfrmPemarisMain::ExecutablePath = root + "/inst/Tools/Korvex";
    auto* f = new pem::TfrmPemarisMain;
    f->DoCreate();
    f->show();
    QApplication::processEvents();
    f->EditProductName->SetText("Bench");
    f->EditProductNameExit(f->EditProductName);
    f->EditSystemName->SetText("Sys");
    f->EditSystemNameExit(f->EditSystemName);
    f->FrameFindDirectoryOutputDir->Edit->SetText(out);
    QApplication::processEvents();
    dialogs.Reset();
    dialogs.AnswerMessage(pem::mrYes);

    long longest = 0;
    QElapsedTimer sinceTick;
    QTimer clock;
    clock.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clock, &QTimer::timeout,
                     [&] { longest = std::max(longest, static_cast<long>(sinceTick.restart())); });
    clock.start(5);
    QApplication::processEvents();
    sinceTick.start();
    const double seconds = Seconds([&] { f->Act("ActRestartProject")->trigger(); });
    longest = std::max(longest, static_cast<long>(sinceTick.elapsed()));
    clock.stop();

    long announced = -1;
    const std::string asked = "You have  ";
    for (const std::string& m : dialogs.Messages())
        if (const size_t at = m.find(asked); at != std::string::npos) announced = std::atol(m.c_str() + at + asked.size());
    std::printf("result %.6f %ld %ld\n", seconds, longest, announced);
    std::fflush(stdout);
    std::_Exit(0); // the window's teardown is no part of the reset
}

struct Phase {
    const char* what;
    int files;
    std::vector<std::string> env; // for both sides
    Times ours, rm, pauses;
    int done = 0;
};

// One phase: fresh trees, the window's reset and rm -r in turns; false when
// a run went wrong (the reason is printed).
bool RunPhase(Phase& p, int runs, bool warmUp, const std::string& root, const std::string& self, Deadline deadline) {
    const std::string ours = root + "/ours/COB", theirs = root + "/rm/COB", report = root + "/child.txt";
    for (int run = warmUp ? 0 : 1; run <= runs && !Past(deadline); ++run) {
        if (!MakeTree(ours, p.files, deadline) || !MakeTree(theirs, p.files, deadline)) break;
        double a = 0, b = 0;
        auto doOurs = [&] { a = TimedRun({self, "--window-child", root, ours}, p.env, report, deadline); };
        auto doTheirs = [&] { b = TimedRun({"rm", "-r", theirs}, p.env, "/dev/null", deadline); };
        if (run % 2 == 0) {
            doOurs();
            if (a >= 0) doTheirs();
        } else {
            doTheirs();
            if (b >= 0) doOurs();
        }
        if (a < 0 || b < 0) break;
        double seconds = 0;
        long pause = 0, announced = 0;
        std::ifstream in(report);
        std::string word;
        if (!(in >> word >> seconds >> pause >> announced) || word != "result") {
            std::printf("%s: the window's reset printed no result\n", p.what);
            return false;
        }
        if (announced != p.files) {
            std::printf("%s: the reset announced %ld of %d files\n", p.what, announced, p.files);
            return false;
        }
        if (FilesLeft(ours) != 0 || FilesLeft(theirs) != 0) {
            std::printf("%s: files left after run %d\n", p.what, run);
            return false;
        }
        std::error_code ec;
        fs::remove_all(root + "/ours", ec);
        if (run == 0) continue; // warm-up
        ++p.done;
        p.ours.t.push_back(seconds);
        p.rm.t.push_back(b);
        p.pauses.t.push_back(static_cast<double>(pause));
    }
    return true;
}

// The phase's figures and verdicts; false when no run was done.
bool Report(const Phase& p, int runs, double budget) {
    std::printf("%s, %d old result files, budget %.0f s: %d of %d runs not done within the budget\n", p.what, p.files,
                budget, runs - p.done, runs);
    if (p.done == 0) {
        std::printf("%s: no timed run done within the budget: no figures\n", p.what);
        return false;
    }
    std::printf("%s, %d old result files: ours %.3f s (%.3f..%.3f), rm -r %.3f s (%.3f..%.3f), ratio of medians "
                "%.2f; longest event-loop pause by run: median %.0f ms (%.0f-%.0f)\n",
                p.what, p.files, p.ours.Median(), p.ours.Min(), p.ours.Max(), p.rm.Median(), p.rm.Min(), p.rm.Max(),
                p.ours.Median() / p.rm.Median(), p.pauses.Median(), p.pauses.Min(), p.pauses.Max());
    JudgeFigure((std::string(p.what) + ", the reset's time, ratio of medians to rm -r").c_str(),
                p.ours.Median() / p.rm.Median(), "x", kTimeGoal);
    JudgeFigure((std::string(p.what) + ", the reset's longest event-loop pause, worst run").c_str(), p.pauses.Max(),
                " ms", kPauseGoalMs);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--window-child") == 0) return WindowChild(argc, argv, argv[2], argv[3]);
    int files = 5000, slowFiles = 3000, runs = 3;
    double budget = 300;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--files") == 0) files = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--slow-files") == 0) slowFiles = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--budget") == 0) budget = std::atof(argv[i + 1]);
    }
    const std::string root = MakeBenchRoot("reset_bench");
    if (root.empty()) return 1;
    fs::copy(DEMO_DIR, root + "/inst", fs::copy_options::recursive);
    fs::create_directories(root + "/home");
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const Deadline deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(budget));

    Phase plain{"disk as it is", files, {}};
    Phase slow{"each unlink slowed by 2 ms",
               slowFiles,
               {std::string("LD_PRELOAD=") + SLOW_UNLINK_LIB, std::string("SLOW_UNLINK_US=") + kSlowUnlinkUs}};
    // The first run of the plain phase warms both sides up, for both phases.
    bool ok = RunPhase(plain, runs, true, root, self, deadline) && RunPhase(slow, runs, false, root, self, deadline);
    // The figures first: removing what a stopped run left can take a while.
    ok = Report(plain, runs, budget) && ok;
    ok = Report(slow, runs, budget) && ok;
    std::fflush(stdout);
    std::error_code ec;
    fs::remove_all(root, ec);
    return ok ? 0 : 1;
}
