#include "ProgramEntry.h"

#include "CmdLine.h"
#include "PemarisMain.h"
#include "Progress.h"
#include "HeadlessDialogService.h"
#include "MyStatusBar.h"
#include "QtDialogService.h"
#include "QtText.h"
#include "CharSet1252.h"
#include "ReportForms.h"
#include "XMLViewer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>

namespace pem {

namespace {

// The window notices of the platforms without a window system, as they
// word them.
constexpr const char* kHeadlessPlatformNotices[] = {
    "This plugin does not support propagateSizeHints()",
    "This plugin does not support raise()",
    "This plugin does not support lower()",
    "This plugin does not support setParent!",
    "This plugin does not support setting window opacity",
    "This plugin does not support setting window masks",
    "This plugin does not support grabbing the keyboard",
    "This plugin does not support grabbing the mouse",
    "This plugin does not support QCursor::setPos(); emulating movement within the application.",
};

QtMessageHandler g_nextMessageHandler = nullptr;

bool IsHeadlessPlatformNotice(QtMsgType type, const QString& text) {
    if (type != QtWarningMsg) return false;
    for (const char* notice : kHeadlessPlatformNotices)
        if (text == QLatin1String(notice)) return true;
    return false;
}

void HeadlessMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (IsHeadlessPlatformNotice(type, text)) return;
    if (g_nextMessageHandler) g_nextMessageHandler(type, context, text);
}

// One line on standard error, in the text of the system.
void WriteErrorLine(const std::string& text) {
    const std::string line = Cp1252ToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace

void InstallHeadlessMessageFilter() {
    const QtMessageHandler previous = qInstallMessageHandler(HeadlessMessageHandler);
    // Installed twice, the filter must not hand messages on to itself.
    if (previous != HeadlessMessageHandler) g_nextMessageHandler = previous;
}

std::string ProgramPathFromArgv0(const char* argv0) {
    QString a = QString::fromLocal8Bit(argv0 ? argv0 : "");
    if (!a.contains('/')) {
        QString found = QStandardPaths::findExecutable(a);
        if (!found.isEmpty()) a = found;
    }
    // Absolute, but without resolving links.
    QString abs = QDir::cleanPath(QDir::current().absoluteFilePath(a));
    return FromQ(abs);
}

TfrmPemarisMain* CreateApplicationForms() {
    Application().Title = "Pemaris shell application";
    Application().HelpFile = "Pemaris.HLP";
    auto* main = Application().CreateForm<TfrmPemarisMain>();
    Application().CreateForm<TfrmXMLViewer>();
    Application().CreateForm<TfrmProgress>();
    Application().CreateForm<TfrmCompoundMetrics>();
    Application().CreateForm<TQRfrm_XMLTable>();
    Application().CreateForm<TfrmGetLimits>();
    Application().CreateForm<TQRfrm_HardCopy>();
    Application().CreateForm<TQRfrm_MindraChangeRank>();
    Application().CreateForm<TQRfrm_MindraChangeStat>();
    Application().CreateForm<TQRfrm_MindraDefectRank>();
    Application().CreateForm<TQRfrm_MindraDefectStat>();
    Application().CreateForm<TQRfrm_MindraProjectStat>();
    return main;
}

int RunProgram(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    // Without a display no dialog may wait: questions and the status bar's
    // messages go to standard error, each question answered so that the
    // user's files and job stay as they are.
    const QString platform = QGuiApplication::platformName();
    const bool headless = platform == "offscreen" || platform == "minimal";
    static QtDialogService dialogs;
    static HeadlessDialogService headlessDialogs;
    if (headless) {
        InstallHeadlessMessageFilter();
        SetDialogService(&headlessDialogs);
        TMyStatusBarBase::Recorder = [](const TStatusRecord& r) {
            if (!r.text.empty()) WriteErrorLine(r.text);
        };
    } else {
        SetDialogService(&dialogs);
    }
    TfrmPemarisMain::ExecutablePath = ProgramPathFromArgv0(argc > 0 ? argv[0] : "");
    SetProgramPath(TfrmPemarisMain::ExecutablePath);
    std::vector<std::string> params;
    for (int i = 1; i < argc; ++i) params.push_back(FromQ(QString::fromLocal8Bit(argv[i])));
    SetCommandLine(params);
    TfrmPemarisMain* main = CreateApplicationForms();
    QApplication::setApplicationName(ToQ(Application().Title));
    const bool autoRun = main->AutoRunAsked();
    if (autoRun) main->ExitStatus = 1;
    main->show();
    const int status = app.exec();
    // An automatic run ends well only when its run completed and its job
    // was saved. Whatever came before, a headless reader's last line says
    // how it ended.
    if (autoRun && headless) WriteErrorLine(main->AutoRunEndLine());
    return status != 0 ? status : main->ExitStatus;
}

} // namespace pem
