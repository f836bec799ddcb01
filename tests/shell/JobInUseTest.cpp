// The job in use. Each road into the job a user takes while long work runs
// on it is refused with the text that says why, and the control shows the
// job as it was; a change that reaches a list a pass walks is reported on
// the status bar and changes nothing.
//
// Then tried by walking rather than by listing: in each phase of the long
// work on a job (adding a tree: its search, its count question,
// its duplicate pass; the structure computation; a run's parameter
// document, its input tree, its tool running, its finishing) the walk gives
// every visible, enabled control of the main window that takes input real
// input, page by page, and triggers every visible action by the menu and by
// its short cut, answering every question with No or Cancel. Afterwards the
// job is as it was: its list whole, sorted and without duplicates, its
// language, names and output directory the same, and a run's results named
// as a run without the walk names them.
#include "DragPlayer.h"
#include "DropRouter.h"
#include "EventPump.h"
#include "MainFormHarness.h"
#include "SourceFileListBox.h"
#include "UserGestures.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <set>
#include <signal.h>

using namespace pem;
namespace fs = std::filesystem;

namespace {

const std::string kFakeTool = std::string(FAKE_TOOLS_DIR) + "/fake_tool";

enum class TPhase { Search, CountQuestion, DuplicatePass, Structure, Composing, InputTree, ToolRunning, Finishing };

const char* PhaseName(TPhase p) {
    switch (p) {
    case TPhase::Search: return "add search";
    case TPhase::CountQuestion: return "count question";
    case TPhase::DuplicatePass: return "duplicate pass";
    case TPhase::Structure: return "structure computation";
    case TPhase::Composing: return "composition";
    case TPhase::InputTree: return "input-tree build";
    case TPhase::ToolRunning: return "tool running";
    case TPhase::Finishing: return "finishing";
    }
    return "";
}

bool IsRunPhase(TPhase p) { return p >= TPhase::Composing; }

// What the walk reached in one phase.
struct TWalkReport {
    std::vector<std::string> controls; // every control given input, in order
    std::vector<std::string> actions;  // every action triggered
    bool languageButton = false, checkBox = false, edit = false, comboBox = false, sourceList = false;
};

// Gives the main window's controls and actions real input.
class TWalker {
public:
    TWalker(TfrmPemarisMain* f, ScriptedDialogService& dialogs, std::string dropFile)
        : f_(f), dialogs_(dialogs), dropFile_(std::move(dropFile)) {}

    TWalkReport Walk() {
        report_ = {};
        done_.clear();
        tabsDone_.clear();
        // Every question the walk raises is answered No (or Cancel); the
        // answers queued for the work under way wait until the walk is over.
        ScriptedDialogService saved = dialogs_;
        dialogs_.messageAnswers.clear();
        dialogs_.fileAnswers.clear();
        dialogs_.dirAnswers.clear();
        dialogs_.inputAnswers.clear();
        dialogs_.modalAnswers.assign(64, mrCancel);
        dialogs_.defaultMessageAnswer = mrNo;
        dialogs_.modalHook = [](QDialog* d) { d->reject(); };
        dialogs_.formHook = [](TModalWindow& w) { w.SetModalResult(mrCancel); };
        walking_ = true;

        TTabSheet* page = f_->PageControlMain->ActivePage();
        VisitPages();
        TriggerActions();
        if (page) f_->PageControlMain->SetActivePage(page);

        walking_ = false;
        dialogs_.messageAnswers = saved.messageAnswers;
        dialogs_.fileAnswers = saved.fileAnswers;
        dialogs_.dirAnswers = saved.dirAnswers;
        dialogs_.inputAnswers = saved.inputAnswers;
        dialogs_.modalAnswers = saved.modalAnswers;
        dialogs_.defaultMessageAnswer = saved.defaultMessageAnswer;
        dialogs_.modalHook = saved.modalHook;
        dialogs_.formHook = saved.formHook;
        return report_;
    }
    bool Walking() const { return walking_; }

private:
    // Each page of each page control in turn, by a click on its tab, and
    // the controls it shows; the pages inside a page before the next page.
    void VisitPages() {
        GiveInputToShownControls();
        for (QPointer<QTabBar> bar : f_->findChildren<QTabBar*>()) {
            for (int i = 0; bar && i < bar->count(); ++i) {
                if (!bar->isVisible() || !bar->isTabVisible(i) || !bar->isTabEnabled(i)) continue;
                if (!tabsDone_.insert({bar.data(), i}).second) continue;
                pemtest::Click(bar.data(), bar->tabRect(i).center());
                VisitPages();
            }
        }
    }

    static bool TakesInput(QWidget* w) {
        if (qobject_cast<QTabBar*>(w) || qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w) ||
            qobject_cast<QScrollBar*>(w))
            return false;
        // Parts of a composed control get their input through it.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QTabBar*>(p))
                return false;
            if (p->isWindow()) break;
        }
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
            return false;
        return w->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton*>(w) || w->acceptDrops();
    }

    std::string NameOf(QWidget* w) const {
        std::string name = w->objectName().toStdString();
        // The controls of a pick frame by the frame's name.
        if (QWidget* p = w->parentWidget(); p && !name.empty() && p->objectName().startsWith("Frame"))
            name = p->objectName().toStdString() + "." + name;
        for (QWidget* p = w->parentWidget(); name.empty() && p; p = p->parentWidget())
            if (!p->objectName().isEmpty()) name = p->objectName().toStdString() + "/";
        return name + "(" + w->metaObject()->className() + ")";
    }

    void GiveInputToShownControls() {
        std::vector<QPointer<QWidget>> shown;
        for (QWidget* w : f_->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && TakesInput(w) && !done_.count(w)) shown.emplace_back(w);
        for (const QPointer<QWidget>& w : shown) {
            if (!w || !w->isVisible() || !w->isEnabled() || !done_.insert(w.data()).second) continue;
            Note(w.data());
            GiveInput(w.data());
        }
    }

    void Note(QWidget* w) {
        report_.controls.push_back(NameOf(w));
        if (auto* rb = dynamic_cast<TRadioButton*>(w);
            rb && std::find(f_->LanguageButtons.begin(), f_->LanguageButtons.end(), rb) != f_->LanguageButtons.end())
            report_.languageButton = true;
        if (qobject_cast<QCheckBox*>(w)) report_.checkBox = true;
        if (qobject_cast<QLineEdit*>(w)) report_.edit = true;
        if (qobject_cast<QComboBox*>(w)) report_.comboBox = true;
        if (w == f_->CheckListBoxSelectedFiles) report_.sourceList = true;
    }

    void GiveInput(QWidget* w) {
        QPointer<QWidget> alive(w);
        const QPoint centre = w->rect().center();
        const auto key = [&](Qt::Key k) {
            if (alive) QTest::keyClick(alive.data(), k);
        };
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            if (view->model() && view->model()->rowCount() > 0) {
                const QModelIndex first = view->model()->index(0, qobject_cast<QTableWidget*>(w) ? 1 : 0);
                pemtest::ClickTick(view, 0);
                if (!alive) return;
                const QPoint at = view->visualRect(first).center();
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                key(Qt::Key_Space);
                QTest::keyClicks(alive.data(), "7");
                key(Qt::Key_Return);
                key(Qt::Key_Delete);
            } else {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->viewport()->rect().center());
            }
        } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                   qobject_cast<QAbstractSlider*>(w)) {
            QWheelEvent wheel(QPointF(centre), QPointF(w->mapToGlobal(centre)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &wheel);
            key(Qt::Key_Down);
            if (auto* combo = qobject_cast<QComboBox*>(alive.data()); combo && combo->isEditable())
                QTest::keyClicks(combo->lineEdit(), "Z");
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre);
            if (alive) QTest::keyClicks(alive.data(), "Z");
            key(Qt::Key_Return);
        } else {
            // A check box or radio button takes a click on its mark or its
            // caption, which begin at its left.
            const QPoint at = qobject_cast<QAbstractButton*>(w) ? QPoint(std::min(6, centre.x()), centre.y()) : centre;
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
            key(Qt::Key_Space);
        }
        if (alive && alive->acceptDrops()) {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropFile_))});
            pemtest::Player{alive.data()}.Play(&mime);
        }
    }

    // Every visible, enabled action of the window: from the menu, then by
    // its short cut.
    void TriggerActions() {
        std::vector<QPointer<TAction>> shown;
        for (TAction* a : f_->ActionListMain->ActionVector())
            if (a->Visible() && a->Enabled()) shown.emplace_back(a);
        for (const QPointer<TAction>& a : shown) {
            if (!a || !a->Visible() || !a->Enabled()) continue;
            report_.actions.push_back(a->Name());
            a->trigger();
            if (a && !a->shortcut().isEmpty() && a->Visible() && a->Enabled())
                QTest::keySequence(f_, a->shortcut());
        }
    }

    TfrmPemarisMain* f_;
    ScriptedDialogService& dialogs_;
    std::string dropFile_;
    TWalkReport report_;
    std::set<QWidget*> done_;
    std::set<std::pair<QTabBar*, int>> tabsDone_;
    bool walking_ = false;
};

// The job as the walk must leave it.
struct TJobView {
    std::vector<std::string> files; // "path+" for a ticked one
    std::string language, activeButton, product, system, version, outputDir;
    std::vector<std::string> checkedLanguageButtons;
    bool operator==(const TJobView&) const = default;
};

TJobView ViewOf(TfrmPemarisMain* f) {
    TJobView v;
    for (const TSourceFile& s : f->SourceFiles.Items()) v.files.push_back(s.path + (s.checked ? "+" : ""));
    v.language = f->LanguageCode;
    v.activeButton = f->ActiveRadioButton ? f->ActiveRadioButton->Name() : "";
    for (TRadioButton* rb : f->LanguageButtons)
        if (rb->Checked()) v.checkedLanguageButtons.push_back(rb->Name());
    v.product = f->ProductName + "|" + f->EditProductName->Text();
    v.system = f->SystemName + "|" + f->EditSystemName->Text();
    v.version = f->SystemVersion + "|" + f->EditSystemVersion->Text();
    v.outputDir = f->OutputDirectory();
    return v;
}

void PrintTo(const TJobView& v, std::ostream* os) {
    *os << "files " << ::testing::PrintToString(v.files) << " language " << v.language << " button " << v.activeButton
        << " checked " << ::testing::PrintToString(v.checkedLanguageButtons) << " names " << v.product << " "
        << v.system << " " << v.version << " output " << v.outputDir;
}

// The result files below the output directory, relative to it.
std::vector<std::string> ResultFiles(const std::string& out) {
    std::vector<std::string> files;
    for (const char* folder : {"Metrics", "Defis", "Specs", "Exports"}) {
        std::error_code ec;
        if (!fs::exists(out + "/" + folder, ec)) continue;
        for (const auto& e : fs::recursive_directory_iterator(out + "/" + folder))
            if (e.is_regular_file()) files.push_back(fs::relative(e.path(), out).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class JobInUseTest : public pemtest::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        TfrmPemarisMain::WatcherSliceMs = 20;
        TfrmPemarisMain::StopWaitMs = 10000;
        // The long loops serve the window at every chance they have.
        TEventPump::OverrideInterval(std::chrono::milliseconds(0));
        CopyTree(FIXTURES_DIR "/installations");
        fs::copy_file(kFakeTool, install / "Tools/Measure/Korvex/COBAudit/COBAudit.exe",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(std::string(PROGRAM_DIR) + "/console_stub", install / "Tools/console_stub");
        pemtest::WriteFile(install / "Tools/Search/srch.exe", "x");
        pemtest::WriteFile(install / "_Pemaris_Family.Src/Korvex.INI",
                           "RadioButtonCob85=COBOL 85,COB,,2,V85,V74\n"
                           "COB.Extras=(DirDepth=2,SearchProg=Search/srch.exe,InstruPar=Y,Scan=Y,ObjectsEdit=Y)\n"
                           "COB.Filters=COBOL sources (*.cbl)|*.cbl\n"
                           "RadioButtonC=C,C,,1,ANSI\n"
                           "C.Extras=(DirDepth=2)\n"
                           "C.Filters=C sources (*.c)|*.c\n"
                           "Runcontrol.SystemBigDirectoryLimit=5\n"
                           "Runcontrol.RenameAfter=Y\n"
                           "ActiveRadioButton=RadioButtonCob85\n");
    }
    void TearDown() override {
        if (form && form->ToolRun && !form->ToolRun->HasEnded()) ::kill(form->ToolRun->Child().Pid(), SIGKILL);
        MainFormTest::TearDown();
        TEventPump::OverrideInterval(std::nullopt);
        TfrmPemarisMain::WatcherSliceMs = 500;
        TfrmPemarisMain::StopWaitMs = 15000;
    }

    std::string Src(const std::string& rel) {
        pemtest::WriteFile(install / ("src/" + rel), "1\n2\n");
        return install / ("src/" + rel);
    }

    // The job typed in and saved, its output directory named after its
    // language; the sources listed.
    TfrmPemarisMain* StartJob(const std::string& outParent, const std::vector<std::string>& sources) {
        TfrmPemarisMain* f = Start();
        f->activateWindow();
        QApplication::setActiveWindow(f);
        f->EditProductName->SetText("Prod");
        f->EditSystemName->SetText("Sys");
        f->EditSystemVersion->SetText("1.0");
        f->FrameFindDirectoryOutputDir->Edit->SetText(install / (outParent + "/COB"));
        fs::create_directories(install / (outParent + "/COB"));
        // The word list an analysis with the word-scan page wants.
        f->CheckListBoxControlTags->AddItem("INPT ERROR", true);
        f->CheckListBoxObjects->AddItem("invoice", true);
        dialogs->AnswerFiles(sources);
        EXPECT_TRUE(f->Act("ActAddfiles")->Execute());
        const std::string job = install / (outParent + "/Job.jkvx");
        dialogs->AnswerFiles({job});
        EXPECT_TRUE(f->ActSaveProject->Execute());
        EXPECT_TRUE(fs::exists(job));
        dialogs->Reset();
        recorder.records.clear();
        return f;
    }

    bool UntilIdle(TfrmPemarisMain* f, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (f->RunState != TRunState::Idle || f->JobUse.InUse()) {
            if (t.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        return true;
    }

    // A run from the button to its renamed results; the files it named.
    std::vector<std::string> Run(TfrmPemarisMain* f) {
        dialogs->AnswerMessage(mrYes); // the output directory's first use
        f->BitBtnRunAnal->click();
        EXPECT_TRUE(UntilIdle(f));
        EXPECT_TRUE(recorder.HasText("Analysis completed, processing finished"));
        return ResultFiles(f->OutputDirectory());
    }

    // An add of a tree whose count question is open while act runs (its
    // own loop would serve the window meanwhile).
    void DuringTheCountQuestion(TfrmPemarisMain* f, const std::function<void()>& act) {
        for (int i = 0; i < 8; ++i) pemtest::WriteFile(install / ("tree/Comp/Mod/t" + std::to_string(i) + ".cbl"), "1\n");
        dialogs->AnswerDirectory(install / "tree");
        dialogs->AnswerMessage(mrOk);
        bool asked = false;
        dialogs->messageHook = [&](const std::string& text) {
            if (text.rfind("You are going to add ", 0) != 0 || asked) return;
            asked = true;
            ASSERT_TRUE(f->JobUse.Has(TJobWork::Adding));
            act();
        };
        f->Act("ActAddDirectories")->trigger();
        dialogs->messageHook = nullptr;
        EXPECT_TRUE(asked);
    }
};

class JobInUseWalkTest : public JobInUseTest, public ::testing::WithParamInterface<TPhase> {
protected:
    // Arms the walk for the phase: it starts from inside the event serving
    // of the work under way, once the phase is reached.
    void Arm(TfrmPemarisMain* f, TWalker& walker, TPhase phase) {
        const auto reached = [f, phase, this] {
            const TJobUse& u = f->JobUse;
            switch (phase) {
            case TPhase::Search: return u.Has(TJobWork::Adding) && !f->SourceFiles.InPass() && !u.Has(TJobWork::Structure);
            case TPhase::DuplicatePass:
                return u.Has(TJobWork::Adding) && f->SourceFiles.InPass() && !u.Has(TJobWork::Structure) && ++servings_ == 2;
            case TPhase::Structure: return u.Has(TJobWork::Structure) && !u.Has(TJobWork::Adding);
            case TPhase::Composing: return u.Has(TJobWork::Composing);
            case TPhase::InputTree: return u.Has(TJobWork::InputTree);
            case TPhase::ToolRunning:
                return u.Has(TJobWork::ToolRun) && !u.Has(TJobWork::Preparing) && !u.Has(TJobWork::Finishing);
            case TPhase::Finishing: return u.Has(TJobWork::Finishing) && !u.Has(TJobWork::ToolRun);
            case TPhase::CountQuestion: return false;
            }
            return false;
        };
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(0);
        QObject::connect(timer_.get(), &QTimer::timeout, [this, f, &walker, reached] {
            if (walked_ || walker.Walking()) return;
            if (!reached()) {
                if (!f->JobUse.InUse()) timer_->stop();
                return;
            }
            walked_ = true;
            timer_->stop();
            report_ = walker.Walk();
        });
        f->JobUse.Observer = [this](TJobWork, bool entered) {
            if (entered && !walked_ && !timer_->isActive()) timer_->start();
        };
        dialogs->messageHook = [this, phase, &walker](const std::string& text) {
            if (phase != TPhase::CountQuestion || walked_ || walker.Walking()) return;
            if (text.rfind("You are going to add ", 0) != 0) return;
            walked_ = true;
            report_ = walker.Walk();
        };
    }

    void Disarm(TfrmPemarisMain* f) {
        f->JobUse.Observer = nullptr;
        dialogs->messageHook = nullptr;
        timer_.reset();
    }

    void Print(TPhase phase) const {
        std::printf("[%s] %zu controls:", PhaseName(phase), report_.controls.size());
        for (const std::string& c : report_.controls) std::printf(" %s", c.c_str());
        std::printf("\n[%s] %zu actions:", PhaseName(phase), report_.actions.size());
        for (const std::string& a : report_.actions) std::printf(" %s", a.c_str());
        std::printf("\n");
        std::fflush(stdout);
    }

    std::unique_ptr<QTimer> timer_;
    bool walked_ = false;
    int servings_ = 0;
    TWalkReport report_;
};

TEST_P(JobInUseWalkTest, NothingTheWalkDoesChangesTheJob) {
    const TPhase phase = GetParam();
    // VISUAL: the external editor a viewer action may start ends at once.
    pemtest::ScopedEnv editor("VISUAL", std::string("true"));
    pemtest::ScopedEnv visualEditor("EDITOR", std::string("true"));
    std::vector<std::string> sources;
    for (const char* s : {"Billing/Invoice/a.cbl", "Billing/Invoice/b.cbl", "Billing/Payment/c.cbl",
                          "Billing/Payment/d.cbl", "Stock/Items/e.cbl", "Stock/Items/f.cbl"})
        sources.push_back(Src(s));

    std::vector<std::string> controlResults;
    if (IsRunPhase(phase)) {
        // The same run without the walk, into an output directory of its own.
        pemtest::ScopedEnv wait("FAKE_TOOL_WAIT_STOP_MS", std::string("300"));
        TfrmPemarisMain* f = StartJob("control", sources);
        controlResults = Run(f);
        ASSERT_FALSE(controlResults.empty());
        form.reset();
    }

    std::vector<std::string> tree;
    if (phase == TPhase::Search || phase == TPhase::CountQuestion || phase == TPhase::DuplicatePass) {
        // A listed job of many files (the merge serves the window more than
        // once); the tree added holds one of them again and more files than
        // the count question lets in unasked.
        for (int i = 0; i < 300; ++i) sources.push_back(Src("Billing/Many/m" + std::to_string(1000 + i) + ".cbl"));
        for (int i = 0; i < 8; ++i) {
            tree.push_back(install / ("tree/Comp/Mod/t" + std::to_string(i) + ".cbl"));
            pemtest::WriteFile(tree.back(), "1\n");
        }
        sources.push_back(tree[3]);
    }
    pemtest::ScopedEnv wait("FAKE_TOOL_WAIT_STOP_MS", std::string(phase == TPhase::ToolRunning ? "4000" : "300"));
    TfrmPemarisMain* f = StartJob("out", sources);
    const TJobView before = ViewOf(f);

    TWalker walker(f, dialogs.service, sources[1]);
    Arm(f, walker, phase);
    std::vector<std::string> results;
    switch (phase) {
    case TPhase::Search:
    case TPhase::CountQuestion:
    case TPhase::DuplicatePass:
        dialogs->AnswerDirectory(install / "tree");
        dialogs->AnswerMessage(mrOk); // the count question
        f->Act("ActAddDirectories")->trigger();
        break;
    case TPhase::Structure: f->ActCalculateCommonRootStrict->trigger(); break;
    default: results = Run(f); break;
    }
    ASSERT_TRUE(UntilIdle(f));
    Disarm(f);
    Print(phase);

    ASSERT_TRUE(walked_) << "the walk never came into the " << PhaseName(phase);
    EXPECT_TRUE(report_.languageButton) << "no language button";
    EXPECT_TRUE(report_.checkBox) << "no check box";
    EXPECT_TRUE(report_.edit) << "no edit";
    EXPECT_TRUE(report_.comboBox) << "no combo box";
    EXPECT_TRUE(report_.sourceList) << "not the source list";
    const bool toolRan = phase == TPhase::ToolRunning;
    EXPECT_TRUE(recorder.HasText(toolRan ? kToolRunningRefusal : kLongWorkRefusal))
        << ::testing::PrintToString(recorder.records.size());

    TJobView expected = before;
    if (!tree.empty()) {
        // The job holds the tree's files once each, all ticked, in order.
        TSourceFileList list;
        for (const std::string& s : before.files) list.Append(s.substr(0, s.size() - 1), s.back() == '+');
        list.AddTree(tree);
        expected.files.clear();
        for (const TSourceFile& s : list.Items()) expected.files.push_back(s.path + (s.checked ? "+" : ""));
    }
    const TJobView after = ViewOf(f);
    EXPECT_EQ(after, expected);
    for (int i = 1; i < f->SourceFiles.Count(); ++i)
        EXPECT_LT(CompareSourcePaths(f->SourceFiles.Path(i - 1), f->SourceFiles.Path(i)), 0) << i;

    if (IsRunPhase(phase)) EXPECT_EQ(results, controlResults);
    if (toolRan) {
        // What may run while a tool runs ran: the cancel question (answered
        // No), the save, the log switch.
        const auto messages = dialogs->Messages();
        EXPECT_NE(std::find(messages.begin(), messages.end(), "Do you really want to cancel processing?"),
                  messages.end());
        EXPECT_NE(pemtest::ReadFile(install / "out/Job.jkvx").find("BatchRunning=Y"), std::string::npos)
            << "the job saved while the tool ran";
        EXPECT_TRUE(f->MemoCaptureConsole->isHidden()) << "the console switched off";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, JobInUseWalkTest,
                         ::testing::Values(TPhase::Search, TPhase::CountQuestion, TPhase::DuplicatePass,
                                           TPhase::Structure, TPhase::Composing, TPhase::InputTree,
                                           TPhase::ToolRunning, TPhase::Finishing),
                         [](const ::testing::TestParamInfo<TPhase>& info) {
                             std::string name = PhaseName(info.param);
                             std::string id;
                             bool upper = true;
                             for (char c : name) {
                                 if (c == ' ' || c == '-') {
                                     upper = true;
                                     continue;
                                 }
                                 id += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
                                 upper = false;
                             }
                             return id;
                         });

TEST_F(JobInUseTest, ARefusedControlKeepsTheJobsValueAndSaysWhy) {
    std::vector<std::string> sources;
    for (const char* s : {"Billing/Invoice/a.cbl", "Billing/Invoice/b.cbl", "Billing/Payment/c.cbl",
                          "Billing/Payment/d.cbl", "Stock/Items/e.cbl", "Stock/Items/f.cbl"})
        sources.push_back(Src(s));
    TfrmPemarisMain* f = StartJob("out", sources);
    const std::string dropped = Src("Other/More/g.cbl");
    TRadioButton* cobol = f->Find<TRadioButton>("RadioButtonCob85");
    TRadioButton* c = f->Find<TRadioButton>("RadioButtonC");
    ASSERT_TRUE(c->isEnabled());
    f->PageControlMain->SetActivePage(f->TabSheetNames);
    const std::string out = f->OutputDirectory();
    const bool audit = f->CheckBoxAudit->Checked();
    const std::string version = f->LanguageVersion;
    ASSERT_GE(f->CheckListBoxMetrics->Count(), 1);
    const bool metric = f->CheckListBoxMetrics->Checked(0);
    const bool firstSource = f->SourceFiles.Checked(0);

    // Each road: the user's input (held back on its way to the control),
    // or the program's (a click or a text set from code, as accessibility
    // gives it), which the control's own handler refuses.
    // A page is laid out once the window is served, as a dialog's loop
    // serves it.
    const auto show = [&](TTabSheet* page) {
        f->PageControlMain->SetActivePage(page);
        QApplication::processEvents();
    };
    const struct {
        const char* road;
        std::function<void()> act;
    } roads[] = {
        {"a language button clicked", [&] {
             show(f->LangTab);
             QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(6, c->height() / 2));
         }},
        {"a language button clicked from code", [&] { c->click(); }},
        {"a language button chosen by key", [&] {
             show(f->LangTab);
             cobol->setFocus();
             QTest::keyClick(cobol, Qt::Key_Down);
         }},
        {"the language version clicked from code", [&] { f->LangVerGroup->Button(1)->click(); }},
        {"a check box clicked from code", [&] { f->CheckBoxAudit->click(); }},
        {"the system name typed", [&] {
             show(f->TabSheetNames);
             QTest::keyClicks(f->EditSystemName, "X");
         }},
        {"the system name set from code", [&] { f->EditSystemName->setText("Other"); }},
        {"the output directory typed", [&] { QTest::keyClicks(f->FrameFindDirectoryOutputDir->Edit, "X"); }},
        {"a source ticked", [&] { pemtest::ClickTick(f->CheckListBoxSelectedFiles, 0); }},
        {"a metric ticked from code", [&] {
             f->CheckListBoxMetrics->item(0)->setCheckState(metric ? Qt::Unchecked : Qt::Checked);
         }},
        {"files dropped on the list", [&] {
             TStringList files;
             files.Add(dropped);
             TDropRouter::Instance().Deliver(f->GroupBoxSelectedFiles, files);
         }},
        {"Apply clicked from code", [&] { f->ButtonApplyINI->click(); }},
    };
    std::vector<std::string> unrefused;
    DuringTheCountQuestion(f, [&] {
        for (const auto& r : roads) {
            recorder.records.clear();
            r.act();
            if (!recorder.Has(TStatusRecord::Error, kLongWorkRefusal)) unrefused.push_back(r.road);
        }
    });
    EXPECT_EQ(unrefused, std::vector<std::string>{});
    EXPECT_TRUE(cobol->Checked());
    EXPECT_FALSE(c->Checked());
    EXPECT_EQ(f->LanguageCode, "COB");
    EXPECT_EQ(f->LanguageVersion, version);
    EXPECT_TRUE(f->LangVerGroup->Button(0)->isChecked());
    EXPECT_EQ(f->CheckBoxAudit->Checked(), audit);
    EXPECT_EQ(f->SystemName, "Sys");
    EXPECT_EQ(f->EditSystemName->Text(), "Sys");
    EXPECT_EQ(f->OutputDirectory(), out);
    EXPECT_EQ(f->CheckListBoxMetrics->Checked(0), metric);
    EXPECT_EQ(f->SourceFiles.IndexOf(dropped), -1);
    // The add itself went on.
    EXPECT_EQ(f->SourceFiles.Count(), 14);
    EXPECT_EQ(f->SourceFiles.Checked(f->SourceFiles.IndexOf(sources[0])), firstSource);

    // Once the add is over, the same roads are the user's again.
    recorder.records.clear();
    c->click();
    EXPECT_EQ(f->LanguageCode, "C");
    EXPECT_FALSE(recorder.HasText(kLongWorkRefusal));
}

// A change that reaches a list while a pass walks it (a road that nothing
// held back) is refused: the operation ends with the internal error on the
// status bar, the list stays whole, and the program goes on.
TEST_F(JobInUseTest, AChangeOfAListInUseIsReportedAndChangesNothing) {
    std::vector<std::string> sources;
    for (const char* s : {"Billing/Invoice/a.cbl", "Billing/Payment/c.cbl", "Stock/Items/e.cbl"}) sources.push_back(Src(s));
    TfrmPemarisMain* f = StartJob("out", sources);
    pemtest::RecordRefusedChanges record; // the program's own way, not the tests' stop
    TSourceFileListBox* list = f->CheckListBoxSelectedFiles;
    {
        const TSourceFileList::TPass pass(f->SourceFiles);
        const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    EXPECT_TRUE(recorder.Has(TStatusRecord::Error, "Internal error: the source-file list was ticked while it was in use"))
        << ::testing::PrintToString(recorder.records.size());
    EXPECT_EQ(f->SourceFiles.CheckedCount(), 3);
    EXPECT_TRUE(dialogs->calls.empty());
    // The next double-click reverses the ticks as ever.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                       list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_EQ(f->SourceFiles.CheckedCount(), 0);
}

} // namespace
