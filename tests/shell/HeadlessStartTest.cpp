// The program itself started headless with "-AutoRun", as a script or a
// scheduler starts it: whatever the installation or the job, the process
// ends, with 1 and its reason on standard error when it could not run, and
// with 0 after a good run whose job was saved where it came from; its
// standard error holds the program's own lines only, the last of them
// saying how the run ended.
#include "ProgramEntry.h"
#include "TestSupport.h"

#include <QtGlobal>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kDemo = FIXTURES_DIR "/../../demo";

struct Ended {
    int status = -1; // the exit code; -1 when killed at the time limit or by a signal
    std::string err; // standard error
};

// Runs the program to its end, at most limitMs; standard output and error
// go into files beside the installation.
// The last line of a text, "" for none.
std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

// The lines of a headless run's standard error that are notices of the
// platform, not the program's: none is expected.
std::vector<std::string> PlatformNotices(const std::string& err) {
    std::vector<std::string> found;
    size_t at = 0;
    while (at < err.size()) {
        size_t end = err.find('\n', at);
        if (end == std::string::npos) end = err.size();
        const std::string line = err.substr(at, end - at);
        if (line.starts_with("This plugin does not support") || line.starts_with("QStandardPaths:"))
            found.push_back(line);
        at = end + 1;
    }
    return found;
}

Ended RunToEnd(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env, const std::string& logs, int limitMs = 20000) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (!env.count(v.substr(0, v.find('=')))) vars.push_back(v);
    }
    for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string errFile = logs + "/stderr.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, (logs + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    Ended r;
    const int rc = ::posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return r;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            r.err = "(still running after " + std::to_string(limitMs) + " ms)\n";
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status != -1 && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.err += pemtest::ReadFile(errFile);
    return r;
}

class HeadlessStartTest : public ::testing::Test {
protected:
    // The demo installation with the program linked into its tool folder
    // under the product's name and the demo tool in place of every tool.
    void Install(const std::string& product) {
        fs::copy(kDemo, install.Path(), fs::copy_options::recursive);
        fs::create_symlink(PROGRAM_DIR "/Pemaris", Program(product));
        fs::create_symlink(PROGRAM_DIR "/console_stub", install / "Tools/console_stub");
        for (const auto& e : fs::recursive_directory_iterator(install / "Tools"))
            if (e.path().extension() == ".exe") {
                fs::remove(e.path());
                fs::create_symlink(PROGRAM_DIR "/demo_tool", e.path());
            }
        for (const char* d : {"config", "data", "home", "runjobs"}) fs::create_directories(install / d);
    }
    std::string Program(const std::string& product) const { return install / ("Tools/" + product); }
    Ended Run(const std::string& program, const std::vector<std::string>& args,
              std::map<std::string, std::string> env = {}) {
        fs::create_directories(install / "runtime");
        fs::permissions(install / "runtime", fs::perms::owner_all);
        env.insert({{"QT_QPA_PLATFORM", "offscreen"},
                    {"XDG_CONFIG_HOME", install / "config"},
                    {"XDG_DATA_HOME", install / "data"},
                    {"XDG_RUNTIME_DIR", install / "runtime"},
                    {"HOME", install / "home"}});
        return RunToEnd(program, args, env, install.Path());
    }
    // Korvex's COBOL tool.
    std::string CobolTool() const { return install / "Tools/Measure/Korvex/COBAudit/COBAudit.exe"; }
    // Sets a value of the Korvex installation's run control.
    void SetRunControl(const std::string& name, const std::string& value) {
        const std::string ini = install / "_Pemaris_Family.Src/Korvex.INI";
        std::string text = pemtest::ReadFile(ini);
        const std::string key = "Runcontrol." + name + "=";
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        text.replace(at, text.find('\n', at) - at, key + value);
        pemtest::WriteFile(ini, text);
    }
    // The demo's billing job, its paths filled in, saved as runjobs/<file>; its
    // output directory has its result folders (an output directory in use).
    std::string BillingJob(const std::string& file) {
        const std::string out = install / "output/COB";
        for (const char* f : {"Metrics", "Defis", "Specs"}) fs::create_directories(out + "/" + f);
        std::string job = pemtest::ReadFile(kDemo + "/jobs/Billing.job.in");
        for (const auto& [mark, value] :
             {std::pair<std::string, std::string>{"@OUTPUT@", out}, {"@SAMPLE@", install / "sample"}})
            for (size_t at; (at = job.find(mark)) != std::string::npos;) job.replace(at, mark.size(), value);
        const std::string path = install / ("runjobs/" + file);
        pemtest::WriteFile(path, job);
        return path;
    }

    pemtest::TempDir install;
};

// No language of the installation can be used: the start says why and the
// process ends with 1 instead of idling without a window anyone sees.
TEST_F(HeadlessStartTest, NoUsableProductEndsTheAutomaticRunWithOne) {
    const std::string kNoProduct = "Installation error , no product is available - probably misplaced TOOL library";
    const struct {
        const char* what;
        std::function<void(const pemtest::TempDir&)> spoil;
        std::vector<std::string> root; // the -Root arguments; {} for the Tools folder
        std::string reason;
        const char* programDir = "Tools"; // where the program is started from
    } cases[] = {
        {"a -Root that names no folder", {}, {"-Root", "/nonexistent/Tools"}, kNoProduct},
        // An empty value is the program's own folder, which holds no tools.
        {"an empty -Root",
         [](const pemtest::TempDir& t) {
             fs::create_directories(t / "bin");
             fs::create_symlink(PROGRAM_DIR "/Pemaris", t / "bin/Korvex");
         },
         {"-Root", ""}, kNoProduct, "bin"},
        {"a Tools folder without the tool tree",
         [](const pemtest::TempDir& t) { fs::remove_all(t / "Tools/Measure"); }, {}, kNoProduct},
        {"an empty product INI",
         [](const pemtest::TempDir& t) { pemtest::WriteFile(t / "_Pemaris_Family.Src/Korvex.INI", ""); }, {},
         kNoProduct},
        {"a garbled product INI",
         [](const pemtest::TempDir& t) {
             pemtest::WriteFile(t / "_Pemaris_Family.Src/Korvex.INI",
                                std::string("\x01\xff=\x02\n[[[\nRadioButton\n=\n\0\0garbage", 30));
         },
         {}, kNoProduct},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(install.Path())) fs::remove_all(e.path());
        Install("Korvex");
        if (c.spoil) c.spoil(install);
        const std::string job = BillingJob("Billing.jkvx");
        std::vector<std::string> args = c.root.empty() ? std::vector<std::string>{"-Root", install / "Tools"} : c.root;
        args.insert(args.end(), {"-Proj", job, "-AutoRun=Anal"});
        const Ended e = Run(install / (c.programDir + std::string("/Korvex")), args);
        EXPECT_EQ(e.status, 1) << e.err;
        EXPECT_NE(e.err.find(c.reason), std::string::npos) << e.err;
    }
}

// A derived product reopens a job whose file is not named after the job:
// the start-up's own save (its structure step changes the job) writes that
// file without asking where, the run goes on to its end, and the job is
// written into the file it was started with, no other job file made.
TEST_F(HeadlessStartTest, ADerivedProductsJobUnderAnotherNameRunsToItsEnd) {
    Install("Oskaro_Korvex");
    const std::string job = BillingJob("Renamed.jtst");
    const std::string before = pemtest::ReadFile(job);
    const Ended e = Run(Program("Oskaro_Korvex"), {"-Root", install / "Tools", "-Proj", job, "-AutoRun=Anal"});
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.err.find("Save job as..."), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("Analysis completed, processing finished"), std::string::npos) << e.err;
    const std::string after = pemtest::ReadFile(job);
    EXPECT_NE(after, before);
    EXPECT_NE(after.find("ProjectName=Billing"), std::string::npos) << after;
    EXPECT_NE(after.find("BatchRunning=N"), std::string::npos) << after;
    std::vector<std::string> jobs;
    for (const auto& f : fs::directory_iterator(install / "runjobs")) jobs.push_back(f.path().filename());
    EXPECT_EQ(jobs, std::vector<std::string>{"Renamed.jtst"});
    EXPECT_TRUE(fs::exists(install / "output/COB/Metrics/Billing/Invoice/INVOICE.met")) << e.err;
}

} // namespace

// An analysis run to its end, headless: whatever the tool's end and however
// it is started (directly, through the console stub, or through another
// installation's stub that knows nothing of the report), the last line says
// how the run ended, the exit status agrees, and no platform notice stands
// between the program's lines.
TEST_F(HeadlessStartTest, TheLastLineSaysHowTheRunEnded) {
    const std::string completed = "Analysis completed, processing finished";
    const std::string stub = PROGRAM_DIR "/console_stub";
    const std::string plainStub = FAKE_TOOLS_DIR "/plain_stub";
    const struct {
        const char* what;
        std::string stub; // "" for a direct run
        std::map<std::string, std::string> env;
        bool toolRuns;
        int status;
        std::vector<std::string> before; // lines before the last, in their order
        std::string last;
        bool jobGone = false; // the tool puts a folder where the job is saved
    } cases[] = {
        {"exit 0", "", {}, true, 0, {completed}, "Automatic run completed"},
        {"exit 7", "", {{"FAKE_TOOL_EXIT", "7"}}, true, 1, {completed, "The tool ended with exit code 7"},
         "Automatic run failed: the tool ended with exit code 7"},
        {"signal 9", "", {{"FAKE_TOOL_SIGNAL", "9"}}, true, 1, {"Process ended by signal 9, analysis incomplete!"},
         "Automatic run failed: the tool was ended by signal 9"},
        {"console stub, exit 0", stub, {}, true, 0, {completed}, "Automatic run completed"},
        {"console stub, exit 7", stub, {{"FAKE_TOOL_EXIT", "7"}}, true, 1,
         {completed, "The tool ended with exit code 7"}, "Automatic run failed: the tool ended with exit code 7"},
        {"console stub, signal 15", stub, {{"FAKE_TOOL_SIGNAL", "15"}}, true, 1,
         {"Process ended by signal 15, analysis incomplete!"}, "Automatic run failed: the tool was ended by signal 15"},
        {"console stub, a tool that cannot start", stub, {}, false, 1,
         {"Failed to start batch processing task " + CobolTool() +
          " (System Error : 13 - Permission denied), analysis incomplete!"},
         "Automatic run failed: the tool could not be started"},
        {"a stub that knows nothing of the report", plainStub, {}, true, 0, {completed}, "Automatic run completed"},
        {"a stub that knows nothing of the report, a tool that cannot start", plainStub, {}, false, 1,
         {completed, "The tool ended with exit code 127"}, "Automatic run failed: the tool ended with exit code 127"},
        {"the job cannot be saved", "", {}, true, 1, {completed}, "Automatic run failed: the job could not be saved",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(install.Path())) fs::remove_all(e.path());
        Install("Korvex");
        fs::remove(CobolTool());
        const std::string job = BillingJob("Billing.jkvx");
        if (c.jobGone) {
            pemtest::WriteFile(CobolTool(), "#!/bin/sh\nrm '" + job + "' && mkdir -p '" + job +
                                                "/blocked' && exec '" FAKE_TOOLS_DIR "/fake_tool' \"$@\"\n");
            fs::permissions(CobolTool(), fs::perms::owner_all);
        } else if (c.toolRuns) {
            fs::create_symlink(FAKE_TOOLS_DIR "/fake_tool", CobolTool());
        } else {
            // There, but not a program.
            pemtest::WriteFile(CobolTool(), "not a program\n");
            fs::permissions(CobolTool(), fs::perms::owner_read | fs::perms::owner_write);
        }
        if (!c.stub.empty()) {
            fs::remove(install / "Tools/console_stub");
            fs::create_symlink(c.stub, install / "Tools/console_stub");
            SetRunControl("SystemCaptureConsole", "Y");
        }
        const Ended e = Run(Program("Korvex"), {"-Root", install / "Tools", "-Proj", job, "-AutoRun=Anal"}, c.env);
        EXPECT_EQ(e.status, c.status) << e.err;
        EXPECT_EQ(LastLine(e.err), c.last) << e.err;
        size_t at = 0;
        for (const std::string& line : c.before) {
            at = e.err.find(line + "\n", at);
            EXPECT_NE(at, std::string::npos) << line << "\n" << e.err;
        }
        EXPECT_EQ(PlatformNotices(e.err), std::vector<std::string>{}) << e.err;
        if (c.status == 0) EXPECT_TRUE(fs::exists(install / "output/COB/Metrics/Billing/Invoice/INVOICE.met")) << e.err;
    }
}

// A word scan asked of a language without a word scanner says so, and the
// run ends with 1.
TEST_F(HeadlessStartTest, AWordScanOfALanguageWithoutAScannerSaysSo) {
    Install("Korvex");
    const std::string job = BillingJob("Billing.jkvx");
    const Ended e = Run(Program("Korvex"), {"-Root", install / "Tools", "-Proj", job, "-AutoRun=Scan"});
    EXPECT_EQ(e.status, 1) << e.err;
    EXPECT_NE(e.err.find("The language COBOL 85 has no word scanner\n"), std::string::npos) << e.err;
    EXPECT_EQ(e.err.find("No such file or directory"), std::string::npos) << e.err;
    EXPECT_EQ(LastLine(e.err), "Automatic run failed: the run did not start") << e.err;
}

// The filter of a headless run drops the platform's window notices by their
// exact texts; the program's own warnings, and any other text, still reach
// standard error.
TEST(HeadlessMessages, OnlyThePlatformsWindowNoticesAreDropped) {
    pemtest::TempDir dir;
    const std::string file = dir / "stderr.txt";
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int to = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(to, 0);
    ::dup2(to, 2);
    ::close(to);
    pem::InstallHeadlessMessageFilter();
    pem::InstallHeadlessMessageFilter(); // twice: each message still once
    qWarning("This plugin does not support propagateSizeHints()");
    qWarning("This plugin does not support grabbing the keyboard");
    qWarning("Dropped file skipped, its name does not fit the code page: %s", "a?b");
    qWarning("This plugin does not support propagateSizeHints() of a dialog");
    qCritical("This plugin does not support raise()");
    std::fflush(stderr);
    qInstallMessageHandler(nullptr);
    ::dup2(saved, 2);
    ::close(saved);
    EXPECT_EQ(pemtest::ReadFile(file), "Dropped file skipped, its name does not fit the code page: a?b\n"
                                       "This plugin does not support propagateSizeHints() of a dialog\n"
                                       "This plugin does not support raise()\n");
}
