// The job's life on the main window: saving and reopening, odd and broken
// job files, the names, the action gate while a tool runs, the background
// run's reconnection and the order of checks on closing.
#include "ActionGate.h"
#include "FindDirectoryFrame.h"
#include "CmdLine.h"
#include "Exceptions.h"
#include "JobFile.h"
#include "MainFormHarness.h"
#include "QtTestSupport.h"
#include "SettingsStore.h"

#include <QApplication>
#include <filesystem>
#include <gtest/gtest.h>

using namespace pem;
namespace fs = std::filesystem;

namespace {

const char* const kLoadError =
    " Error while loading project definition, it was possibly generated with an older version of the tool";
const char* const kSaveQuestion = "The current project has been modified \r\nDo you want to save the changes?'";
const char* const kStopQuestion = "The User requested to stop the process, please confirm?";

// Joins the fixtures root given at build time with the jobs subfolder, so Fixture("crlf.jkvx")
// gives FIXTURES_DIR + "/jobs/crlf.jkvx".
std::string Fixture(const std::string& name) { return std::string(FIXTURES_DIR) + "/jobs/" + name; }

// Each test gets a fresh install tree copied from the startup fixtures, plus an empty jobs folder
// where saved jobs are written and checked.
class JobLifeTest : public pemtest::MainFormTest {
protected:
    // The base SetUp runs first, and the copy and the folder follow it. The jobs folder must exist
    // because save dialogs are answered with paths inside it and SaveProjectTo writes there
    // directly.
    void SetUp() override {
        MainFormTest::SetUp();
        CopyTree(FIXTURES_DIR "/startup");
        fs::create_directories(install / "jobs");
    }

    // Started, with the start's own dialogs and messages forgotten.
    TfrmPemarisMain* Start(const std::string& name = "Korvex") {
        // Calling Start again replaces the window. Tests that start more than once take the new
        // pointer it returns and stop using the old one.
        MainFormTest::Start(name);
        // Clearing the queued answers and the status messages lets Messages() and dialogs->calls
        // show only what the test itself causes.
        dialogs->Reset();
        form->MyStB->MessageList.clear();
        return form.get();
    }

    // A job with names, files and settings of its own.
    void FillJob(const std::string& product, const std::string& system, const std::string& version) {
        TfrmPemarisMain* f = form.get();
        // The language button is set before the names. Its language version "b2" is part of the
        // composed job name: "abc corp", "pay roll" and "b2" give "Abc CorpPay RollB2".
        f->ActiveRadioButton = f->Find<TRadioButton>("RadioButtonCob85");
        f->ValidateProductName(product);
        f->ValidateSystemName(system);
        f->ValidateVersion(version);
        f->LanguageVersion = "b2";
        // The trailing slash matters, because the reloaded JobFolder is compared with install /
        // "jobs/" exactly.
        f->JobFolder = install / "jobs/";
        f->CheckListBoxSelectedFiles->ClearItems();
        // Two files, the first ticked and the second not, so a reload has to restore each tick on
        // its own.
        f->CheckListBoxSelectedFiles->AddItem("/src/pay/a.cob", true);
        f->CheckListBoxSelectedFiles->AddItem("/src/pay/b.cob", false);
        f->CommonRoot = "/src/pay";
        f->SetOptionLevel(3);
        // 4321 lines show in the files caption as "4,321", with a thousands separator.
        f->SourceLinesInJob = 4321;
        f->SelectedFilesScreenWidth = 512;
        f->Act("ActPreviewBeforePrinting")->SetChecked(true);
    }

    // The texts of the message boxes shown since the last Reset, in order.
    std::vector<std::string> Messages() { return dialogs->Messages(); }

    bool Closes() {
        // close() alone is not enough: processEvents lets the close handling run. A window that is
        // hidden afterwards counts as closed, so a refused close returns false.
        form->close();
        QApplication::processEvents();
        return form->isHidden();
    }

};

// ------------------------------------------------------------ save and open

TEST_F(JobLifeTest, SavedJobReopensWithItsHeadAndControls) {
    TfrmPemarisMain* f = Start();
    FillJob("abc corp", "pay roll", "1.2");
    const std::string job = install / "jobs/Saved.jkvx";
    // The queued file answers the Save As dialog, so the job file name becomes "Saved": the base
    // name without ".jkvx".
    dialogs->AnswerFiles({job});
    ASSERT_TRUE(f->ActSaveProjectAs->ExecuteUnguarded());
    ASSERT_TRUE(fs::exists(job));
    // A successful save clears Modified and disables Save until the next change.
    EXPECT_FALSE(f->Modified);
    EXPECT_FALSE(f->ActSaveProject->Enabled());
    EXPECT_EQ(f->JobName, "Saved");

    // Another job in between, then the saved one again.
    f->ClearProject();
    FillJob("other", "thing", "9");
    f->CheckListBoxSelectedFiles->ClearItems();
    f->SetOptionLevel(1);
    f->Act("ActPreviewBeforePrinting")->SetChecked(false);
    // Modified is cleared so loading does not stop to ask about the job in between, and Reset
    // keeps the empty-messages check for the load alone.
    f->Modified = false;
    dialogs->Reset();
    f->LoadProject(job);

    // Every value is compared as a string, so one table covers names, numbers and ticks, and a
    // failure prints its label.
    struct Expect {
        const char* what;
        std::string got, want;
    };
    const Expect expects[] = {
        {"job name", f->JobName, "Saved"},
        {"product", f->ProductName, "abc corp"},
        {"system", f->SystemName, "pay roll"},
        {"version", f->SystemVersion, "1.2"},
        {"system edit", f->EditSystemName->Text(), "pay roll"},
        {"language version", f->LanguageVersion, "b2"},
        {"common root", f->CommonRoot, "/src/pay"},
        {"structure level", std::to_string(f->StructureLevel), "3"},
        {"source lines", std::to_string(f->SourceLinesInJob), "4321"},
        {"list width", std::to_string(f->SelectedFilesScreenWidth), "512"},
        {"preview", f->Act("ActPreviewBeforePrinting")->Checked() ? "Y" : "N", "Y"},
        {"files", std::to_string(f->CheckListBoxSelectedFiles->Count()), "2"},
        {"file 1", f->CheckListBoxSelectedFiles->ItemText(0), "/src/pay/a.cob"},
        {"file 1 ticked", f->CheckListBoxSelectedFiles->Checked(0) ? "Y" : "N", "Y"},
        {"file 2 ticked", f->CheckListBoxSelectedFiles->Checked(1) ? "Y" : "N", "N"},
        {"job folder", f->JobFolder, install / "jobs/"},
        {"files caption", f->GroupBoxSelectedFiles->Caption(), "Source files of the project (2) Number of source lines(4,321)"},
    };
    // The caption line shows the file count (2) and the source lines formatted from
    // SourceLinesInJob.
    for (const auto& e : expects) EXPECT_EQ(e.got, e.want) << e.what;
    EXPECT_FALSE(f->Modified);
    EXPECT_FALSE(f->Loading);
    // A successful load records the file's date, so it becomes non-zero.
    EXPECT_GT(f->JobFileDate, 0);
    // Reading the job asked nothing: not even about the changes its own
    // names made while they were taken over.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(JobLifeTest, SaveWritesTheJobNameFromTheNames) {
    TfrmPemarisMain* f = Start();
    FillJob("abc corp", "pay roll", "1.2");
    // No file yet: the save dialog offers the composed name.
    dialogs->AnswerFiles({install / "jobs/Abc CorpPay RollB2.jkvx"});
    ASSERT_TRUE(f->ActSaveProject->ExecuteUnguarded());
    TStringList text;
    text.LoadFromFile(install / "jobs/Abc CorpPay RollB2.jkvx");
    // The first line of a saved job is its format marker, and the keys follow as Name=Value lines.
    EXPECT_EQ(text[0], "StreamToIni.FileFormat=1");
    TJobHead head = ParseJobHead(text);
    EXPECT_EQ(head.ProjectName, "Abc CorpPay RollB2");
    // MaxDirDepth is written from the option level, and FillJob set that level to 3.
    EXPECT_EQ(head.MaxDirDepth, 3);
    // The file exists now: the next save writes it without asking.
    dialogs->Reset();
    f->SourceLinesInJob = 7;
    ASSERT_TRUE(f->ActSaveProject->ExecuteUnguarded());
    EXPECT_TRUE(dialogs->calls.empty());
    text.LoadFromFile(install / "jobs/Abc CorpPay RollB2.jkvx");
    EXPECT_EQ(text.Values("SourceLinesInJob"), "7");
}

TEST_F(JobLifeTest, CancelledDialogsEndTheAction) {
    TfrmPemarisMain* f = Start();
    FillJob("abc corp", "pay roll", "1.2");
    // No file answer is queued, so the save dialog ends cancelled and the action aborts with
    // EAbort and an error record.
    EXPECT_THROW(f->ActSaveProjectAs->ExecuteUnguarded(), EAbort);
    EXPECT_TRUE(recorder.Has(TStatusRecord::Error, "Save cancelled"));
    // Modified is cleared so opening goes straight to the file dialog without the save question,
    // and that dialog is cancelled too.
    f->Modified = false;
    EXPECT_THROW(f->ActOpenProject->ExecuteUnguarded(), EAbort);
    EXPECT_TRUE(recorder.Has(TStatusRecord::Error, "File search cancelled, new project created"));
    // A cancelled open still leaves the new, empty job it started with.
    EXPECT_EQ(f->SystemName, ""); // the job stays cleared
}

TEST_F(JobLifeTest, OldAndOddJobFilesLoad) {
    // Each fixture has its expected structure level, system name and file count. Zeroes mean the
    // keys or lines were absent and the defaults stayed.
    struct Case {
        const char* file;
        int level;
        const char* system;
        int files;
    };
    const Case cases[] = {
        {"old_no_end_marker.jkvx", 1, "ledger", 2},
        {"missing_keys.jkvx", 0, "pay", 0},
        {"memo_bracket.jkvx", 0, "notes", 0},
        {"crlf.jkvx", 3, "pay roll", 2},
    };
    TfrmPemarisMain* f = Start();
    for (const auto& c : cases) {
        // Each file is loaded into a cleared job, so no value carries over from the case before.
        f->ClearProject();
        EXPECT_NO_THROW(f->LoadProject(Fixture(c.file))) << c.file;
        EXPECT_EQ(f->StructureLevel, c.level) << c.file;
        EXPECT_EQ(f->SystemName, c.system) << c.file;
        EXPECT_EQ(f->CheckListBoxSelectedFiles->Count(), c.files) << c.file;
        EXPECT_FALSE(f->Running) << c.file;
        EXPECT_FALSE(f->Loading) << c.file;
    }
    // None of the odd files may record the load error, even the ones without an end marker or with
    // missing keys.
    EXPECT_FALSE(recorder.HasText(kLoadError));
    // The memo kept its lines up to the one that begins with "[".
    f->ClearProject();
    f->LoadProject(Fixture("memo_bracket.jkvx"));
    EXPECT_EQ(f->MemoNewFileNames->Line(0), "first line");
    f->ClearProject();
    f->LoadProject(Fixture("crlf.jkvx"));
    EXPECT_EQ(f->CheckListBoxSelectedFiles->ItemText(1), "/src/crlf/two.cob");
    // The CRLF fixture also sets the system-name-by-directory option. This shows that its flags
    // are read despite the line endings.
    EXPECT_TRUE(f->SystemNameByDirectory);
}

TEST_F(JobLifeTest, BrokenJobFileLeavesTheCurrentJobUntouched) {
    TfrmPemarisMain* f = Start();
    // Three unreadable fixtures and a path that does not exist. Each must fail the same way.
    for (const std::string file :
         {Fixture("foreign.jkvx"), Fixture("bad_number.jkvx"), Fixture("garbage.jkvx"), install / "jobs/none.jkvx"}) {
        // The job is refilled and renamed each round, so a failed load that changed anything would
        // show in the checks below.
        FillJob("abc corp", "pay roll", "1.2");
        f->JobName = "Current";
        // Records are cleared so Has() refers to this file only. The error is Collected, not shown
        // as an Error record.
        recorder.records.clear();
        EXPECT_THROW(f->LoadProject(file), EAbort) << file;
        EXPECT_TRUE(recorder.Has(TStatusRecord::Collected, kLoadError)) << file;
        EXPECT_EQ(f->JobName, "Current") << file;
        EXPECT_EQ(f->SystemName, "pay roll") << file;
        EXPECT_EQ(f->StructureLevel, 3) << file;
        EXPECT_EQ(f->CheckListBoxSelectedFiles->Count(), 2) << file;
        EXPECT_FALSE(f->Loading) << file;
        // The busy cursor must be restored even though the load threw.
        EXPECT_FALSE(Screen().Busy()) << file;
        // Status messages are cleared between rounds so a collected error does not pile up across
        // files.
        f->MyStB->MessageList.clear();
    }
}

TEST_F(JobLifeTest, LoadFailingPartWayClearsTheLoadingFlagAndCursor) {
    TfrmPemarisMain* f = Start();
    // This fixture fails after reading has begun, so the cleanup has to run on the exception path
    // too.
    EXPECT_THROW(f->LoadProject(Fixture("partway_fail.jkvx")), EAbort);
    EXPECT_TRUE(recorder.Has(TStatusRecord::Collected, kLoadError));
    EXPECT_FALSE(f->Loading);
    EXPECT_FALSE(Screen().Busy());
    // The language buttons work again at once.
    f->MyStB->MessageList.clear();
    // A good file loads straight afterwards, which would not happen if the Loading flag had stayed
    // set.
    EXPECT_NO_THROW(f->LoadProject(Fixture("missing_keys.jkvx")));
    EXPECT_EQ(f->SystemName, "pay");
}

TEST_F(JobLifeTest, OpeningAsksOnlyAboutTheJobBeingLeft) {
    TfrmPemarisMain* f = Start();
    // Unchanged job: no question at all.
    f->OpenDialogWork->FileName = Fixture("crlf.jkvx");
    f->ActOpenProjectExecute(nullptr);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(f->SystemName, "pay roll");
    EXPECT_FALSE(f->Modified);
    EXPECT_FALSE(f->NewJobFile);
    // Changed job: one question, about it; No opens the other job.
    f->ValidateSystemName("changed");
    // No means the changed job is dropped unsaved, and the other job opens.
    dialogs->AnswerMessage(mrNo);
    f->OpenDialogWork->FileName = Fixture("old_no_end_marker.jkvx");
    f->ActOpenProjectExecute(nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{kSaveQuestion});
    EXPECT_EQ(f->SystemName, "ledger");
}

TEST_F(JobLifeTest, ClickOnTheSelectedLanguageKeepsASavedJob) {
    TfrmPemarisMain* f = Start();
    FillJob("abc corp", "pay roll", "1.2");
    dialogs->AnswerFiles({install / "jobs/Saved.jkvx"});
    ASSERT_TRUE(f->ActSaveProjectAs->ExecuteUnguarded());
    // The button saved with the job is the checked one, and clicking it again must not clear or
    // mark the job.
    TRadioButton* selected = f->ActiveRadioButton;
    ASSERT_TRUE(selected->Checked());
    dialogs->Reset();
    selected->click();
    EXPECT_EQ(f->JobName, "Saved");
    EXPECT_EQ(f->SystemName, "pay roll");
    EXPECT_EQ(f->CheckListBoxSelectedFiles->Count(), 2);
    EXPECT_FALSE(f->Modified);
    EXPECT_TRUE(dialogs->calls.empty());
}

// A job whose list lines are not in order comes back in the list's order
// (letter case ignored, then upper before lower case), each file with its
// tick, whether it is opened or the program is started with it.
TEST_F(JobLifeTest, ShuffledFileListRestoresEveryItemTickAndOrder) {
    // The fixture is copied into the jobs folder so both ways of opening read the same path, and
    // the job name comes from its file name.
    const std::string job = install / "jobs/Shuffled.jkvx";
    fs::copy_file(Fixture("shuffled.jkvx"), job);
    // This is the order the list keeps: "_x" comes first, and "A" comes before "a".
    const std::vector<std::pair<std::string, bool>> expected = {
        {"/src/_x.cob", false}, {"/src/A.cob", true},   {"/src/a.cob", true},          {"/src/b.cob", false},
        {"/src/C.cob", false},  {"/src/Zeta.cob", true}, {"/src/\xE9t\xE9.cob", true},
    };
    auto items = [](TfrmPemarisMain* f) {
        std::vector<std::pair<std::string, bool>> got;
        for (int i = 0; i < f->CheckListBoxSelectedFiles->Count(); ++i)
            got.emplace_back(f->CheckListBoxSelectedFiles->ItemText(i), f->CheckListBoxSelectedFiles->Checked(i));
        return got;
    };
    TfrmPemarisMain* f = Start();
    dialogs->AnswerFiles({job});
    // trigger() goes through the action as a menu click would, unlike ExecuteUnguarded, and the
    // file dialog takes the queued answer.
    f->ActOpenProject->trigger(); // File > Open
    EXPECT_EQ(f->JobName, "Shuffled");
    EXPECT_EQ(items(f), expected) << "opened";

    // With "-Proj" and the job's path on the command line, the next Start loads the job while
    // starting.
    SetCommandLine({"-Proj", job});
    f = Start();
    EXPECT_EQ(f->JobName, "Shuffled");
    EXPECT_EQ(items(f), expected) << "started with";
    // Loading at start-up must also set the item height from ListItemHeight.
    EXPECT_EQ(f->CheckListBoxSelectedFiles->ItemHeight(), f->ListItemHeight);
    // A file added afterwards goes to its place.
    f->CheckListBoxSelectedFiles->AddItem("/src/B.cob", true);
    // "B.cob" lands at index 3: after "_x", "A" and "a", and before "b", since upper case comes
    // before lower case.
    EXPECT_EQ(f->CheckListBoxSelectedFiles->ItemText(3), "/src/B.cob");
}

// ------------------------------------------------------------------- names

TEST_F(JobLifeTest, NamesAreValidatedWithTheirMessages) {
    TfrmPemarisMain* f = Start();
    struct Case {
        // A pointer to the validator under test lets one table cover the three name checks.
        void (TfrmPemarisMain::*validate)(const std::string&);
        const char* text;
        const char* error; // nullptr: accepted
    };
    const Case cases[] = {
        {&TfrmPemarisMain::ValidateSystemName, "9lives", "System name missing or incorrect"},
        {&TfrmPemarisMain::ValidateSystemName, "../etc", "System name missing or incorrect"},
        {&TfrmPemarisMain::ValidateSystemName, "pay/roll", "System name missing or incorrect"},
        {&TfrmPemarisMain::ValidateSystemName, "", "System name missing or incorrect"},
        {&TfrmPemarisMain::ValidateProductName, "a\\b", "Product name missing or incorrect"},
        {&TfrmPemarisMain::ValidateProductName, "x..y", "Product name missing or incorrect"},
        {&TfrmPemarisMain::ValidateVersion, "1.2a", "Version missing or incorrect (0..9 and . are accepted)"},
        {&TfrmPemarisMain::ValidateVersion, "1.2", nullptr},
        {&TfrmPemarisMain::ValidateSystemName, "pay roll", nullptr},
        {&TfrmPemarisMain::ValidateProductName, "abc corp", nullptr},
    };
    for (const auto& c : cases) {
        recorder.records.clear();
        if (c.error) {
            // A rejected name throws EAbort and records its own error text. Records are cleared
            // each round so the match belongs to this case.
            EXPECT_THROW((f->*c.validate)(c.text), EAbort) << c.text;
            EXPECT_TRUE(recorder.Has(TStatusRecord::Error, c.error)) << c.text;
        } else {
            EXPECT_NO_THROW((f->*c.validate)(c.text)) << c.text;
        }
    }
    // The rejected cases left no trace: only the accepted names are stored.
    EXPECT_EQ(f->SystemName, "pay roll");
    EXPECT_EQ(f->SystemVersion, "1.2");
    f->LanguageVersion = "b2";
    // JobName is cleared so GetProjectName has to compose the name from product, system and
    // language version.
    f->JobName.clear();
    EXPECT_EQ(f->GetProjectName(), "Abc CorpPay RollB2");
    EXPECT_EQ(f->EditSystemName->Text(), "pay roll");
    // "*" empties a name without an error and starts a new job file.
    f->NewJobFile = false;
    // "*" is the one input that empties the name instead of failing. It also drops the job name
    // and marks a new, modified job file.
    EXPECT_NO_THROW(f->ValidateSystemName("*"));
    EXPECT_EQ(f->SystemName, "");
    EXPECT_EQ(f->JobName, "");
    EXPECT_TRUE(f->NewJobFile);
    EXPECT_TRUE(f->Modified);
    // The language version must not lead the job file out of its folder.
    f->ValidateSystemName("pay roll");
    // A language version with "../" would lead the composed file name out of its folder, so
    // composing it aborts.
    f->LanguageVersion = "../b2";
    EXPECT_THROW(f->GetProjectName(), EAbort);
    EXPECT_TRUE(recorder.Has(TStatusRecord::Error, "Job name missing or incorrect"));
}

// -------------------------------------------------------------------- gate

TEST_F(JobLifeTest, GateWhileAToolRuns) {
    TfrmPemarisMain* f = Start();
    std::vector<std::string> ran;
    for (const char* name : {"ActViewDefis", "ActAddfiles", "ActRunAnal", "ActCancelRun"})
        f->Act(name)->OnExecute = [&ran, name](TComponent*) { ran.push_back(name); };
    // While the scope is alive the job counts as running a tool. optional lets the test end it at
    // a chosen point with reset().
    std::optional<TJobUse::TScope> tool;
    tool.emplace(f->JobUse, TJobWork::ToolRun);
    for (const char* name : {"ActViewDefis", "ActAddfiles", "ActRunAnal", "ActCancelRun"}) f->Act(name)->Execute();
    // While a tool runs, only viewing the definitions and cancelling the run get through. The
    // refused ones record kToolRunningRefusal.
    EXPECT_EQ(ran, (std::vector<std::string>{"ActViewDefis", "ActCancelRun"}));
    EXPECT_TRUE(recorder.Has(TStatusRecord::Error, kToolRunningRefusal));
    bool handled = false;
    for (const char* name : {"ActSaveProject", "ActCloseAll", "ActSwitchOnLog", "ActSwitchOffLog"})
        EXPECT_NO_THROW(f->ActionListMainExecute(f->Act(name), handled)) << name;
    EXPECT_THROW(f->ActionListMainExecute(f->ActSaveProjectAs, handled), EAbort);

    // Without a running tool collecting files needs the names and the output
    // directory first.
    tool.reset();
    ran.clear();
    // A cleared job has no product name, and that is checked before the output directory.
    f->ClearProject();
    f->Act("ActAddfiles")->Execute();
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(recorder.Has(TStatusRecord::Error, "Product name missing or incorrect"));
    FillJob("abc corp", "pay roll", "1.2");
    f->FrameFindDirectoryOutputDir->Edit->SetText("");
    f->Act("ActAddfiles")->Execute();
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(recorder.Has(TStatusRecord::Error, "You have to set the output directory(s) first!"));
    // Only once the names and an output directory are set does collecting run.
    f->FrameFindDirectoryOutputDir->Edit->SetText(install / "out");
    f->Act("ActAddfiles")->Execute();
    EXPECT_EQ(ran, std::vector<std::string>{"ActAddfiles"});
}

// ---------------------------------------------------------- background run

TEST_F(JobLifeTest, JobSavedWhileAToolRunsReconnects) {
    struct Case {
        // renamed is how many of the 3 modules have outputs. 3 of 3 means the run finished, and 1
        // means outputs are missing.
        int renamed;
        int answer;          // to the warning when outputs are missing
        bool savedRunning;   // BatchRunning in the file afterwards
        bool closes;
    };
    const Case cases[] = {
        {3, mrNone, false, false},  // finished in the mean time
        {1, mrOk, true, false},     // broken: restart, nothing saved
        {1, mrCancel, true, true},  // still running: save and leave
    };
    for (const auto& c : cases) {
        TfrmPemarisMain* f = Start();
        FillJob("abc corp", "pay roll", "1.2");
        const std::string job = install / "jobs/Batch.jkvx";
        // Running at save time writes BatchRunning=Y, which is what makes the reopened job check
        // on the run.
        f->Running = true;
        f->NumberOfModules = 3;
        f->NumberOfRenamedModules = c.renamed;
        f->NumberOfSourceFiles = 9;
        f->NumberOfRenamedSourceFiles = 2;
        // SetProjectName comes before SaveProjectTo, so the file carries the job's name.
        f->SetProjectName(job);
        f->SaveProjectTo(job);
        TStringList text;
        text.LoadFromFile(job);
        EXPECT_EQ(text.Values("BatchRunning"), "Y");
        EXPECT_EQ(text.Values("NumberOfModules"), "3");
        EXPECT_EQ(text.Values("NumberOfSourceFiles"), "9");

        f->Running = false;
        f->ClearProject();
        f->OpenDialogWork->FileName = job;
        // The finished case gets no answer queued. The other two answer the warning about missing
        // outputs.
        if (c.answer != mrNone) dialogs->AnswerMessage(c.answer);
        f->ActOpenProjectExecute(nullptr);
        ASSERT_EQ(Messages().size(), 1u);
        // rfind with position 0 is a prefix test: it tells the finished message from the
        // missing-outputs warning.
        EXPECT_EQ(Messages()[0].rfind(c.renamed == 3 ? "Your batch process seems" : "Some awaited outputs", 0), 0u);
        EXPECT_FALSE(f->Running);
        text.LoadFromFile(job);
        // Ok restarts and writes nothing, so the file keeps Y. Cancel saves with N and closes the
        // window.
        EXPECT_EQ(text.Values("BatchRunning"), c.savedRunning ? "Y" : "N") << c.renamed << "/" << c.answer;
        // The close requested during the open only takes effect once events are processed.
        QApplication::processEvents();
        EXPECT_EQ(f->isHidden(), c.closes);
    }
}

// ----------------------------------------------------------------- closing

TEST_F(JobLifeTest, ClosingWhileALoopRunsOnlyAsksToStopIt) {
    for (int answer : {mrNo, mrYes}) {
        TfrmPemarisMain* f = Start();
        f->Modified = true;
        // While files are being added, closing asks only whether to stop, never about saving, even
        // though the job is modified.
        const TJobUse::TScope adding(f->JobUse, TJobWork::Adding);
        f->FileLoopStop = f->InputLoopStop = false;
        dialogs->AnswerMessage(answer);
        EXPECT_FALSE(Closes());
        EXPECT_EQ(Messages(), std::vector<std::string>{kStopQuestion});
        // Yes sets both loop stop flags. With either answer the window stays open.
        EXPECT_EQ(f->FileLoopStop, answer == mrYes);
        EXPECT_EQ(f->InputLoopStop, answer == mrYes);
    }
}

TEST_F(JobLifeTest, ClosingWithResultTabsInFrontClosesATabInstead) {
    TfrmPemarisMain* f = Start();
    f->Modified = true;
    // An editor tab and the visible, active viewer page make close act on a tab, not on the
    // window.
    new TTabSheet(f, f->PageControlEditor, "tsv1", "Specs/a.txt");
    f->TabSheetViewer->SetTabVisible(true);
    f->PageControlMain->SetActivePage(f->TabSheetViewer);
    EXPECT_FALSE(Closes());
    EXPECT_TRUE(Messages().empty());
    // No question was asked, so the job's modified state is untouched.
    EXPECT_TRUE(f->Modified);
}

TEST_F(JobLifeTest, ClosingAMainProductAsksToSaveTheJob) {
    {
        TfrmPemarisMain* f = Start();
        FillJob("abc corp", "pay roll", "1.2");
        // Cancel on the save question keeps the window open and the job modified, and records the
        // cancellation.
        dialogs->AnswerMessage(mrCancel);
        EXPECT_FALSE(Closes());
        EXPECT_EQ(Messages(), std::vector<std::string>{kSaveQuestion});
        EXPECT_TRUE(f->Modified);
        EXPECT_TRUE(recorder.Has(TStatusRecord::Error, "Action cancelled"));
    }
    {
        TfrmPemarisMain* f = Start();
        FillJob("abc corp", "pay roll", "1.2");
        // No closes without saving and clears Modified.
        dialogs->AnswerMessage(mrNo);
        EXPECT_TRUE(Closes());
        EXPECT_FALSE(f->Modified);
    }
    {
        // Yes saves first; a cancelled save keeps the window open.
        TfrmPemarisMain* f = Start();
        FillJob("abc corp", "pay roll", "1.2");
        // Yes with no file answer queued gets a cancelled save dialog, so the window stays open
        // and the job stays modified.
        dialogs->AnswerMessage(mrYes);
        EXPECT_FALSE(Closes());
        EXPECT_TRUE(f->Modified);
        dialogs->AnswerMessage(mrYes);
        // With a file answer, Yes saves to it and then the window closes.
        dialogs->AnswerFiles({install / "jobs/Closing.jkvx"});
        EXPECT_TRUE(Closes());
        EXPECT_TRUE(fs::exists(install / "jobs/Closing.jkvx"));
    }
}

TEST_F(JobLifeTest, ClosingWhileAToolRunsNeverCloses) {
    for (int answer : {mrNo, mrYes}) {
        TfrmPemarisMain* f = Start();
        // Running is set, and cancelling the run is enabled, as during a background run.
        f->Running = true;
        f->Act("ActCancelRun")->SetEnabled(true);
        dialogs->AnswerMessage(answer);
        EXPECT_FALSE(Closes());
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0].rfind("You are running a batch process in the background.", 0), 0u);
        // Yes cancels the background process: it marks the job modified, disables cancelling and
        // records the cancellation. No changes none of these.
        EXPECT_EQ(f->Modified, answer == mrYes);
        EXPECT_EQ(f->Act("ActCancelRun")->Enabled(), answer == mrNo);
        EXPECT_EQ(recorder.Has(TStatusRecord::Error, "Background process cancelled!"), answer == mrYes);
    }
}

TEST_F(JobLifeTest, DerivedProductClosesWithoutAskingAndReopensItsJob) {
    // With this product name, closing saves the job without asking and remembers its file for the
    // next start.
    TfrmPemarisMain* f = Start("Ravenel_Korvex");
    FillJob("abc corp", "pay roll", "1.2");
    f->ActiveRadioButton = f->Find<TRadioButton>("RadioButtonJava");
    f->JobName = "Derived";
    // The job is saved in the job folder under its job name, with the ".jtst" extension.
    const std::string job = install / "jobs/Derived.jtst";
    EXPECT_TRUE(Closes());
    EXPECT_TRUE(dialogs->calls.empty());
    ASSERT_TRUE(fs::exists(job));
    TStringList text;
    text.LoadFromFile(job);
    EXPECT_EQ(text.Values("ProjectName"), "Derived");
    // The saved path is kept in the settings under RememberedJobFile, which the next start reads.
    EXPECT_EQ(ReadSettingStr("RememberedJobFile"), job);

    // The next start of the product opens the same job again.
    f = Start("Ravenel_Korvex");
    // A fresh start of the same product loads the remembered job, with its name and system.
    EXPECT_EQ(f->RememberedDerivedJob, job);
    EXPECT_EQ(f->JobName, "Derived");
    EXPECT_EQ(f->SystemName, "pay roll");
}

} // namespace
