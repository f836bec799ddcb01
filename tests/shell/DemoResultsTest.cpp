// The demo installation as a person meets it: a demo job opened from the
// command line as the product the demo names for it, analysed by the demo
// tool, and every kind of its results opened through what that product
// shows: an entry of its menus or a button, shown and enabled, each result
// with real content.
#include "CompoundMetrics.h"
#include "Controls.h"
#include "DefiFrame.h"
#include "FindDirectoryFrame.h"
#include "GetLimits.h"
#include "ListingLoad.h"
#include "ListingView.h"
#include "ListingViewProbe.h"
#include "MainFormHarness.h"
#include "ResultTabs.h"
#include "SimpleViewerFrame.h"
#include "SpecsFrame.h"
#include "SpecsFrameObj.h"
#include "XMLViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QTimer>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace pem;
namespace fs = std::filesystem;

namespace {

const std::string kDemo = FIXTURES_DIR "/../../demo";

class DemoResultsTest : public pemtest::MainFormTest {
protected:
    void TearDown() override {
        metrics.reset();
        viewer.reset();
        MainFormTest::TearDown();
    }

    // The demo installation with the demo tool in place of every tool, a
    // demo job with its paths filled in and the product's job extension
    // (its output directory named after the product and language code),
    // started as the product on that job.
    void StartOnDemoJob(const std::string& product, const std::string& name, const std::string& code,
                        const std::vector<std::string>& moreSources = {}) {
        out = work / ("output/" + product + "/" + code);
        CopyTree(kDemo);
        for (const auto& e : fs::recursive_directory_iterator(install / "Tools"))
            if (e.path().extension() == ".exe")
                fs::copy_file(PROGRAM_DIR "/demo_tool", e.path(), fs::copy_options::overwrite_existing);
        fs::create_directories(out);
        std::string job = pemtest::ReadFile(kDemo + "/jobs/" + name + ".job.in");
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"@OUTPUT@", out},
                                          {"@SAMPLE@", install / "sample"}})
            for (size_t at; (at = job.find(mark)) != std::string::npos;) job.replace(at, mark.size(), value);
        for (const std::string& source : moreSources) {
            pemtest::WriteFile(install / ("sample/" + source), "int " + fs::path(source).stem().string() + ";\n");
            job.insert(job.find("[Konyec"), "YY" + std::string(install / ("sample/" + source)) + "\n");
        }
        const std::string jobFile = install / (name + (product == "Lumidor" ? ".jlmd" : ".jkvx"));
        pemtest::WriteFile(jobFile, job);
        pem::SetCommandLine({"-Proj", jobFile});
        Start(product);
        viewer = std::make_unique<TfrmXMLViewer>();
        metrics = std::make_unique<TfrmCompoundMetrics>();
        metrics->DoCreate();
        dialogs->Reset();
    }

    // The action chosen from the window's menus: an entry of a menu of the
    // menu bar, shown and enabled.
    ::testing::AssertionResult FromMenu(const char* name) {
        TAction* a = form->Act(name);
        if (!a->Visible() || !a->isEnabled())
            return ::testing::AssertionFailure() << name << " is not shown or not enabled";
        for (QAction* entry : form->menuBar()->actions())
            if (entry->isVisible() && entry->menu() && entry->menu()->actions().contains(a)) {
                a->trigger(); // what choosing the entry does
                QApplication::processEvents();
                return ::testing::AssertionSuccess();
            }
        return ::testing::AssertionFailure() << name << " is in none of the window's menus";
    }
    // The action's button, shown and enabled, clicked.
    ::testing::AssertionResult ByButton(const char* name) {
        TAction* a = form->Act(name);
        for (TBitBtn* b : form->findChildren<TBitBtn*>())
            if (b->Action() == a) {
                if (!b->isVisibleTo(form.get()) || !b->isEnabled())
                    return ::testing::AssertionFailure() << "the button of " << name << " is not shown or not enabled";
                b->click();
                QApplication::processEvents();
                return ::testing::AssertionSuccess();
            }
        return ::testing::AssertionFailure() << name << " has no button";
    }
    // A run started by its button, to its end.
    ::testing::AssertionResult Run(const char* action) {
        recorder.records.clear();
        if (auto clicked = ByButton(action); !clicked) return clicked;
        QElapsedTimer t;
        t.start();
        while (form->RunState != TRunState::Idle) {
            if (t.elapsed() > 30000) return ::testing::AssertionFailure() << "the run did not end";
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        QApplication::processEvents();
        return ::testing::AssertionSuccess();
    }
    bool Completed() const { return recorder.HasText("Analysis completed, processing finished"); }
    static std::vector<std::string> Items(const TCheckListBox* list) {
        std::vector<std::string> v;
        for (int i = 0; i < list->Count(); ++i) v.push_back(list->item(i)->text().toStdString());
        return v;
    }
    // A viewer from the Viewers menu, its file dialog answered with a result file.
    template <class Frame> Frame* Open(const char* action, const std::string& result) {
        dialogs->AnswerFiles({out + "/" + result});
        EXPECT_TRUE(FromMenu(action));
        EXPECT_EQ(form->PageControlEditor->ActivePage()->Caption(), result);
        return dynamic_cast<Frame*>(form->ResultTabs->ActiveFrame());
    }
    std::string Shown() const {
        auto* f = dynamic_cast<TFrameSimpleViewer*>(form->ResultTabs->ActiveFrame());
        return f ? f->RichEditSourceView->Text8() : std::string();
    }
    // The node opened as the user opens it (its children are made then).
    static std::vector<std::string> Children(QTreeWidgetItem* node) {
        node->treeWidget()->expandItem(node);
        QApplication::processEvents();
        std::vector<std::string> v;
        for (int i = 0; i < node->childCount(); ++i) v.push_back(node->child(i)->text(0).toStdString());
        return v;
    }
    static void Select(TListingTreeFrame* f, QTreeWidgetItem* node) {
        f->TreeView1->setCurrentItem(node);
        QApplication::processEvents();
    }
    static std::string Selected(TListingTreeFrame* f) {
        return FromQ(ToQ(pemtest::SelectedText(f->RichEditSourceView)).trimmed());
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> v;
        for (const auto& r : recorder.records)
            if (r.kind == TStatusRecord::Error || r.kind == TStatusRecord::Fatal) v.push_back(r.text);
        return v;
    }

    pemtest::TempDir work;
    std::string out;
    std::unique_ptr<TfrmXMLViewer> viewer;
    std::unique_ptr<TfrmCompoundMetrics> metrics;
};

// Korvex on the COBOL job: the metrics reports and deficiency listings from
// the Viewers menu, the rankings and the compound metrics from their
// buttons. Its menus offer no specification listing viewer.
TEST_F(DemoResultsTest, KorvexOpensTheMetricsDeficienciesAndEvaluationsOfTheCobolJob) {
    StartOnDemoJob("Korvex", "Billing", "COB");
    ASSERT_EQ(form->SourceFiles.CheckedCount(), 3) << "the demo job is open";
    ASSERT_TRUE(Run("ActRunAnal"));
    ASSERT_TRUE(Completed()) << ::testing::PrintToString(Errors());
    EXPECT_FALSE(form->Act("ActViewSpecs")->Visible());

    // A metrics report, in the simple viewer.
    Open<TFrameSimpleViewer>("ActViewMetrics", "Metrics/Billing/Invoice/INVOICE.met");
    EXPECT_NE(Shown().find("Number of Statements"), std::string::npos) << Shown();

    // The deficiency listing: its sources, rules and the lines they mark.
    auto* defi = Open<TFrameDefi>("ActViewDefis", "Defis/Billing/Invoice/INVOICE.def");
    ASSERT_NE(defi, nullptr);
    ASSERT_EQ(defi->TreeView1->topLevelItemCount(), 1);
    QTreeWidgetItem* source = defi->TreeView1->topLevelItem(0);
    EXPECT_EQ(source->text(0).toStdString(), "INVOICE.cbl");
    ASSERT_EQ(Children(source), (std::vector<std::string>{"Defi's", "Warnings"}));
    ASSERT_EQ(Children(source->child(0)), std::vector<std::string>{"21 Literal in procedure code"});
    ASSERT_EQ(Children(source->child(0)->child(0)), std::vector<std::string>{"18"});
    Select(defi, source->child(0)->child(0)->child(0));
    EXPECT_NE(defi->LabelCounters->Caption().find("Number of medium Rule Violations =     1"), std::string::npos);
    EXPECT_EQ(Selected(defi), "MOVE 'ACME' TO CUST-NAME.");
    EXPECT_EQ(Errors(), std::vector<std::string>{});

    // The module ranking, with limits low enough for every module to count.
    dialogs->formHook = [](TModalWindow& w) {
        auto& d = dynamic_cast<TfrmGetLimits&>(w);
        d.DigitMaskEditStmtNumberLimit->SetText("0000005");
        d.DigitMaskEditComplexityLimit->SetText("0.5");
        d.DigitMaskEditQualityLimit->SetText("0.9");
        d.BitBtnOK->click();
    };
    ASSERT_TRUE(ByButton("ActModuleRanking"));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    const std::string ranking = Shown();
    EXPECT_NE(ranking.find("Modules with number of statements more than 5"), std::string::npos) << ranking;
    EXPECT_NE(ranking.find("Modules with program complexity greater than 0.500"), std::string::npos) << ranking;
    EXPECT_NE(ranking.find("Billing/Invoice/INVOICE.met"), std::string::npos) << ranking;
    EXPECT_EQ(ranking.find("<No hit>"), std::string::npos) << ranking;

    // The deficiency ranking counts the rules over the three listings.
    ASSERT_TRUE(ByButton("ActDeficiencyRanking"));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    const std::string rules = Shown();
    EXPECT_NE(rules.find("   Major deficiences sorted by deficiency code"), std::string::npos) << rules;
    EXPECT_NE(rules.find("(12) Missing comment block"), std::string::npos) << rules;
    EXPECT_NE(rules.find("(21) Literal in procedure code"), std::string::npos) << rules;

    // The compound metrics start from the system's document in Tavrel.
    ASSERT_TRUE(ByButton("ActCompoundMetrics"));
    ASSERT_FALSE(metrics->isHidden());
    ASSERT_EQ(metrics->CBImportFiles->Count(), 1);
    EXPECT_EQ(metrics->CBImportFiles->item(0)->checkState(), Qt::Checked) << "the job's own product";
    metrics->BitBtnCreateReport->click();
    QApplication::processEvents();
    const std::string compound = pemtest::ReadFile(out + "/Demo_Compound_Metrics.xml");
    EXPECT_NE(compound.find("ENumOfSummed=\"1\""), std::string::npos) << compound;
    EXPECT_NE(compound.find("<Nr_Stmts"), std::string::npos) << compound;
    EXPECT_NE(compound.find("<Program_Quality"), std::string::npos) << compound;
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// Lumidor on the COBOL job: the post-documentation listings from the
// Viewers menu. A native one brings its four neighbours along; the joined
// one holds all five.
TEST_F(DemoResultsTest, LumidorOpensThePostDocumentationOfTheCobolJobAsATree) {
    StartOnDemoJob("Lumidor", "Billing", "COB");
    ASSERT_EQ(form->SourceFiles.CheckedCount(), 3) << "the demo job is open";
    ASSERT_TRUE(Run("ActRunAnal"));
    ASSERT_TRUE(Completed()) << ::testing::PrintToString(Errors());

    for (const char* listing : {"Specs/Billing/Invoice/INVOICE.prc", "Specs/Billing/Invoice/INVOICE.COB"}) {
        SCOPED_TRACE(listing);
        auto* specs = Open<TFrameSpecs>("ActViewSpecs", listing);
        ASSERT_NE(specs, nullptr);
        ASSERT_EQ(specs->TreeView1->topLevelItemCount(), 1);
        QTreeWidgetItem* source = specs->TreeView1->topLevelItem(0);
        EXPECT_EQ(source->text(0).toStdString(), "INVOICE.cbl");
        ASSERT_EQ(Children(source),
                  (std::vector<std::string>{"Interface  Structure", "Procedural Structure", "Decisional Structure",
                                            "Data Flow  Structure", "Used Data  Structure"}));
        // The procedural structure lists the paragraphs; selecting one shows
        // its line in the sample source.
        Select(specs, source->child(1));
        ASSERT_EQ(Children(source->child(1)).size(), 2u) << ::testing::PrintToString(Children(source->child(1)));
        EXPECT_EQ(source->child(1)->child(0)->text(0).toStdString(), "Main-para:Perform read-customer");
        Select(specs, source->child(1)->child(0));
        EXPECT_EQ(Selected(specs), "MAIN-PARA.");
        EXPECT_EQ(Errors(), std::vector<std::string>{});
    }
}

// Lumidor on the C job: the module specifications from the Viewers menu,
// each source's sections from the demo analysis, their entries added as
// they are opened, each jumping to its line in the sample source. The
// header shares its name with the C file beside it: listed as "tally_1.h",
// it shows the header itself.
TEST_F(DemoResultsTest, LumidorOpensTheModuleSpecificationsOfTheCJobAsATree) {
    StartOnDemoJob("Lumidor", "Tally", "C");
    ASSERT_EQ(form->SourceFiles.CheckedCount(), 2) << "the demo job is open";
    ASSERT_TRUE(Run("ActRunAnal"));
    ASSERT_TRUE(Completed()) << ::testing::PrintToString(Errors());

    auto* specs = Open<TFrameSpecsObj>("ActViewSpecs", "Specs/Tally/Count/tally.C");
    ASSERT_NE(specs, nullptr);
    ASSERT_EQ(specs->TreeView1->topLevelItemCount(), 1);
    QTreeWidgetItem* source = specs->TreeView1->topLevelItem(0);
    EXPECT_EQ(source->text(0).toStdString(), "tally.c");
    ASSERT_EQ(Children(source), (std::vector<std::string>{"Includes", "Methods/Procedures", "Function references",
                                                          "Data attributes", "Condition logic"}));

    // A method: its head in the source.
    QTreeWidgetItem* methods = source->child(1);
    Select(specs, methods);
    ASSERT_EQ(Children(methods), (std::vector<std::string>{"tally_reset(struct tally *t)",
                                                           "tally_add(struct tally *t, int value)",
                                                           "tally_mean(const struct tally *t)",
                                                           "tally_fill(struct tally *t, const int *values, int n)"}));
    Select(specs, methods->child(1));
    EXPECT_EQ(Selected(specs), "int tally_add(struct tally *t, int value) {");

    // The calls each function makes, grouped by the caller; a call selects
    // its name in its line.
    QTreeWidgetItem* references = source->child(2);
    Select(specs, references);
    ASSERT_EQ(Children(references), (std::vector<std::string>{"tally_reset", "tally_fill"}));
    ASSERT_EQ(Children(references->child(1)), (std::vector<std::string>{"tally_reset", "tally_add"}));
    Select(specs, references->child(1)->child(1));
    EXPECT_EQ(Selected(specs), "tally_add");

    // The conditions, shown as the section's text.
    Select(specs, source->child(4));
    EXPECT_EQ(specs->LabelListType->Caption(), "Condition logic");
    const std::string memo = specs->MemoSpecs->document()->toPlainText().toStdString();
    EXPECT_NE(memo.find("   30 for (int i = 0; i < n; i++)"), std::string::npos) << memo;
    EXPECT_EQ(Errors(), std::vector<std::string>{});

    // The header's listing: the record's fields, in the header's own text.
    specs = Open<TFrameSpecsObj>("ActViewSpecs", "Specs/Tally/Count/tally_1.C");
    ASSERT_NE(specs, nullptr);
    ASSERT_EQ(specs->TreeView1->topLevelItemCount(), 1);
    source = specs->TreeView1->topLevelItem(0);
    EXPECT_EQ(source->text(0).toStdString(), "tally_1.h");
    ASSERT_EQ(Children(source), std::vector<std::string>{"Data attributes"});
    Select(specs, source->child(0));
    ASSERT_EQ(Children(source->child(0)), (std::vector<std::string>{"int count;", "long sum;", "int largest;"}));
    Select(specs, source->child(0)->child(1));
    EXPECT_EQ(specs->FileName, install / "sample/Tally/Count/tally.h");
    EXPECT_EQ(Selected(specs), "long sum;");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// The C job, the README's road: the analysis run and the job saved, then
// the program started afresh on the saved job, and the header's listing
// opened from the Viewers menu; its first entry shows the header itself,
// though it is listed as "tally_1.h".
class DemoSourceAfterRestartTest : public DemoResultsTest {
protected:
    template <class Frame>
    void ShowsTheHeaderAfterARestart(const std::string& product, const std::vector<std::string>& moreSources,
                                     const char* action, const std::string& listing) {
        StartOnDemoJob(product, "Tally", "C", moreSources);
        ASSERT_TRUE(Run("ActRunAnal"));
        ASSERT_TRUE(Completed()) << ::testing::PrintToString(Errors());
        ASSERT_TRUE(FromMenu("ActSaveProject"));
        ASSERT_FALSE(form->Modified) << "the job is saved";

        // The program started again on the job file, as -Proj does.
        Start(product);
        ASSERT_EQ(form->SourceFiles.CheckedCount(), 2 + static_cast<int>(moreSources.size())) << "the job is open";
        dialogs->Reset();
        recorder.records.clear();
        auto* frame = Open<Frame>(action, listing);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->TreeView1->topLevelItemCount(), 1);
        QTreeWidgetItem* node = frame->TreeView1->topLevelItem(0);
        EXPECT_EQ(node->text(0).toStdString(), "tally_1.h");
        // Down the first entries, each selected and opened.
        for (;;) {
            Select(frame, node);
            if (Children(node).empty()) break;
            node = node->child(0);
        }
        EXPECT_EQ(Errors(), std::vector<std::string>{});
        EXPECT_EQ(frame->PrintFile(), install / "sample/Tally/Count/tally.h");
        EXPECT_NE(frame->RichEditSourceView->Text8().find("struct tally {"), std::string::npos);
    }
};

// The header is found beside the C file of the name it shares.
TEST_F(DemoSourceAfterRestartTest, TheDemosHeaderIsFoundUnderTheNameItShares) {
    ShowsTheHeaderAfterARestart<TFrameDefi>("Korvex", {}, "ActViewDefis", "Defis/Tally/Count/tally_1.def");
    ShowsTheHeaderAfterARestart<TFrameSpecsObj>("Lumidor", {}, "ActViewSpecs", "Specs/Tally/Count/tally_1.C");
}

// A source in a folder below the module's moves the structure's root: the
// header's component is then one the structure makes up ("Gen_Comp"), and
// only the job's file list knows its file.
TEST_F(DemoSourceAfterRestartTest, TheJobsFileListFindsTheHeaderOfAMadeUpComponent) {
    const std::vector<std::string> more{"Tally/Count/util/clamp.c"};
    ShowsTheHeaderAfterARestart<TFrameDefi>("Korvex", more, "ActViewDefis", "Defis/Gen_Comp/Count/tally_1.def");
    ShowsTheHeaderAfterARestart<TFrameSpecsObj>("Lumidor", more, "ActViewSpecs", "Specs/Gen_Comp/Count/tally_1.C");
}

// Korvex on the Java job: the analysis wants a word list; the word scan
// makes it, and the analysis then runs and its report opens.
TEST_F(DemoResultsTest, TheJavaShopIsScannedForItsWordListAndThenAnalysed) {
    StartOnDemoJob("Korvex", "Shop", "JAV");
    ASSERT_EQ(form->SourceFiles.CheckedCount(), 1) << "the demo job is open";
    ASSERT_TRUE(Run("ActRunAnal"));
    EXPECT_EQ(Errors(), std::vector<std::string>{"You have to prepare a word list first!"});

    ASSERT_TRUE(Run("ActRunWordScanner"));
    ASSERT_TRUE(Completed()) << ::testing::PrintToString(Errors());
    EXPECT_EQ(Items(form->CheckListBoxControlTags), (std::vector<std::string>{"FUNC add", "FUNC total"}));
    EXPECT_EQ(Items(form->CheckListBoxObjects), (std::vector<std::string>{"Cart", "prices"}));

    ASSERT_TRUE(Run("ActRunAnal"));
    ASSERT_TRUE(Completed()) << ::testing::PrintToString(Errors());
    Open<TFrameSimpleViewer>("ActViewMetrics", "Metrics/Shop/src/Cart.met");
    EXPECT_NE(Shown().find("Source: Cart.java"), std::string::npos) << Shown();
    EXPECT_TRUE(fs::exists(out + "/Specs/Shop/src/Cart"));
    EXPECT_TRUE(fs::exists(out + "/Defis/Shop/src/Cart.def"));
}

// A read of a listing on a worker thread waits first, as on a slow disk.
std::thread::id windowThread;
ssize_t SlowWorkerRead(int fd, void* buffer, size_t size) {
    if (std::this_thread::get_id() != windowThread) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return ::read(fd, buffer, size);
}

bool HeldOpen(const std::string& file) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/self/fd"))
        if (fs::read_symlink(e.path(), ec) == fs::path(file)) return true;
    return false;
}

// The child of the test below: Lumidor on the COBOL job, a
// post-documentation listing closed while it is read, then another one still
// being read when the program is quit through File > Exit.
TEST_F(DemoResultsTest, QuitWhileAListingIsReadChild) {
    if (!std::getenv("PEM_QUIT_WHILE_READ_CHILD")) GTEST_SKIP() << "runs only as the child of QuitWhileAListingIsRead";
    StartOnDemoJob("Lumidor", "Billing", "COB");
    const std::string post = pemtest::ReadFile(FIXTURES_DIR "/listings/post/PAYROLL.prc");
    std::string listing;
    while (listing.size() < (3u << 20)) listing += post;
    for (const char* name : {"A.prc", "B.prc"}) pemtest::WriteFile(out + "/Specs/Billing/Invoice/" + name, listing);
    // All but the first byte read on the workers, each read slow.
    windowThread = std::this_thread::get_id();
    TListingLoad::FirstPieceBytes = 1;
    TListingLoad::ReadBlock = SlowWorkerRead;

    ASSERT_NE(Open<TFrameSpecs>("ActViewSpecs", "Specs/Billing/Invoice/A.prc"), nullptr);
    ASSERT_TRUE(FromMenu("ActCloseTab"));
    // The tab goes (as the application's loop deletes it); its worker reads
    // one more block and lets the file go.
    QElapsedTimer t;
    t.start();
    while (HeldOpen(out + "/Specs/Billing/Invoice/A.prc") && t.elapsed() < 20000) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    auto* f = Open<TFrameSpecs>("ActViewSpecs", "Specs/Billing/Invoice/B.prc");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Loading());
    // File > Exit, chosen while the application runs its loop.
    QTimer::singleShot(0, form.get(), [this] { EXPECT_TRUE(FromMenu("ActCloseAll")); });
    QTimer::singleShot(60000, [] { QCoreApplication::exit(3); });
    EXPECT_EQ(QApplication::exec(), 0);
}

// The program quit at once after closing a tab whose listing is still read:
// every worker has ended before the program's static objects go, so the
// process ends cleanly (under the sanitizers: with nothing reported).
TEST(ListingWorkersAtQuit, QuitWhileAListingIsRead) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=DemoResultsTest.QuitWhileAListingIsReadChild";
    std::vector<std::string> env{"PEM_QUIT_WHILE_READ_CHILD=1"};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    pemtest::TempDir dir;
    const std::string log = dir / "child.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string output = pemtest::ReadFile(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("[       OK ] DemoResultsTest.QuitWhileAListingIsReadChild"), std::string::npos) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
}

// Each document scanner of the Mindra installation names its two report
// buttons.
TEST_F(DemoResultsTest, MindraReportButtonsCarryTheirCaptions) {
    CopyTree(kDemo);
    Start("Mindra");
    struct Case {
        const char* button;
        const char* statistic;
        const char* ranking;
    } const cases[] = {
        {"RadioButtonMindraDEFI", "View Defect Statistic Report", "View Defect Ranking Report"},
        {"RadioButtonMindraCHNG", "View Change Statistic Report", "View Change Ranking Report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        dynamic_cast<TRadioButton*>(form->FindComponent(c.button))->click();
        QApplication::processEvents();
        EXPECT_EQ(form->Act("ActSpecStatistic")->Caption(), c.statistic);
        EXPECT_EQ(form->Act("ActSpecRanking")->Caption(), c.ranking);
    }
}

} // namespace
