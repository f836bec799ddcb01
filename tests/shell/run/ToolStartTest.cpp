// Tool starts with the fake tools: the plans, direct and piped runs through
// the console stub, programs that wait for a key, close their input or never
// read it, and waiting for auxiliary programs.
#include "QtApp.h"
#include "TestSupport.h"
#include "ToolOutputReader.h"
#include "ToolStart.h"

#include <QTimer>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

using namespace pem;
namespace fs = std::filesystem;

namespace {

// The fake tool used by most tests; the tests steer its behaviour through the FAKE_TOOL_*
// environment variables they set with ScopedEnv before each start.
const std::string kFakeTool = std::string(FAKE_TOOLS_DIR) + "/fake_tool";
// The console stub that piped runs launch in place of the tool, with the tool's command line as
// its arguments.
const std::string kStub = std::string(PROGRAM_DIR) + "/console_stub";
// A stub of another installation: it becomes the command, knowing nothing
// of the report.
const std::string kPlainStub = std::string(FAKE_TOOLS_DIR) + "/plain_stub";

// An output directory with a one-source document and its input tree.
struct Job {
    // Declared before out, so the temporary directory exists when out is built from it; swapping
    // the two members would build out from a directory not yet constructed.
    pemtest::TempDir dir;
    // The blank in the folder name makes every run work from a path that needs quoting.
    std::string out = dir / "out dir";
    Job() {
        // The one source's original name, src/a.cbl, is what the fake tool echoes as "Orig Source
        // File = src/a.cbl"; its input path is given with backslashes.
        pemtest::WriteFile(out + "/last.xml",
                           "<KORVEX>\n <Names\n  SystemName  = \"Sys\"\n />\n <Files>\n"
                           "  <Orig_File_0001>src/a.cbl</Orig_File_0001>\n"
                           "  <File_0001>COMP0001\\MOD0001\\SRC0001.CBL</File_0001>\n"
                           " </Files>\n</KORVEX>\n");
        // Three lines, which is why the tool's metrics file reads "Lines > 3".
        pemtest::WriteFile(out + "/workinp/COMP0001/MOD0001/SRC0001.CBL", "1\n2\n3\n");
    }
    // A direct run by default: piped and captureLog keep the request's defaults, and the single
    // parameter last.xml is found relative to workingDir.
    TToolStartRequest Request(const std::string& program = kFakeTool) const {
        TToolStartRequest r;
        r.program = program;
        r.params = {"last.xml"};
        r.workingDir = out;
        r.consoleStub = kStub;
        return r;
    }
};

// Starts a run and, on failure, names in the gtest message the step that failed and the text of
// its error; the null result still reaches the caller, which must assert on it.
std::unique_ptr<TToolRun> Start(const TToolStartRequest& r) {
    int error = 0;
    std::string step;
    auto run = StartToolRun(r, error, step);
    EXPECT_TRUE(run) << step << ": " << SystemErrorMessage(error);
    return run;
}

// Polls a piped run as the watcher does: take what waits, or poke the tool
// with CR LF when nothing does. Returns everything read.
std::string Poll(TToolRun& run, int maxSteps = 2000) {
    std::string all;
    // Stops once the process has ended and its output is drained, or after maxSteps rounds, so a
    // tool that never ends cannot hang the test forever.
    for (int i = 0; i < maxSteps && !(run.HasEnded() && run.Pipes()->Drained()); ++i) {
        // Drained output with a live process means the tool closed its streams and is exiting;
        // wait up to 10000 for it rather than keep poking.
        if (run.Pipes()->Drained()) {
            // The output has ended; the process follows.
            run.WaitFor(10000);
            break;
        }
        // Nothing read this round: send CR LF as a keystroke, so a tool waiting for Enter moves
        // on, then wait briefly for fresh output.
        if (run.Pipes()->Take(all) == 0) {
            run.Pipes()->WriteInput("\r\n");
            run.Pipes()->WaitForOutput(5);
        }
    }
    // Output that arrived in the last round, after the loop's condition turned false, would
    // otherwise be lost.
    run.Pipes()->Take(all);
    return all;
}

} // namespace

// Each case fixes the request's flags and the launch the plan must make from them: a .cmd program
// runs under /bin/sh, a piped run launches the stub with the whole command line, and a captured
// log is either the tool's own "> Console.log" arguments or, for a batch, a redirected file.
TEST(ToolStartPlan, Table) {
    using V = std::vector<std::string>;
    const struct {
        const char* what;
        const char* program;
        bool capture, piped;
        const char* launched;
        V args;
        TStdStream out;
    } cases[] = {
        {"direct", "/t/COBAudit", false, false, "/t/COBAudit", {"last.xml"}, TStdStream::Inherit},
        {"direct with the console log", "/t/COBAudit", true, false, "/t/COBAudit", {"last.xml", ">", "Console.log"},
         TStdStream::Inherit},
        {"piped", "/t/COBAudit", true, true, "/stub", {"/t/COBAudit", "last.xml", ">", "Console.log"}, TStdStream::Pipe},
        {"batch", "/o/lastbatch.cmd", false, false, "/bin/sh", {"/o/lastbatch.cmd"}, TStdStream::Inherit},
        {"batch into the console log", "/o/LASTBATCH.CMD", true, false, "/bin/sh", {"/o/LASTBATCH.CMD"},
         TStdStream::File},
        {"piped batch", "/o/lastbatch.cmd", false, true, "/stub", {"/bin/sh", "/o/lastbatch.cmd"}, TStdStream::Pipe},
    };
    for (const auto& c : cases) {
        TToolStartRequest r;
        r.program = c.program;
        // Only the batch programs (ending in cmd or CMD) go without parameters, matching the
        // expected argument lists in which a batch file appears alone.
        if (!std::string(c.program).ends_with("cmd") && !std::string(c.program).ends_with("CMD")) r.params = {"last.xml"};
        r.workingDir = "/o";
        r.captureLog = c.capture;
        r.piped = c.piped;
        r.consoleStub = "/stub";
        const TStartPlan p = PlanToolStart(r);
        EXPECT_EQ(p.launch.program, c.launched) << c.what;
        EXPECT_EQ(p.launch.args, c.args) << c.what;
        // Standard input is Null in every plan, piped or not.
        EXPECT_EQ(p.launch.in, TStdStream::Null) << c.what;
        EXPECT_EQ(p.piped, c.piped) << c.what;
        EXPECT_EQ(p.launch.reportPipe, c.piped) << c.what;
        // The stub's command line is the tool's own; the report's descriptor
        // is named in its environment.
        EXPECT_EQ(p.launch.env, c.piped ? V{"PEMARIS_REPORT_FD=3"} : V{}) << c.what;
        // Only the "batch into the console log" case redirects output to a file; both stdout and
        // stderr go to /o/Console.log in the working directory.
        if (c.out == TStdStream::File) {
            EXPECT_EQ(p.launch.out, TStdStream::File) << c.what;
            EXPECT_EQ(p.launch.err, TStdStream::File) << c.what;
            EXPECT_EQ(p.launch.outFile, "/o/Console.log") << c.what;
        }
    }
}

// DOSBox gets its own three switches whatever else the run asks for: the
// console log belongs to the tool inside DOSBox, not to DOSBox's arguments.
TEST(ToolStartPlan, DOSBoxGetsExactlyItsSwitchesWhateverTheFlags) {
    using V = std::vector<std::string>;
    // The three switches, the first with its config file name; the tool and its parameters reach
    // DOSBox through the config, not through these arguments.
    const V dosbox{"-conf", "DOSBox.config", "-noconsole", "-exit"};
    const struct {
        bool capture, piped;
        const char* launched;
        V args;
    } cases[] = {
        {false, false, "/usr/bin/dosbox", dosbox},
        {true, false, "/usr/bin/dosbox", dosbox},
        {true, true, "/stub", V{"/usr/bin/dosbox", "-conf", "DOSBox.config", "-noconsole", "-exit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "capture " << c.capture << ", piped " << c.piped);
        TToolStartRequest d;
        d.program = "/t/COB/COBAUDIT.EXE";
        d.params = {"last.xml"};
        d.useDOSBox = true;
        d.dosboxExe = "/usr/bin/dosbox";
        d.captureLog = c.capture;
        d.piped = c.piped;
        d.consoleStub = "/stub";
        const TStartPlan p = PlanToolStart(d);
        EXPECT_EQ(p.launch.program, c.launched);
        EXPECT_EQ(p.launch.args, c.args);
        EXPECT_TRUE(p.writeDOSBoxConfig);
        EXPECT_EQ(p.dosboxConfig.IndexOf("mount c: \"/t/COB\""), 1);
        EXPECT_EQ(p.dosboxConfig.IndexOf("c:\\COBAUDIT.EXE last.xml"), 4);
    }
}

// The empty Semaphore.xml and the old Console.log stand for what an earlier run left behind; the
// start removes Console.log and the tool still runs to its metrics.
TEST(ToolStart, ADirectRunInAFolderAndFromAPathWithBlanksDeletesTheOldSignals) {
    Job job;
    // The tool itself lives under a folder with a blank, as does the working directory.
    const std::string tool = job.dir / "my tools/fake tool";
    fs::create_directories(job.dir / "my tools");
    fs::copy_file(kFakeTool, tool);
    pemtest::WriteFile(job.out + "/Semaphore.xml", "");
    pemtest::WriteFile(job.out + "/Console.log", "old");
    auto run = Start(job.Request(tool));
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->Piped());
    ASSERT_TRUE(run->WaitFor(10000));
    EXPECT_EQ(run->ExitCode(), 0);
    EXPECT_FALSE(fs::exists(job.out + "/Console.log"));
    EXPECT_EQ(pemtest::ReadFile(job.out + "/Metrics/SRC0001.met"), "Lines > 3\n");
}

TEST(ToolStart, TheConsoleLogArgumentsMakeTheToolWriteItsConsoleThere) {
    Job job;
    auto r = job.Request();
    // captureLog without piping only adds the "> Console.log" arguments, and the fake tool writes
    // its console text to that file itself.
    r.captureLog = true;
    auto run = Start(r);
    ASSERT_TRUE(run && run->WaitFor(10000));
    EXPECT_EQ(pemtest::ReadFile(job.out + "/Console.log"), "Orig Source File = src/a.cbl\nDone\n");
}

TEST(ToolStart, AMissingProgramDoesNotStart) {
    Job job;
    for (bool piped : {false, true}) {
        // Direct or piped, a missing program fails at CreateProcess with ENOENT; for the piped
        // start the stub is made missing too, since a stub that exists would start and report the
        // missing tool itself.
        auto r = job.Request(job.dir / "no such tool");
        r.piped = piped;
        if (piped) r.consoleStub = job.dir / "no console stub";
        int error = 0;
        std::string step;
        EXPECT_FALSE(StartToolRun(r, error, step));
        EXPECT_EQ(error, ENOENT);
        EXPECT_EQ(step, "CreateProcess");
    }
    // The failure message joins the error text, the command line and the working directory with CR
    // LF.
    EXPECT_EQ(StartFailureMessage(ENOENT, "/x/tool", {"last.xml"}, "/out"),
              "No such file or directory\r\n/x/tool last.xml\r\n/out");
    EXPECT_EQ(SystemErrorText(ENOENT), "System Error : 2 - No such file or directory");
}

TEST(ToolStart, PipesThatCannotBeMadeEndTheStartAtThatStep) {
    Job job;
    auto r = job.Request();
    r.piped = true;
    // Lowers the soft descriptor limit to the lowest free descriptor, so no new descriptor, and so
    // no pipe, can be made.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // No descriptor left to make pipes with.
    int lowest = ::dup(0);
    ::close(lowest);
    rlimit tight = old;
    // With rlim_cur equal to that number, every allowed descriptor below it is already taken, so
    // the next open fails with EMFILE.
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    int error = 0;
    std::string step;
    auto run = StartToolRun(r, error, step);
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_FALSE(run);
    EXPECT_EQ(step, "CreatePipe");
    EXPECT_EQ(error, EMFILE);
}

TEST(ToolStart, TheStubKeepsArgumentsExitCodeAndOutputAsWritten) {
    Job job;
    // Logs the arguments the tool receives one per line, makes it exit with 5 and end its lines
    // with CR LF, to show the stub passes all three through untouched.
    pemtest::ScopedEnv log("FAKE_TOOL_ARGLOG", job.dir / "args.txt");
    pemtest::ScopedEnv code("FAKE_TOOL_EXIT", "5");
    pemtest::ScopedEnv crlf("FAKE_TOOL_CRLF", "1");
    auto r = job.Request();
    r.piped = true;
    // A blank and an apostrophe in the parameters must arrive as single arguments, exactly as
    // written.
    r.params = {"last.xml", "a b", "it's"};
    auto run = Start(r);
    ASSERT_TRUE(run && run->Piped());
    const std::string out = Poll(*run);
    EXPECT_EQ(out, "Orig Source File = src/a.cbl\r\nDone\r\n");
    EXPECT_EQ(run->ExitCode(), 5);
    EXPECT_EQ(pemtest::ReadFile(job.dir / "args.txt"),
              "[0]=" + kFakeTool + "\n[1]=last.xml\n[2]=a b\n[3]=it's\n--\n");
}

// The console stub ends as its tool ended, so the shell's own wait status
// tells an exit code from a signal; a tool it cannot start is told on the
// report pipe alone.
TEST(ToolStart, TheStubEndsAsItsToolEnded) {
    // Each case is a shell script for the tool and how the run must be seen to end: exit code,
    // terminating signal, start error and output.
    const struct {
        const char* what;
        std::string script; // the tool; "" for one that is not there
        int code, signal, startError;
        std::string output;
    } cases[] = {
        {"exit 0", "exit 0", 0, 0, 0, ""},
        {"exit 127", "exit 127", 127, 0, 0, ""},
        {"exit 130", "exit 130", 130, 0, 0, ""},
        {"exit 192", "exit 192", 192, 0, 0, ""},
        {"SIGTERM", "kill -TERM $$", 128 + SIGTERM, SIGTERM, 0, ""},
        {"SIGSEGV", "ulimit -c 0; kill -SEGV $$", 128 + SIGSEGV, SIGSEGV, 0, ""},
        {"no such tool", "", 127, 0, ENOENT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        const std::string tool = job.dir / "tool.sh";
        if (!c.script.empty()) {
            pemtest::WriteFile(tool, "#!/bin/sh\n" + c.script + "\n");
            // owner_all includes execute permission, which the script needs to be started
            // directly.
            fs::permissions(tool, fs::perms::owner_all);
        }
        auto r = job.Request(tool);
        // The scripts take no parameters, so the default last.xml is dropped.
        r.params.clear();
        r.piped = true;
        auto run = Start(r);
        ASSERT_TRUE(run && run->Piped());
        const std::string out = Poll(*run);
        ASSERT_TRUE(run->WaitFor(10000));
        EXPECT_EQ(run->ExitCode(), c.code);
        EXPECT_EQ(run->TermSignal(), c.signal);
        EXPECT_EQ(run->StartError(), c.startError);
        EXPECT_EQ(out, c.output);
    }
}

// The report's variable and descriptor are the stub's: the tool it starts
// sees neither, and keeps the rest of the environment.
TEST(ToolStart, TheToolGetsNeitherTheReportVariableNorItsDescriptor) {
    Job job;
    // The tool logs its environment and descriptors to proc.txt; FAKE_TOOL_MARK must pass through,
    // while the report's variable and descriptor must not.
    pemtest::ScopedEnv proc("FAKE_TOOL_PROCLOG", job.dir / "proc.txt");
    pemtest::ScopedEnv mark("FAKE_TOOL_MARK", "kept");
    auto r = job.Request();
    r.piped = true;
    auto run = Start(r);
    ASSERT_TRUE(run && run->Piped());
    Poll(*run);
    ASSERT_TRUE(run->WaitFor(10000));
    EXPECT_EQ(run->ExitCode(), 0);
    const std::string seen = pemtest::ReadFile(job.dir / "proc.txt");
    EXPECT_NE(seen.find("env FAKE_TOOL_MARK=kept\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("PEMARIS_REPORT_FD"), std::string::npos) << seen;
    // No "fd " entry in the tool's log: the report's descriptor did not reach it.
    EXPECT_EQ(seen.find("fd "), std::string::npos) << seen;
}

// A stub that knows nothing of the report gets the command line a stub is
// given, the tool and its parameters, and runs it; its exit status is the
// run's end, and the report it never writes is not waited for, not even
// while the tool it became holds the report's descriptor.
TEST(ToolStart, AStubThatKnowsNothingOfTheReportRunsTheCommandAsGiven) {
    // Cases for a stub that only runs its arguments: a good run, an exit code, a tool still
    // running, and a missing tool.
    const struct {
        const char* what;
        bool toolThere;
        const char* exit;     // FAKE_TOOL_EXIT
        const char* waitStop; // FAKE_TOOL_WAIT_STOP_MS
        int code;
    } cases[] = {
        {"a good run", true, nullptr, nullptr, 0},
        {"exit 7", true, "7", nullptr, 7},
        {"a tool still running", true, nullptr, "20000", 0},
        {"no such tool", false, nullptr, nullptr, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        pemtest::ScopedEnv args("FAKE_TOOL_ARGLOG", job.dir / "args.txt");
        // nullopt leaves the variable unset for that case.
        pemtest::ScopedEnv exit("FAKE_TOOL_EXIT", c.exit ? std::optional<std::string>(c.exit) : std::nullopt);
        pemtest::ScopedEnv wait("FAKE_TOOL_WAIT_STOP_MS",
                                c.waitStop ? std::optional<std::string>(c.waitStop) : std::nullopt);
        const std::string tool = c.toolThere ? kFakeTool : job.dir / "no such tool";
        auto r = job.Request(tool);
        r.piped = true;
        r.consoleStub = kPlainStub;
        auto run = Start(r);
        ASSERT_TRUE(run && run->Piped());
        // For the long-running tool, wait up to 500 × 20 ms for its metrics, then StartError must
        // answer within a second although the tool still runs and holds the report descriptor; the
        // Semaphore.xml then stops it.
        if (c.waitStop) {
            for (int i = 0; i < 500 && !fs::exists(job.out + "/Metrics/SRC0001.met"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const auto before = std::chrono::steady_clock::now();
            EXPECT_EQ(run->StartError(), 0);
            EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
            EXPECT_FALSE(run->HasEnded());
            pemtest::WriteFile(job.out + "/Semaphore.xml", "");
        }
        Poll(*run);
        ASSERT_TRUE(run->WaitFor(10000));
        // With no report written, a missing tool shows only as the plain stub's exit code 127,
        // with StartError still 0 and no argument log.
        EXPECT_EQ(run->ExitCode(), c.code);
        EXPECT_EQ(run->TermSignal(), 0);
        EXPECT_EQ(run->StartError(), 0);
        EXPECT_EQ(pemtest::ReadFile(job.dir / "args.txt"),
                  c.toolThere ? "[0]=" + kFakeTool + "\n[1]=last.xml\n--\n" : std::string());
    }
}

// Makes the tool write its lines in pieces and end its last line without a line end, and feeds
// what arrives to an output reader chunk by chunk.
TEST(ToolStart, PartialLinesArriveAsWrittenAndAreShownWhenComplete) {
    Job job;
    pemtest::ScopedEnv partial("FAKE_TOOL_PARTIAL", "1");
    pemtest::ScopedEnv noEol("FAKE_TOOL_NO_FINAL_EOL", "1");
    auto r = job.Request();
    r.piped = true;
    auto run = Start(r);
    ASSERT_TRUE(run);
    TToolOutputReader reader(0);
    int chunks = 0, counted = 0;
    std::string text;
    while (!run->Pipes()->Drained()) {
        std::string chunk;
        if (run->Pipes()->Take(chunk)) {
            ++chunks;
            const TOutputStep s = reader.Feed(chunk);
            counted += s.counted;
            // Keeps the text of the last line the reader counted, to see which line was counted.
            if (s.counted) text = s.lastCountedText;
        } else {
            run->Pipes()->WaitForOutput(10);
        }
    }
    ASSERT_TRUE(run->WaitFor(10000));
    std::string rest;
    // Output left between the drain and the process's end still goes to the reader.
    if (run->Pipes()->Take(rest)) counted += reader.Feed(rest).counted;
    EXPECT_GT(chunks, 1); // the pieces came as the tool wrote them
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(text, " src/a.cbl");
    // Finish handles the final line that has no line end; the memo lines then hold both the
    // complete line and that last one.
    EXPECT_EQ(reader.Finish().lines, 1);
    bool replaced = false;
    EXPECT_EQ(reader.TakeMemoLines(replaced),
              (std::vector<std::string>{"Orig Source File = src/a.cbl", "Done without line end"}));
}

TEST(ToolStart, AToolWaitingForAKeyEndsThanksToTheIdleLineEnd) {
    Job job;
    // In block mode the tool waits for Enter; only Poll's idle CR LF lets it print "Continuing"
    // and end.
    pemtest::ScopedEnv stdinMode("FAKE_TOOL_STDIN", "block");
    auto r = job.Request();
    r.piped = true;
    auto run = Start(r);
    ASSERT_TRUE(run);
    const std::string out = Poll(*run);
    EXPECT_TRUE(run->HasEnded());
    EXPECT_NE(out.find("Press Enter to continue\nContinuing\n"), std::string::npos) << out;
}

// For a tool that closes its input or never reads it, 10000 writes must each return a non-negative
// result and all finish within 5 seconds, while FAKE_TOOL_WAIT_STOP_MS keeps the tool running
// until the stop request.
TEST(ToolStart, ToolsThatCloseOrNeverReadTheirInputLeaveTheShellAlive) {
    for (const char* mode : {"close", "ignore"}) {
        Job job;
        pemtest::ScopedEnv stdinMode("FAKE_TOOL_STDIN", mode);
        pemtest::ScopedEnv wait("FAKE_TOOL_WAIT_STOP_MS", "20000");
        auto r = job.Request();
        r.piped = true;
        auto run = Start(r);
        ASSERT_TRUE(run);
        std::string all;
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step < 10000; ++step) {
            // Reading between writes keeps the output pipe from filling while the writes are
            // tested.
            run->Pipes()->Take(all);
            ASSERT_GE(run->Pipes()->WriteInput("\r\n"), 0) << mode;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << mode;
        EXPECT_FALSE(run->HasEnded()) << mode;
        // The stop request still reaches it.
        pemtest::WriteFile(job.out + "/Semaphore.xml", "");
        Poll(*run);
        EXPECT_TRUE(run->HasEnded()) << mode;
        // Sys.log holds "stopped" when the tool ended on the stop request rather than on its own.
        EXPECT_NE(pemtest::ReadFile(job.out + "/Sys.log").find("stopped"), std::string::npos) << mode;
    }
}

// A 10 ms timer must tick more than five times during the child's 0.3 s sleep, which only happens
// if RunAndWait keeps serving events while it waits; the child's exit code 3 comes back through
// the code pointer.
TEST(RunAndWait, WaitsInANestedLoopThatKeepsServingEvents) {
    pemtest::EnsureQApp();
    pemtest::TempDir dir;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    int code = -1;
    EXPECT_TRUE(RunAndWait("/bin/sh", {"-c", "sleep 0.3; echo waited > done; exit 3"}, dir.Path(), nullptr, &code));
    EXPECT_EQ(pemtest::ReadFile(dir / "done"), "waited\n");
    EXPECT_EQ(code, 3);
    EXPECT_GT(ticks, 5);
    int error = 0;
    // A missing program returns false with ENOENT; the null error pointer of the first call and
    // the omitted code of this one are both accepted.
    EXPECT_FALSE(RunAndWait(dir / "missing program", {}, dir.Path(), &error));
    EXPECT_EQ(error, ENOENT);
}

TEST(ToolStart, TheStubKeepsDrainingWhenTheShellIsGoneSoTheToolFinishes) {
    Job job;
    // More output than the pipes and the terminal hold together.
    pemtest::ScopedEnv flood("FAKE_TOOL_FLOOD", "8000000");
    auto r = job.Request();
    r.piped = true;
    auto run = Start(r);
    ASSERT_TRUE(run);
    // Destroying the run closes the shell's end of the pipe; the metrics appear within 500 × 20 ms
    // only if the stub keeps draining the tool's output.
    run.reset(); // the shell stops reading: our end of the pipe is closed
    for (int i = 0; i < 500 && !fs::exists(job.out + "/Metrics/SRC0001.met"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(pemtest::ReadFile(job.out + "/Metrics/SRC0001.met"), "Lines > 3\n");
}
