/*
 * Starts tool runs and auxiliary programs. PlanToolStart turns a request into a launch plan with
 * no side effects. StartToolRun deletes stale files, saves the DOSBox configuration when the plan
 * asks for it, and then launches either through TToolProcess (piped) or LaunchProcess (direct).
 * For piped runs, TToolRun::StartError collects the console stub's report, and StartErrorInReport
 * looks for a "cannot-start" line in it. RunAndWait starts a program and waits for it; when a Qt
 * application exists, the wait runs in a nested event loop.
 */
#include "ToolStart.h"

#include "CharSet1252.h"
#include "DOSBoxConfig.h"
#include "SafeFiles.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace pem {

namespace {

// Both separators count, so "a/b\\c.exe" gives "c.exe"; a path without any separator is returned
// whole.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A bare name gives "."; "/tool" gives the empty string, because its slash is at position 0.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// An empty folder yields the name alone, and a trailing "/" is not doubled.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

bool IsBatchProgram(const std::string& program) {
    // The length check comes before substr, which would throw for names shorter than four
    // characters.
    return program.size() >= 4 && SameText(program.substr(program.size() - 4), ".cmd");
}

TStartPlan PlanToolStart(const TToolStartRequest& request) {
    TStartPlan plan;
    TLaunchRequest& l = plan.launch;
    l.workingDir = request.workingDir;
    l.in = TStdStream::Null;
    std::string program = request.program;
    std::vector<std::string> args = request.params;
    bool batch = false;
    const bool dosbox = request.useDOSBox;
    if (dosbox) {
        plan.writeDOSBoxConfig = true;
        // The configuration is built from the tool's own folder and file name before program is
        // replaced by the DOSBox executable.
        plan.dosboxConfig = ComposeDOSBoxConfig(request.dosboxTemplate, FolderOf(program), FileNameOf(program));
        program = request.dosboxExe;
        // assign discards the request's params entirely.
        args.assign(std::begin(kDOSBoxRunArguments), std::end(kDOSBoxRunArguments));
    } else if (IsBatchProgram(program)) {
        batch = true;
        // The script path becomes /bin/sh's first argument, and the request's params follow it.
        args.insert(args.begin(), program);
        program = "/bin/sh";
    }
    // DOSBox takes its three switches and nothing else: what the tool
    // prints stays inside DOSBox.
    if (request.captureLog && !batch && !dosbox) {
        // These are plain list entries that no shell interprets, so acting on the redirection is
        // left to the tool.
        args.push_back(">");
        args.push_back("Console.log");
    }
    if (request.piped) {
        plan.piped = true;
        // The stub wraps whatever program was chosen above, so a piped batch run becomes stub,
        // "/bin/sh", script path.
        args.insert(args.begin(), program);
        program = request.consoleStub;
        l.err = TStdStream::Inherit;
        l.reportPipe = true;
        // For example "PEMARIS_REPORT_FD=" followed by kReportFd in decimal.
        l.env.push_back(std::string(kStubReportVariable) + "=" + std::to_string(kReportFd));
    } else if (batch && request.captureLog) {
        // Only reached for non-piped batch runs: the launcher sends both streams into one file in
        // the working folder.
        l.out = TStdStream::File;
        l.err = TStdStream::File;
        l.outFile = Join(request.workingDir, "Console.log");
    }
    l.program = program;
    l.args = std::move(args);
    return plan;
}

std::unique_ptr<TToolRun> StartToolRun(const TToolStartRequest& request, int& error, std::string& failedStep) {
    // Both outputs are reset, so a success leaves 0 and an empty step name.
    error = 0;
    failedStep.clear();
    // unlink results are ignored, so a file that is already absent is not an error; paths are
    // converted to UTF-8 for the file system.
    for (const char* stale : {"Semaphore.xml", "Console.log"})
        ::unlink(Cp1252ToUtf8(Join(request.workingDir, stale)).c_str());
    const TStartPlan plan = PlanToolStart(request);
    if (plan.writeDOSBoxConfig) {
        try {
            const std::string config = Join(request.workingDir, "DOSBox.config");
            ReplaceOwnFileText(Cp1252ToUtf8(config), plan.dosboxConfig.Text(), config);
        } catch (const std::exception&) {
            // Takes errno at the catch, or EIO when errno is 0, so a failure never reports 0.
            error = errno ? errno : EIO;
            failedStep = "DOSBox.config";
            return nullptr;
        }
    }
    std::unique_ptr<TToolRun> run(new TToolRun);
    bool beforeSpawn = false;
    if (plan.piped) run->piped_ = TToolProcess::Start(plan.launch, error, TToolProcess::kDefaultBufferLimit, &beforeSpawn);
    else run->direct_ = LaunchProcess(plan.launch, error, &beforeSpawn);
    if (!run->piped_ && !run->direct_) {
        // "CreatePipe" only when a piped start failed before spawning; direct runs always report
        // "CreateProcess".
        failedStep = beforeSpawn && plan.piped ? "CreatePipe" : "CreateProcess";
        return nullptr;
    }
    return run;
}

int StartErrorInReport(const std::string& report) {
    static const std::string kMark = "cannot-start ";
    // Only line starts are compared, so the mark counts only at the beginning of a line.
    for (size_t at = 0; at < report.size();) {
        size_t end = report.find('\n', at);
        if (end == std::string::npos) end = report.size();
        if (report.compare(at, kMark.size(), kMark) == 0) {
            // atoi yields 0 for unparsable text; 0 or a negative value becomes EIO, so a marked
            // line never reads as success. For example, "cannot-start 2" gives 2, and
            // "cannot-start x" gives EIO.
            const int e = std::atoi(report.c_str() + at + kMark.size());
            return e > 0 ? e : EIO;
        }
        // For a final line without a newline, end equals size(), so at passes the end and the loop
        // stops.
        at = end + 1;
    }
    return 0;
}

int TToolRun::StartError() {
    if (!piped_) return 0;
    // report_ keeps all text read so far across calls, and the whole text is scanned each time.
    report_ += piped_->Child().ReadReport();
    return StartErrorInReport(report_);
}

std::string StartFailureMessage(int error, const std::string& program, const std::vector<std::string>& params,
                                const std::string& workingDir) {
    std::string text = SystemErrorMessage(error) + "\r\n" + program;
    std::string joined;
    for (const std::string& p : params) joined += (joined.empty() ? "" : " ") + p;
    // With no params, a blank still follows the program name.
    return text + " " + joined + "\r\n" + workingDir;
}

std::string SystemErrorText(int error) {
    return "System Error : " + std::to_string(error) + " - " + SystemErrorMessage(error);
}

bool RunAndWait(const std::string& program, const std::vector<std::string>& params, const std::string& workingDir,
                int* error, int* exitCode) {
    TLaunchRequest l;
    l.program = program;
    l.args = params;
    l.workingDir = workingDir;
    l.in = TStdStream::Null;
    int e = 0;
    auto child = LaunchProcess(l, e);
    if (error) *error = e;
    if (!child) return false;
    // Without both an application and a dispatcher, no loop runs and the WaitFor below blocks on
    // its own.
    if (QCoreApplication::instance() && QAbstractEventDispatcher::instance()) {
        QEventLoop loop;
        std::unique_ptr<QSocketNotifier> notifier;
        QTimer poll;
        // A pidfd becomes readable when the child exits; without one, HasEnded is polled every 20
        // ms.
        if (child->PidFd() >= 0) {
            notifier = std::make_unique<QSocketNotifier>(child->PidFd(), QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, [&] {
                if (child->HasEnded()) loop.quit();
            });
        } else {
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (child->HasEnded()) loop.quit();
            });
            poll.start(20);
        }
        // Skips the loop if the child already ended; ExcludeUserInputEvents lets windows repaint
        // while blocking user input.
        if (!child->HasEnded()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Collects the exit status in both paths; after the loop the child has already ended.
    child->WaitFor(-1);
    if (exitCode) *exitCode = child->ExitCode();
    return true;
}

} // namespace pem
