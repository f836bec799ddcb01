// The main window's creation, first showing and hiding: recognising the
// product from the program's own name and shaping the window to it.
#include "PemarisMain.h"

#include "BaseFileUtils.h"
#include "ButtonRows.h"
#include "CaseInsensitivePath.h"
#include "CharSet1252.h"
#include "CmdLine.h"
#include "ControlEvents.h"
#include "DesktopServices.h"
#include "DropRouter.h"
#include "FindDirectoryFrame.h"
#include "OnExit.h"
#include "SourceFileListBox.h"
#include "WM_DropFilesComponents.h"
#include "Exceptions.h"
#include "PrintDispatch.h"
#include "QtText.h"
#include "ResultTabs.h"
#include "SettingsStore.h"
#include "SharedRoutinesCommon.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QPointer>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace pem {

// Read by ExeFolder and by the product recognition in FormCreate; '/' is the only separator they
// look for.
std::string TfrmPemarisMain::ExecutablePath;
// Passed to ResolveBareToolName along with the program's name during product recognition.
int TfrmPemarisMain::BareToolNumber = 0;

namespace {
// The first window built becomes the one MainForm returns, and later windows never replace it; the
// destructor clears it only for that window.
TfrmPemarisMain* g_main = nullptr;

// Splits on '/' only. For example, "a/b.exe" gives "b.exe", and a path with no slash is returned
// whole.
std::string FileNameOf(const std::string& path) {
    auto p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}
// Drops the last extension: "dir/korvex.exe" gives "korvex" and "a.b.c" gives "a.b". A name whose
// only dot is its first character, such as ".cfg", stays whole.
std::string StemOf(const std::string& path) {
    std::string name = FileNameOf(path);
    auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
} // namespace

TfrmPemarisMain* MainForm() { return g_main; }

// The components exist before any handler is bound, and the Bind calls below run in this fixed
// order once per window.
TfrmPemarisMain::TfrmPemarisMain() : TForm("frmPemarisMain", "TfrmPemarisMain") {
    if (!g_main) g_main = this;
    BuildComponents();
    // Any fault while creating ends in the fatal-start close at the first
    // showing, never in a half-built running window.
    OnCreate = [this](TComponent* s) {
        // Any error during creation leaves as EAbort. EAbort passes unchanged, and any other
        // std::exception is shown on the status bar first and then turned into EAbort by Abort.
        try {
            FormCreate(s);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            MyStB->ShowError(e.what(), true);
            Abort();
        }
    };
    OnShow = [this](TComponent* s) { FormShow(s); };
    OnHide = [this](TComponent* s) { FormHide(s); };
    OnCloseQuery = [this](TComponent* s, bool& c) { FormCloseQuery(s, c); };
    // WM_USER is the message FormShow posts when the start has failed; no other message is handled
    // here.
    OnMessage = [this](int msg) {
        if (msg == WM_USER) OnMyMessage_0();
    };
    BindJobActions();
    BindJobDropHandlers();
    BindViewerActions();
    BindPrintActions();
    RegisterTestCaseFrame();
    BindEvaluationActions();
    BindStatisticActions();
    BindSourceHandlers();
    BindXMLEditorActions();
    BindWordListHandlers();
    BindOutputDirectoryHandlers();
    BindParameterHandlers();
    BindRunActions();
    BindJobInUse();
}

TfrmPemarisMain::~TfrmPemarisMain() {
    // The controls die after this window's own part: what they send while
    // dying (signals of their models, events to the watchers) must reach no
    // handler of the window. Signals are blocked, and the watchers go while
    // the window is whole (see TFormEventFilter).
    std::vector<QPointer<QObject>> watchers;
    // Blocks signals on every descendant, not just direct children, before anything is deleted.
    for (QObject* o : findChildren<QObject*>()) {
        o->blockSignals(true);
        // Held as QPointer because deleting one filter may delete another; the dead one then reads
        // as null, and deleting null does nothing.
        if (dynamic_cast<TFormEventFilter*>(o)) watchers.emplace_back(o);
    }
    for (const QPointer<QObject>& w : watchers) delete w.data();
    // Runs after the controls can no longer signal, so releasing the job's use reaches no handler.
    ReleaseJobInUse();
    if (g_main == this) g_main = nullptr;
}

std::string TfrmPemarisMain::ExeFolder() const {
    // Keeps the trailing slash: "/opt/p/korvex" gives "/opt/p/". With no slash in the path it
    // gives "./".
    auto p = ExecutablePath.find_last_of('/');
    return p == std::string::npos ? std::string("./") : ExecutablePath.substr(0, p + 1);
}

TAction* TfrmPemarisMain::Act(const std::string& name) const {
    // A null action list is treated like an unknown name. During FormCreate the exception is
    // caught by the OnCreate wrapper and ends creation.
    TAction* a = ActionListMain ? ActionListMain->FindAction(name) : nullptr;
    if (!a) throw Exception("Unknown action " + name);
    return a;
}

TTabSheet* TfrmPemarisMain::LanguageTabOf(const TRadioButton* button) const {
    // Climbs three levels from the button, its parent and two more; the result is null if that
    // widget is not a tab sheet or the chain ends early.
    const QWidget* p = button->parentWidget();
    for (int i = 0; i < 2 && p; ++i) p = p->parentWidget();
    return dynamic_cast<TTabSheet*>(TComponent::Of(p));
}

// ---------------------------------------------------------------- creation

void TfrmPemarisMain::FormCreate(TComponent*) {
    // 1. The installed-language list exists from construction on.
    InstalledLanguages.Clear();
    // 2.
    ActCalculateCommonRootStrict->SetVisible(false);
    // Passing false only sets multi-line and the active page; nothing is shown.
    ShowHelperPages(false);
    // 3. Animated cursors: the busy cursor stands in for all four.
    // 4. Product recognition.
    std::string programName = AsciiLowerCase(StemOf(ExecutablePath));
    programName = AsciiLowerCase(ResolveBareToolName(programName, BareToolNumber));
    // A null row means the name matches no product, and creation stops early.
    const TAnalTypeConstants* row = FindProduct(programName);
    if (!row) {
        // Creation stops here; the first showing closes the program.
        MyStB->Error("Application name: " + programName + " is invalid");
        return;
    }
    // A copy of the table row; the later steps read only this member.
    Product = *row;
    ProductRecognised = true;
    const int kind = Product.Kind;

    // 5.
    for (TTabSheet* t : {TabSheetLangSel_Pemaris, TabSheetLangSel_Mindra, TabSheetLangSel_Velling,
                         TabSheetLangSel_Harnox})
        t->SetTabVisible(false);
    // Provisional; step 8 clears it if no such file exists next to the executable.
    ConsoleStubPath = ExeFolder() + "console_stub";
    // 6.
    std::string help;
    // Records the chosen language tab, group box and version group, and makes that one tab visible
    // again after step 5 hid all four.
    auto useTab = [&](TTabSheet* t, TGroupBox* b, TRadioGroup* g) {
        LangTab = t;
        LangGroupBox = b;
        LangVerGroup = g;
        t->SetTabVisible(true);
    };
    // Kinds 3 and 4 share the Pemaris tab of kinds 0–2 but get another help file. Kind 8 and any
    // other unlisted kind fall to the Mindra tab with the Harnox help file.
    switch (kind) {
    case 0: case 1: case 2:
        useTab(TabSheetLangSel_Pemaris, GroupBoxLangSel_Pemaris, RadioGroupLangver_Pemaris);
        help = "HELP_KORVEX.HLP";
        break;
    case 3: case 4:
        useTab(TabSheetLangSel_Pemaris, GroupBoxLangSel_Pemaris, RadioGroupLangver_Pemaris);
        help = "HELP_LUMIDOR.HLP";
        break;
    case 5: case 6:
        useTab(TabSheetLangSel_Velling, GroupBoxLangSel_Velling, RadioGroupLangver_Velling);
        Act("ActViewDefis")->SetVisible(false);
        for (const char* a : {"ActViewSpecs", "ActViewTestCases", "ActViewMetrics"}) Act(a)->SetVisible(true);
        help = "HELP_VELLING.HLP";
        // Kind 6 shares kind 5's setup except that it hides PanelTCAnal.
        if (kind == 6) PanelTCAnal->SetVisible(false);
        break;
    case 7:
        useTab(TabSheetLangSel_Harnox, GroupBoxLangSel_Harnox, RadioGroupLangver_Harnox);
        help = "HELP_HARNOX.HLP";
        break;
    default:
        useTab(TabSheetLangSel_Mindra, GroupBoxLangSel_Mindra, RadioGroupLangver_Mindra);
        help = "HELP_HARNOX.HLP";
        break;
    }
    // The help file always lives in the executable's folder.
    Application().HelpFile = ExeFolder() + help;
    // 7.
    SetHelpContexts();
    // 8.
    if (!FileExists(ConsoleStubPath)) ConsoleStubPath.clear();
    // 9.
    Application().Icon = ImageListApplIcons->Icon(Product.Family);
    setWindowIcon(Application().Icon);
    if (qApp) QApplication::setWindowIcon(Application().Icon);
    // 10.
    ShowProductIniFile();
    ApplyIniSettings(0);
    // 11.
    ParameterDocuments.Clear();
    WorkList.Clear();
    SetModified(false);
    // 12. Tool root.
    std::string root;
    // With no root value or an empty one, the root is the executable's folder without its trailing
    // slash: "/opt/p/" gives "/opt/p" and "./" gives ".".
    if (!FindCmdLineValue("-Root:-R", root) || root.empty()) {
        root = ExeFolder();
        // The size check keeps a lone "/" from becoming empty.
        if (root.size() > 1) root.pop_back();
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // Tools run in the output directory: a root relative to the folder the
    // program was started in is made absolute once, here.
    if (!root.empty() && root.front() != '/') {
        std::error_code ec;
        const std::filesystem::path cwd = std::filesystem::current_path(ec);
        // The root is held in CP1252 while the path is built from UTF-8, hence the round trip. For
        // example, a root of "." under "/home/u" normalises to "/home/u/", and the loop below
        // strips that to "/home/u". If current_path fails, the root stays relative.
        if (!ec) root = Utf8ToCp1252((cwd / Cp1252ToUtf8(root)).lexically_normal().string());
        while (root.size() > 1 && root.back() == '/') root.pop_back();
    }
    // Compares only the last path component, ignoring case. The subfolder is appended to root
    // directly, with no separator added, and root stays as it is when nothing on disk matches.
    if (SameText(FileNameOf(root), Product.ToolsFolderName)) {
        std::string sub = Product.RootSubfolder;
        for (char& c : sub)
            if (c == '\\') c = '/';
        // The subfolder as the installation spells it ("measure/KORVEX").
        const std::string found = FindDirIgnoringCase(root + sub);
        if (!found.empty()) root = found;
    }
    ToolRoot = root;
    // 13. No file loop runs.
    FileLoopStop = true;
    // 14. The pick frames report through MyStB (done where they are made).
    // 15.
    ProgramVersion = GetVersionInfoValue("FileVersion");
    // 16.
    if (CmdLineSwitch("-Register:-Shell") && IsMainKind(kind)) RegisterJobFileType();
    // 17.
    if (SystemCaptureConsole) {
        // The window grows by the console memo's maximum height before the memo is shown, so the
        // other controls keep their room.
        resize(width(), height() + MemoCaptureConsole->maximumHeight());
        MemoCaptureConsole->SetVisible(true);
        MemoCaptureConsole->Clear();
    }
    // 18. Measures for the owner-drawn lists.
    ListItemHeight = QFontMetrics(CheckListBoxSelectedFiles->font()).height();
    // The widest weight combines with this prefix width in the owner-drawn weight list; it is
    // measured over every item currently in the combo box.
    WidthIndexPrefix = TextWidthWithMargin(std::string("[01] "), ComboBoxMetricsWeights->font());
    WidthWidestWeight = 0;
    for (int i = 0; i < ComboBoxMetricsWeights->count(); ++i)
        WidthWidestWeight = std::max(
            WidthWidestWeight, TextWidthWithMargin(ComboBoxMetricsWeights->itemText(i), ComboBoxMetricsWeights->font()));
    // The "WWWW " sample fixes the tag column width, less one pixel.
    WidthControlTagCol = TextWidthWithMargin(std::string("WWWW "), CheckListBoxControlTags->font()) - 1;
    // 19.
    SavedTitle = Application().Title;
    // 20. Action buttons.
    std::vector<std::string> buttons;
    switch (kind) {
    case 0: case 1: case 2:
        buttons = {"ActRunWordScanner", "ActModuleRanking", "ActSpecRanking", "ActDeficiencyRanking",
                   "ActCompoundMetrics"};
        break;
    case 3: case 4: buttons = {"ActRunWordScanner", "ActRunTransform", "ActRunSearch"}; break;
    case 5: buttons = {"ActRunWordScanner", "ActCreateVelling", "ActRunTestDesigner"}; break;
    case 6: buttons = {"ActRunWordScanner", "ActRunTestDesigner"}; break;
    case 7:
        buttons = {"ActRunWordScanner", "ActCreateVelling", "ActRunTestDesigner", "ActRunTSP", "ActRunTST",
                   "ActRunTSC", "ActRunTSM", "ActRunCTA"};
        break;
    default: buttons = {"ActRunWordScanner", "ActSpecStatistic", "ActSpecRanking"}; break;
    }
    // Kinds 0–2 give their new buttons the template's tag plus one. Every other kind passes -1,
    // which CreateActionButton turns into the template's own tag.
    const int tag = (kind <= 2) ? BitBtnRunAnal->Tag() + 1 : -1;
    bool first = true;
    const std::set<std::string> remembered = {"ActCompoundMetrics", "ActModuleRanking", "ActRunTestDesigner",
                                              "ActRunTSP", "ActRunTST", "ActRunTSC", "ActRunTSM", "ActRunCTA"};
    for (const auto& name : buttons) {
        // An unknown action name throws from Act, which ends creation through the OnCreate
        // wrapper.
        TBitBtn* b = CreateActionButton(BitBtnRunAnal, Act(name), tag);
        if (first) {
            // Only the first button created gets tab order 0, so focus starts on the first action
            // of the row.
            b->SetTabOrder(0);
            first = false;
        }
        // Only names in the remembered set are kept, keyed by action name; the other buttons are
        // not tracked.
        if (remembered.count(name)) RememberedButtons[name] = b;
    }
    if (kind == 7) {
        for (const char* name : {"ActSpecifyTestCaseFile", "ActSpecifyMethodFile", "ActSpecifyTestExecutionLog",
                                 "ActSpecifyTestResult", "ActSpecifyDefiXML"})
            CreateActionButton(BitBtnAddFiles, Act(name), -1);
    }
    // 21.
    std::string autoRun;
    FindCmdLineValue("-AutoRun:-ar", autoRun);
    // Compared ignoring case. "Anal" gives 1, "Scan" gives 3, and anything else, including no
    // value, gives 0.
    AutoRun = SameText(autoRun, "Anal") ? 1 : SameText(autoRun, "Scan") ? 3 : 0;
    // 22.
    FitFormToWorkArea(this);
}

TBitBtn* TfrmPemarisMain::CreateActionButton(TBitBtn* templ, TAction* action, int tag) {
    QWidget* parent = templ->parentWidget();
    // The name drops the first three characters of the action's name: "ActRunTSP" gives
    // "BitBtnRunTSP". A name shorter than three characters makes substr throw std::out_of_range.
    auto* b = new TBitBtn(this, nullptr, "BitBtn" + action->Name().substr(3));
    b->setParent(parent);
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) {
        // Before the stretch that closes the row.
        int at = box->count();
        // New buttons go left of a trailing spacer, so the row's stretch stays last and the
        // buttons keep the order they were created in. Without a box layout the button is only
        // parented.
        if (at > 0 && box->itemAt(at - 1)->spacerItem()) --at;
        box->insertWidget(at, b);
    }
    b->setIcon(templ->icon());
    b->setMinimumHeight(templ->minimumHeight());
    b->SetAction(action);
    // -1 means the button takes the template's tag.
    b->SetTag(tag == -1 ? templ->Tag() : tag);
    return b;
}

void TfrmPemarisMain::SetHelpContexts() {
    // Names not found among the components are skipped silently.
    auto ctx = [this](const char* name, int c) {
        if (TComponent* comp = FindComponentDeep(name)) comp->SetHelpContext(c);
    };
    // Kinds 3 and 4 and any kind not listed get no help contexts. Kind 6 sets the pages' contexts
    // but not the window's 9999.
    switch (Product.Kind) {
    case 0: case 1: case 2:
        SetHelpContext(9999);
        ctx("TabSheetLangSel_Pemaris", 9);
        ctx("TabSheetNames", 10);
        ctx("TabSheetRulesMetricsUsw", 11);
        ctx("TabSheetWordScan", 12);
        ctx("PageControlWordLists", 12);
        ctx("CheckListBoxControlTags", 12);
        ctx("File1", 3);
        ctx("Actions1", 4);
        ctx("PanelBitButtons", 4);
        ctx("Viewers1", 5);
        ctx("Logs1", 6);
        ctx("Abouttheprogram1", 7);
        ctx("PageControlEditor", 15);
        ctx("ActRunWordScanner", 13);
        ctx("ActRunAnal", 14);
        ctx("ComboBoxCreateWrdList", 19);
        ctx("ComboBoxEditCWrd", 19);
        ctx("EditCWrd", 19);
        break;
    case 5: case 6:
        if (Product.Kind == 5) SetHelpContext(9999);
        ctx("TabSheetLangSel_Velling", 34);
        ctx("TabSheetNames", 36);
        ctx("TabSheetRulesMetricsUsw", 38);
        ctx("TabSheetControlWDS", 40);
        ctx("TabSheetWordScan", 40);
        ctx("File1", 44);
        ctx("Actions1", 45);
        ctx("PanelBitButtons", 45);
        ctx("Viewers1", 46);
        ctx("PageControlEditor", 46);
        break;
    case 7:
        SetHelpContext(9999);
        ctx("PageControlMain", 38);
        ctx("GroupBoxLangSel_Harnox", 40);
        ctx("TabSheetNames", 41);
        ctx("TabSheetRulesMetricsUsw", 42);
        for (const char* a : {"ActRunTSP", "ActRunTST", "ActRunTSC", "ActRunTSM"}) ctx(a, 43);
        break;
    case 8: SetHelpContext(9999); break;
    default: break;
    }
}

// ------------------------------------------------------------- first showing

void TfrmPemarisMain::FormShow(TComponent*) {
    // 1.
    if (MyStB->Severity >= 2) {
        // The message is handled after this handler returns: OnMyMessage_0 then shows the fatal
        // error and closes the window. Abort leaves the showing at once.
        PostMessage(WM_USER);
        Abort();
    }
    // A start asked to run by itself that never reaches the run ends the
    // program (with 1), whatever way the showing is left.
    TOnExit unreached([this] {
        if (AutoRunAsked() && !AutoRunReached) EndAutoRunStart();
    });
    // 2.
    SetModified(false);
    Application().ProcessMessages();
    // 3.
    RouteSettingsWarnings();
    SetSettingsApplication(Product.ProgramName + " Shell");
    SetSettingsSection("Parameters");
    WriteSetting("ProgramVersion", ProgramVersion);
    // 4. Dropped files.
    for (QWidget* w : std::initializer_list<QWidget*>{GroupBoxSelectedFiles, BitBtnAddDirectories, BitBtnAddFiles,
                                                      FrameFindDirectoryOutputDir, BitBtnImportWordlist})
        DragAcceptFiles(w, true);
    // 5.
    RegisterJobDropTarget();
    // 6.
    BindOutputDirectoryNotifications();
    // 7.
    ApplyViewerFontFromSettings();
    // 8.
    ApplyGeometryFromSettings();
    // 9.
    SetCaption(Product.MainCaption + " - ");
    // 10. Installation check.
    const bool xmlWasEnabled = FindComponentDeep("RadioButtonXML") &&
                               static_cast<TRadioButton*>(FindComponentDeep("RadioButtonXML"))->Enabled();
    bool skipJob = false;
    bool checkFailed = false;
    try {
        ApplyIniSettings(2);
    } catch (const EAbort&) {
        // Only EAbort is caught; any other exception leaves FormShow.
        checkFailed = true;
    }
    if (checkFailed) {
        // Without an active radio button the showing ends here, before the job and the auto run.
        if (!ActiveRadioButton) return;
        // The auto run is switched off and message boxes are replaced by bar messages, and no job
        // is loaded further on.
        AutoRun = 0;
        MyStB->UseMessageBox = false;
        skipJob = true;
    }
    if (Product.Kind == 2) {
        auto* xml = dynamic_cast<TRadioButton*>(FindComponentDeep("RadioButtonXML"));
        if (xmlWasEnabled) {
            // If XML was enabled, the three SQL buttons are disabled; otherwise XML itself is
            // disabled.
            for (const char* n : {"RadioButtonSQL_DB2", "RadioButtonSQL_Oracle", "RadioButtonSQL_MS"})
                if (auto* b = dynamic_cast<TRadioButton*>(FindComponentDeep(n))) b->SetEnabled(false);
        } else if (xml) {
            xml->SetEnabled(false);
        }
    }
    // 11.
    SetModified(false);
    // 12.
    ActShowAdvanced->SetVisible(CmdLineSwitch("-ShowAdvanced:-ShA"));
    // Checked only in debug mode and only when the action is visible. The null sender then applies
    // this state without toggling it (see ActShowAdvancedExecute).
    ActShowAdvanced->SetChecked(DebugMode && ActShowAdvanced->Visible());
    ActShowAdvancedExecute(nullptr);
    // 13.
    if (LangTab && LangTab->TabVisible()) PageControlMain->SetActivePage(LangTab);
    else PageControlMain->SetActivePage(TabSheetNames);
    // 14.
    ActSwitchOffLogExecute(nullptr);
    // 15. The job. A job that cannot be loaded, like an installation check
    // that ended in an error, leaves its messages on the bar; the start then
    // goes on as without a job, and runs nothing by itself.
    LoadRememberedJobs();
    bool failed = skipJob;
    // StartJobFile is skipped entirely after a failed installation check.
    const std::string job = skipJob ? std::string() : StartJobFile();
    if (!job.empty()) {
        try {
            LoadProject(job);
        } catch (const EAbort&) {
            failed = true;
        }
        // Both steps run only after a load that did not abort.
        if (!failed) CheckBackgroundBatch();
        if (!failed) AutoRunJobFile = job;
        // From here on every save of an automatic run writes the file it
        // was started with, whatever the job's name: the start-up's own
        // saves included, which would otherwise ask where to save.
        if (!failed && (AutoRun == 1 || AutoRun == 3)) AutoRunSaveFile = job;
    }
    if (job.empty() || failed) {
        if (failed) AutoRun = 0;
        // Kept because the radio button selection below clears the bar; they are put back only
        // when a load or check failed.
        const std::string kept = MyStB->MessageList;
        const std::string keptLast = MyStB->LastMessage;
        try {
            if (ActiveRadioButton) {
                // An already checked button gets its click handler called directly, so the
                // selection's handling runs in both cases.
                if (!ActiveRadioButton->Checked()) ActiveRadioButton->SetChecked(true);
                else RadioButtonClick(ActiveRadioButton);
            }
        } catch (const EAbort&) {
        }
        if (failed) ReportAgain(kept, keptLast);
    }
    // 16.
    PageControlHelper->SetActivePage(TabSheetComponentNames);
    for (TCheckListBox* l : {CheckListBoxComponentNames, CheckListBoxModuleNames, CheckListBoxMetrics})
        l->SetItemHeight(ListItemHeight);
    CheckListBoxSelectedFiles->SetItemHeight(ListItemHeight);
    // 17.
    if (IsDerivedKind(Product.Kind)) {
        // Derived kinds lock the names and the output directory and hide every open, new and save
        // action for jobs.
        for (TEdit* e : {EditProductName, EditSystemName, EditSystemVersion}) e->SetReadOnly(true);
        SetOutputDirectoryReadOnly(true);
        for (TAction* a : {ActOpenProject, ActNewProject, ActSaveProject, ActSaveProjectAs}) a->SetVisible(false);
    }
    // 18.
    if (Product.Kind == 1 || Product.Kind == 2 || Product.Kind == 4) ActCalculateCommonRootExecute(nullptr);
    // 19.
    MemoCaptureConsole->Clear();
    // Cleared again after every step above that may have marked the job as changed.
    SetModified(false);
    ShowStandingWarning();
    // 20.
    StartAutoRun();
}

std::string TfrmPemarisMain::StartJobFile() {
    const int kind = Product.Kind;
    // The file must exist and end with the product's job extension, compared ignoring case.
    auto hasJobExt = [&](const std::string& f) {
        return FileExists(f) && f.size() >= Product.JobExtension.size() &&
               SameText(f.substr(f.size() - Product.JobExtension.size()), Product.JobExtension);
    };
    // The order of precedence: the remembered derived job for kinds 1, 2 and 6, then the
    // remembered job name in JobFolder for kind 4, then the -Proj value, else "".
    if ((kind == 1 || kind == 2 || kind == 6) && hasJobExt(RememberedDerivedJob)) return RememberedDerivedJob;
    // For kind 4 only existence is checked; the extension is added, not tested.
    if (kind == 4 && !RememberedJobName.empty() && FileExists(JobFolder + RememberedJobName + Product.JobExtension))
        return JobFolder + RememberedJobName + Product.JobExtension;
    std::string proj;
    FindCmdLineValue("-Proj:P", proj);
    if (!proj.empty() && hasJobExt(proj)) return proj;
    return {};
}

void TfrmPemarisMain::ReportAgain(const std::string& collected, const std::string& last) {
    // The selection cleared the bar: each collected message joins the list
    // again (answered questions, kept without "- ", stay answered), with no
    // dialog a second time.
    const bool box = MyStB->UseMessageBox;
    MyStB->UseMessageBox = false;
    TStringList lines;
    lines.SetText(collected);
    bool any = false;
    for (const auto& it : lines) {
        // Only lines that start with "- " are added again, with that prefix stripped: "- Disk
        // full" adds "Disk full".
        if (it.s.rfind("- ", 0) != 0) continue;
        MyStB->AddMessage(it.s.substr(2), true);
        any = true;
    }
    // If no line qualified, the last message alone is shown again.
    if (!any && !last.empty()) MyStB->AddMessage(last, true);
    MyStB->UseMessageBox = box;
}

void TfrmPemarisMain::ApplyViewerFontFromSettings() {
    std::string name = ReadSettingStr("FontName");
    // With no font name stored, the font keeps every value it has.
    if (name.empty()) return;
    TFontSpec& f = FontDialog1->Font;
    // Each field falls back to its current value when its setting is absent.
    f.charSet = ReadSettingIntDef("FontCharSet", f.charSet);
    f.size = ReadSettingIntDef("FontSize", f.size);
    f.height = ReadSettingIntDef("FontHeight", f.height);
    f.name = name;
    f.bold = ReadSettingBoolDef("FontBold", f.bold);
    f.italic = ReadSettingBoolDef("FontItalic", f.italic);
    f.underline = ReadSettingBoolDef("FontUnderline", f.underline);
    f.strikeOut = ReadSettingBoolDef("FontStrikeOut", f.strikeOut);
}

void TfrmPemarisMain::ApplyGeometryFromSettings() {
    // A stored width of 0 leaves the whole geometry as it is.
    if (ReadSettingInt("FormWidth") == 0) return;
    int top = ReadSettingIntDef("FormTop", y());
    int left = ReadSettingIntDef("FormLeft", x());
    int w = ReadSettingIntDef("FormWidth", width());
    int h = ReadSettingIntDef("FormHeight", height());
    int pw = ReadSettingIntDef("PanelBozomek.Width", PanelBozomek->width());
    move(left, top);
    resize(w, h);
    // A fixed width forces the panel to the stored width, and widening the limits afterwards keeps
    // it resizable. A negative stored width is clamped to 0.
    PanelBozomek->setFixedWidth(std::max(0, pw));
    PanelBozomek->setMinimumWidth(0);
    PanelBozomek->setMaximumWidth(QWIDGETSIZE_MAX);
    PanelBozomek->resize(pw, PanelBozomek->height());
}

void TfrmPemarisMain::FormHide(TComponent*) {
    // Geometry is written only for a recognised product with the window in its normal state, so a
    // maximised or minimised size never overwrites the stored one.
    if (!ProductRecognised || WindowState() != TWindowState::wsNormal) return;
    WriteSettingInt("FormTop", y());
    WriteSettingInt("FormLeft", x());
    WriteSettingInt("FormWidth", width());
    WriteSettingInt("FormHeight", height());
    WriteSettingInt("PanelBozomek.Width", PanelBozomek->width());
    WriteSettingInt("PanelLibraries.Width", PanelLibraries->width());
}

void TfrmPemarisMain::OnMyMessage_0() {
    MyStB->UseMessageBox = true;
    // Cleared before Close, so closing does not treat the job as having unsaved changes.
    Modified = false;
    MyStB->ShowError("Fatal errors during start, application will be stopped", true);
    Close();
}

// ------------------------------------------------------------- registration

void TfrmPemarisMain::RegisterJobFileType() {
    const std::string exe = ExecutablePath;
    RegisterFileExtension(Product.JobExtension, Product.JobDescription);
    // ",0" selects the executable's first icon.
    RegisterFileTypeIcon(Product.JobDescription, exe + ",0");
    // The shell replaces %1 with the chosen file's path. This verb adds -sha to the same command
    // line as "Open".
    RegisterFileTypeVerb(Product.JobDescription, "OpenAdvanced", "Start job with advanced options enabled",
                         "\"" + exe + "\" -sha -root \"" + ToolRoot + "\" -proj \"%1\"");
    RegisterFileTypeVerb(Product.JobDescription, "Open", "Start job",
                         "\"" + exe + "\" -root \"" + ToolRoot + "\" -proj \"%1\"");
}

// ------------------------------------------------------------ advanced view

void TfrmPemarisMain::ActShowAdvancedExecute(TComponent* sender) {
    // A non-null sender is a user toggle that flips the check. A null sender, as from FormShow,
    // only applies the current state.
    if (sender) {
        ActShowAdvanced->SetChecked(!ActShowAdvanced->Checked());
        if (ActShowAdvanced->Checked()) PageControlMain->SetActivePage(TabSheetNames);
    }
    const bool on = ActShowAdvanced->Checked();
    TabSheetTech->SetTabVisible(on);
    // Only the visibility of the ExtraActions category follows the check; their enabled state is
    // left alone.
    SetCategoryActionsVisible("ExtraActions", false, on);
    MemoNewFileNames->SetVisible(on);
    TabSheetNewFileNames->SetTabVisible(on);
    MemoLongextension->SetVisible(on);
    TabSheetLongextension->SetTabVisible(on);
    PageControlHelper->SetMultiLine(true);
    PageControlHelper->SetVisible(on);
    PanelLibraries->SetVisible(on); // no empty side panel
}

void TfrmPemarisMain::ShowHelperPages(bool show) {
    PageControlHelper->SetMultiLine(true);
    if (show) {
        PageControlHelper->SetVisible(true);
        PanelLibraries->SetVisible(true);
    }
    // The active helper page is set whether or not the pages are shown.
    PageControlHelper->SetActivePage(TabSheetModuleNames);
}

void TfrmPemarisMain::SetCategoryActionsVisible(const std::string& category, bool alsoEnable, bool value) {
    ForEachFormAction([&](TAction* a) {
        // Categories are compared exactly; only actions in the given category change.
        if (a->Category() != category) return;
        a->SetVisible(value);
        if (alsoEnable) a->SetEnabled(value);
    });
}

} // namespace pem
