// The listing frames in result tabs, reached the way a user reaches them:
// a listing opened through the tabs, nodes clicked in the tree, a number
// double-clicked in the memo, an object typed into the lookup, the sort
// actions triggered. Module specification, post-documentation, deficiency
// and plain listings from tests/fixtures/listings, their sources found
// below the fixture's source tree.
#include "ListingFrames.h"
#include "DefiFrame.h"
#include "Forms.h"
#include "HandlerGuard.h"
#include "ListingPane.h"
#include "ListingViewProbe.h"
#include "ListingDiskStandIn.h"
#include "MyStatusBar.h"
#include "QtTestSupport.h"
#include "QtText.h"
#include "ResultTabs.h"
#include "SpecsFrame.h"
#include "SpecsFrameGer.h"
#include "SpecsFrameObj.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidgetItem>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace pem;
namespace fs = std::filesystem;

namespace {

const std::string kListings = FIXTURES_DIR "/listings";

class Context : public IProjectContext {
public:
    std::string out, lang = "JAV", root = kListings + "/sources";
    bool autoExpand = false, compressed = false;
    TProjectFileStructure files;
    TFontSpec font{"Lucida Console", 1, 8, -11};
    TMyStatusBar* bar = nullptr;
    std::string OutputDirectory() override { return out; }
    std::string ProjectLanguageCode() override { return lang; }
    bool ProjectLanguageInList(const std::string& list) override { return LanguageInList(lang, list); }
    int ProjectProductKind() override { return 0; }
    int ProjectRunMode() override { return 1; }
    std::string ProjectSystemName() override { return "PAY"; }
    std::string ProjectTestToolLog() override { return ""; }
    int ProjectFileViewStyle() override { return 1; }
    TFontSpec& ProjectViewerFont() override { return font; }
    std::string ProjectEditorProgram() override { return "NOTEPAD.EXE"; }
    TMyStatusBar* ProjectStatusBar() override { return bar; }
    std::string ProjectCommonRoot() override { return root; }
    bool ProjectRestoreLongExtension(const std::string& ext, std::string& longExt) override {
        longExt = ext == ".JAV" ? ".java" : ext == ".java" ? ".JAV" : ext;
        return longExt != ext;
    }
    TProjectFileStructure ProjectFileStructure() override { return files; }
    bool ProjectViewerAutoExpand() override { return autoExpand; }
    bool ProjectSpecViewerCompressedTree() override { return compressed; }
};

class ListingFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        pemtest::EnsureQApp();
        host = std::make_unique<TForm>("frmHost");
        ctx.bar = new TMyStatusBar(host.get(), host.get(), "MyStB");
        ctx.out = dir / "out";
        PageControlMain = new TPageControl(host.get(), host->Client(), "PageControlMain");
        TabSheetNames = new TTabSheet(host.get(), PageControlMain, "TabSheetNames", "Names");
        TabSheetViewer = new TTabSheet(host.get(), PageControlMain, "TabSheetViewer", "Internal viewer");
        PageControlEditor = new TPageControl(host.get(), TabSheetViewer, "PageControlEditor");
        auto* actions = new TActionList(host.get(), "ActionListMain");
        TResultTabControls c;
        c.PageControlMain = PageControlMain;
        c.TabSheetViewer = TabSheetViewer;
        c.TabSheetNames = TabSheetNames;
        c.PageControlEditor = PageControlEditor;
        c.OpenDialogWork = new TOpenDialog(host.get(), "OpenDialogWork");
        c.ActPrintCurrent = PrintCurrent = new TAction(actions, "ActPrintCurrent", "&Print ", "Print");
        c.ActSortBySource = SortBySource = new TAction(actions, "ActSortBySource", "Sort by source file name", "Sort");
        c.ActSortByLevel = SortByLevel = new TAction(actions, "ActSortByLevel", "Sort by deficiency level", "Sort");
        c.ActSortByRuleName = SortByRule = new TAction(actions, "ActSortByRuleName", "Sort by rules", "Sort");
        c.TabOwner = host.get();
        tabs = std::make_unique<TResultTabs>(ctx, c);
        RegisterListingFrames(*tabs);
        for (TAction* a : {SortBySource, SortByLevel, SortByRule}) {
            a->setCheckable(true);
            a->OnExecute = [this](TComponent* s) { tabs->Sort(static_cast<TAction*>(s)); };
        }
        for (const char* f : {"payroll.JAV", "payroll.def"})
            Copy(kListings + "/" + f, std::string(f) == "payroll.def" ? "Defis/COMP/MOD" : "Specs/COMP/MOD");
        for (const auto& e : fs::directory_iterator(kListings + "/post")) Copy(e.path().string(), "Specs/COMP/MOD");
        host->resize(1000, 700);
        host->show();
    }
    void TearDown() override {
        tabs.reset();
        host.reset();
    }
    void Copy(const std::string& from, const std::string& toFolder) {
        fs::create_directories(ctx.out + "/" + toFolder);
        fs::copy_file(from, ctx.out + "/" + toFolder + "/" + fs::path(from).filename().string(),
                      fs::copy_options::overwrite_existing);
    }
    template <class F> F* Open(const std::string& rel, bool defi = false) {
        const std::string file = ctx.out + "/" + rel;
        RunGuarded([&] { defi ? tabs->OpenDefiReport(file) : tabs->OpenSpecsReport(file); });
        QApplication::processEvents();
        return dynamic_cast<F*>(tabs->ActiveFrame());
    }
    // A click on the node, as the mouse gives it.
    static void Click(QTreeWidget* tree, QTreeWidgetItem* node) {
        ASSERT_NE(node, nullptr);
        tree->scrollToItem(node);
        const QPoint at = tree->visualItemRect(node).center();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(tree->viewport(), &e);
        }
        QApplication::processEvents();
    }
    static void Click(TListingTreeFrame* f, const std::vector<std::string>& path) {
        Click(f->TreeView1, f->FindNode(path));
    }
    // Double-clicks the text at the character position of the memo.
    static void DoubleClick(QPlainTextEdit* memo, int position) {
        QTextCursor c(memo->document());
        c.setPosition(position);
        const QPoint at = memo->cursorRect(c).center() + QPoint(1, 0);
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(at), memo->viewport()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &e);
        QApplication::processEvents();
    }
    static std::string Current(TListingTreeFrame* f) {
        QTreeWidgetItem* c = f->TreeView1->currentItem();
        return c ? FromQ(c->text(0)) : std::string();
    }
    // The selected text of the view and the colours of its marks.
    static std::string Selected(TListingView* v) { return pemtest::SelectedText(v); }
    static std::vector<std::pair<std::string, QColor>> Marks(TListingView* v) { return pemtest::MarksOf(v); }
    static int TopLine(TListingView* v) {
        return v->Pane() ? v->Pane()->FirstVisibleLine() : v->cursorForPosition(QPoint(0, 0)).blockNumber();
    }
    // The line (from 0) where the selection begins.
    static int SelLine(TListingView* v) {
        return v->Pane() ? v->Pane()->LineOf(v->SelStart())
                         : v->document()->findBlock(v->textCursor().selectionStart()).blockNumber();
    }
    static int SelLine(QPlainTextEdit* e) {
        return e->document()->findBlock(e->textCursor().selectionStart()).blockNumber();
    }
    bool Has(TStatusRecord::Kind kind, const std::string& text) const { return recorder.Has(kind, text); }

    pemtest::TempDir dir;
    pemtest::ScopedDialogs dialogs;
    pemtest::StatusRecorder recorder;
    Context ctx;
    std::unique_ptr<TForm> host;
    TPageControl *PageControlMain = nullptr, *PageControlEditor = nullptr;
    TTabSheet *TabSheetNames = nullptr, *TabSheetViewer = nullptr;
    TAction *PrintCurrent = nullptr, *SortBySource = nullptr, *SortByLevel = nullptr, *SortByRule = nullptr;
    std::unique_ptr<TResultTabs> tabs;
};

const std::string kSources = kListings + "/sources/COMP/MOD/";

// ------------------------------------------------------------ module specification

TEST_F(ListingFramesTest, ModuleSpecificationSectionsAndFunctionReferences) {
    auto* f = Open<TFrameSpecsObj>("Specs/COMP/MOD/payroll.JAV");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Name(), "tsv0FrameSpecs");
    EXPECT_EQ(f->LabelDescr->Caption(), "Component: COMP Module: MOD Source: payroll.JAV");
    EXPECT_EQ(f->TreeText().substr(0, 30), "payroll.c\n  Includes\n  Functio");
    EXPECT_EQ(f->PrintRoute(), IPrintableFrame::TRoute::HardCopy);

    Click(f, {"payroll.c", "Function references"});
    EXPECT_EQ(f->FileName, kSources + "payroll.c");
    EXPECT_EQ(f->LabelDescr->Caption(), "Component: COMP Module: MOD Source: payroll.c");
    EXPECT_EQ(f->LabelListType->Caption(), "Function references");
    EXPECT_EQ(f->LabelComment->Caption(), "FUNCTIONS REFERENCES");
    EXPECT_EQ(f->MemoSpecs->Line(0), "Function references");
    // The references came below the section, which stands open.
    QTreeWidgetItem* section = f->FindNode({"payroll.c", "Function references"});
    EXPECT_TRUE(section->isExpanded());
    EXPECT_EQ(section->childCount(), 2);
    EXPECT_EQ(f->PrintFile(), kSources + "payroll.c");

    // A reference: its memo line selected, its group's line in green, the
    // name in its own line selected in red.
    Click(f, {"payroll.c", "Function references", "compute_pay(int hours)", "printf"});
    EXPECT_EQ(Selected(f->RichEditSourceView), "printf");
    EXPECT_EQ(SelLine(f->RichEditSourceView), 12);
    const auto marks = Marks(f->RichEditSourceView);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].first, "int compute_pay(int hours) {");
    EXPECT_EQ(marks[0].second, QColor(Qt::darkGreen));
    EXPECT_EQ(marks[1], std::make_pair(std::string("printf"), QColor(Qt::red)));
    EXPECT_EQ(SelLine(f->MemoSpecs), 5);

    // A group: its source line, four lines below the top; only this mark.
    Click(f, {"payroll.c", "Function references", "main"});
    EXPECT_EQ(SelLine(f->RichEditSourceView), 19);
    EXPECT_EQ(Selected(f->RichEditSourceView), "int main() {\n");
    EXPECT_TRUE(Marks(f->RichEditSourceView).empty());

    // Another kind: entries below the section, not expanded by themselves.
    Click(f, {"payroll.c", "Methods/Procedures"});
    QTreeWidgetItem* methods = f->FindNode({"payroll.c", "Methods/Procedures"});
    EXPECT_EQ(methods->childCount(), 2);
    Click(f, {"payroll.c", "Methods/Procedures", "compute_pay (int hours)"});
    EXPECT_EQ(SelLine(f->RichEditSourceView), 9);
    EXPECT_EQ(TopLine(f->RichEditSourceView), 9 - kJumpFromTree);
}

TEST_F(ListingFramesTest, ModuleSpecificationSourcesAreLookedForInTurn) {
    auto* f = Open<TFrameSpecsObj>("Specs/COMP/MOD/payroll.JAV");
    ASSERT_NE(f, nullptr);
    // Named without extension: the language's extension.
    Click(f, {"progb", "Data attributes"});
    EXPECT_EQ(f->FileName, kSources + "progb.JAV");
    // The input tree's short extension: the long one.
    Click(f, {"legacy.JAV", "Includes"});
    EXPECT_EQ(f->FileName, kSources + "legacy.java");
    // A UTF-16LE source shows as 8-bit text.
    Click(f, {"wide.c", "Includes"});
    EXPECT_EQ(f->RichEditSourceView->Line(1), "int caf\xe9 = 1;");
    EXPECT_EQ(f->RichEditSourceView->LineCount(), 2);
    // No file at all: the error, and the frame stays as it was.
    Click(f, {"lost.c", "Includes"});
    EXPECT_TRUE(Has(TStatusRecord::Error, "Source file " + kListings + "/sources/MOD/lost.c is not available"));
    EXPECT_EQ(Current(f), "Includes");
    EXPECT_EQ(f->FindNode({"wide.c", "Includes"}), f->TreeView1->currentItem());
    EXPECT_EQ(f->FileName, kSources + "wide.c");
}

TEST_F(ListingFramesTest, ANumberDoubleClickedInTheMemoJumpsToItsSourceLine) {
    auto* f = Open<TFrameSpecsObj>("Specs/COMP/MOD/payroll.JAV");
    ASSERT_NE(f, nullptr);
    Click(f, {"payroll.c", "Function references"});
    // "   21 compute_pay": the number 21.
    const int line8 = f->MemoSpecs->document()->findBlockByNumber(8).position();
    DoubleClick(f->MemoSpecs, line8 + 4);
    EXPECT_EQ(SelLine(f->RichEditSourceView), 20);
    EXPECT_EQ(Selected(f->RichEditSourceView), "    return compute_pay(40);\n");
    // A number beyond the source.
    Click(f, {"payroll.c", "Test cases"});
    const int line1 = f->MemoSpecs->document()->findBlockByNumber(1).position();
    DoubleClick(f->MemoSpecs, line1 + 4);
    EXPECT_TRUE(Has(TStatusRecord::Error, "Line number 40 is too high"));
}

TEST_F(ListingFramesTest, AnEntryAtLineZeroShowsTheFirstSourceLine) {
    const auto box = [](std::string text) {
        text = "|" + text;
        text.resize(119, ' ');
        return text + "|\n";
    };
    const std::string border = "+" + std::string(118, '-') + "+\n";
    pemtest::WriteFile(ctx.out + "/Specs/COMP/MOD/zero.JAV",
                       border + box("          P E M A R I S   M O D U L E   S P E C I F I C A T I O N") + box("") +
                           box(" SYSTEM: PAY") + box(" PRODUCT: DEMO") + box(" COMPONENT: COMP") +
                           box(" LANGUAGE: JAVA") + box("   SOURCE NAME: payroll.c") + border +
                           box("        METHODS/PROCEDURES") + border + box("      :+-------------") +
                           box("     0:nowhere") + border);
    auto* f = Open<TFrameSpecsObj>("Specs/COMP/MOD/zero.JAV");
    ASSERT_NE(f, nullptr);
    Click(f, {"payroll.c", "Methods/Procedures"});
    Click(f, {"payroll.c", "Methods/Procedures", "nowhere"});
    EXPECT_EQ(SelLine(f->RichEditSourceView), 0);
    EXPECT_EQ(Selected(f->RichEditSourceView), "/* payroll */\n");
    EXPECT_FALSE(recorder.Has(TStatusRecord::Error, "Line number 0 is too high"));
}

TEST_F(ListingFramesTest, AutoExpandOpensTheSelectedNodeAndClosesTheOneLeft) {
    ctx.autoExpand = true;
    auto* f = Open<TFrameSpecsObj>("Specs/COMP/MOD/payroll.JAV");
    ASSERT_NE(f, nullptr);
    Click(f, {"payroll.c"});
    EXPECT_TRUE(f->FindNode({"payroll.c"})->isExpanded());
    Click(f, {"payroll.c", "Function references"});
    EXPECT_TRUE(f->FindNode({"payroll.c", "Function references"})->isExpanded());
    Click(f, {"progb"});
    EXPECT_TRUE(f->FindNode({"progb"})->isExpanded());
    EXPECT_FALSE(f->FindNode({"payroll.c", "Function references"})->isExpanded());
}

// ------------------------------------------------------------ post-documentation

TEST_F(ListingFramesTest, PostDocumentationStructuresAndEntries) {
    ctx.lang = "COB";
    auto* f = Open<TFrameSpecs>("Specs/COMP/MOD/PAYROLL.prc");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->TreeText(), "PAYROLL.cbl\n"
                             "  Interface  Structure\n"
                             "  Procedural Structure\n"
                             "  Decisional Structure\n"
                             "  Data Flow  Structure\n"
                             "  Used Data  Structure\n");
    Click(f, {"PAYROLL.cbl", "Interface  Structure"});
    EXPECT_EQ(f->FileName, kSources + "PAYROLL.cbl");
    EXPECT_EQ(f->LabelListType->Caption(), "Interface  Structure");
    EXPECT_EQ(f->LabelComment->Caption(), "Parameters and files the program\r\nshares with its callers.");
    EXPECT_EQ(f->LabelHeader->Caption().substr(0, 51), std::string(44, '-') + "\r\n Line");
    Click(f, {"PAYROLL.cbl", "Interface  Structure", "Linkage-area"});
    EXPECT_EQ(SelLine(f->RichEditSourceView), 119);
    EXPECT_EQ(TopLine(f->RichEditSourceView), 119 - kJumpFromTree);
    EXPECT_EQ(SelLine(f->MemoSpecs), 1);

    Click(f, {"PAYROLL.cbl", "Decisional Structure"});
    Click(f, {"PAYROLL.cbl", "Decisional Structure", "If-amt:Amount > 100", "<..Sequence ..>", "?", "Eval-x:When x"});
    EXPECT_EQ(f->LabelListType->Caption(), "Decisional Structure");
    EXPECT_EQ(SelLine(f->RichEditSourceView), 319);
    Click(f, {"PAYROLL.cbl", "Decisional Structure", "If-amt:Amount > 100", "If-end:End"});
    EXPECT_EQ(SelLine(f->RichEditSourceView), 359);
}

TEST_F(ListingFramesTest, CompressedDataFlowsShowTheirRowsDirectlyAndStartFolded) {
    ctx.lang = "COB";
    ctx.compressed = true;
    auto* f = Open<TFrameSpecs>("Specs/COMP/MOD/PAYROLL.dat");
    ASSERT_NE(f, nullptr);
    Click(f, {"PAYROLL.cbl", "Data Flow  Structure"});
    QTreeWidgetItem* structure = f->FindNode({"PAYROLL.cbl", "Data Flow  Structure"});
    EXPECT_TRUE(structure->isExpanded());
    QTreeWidgetItem* entry = f->FindNode({"PAYROLL.cbl", "Data Flow  Structure", "COMPUTE-PAY"});
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isExpanded());
    EXPECT_NE(f->FindNode({"PAYROLL.cbl", "Data Flow  Structure", "COMPUTE-PAY", "IF HOURS > 40"}), nullptr);
    EXPECT_EQ(entry->childCount(), 6);
}

TEST_F(ListingFramesTest, TheJoinedListingIsReadAlone) {
    ctx.lang = "COB";
    auto* f = Open<TFrameSpecs>("Specs/COMP/MOD/PAYROLL.COB");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->TreeText(), "PAYROLL.cbl\n  Procedural Structure\n");
}

// ------------------------------------------------------------ plain listings

TEST_F(ListingFramesTest, PlainListingLookupJumpsToTheObjectAndMarksIt) {
    ctx.lang = "GER";
    pemtest::WriteFile(ctx.out + "/Specs/REQ.GER", "Requirements\r\n"
                                                   "|   OBJECT: Customer        |\r\n"
                                                   "| text\r\n"
                                                   "|   OBJECT: Order Entry     |\r\n"
                                                   "|   OBJECT: customer        |\r\n");
    auto* f = Open<TFrameSpecsGer>("Specs/REQ.GER");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->BitBtnClose->isHidden());
    EXPECT_EQ(f->IncComboLookup->FullItems(), (TStringList{"Customer", "Order Entry"}));
    // Typed in full, the object is chosen.
    f->IncComboLookup->setFocus();
    for (char c : std::string("Order Entry")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(f->IncComboLookup, &press);
    }
    QApplication::processEvents();
    EXPECT_EQ(SelLine(f->RichEditSourceView), 3);
    EXPECT_EQ(Selected(f->RichEditSourceView), "OBJECT");
    EXPECT_EQ(Marks(f->RichEditSourceView), (std::vector<std::pair<std::string, QColor>>{{"OBJECT", QColor(Qt::red)}}));
}

// ------------------------------------------------------------ deficiency listings

TEST_F(ListingFramesTest, DeficienciesOpenGroupedBySourceAndMarkTheItemsLines) {
    auto* f = Open<TFrameDefi>("Defis/COMP/MOD/payroll.def", true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Name(), "tsv0FrameDefi");
    EXPECT_TRUE(SortBySource->isChecked());
    EXPECT_EQ(f->TreeText().substr(0, 19), "alpha.c\n  Warnings\n");
    EXPECT_EQ(f->BitBtnPrint->Action(), PrintCurrent);
    EXPECT_EQ(f->PrintRoute(), IPrintableFrame::TRoute::TextView);

    // A group without an item is not selected.
    Click(f, {"payroll.c", "Problems"});
    EXPECT_EQ(f->TreeView1->currentItem(), nullptr);
    EXPECT_TRUE(f->SourcePath.empty());

    Click(f, {"payroll.c", "Problems", "12 Missing comment block", "10-12"});
    EXPECT_EQ(f->SourcePath, kSources + "payroll.c");
    EXPECT_EQ(f->Label1->Caption(), "Component: COMP Module: MOD Source: payroll.c");
    EXPECT_EQ(f->LabelCounters->Caption().substr(0, 41), "Number of major Rule Violations =     2\r\n");
    EXPECT_EQ(Selected(f->RichEditSourceView),
              "int compute_pay(int hours) {\nline 11\n    double t = calc_tax(hours);\n");
    ASSERT_EQ(Marks(f->RichEditSourceView).size(), 1u);
    EXPECT_EQ(Marks(f->RichEditSourceView)[0].second, QColor(Qt::red));
    // An item on the source's last line is marked too.
    Click(f, {"payroll.c", "Problems", "12 Missing comment block", "29"});
    EXPECT_EQ(Selected(f->RichEditSourceView), "line 29");

    // A source without statistics of its own.
    Click(f, {"beta.c", "Defi's", "07 Magic number", "3"});
    EXPECT_EQ(f->LabelCounters->Caption(), kDefiStatisticsMissing);
    EXPECT_TRUE(Has(TStatusRecord::Warning, kDefiStatisticsWarning));
    EXPECT_EQ(Selected(f->RichEditSourceView), "x = 7;\n");
}

TEST_F(ListingFramesTest, RegroupingRebuildsOnlyTheTree) {
    auto* f = Open<TFrameDefi>("Defis/COMP/MOD/payroll.def", true);
    ASSERT_NE(f, nullptr);
    Click(f, {"beta.c", "Defi's", "07 Magic number", "3"});
    const std::string counters = f->LabelCounters->Caption();
    SortByLevel->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(SortByLevel->isChecked());
    EXPECT_FALSE(SortBySource->isChecked());
    EXPECT_EQ(f->TreeText().substr(0, 36), "Problems\n  12 Missing comment block\n");
    EXPECT_EQ(f->SourcePath, kSources + "beta.c");
    EXPECT_EQ(f->LabelCounters->Caption(), counters);
    EXPECT_EQ(f->TreeView1->currentItem(), nullptr);
    SortByRule->trigger();
    QApplication::processEvents();
    EXPECT_EQ(f->TreeText().substr(0, 27), "01 Tab character\n  alpha.c\n");
    // A source node below the top shows its first item.
    Click(f, {"12 Missing comment block", "payroll.c"});
    EXPECT_EQ(SelLine(f->RichEditSourceView), 9);
    EXPECT_EQ(f->Listing.items.size(), 8u);
}

TEST_F(ListingFramesTest, ADeficiencySourceIsFoundThroughTheFileListOrReported) {
    pemtest::TempDir elsewhere;
    ctx.root = elsewhere.Path();
    auto* f = Open<TFrameDefi>("Defis/COMP/MOD/payroll.def", true);
    ASSERT_NE(f, nullptr);
    // Not in the source tree, not in the file list.
    Click(f, {"alpha.c", "Warnings", "01 Tab character", "2"});
    EXPECT_TRUE(Has(TStatusRecord::Error, "Source file " + elsewhere.Path() + "/MOD/alpha.c is not available"));
    EXPECT_EQ(f->TreeView1->currentItem(), nullptr);
    // The job's file list knows where it is.
    ctx.files.components = {"COMP", "COMP"};
    ctx.files.modules = {"MOD", "MOD"};
    ctx.files.sources = {"beta", "alpha"};
    ctx.files.extensions = {".c", ".c"};
    ctx.files.files = {kSources + "beta.c", kSources + "alpha.c"};
    Click(f, {"alpha.c", "Warnings", "01 Tab character", "2"});
    EXPECT_EQ(f->SourcePath, kSources + "alpha.c");
    EXPECT_EQ(Selected(f->RichEditSourceView), "\tint a;");
}

TEST_F(ListingFramesTest, RepeatedSourcesOfDliAndSqlListingsAreReported) {
    ctx.lang = "SQL";
    pemtest::WriteFile(ctx.out + "/Defis/Q.def", "|   SOURCE: A |\n"
                                                 "|   Number of major Rule Violations =  1 |\n"
                                                 "|   SOURCE: A |\n");
    auto* f = Open<TFrameDefi>("Defis/Q.def", true);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(Has(TStatusRecord::Collected, "Duplicate source names! - A"));
}

TEST_F(ListingFramesTest, BadListingsOpenWithAnEmptyTree) {
    ctx.lang = "COB";
    pemtest::WriteFile(ctx.out + "/Defis/empty.def", "");
    pemtest::WriteFile(ctx.out + "/Defis/zeros.def", std::string("|   SOURCE: \0\0\0", 15));
    pemtest::WriteFile(ctx.out + "/Specs/cut.COB", "/ Post Documentation of Program: A");
    for (const char* rel : {"Defis/empty.def", "Defis/zeros.def"}) {
        auto* f = Open<TFrameDefi>(rel, true);
        ASSERT_NE(f, nullptr) << rel;
        EXPECT_LE(f->TreeView1->topLevelItemCount(), 1) << rel;
    }
    auto* post = Open<TFrameSpecs>("Specs/cut.COB");
    ASSERT_NE(post, nullptr);
    // The header's source is not there: reported, nothing else happens.
    Click(post, {"A"});
    EXPECT_TRUE(Has(TStatusRecord::Error, "Source file " + kListings + "/sources/A.COB is not available"));
}

// ------------------------------------------------------------ listings read in the background

// Serves the event loop until the condition holds or two minutes passed.
bool PumpUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A listing opened in its tab and what its tab shows once it is in: the
// tree, and the texts shown for a few nodes clicked.
struct ListingCase {
    const char* file; // below the output directory
    const char* lang;
    std::vector<std::vector<std::string>> clicks;
};

class ListingLoadFramesTest : public ListingFramesTest {
protected:
    TListingTreeFrame* OpenTab(const std::string& rel) {
        const std::string file = ctx.out + "/" + rel;
        RunGuarded([&] { rel.rfind("Defis/", 0) == 0 ? tabs->OpenDefiReport(file) : tabs->OpenSpecsReport(file); });
        return dynamic_cast<TListingTreeFrame*>(tabs->ActiveFrame());
    }
    // The tree, then per click the texts the tab shows; for deficiencies
    // the trees of the other two groupings too, and the messages collected.
    std::string Shown(TListingTreeFrame* f, const ListingCase& c) {
        QApplication::processEvents(); // the tab laid out
        std::string out = f->TreeText();
        for (const auto& path : c.clicks) {
            Click(f, path);
            out += "-- " + Current(f) + "\n";
            if (auto* defi = dynamic_cast<TFrameDefi*>(f))
                out += defi->LabelCounters->Caption() + "\n" + Selected(defi->RichEditSourceView) + "\n";
            if (auto* specs = dynamic_cast<TSpecsTreeFrame*>(f)) {
                out += specs->LabelListType->Caption() + "\n" + specs->LabelComment->Caption() + "\n";
                for (const std::string& line : specs->MemoLines()) out += line + "\n";
                out += Selected(specs->RichEditSourceView) + "\n";
            }
        }
        if (dynamic_cast<TFrameDefi*>(f)) {
            for (TAction* a : {SortByLevel, SortByRule, SortBySource}) {
                a->trigger();
                out += "-- " + a->Name() + "\n" + f->TreeText();
            }
            for (const auto& r : recorder.records)
                if (r.kind == TStatusRecord::Collected) out += r.text + "\n";
        }
        recorder.records.clear();
        return out;
    }
    void CloseTab() {
        tabs->CloseEditorTab();
        QApplication::processEvents();
    }
};

TEST_F(ListingLoadFramesTest, AListingReadInTheBackgroundShowsWhatOneReadInTheOpenShows) {
    pemtest::WriteFile(ctx.out + "/Defis/Q.def", "|   SOURCE: A |\n"
                                                 "| PROB | 01 Rule |\n"
                                                 "|     4 | x\n"
                                                 "|   Number of major Rule Violations =  1 |\n"
                                                 "|   SOURCE: A |\n");
    const ListingCase cases[] = {
        {"Specs/COMP/MOD/payroll.JAV",
         "JAV",
         {{"payroll.c", "Function references"},
          {"payroll.c", "Function references", "compute_pay(int hours)", "printf"},
          {"payroll.c", "Methods/Procedures"},
          {"payroll.c", "Methods/Procedures", "compute_pay (int hours)"},
          {"legacy.JAV", "Includes"}}},
        // A native listing: the five listings of the program, one after the other.
        {"Specs/COMP/MOD/PAYROLL.prc",
         "COB",
         {{"PAYROLL.cbl", "Interface  Structure"},
          {"PAYROLL.cbl", "Interface  Structure", "Linkage-area"},
          {"PAYROLL.cbl", "Decisional Structure"},
          {"PAYROLL.cbl", "Decisional Structure", "If-amt:Amount > 100", "If-end:End"}}},
        {"Defis/COMP/MOD/payroll.def",
         "JAV",
         {{"payroll.c", "Problems", "12 Missing comment block", "10-12"}, {"beta.c", "Defi's", "07 Magic number", "3"}}},
        // Repeated sources of an SQL listing are reported as before.
        {"Defis/Q.def", "SQL", {}},
    };
    for (const ListingCase& c : cases) {
        ctx.lang = c.lang;
        TListingTreeFrame* inOpen = OpenTab(c.file);
        ASSERT_NE(inOpen, nullptr) << c.file;
        ASSERT_FALSE(inOpen->Loading()) << c.file;
        const std::string expected = Shown(inOpen, c);
        CloseTab();

        pemtest::ScopedListingDisk disk(1, 1, true, false);
        TListingTreeFrame* f = OpenTab(c.file);
        ASSERT_NE(f, nullptr) << c.file;
        ASSERT_TRUE(disk.WaitHeld());
        EXPECT_TRUE(f->Loading()) << c.file;
        EXPECT_EQ(f->TreeView1->topLevelItemCount(), 0) << c.file;
        disk.Release();
        EXPECT_TRUE(PumpUntil([f] { return !f->Loading(); })) << c.file;
        EXPECT_EQ(Shown(f, c), expected) << c.file;
        CloseTab();
    }
}

TEST_F(ListingLoadFramesTest, TheLastGroupingAskedForWhileTheListingIsReadIsBuiltOnceItIsIn) {
    // As a tab read in the open shows the items grouped by rule.
    auto* inOpen = dynamic_cast<TFrameDefi*>(OpenTab("Defis/COMP/MOD/payroll.def"));
    ASSERT_NE(inOpen, nullptr);
    SortByRule->trigger();
    const std::string byRule = inOpen->TreeText();
    CloseTab();

    pemtest::ScopedListingDisk disk(1, 1, true, false);
    auto* f = dynamic_cast<TFrameDefi*>(OpenTab("Defis/COMP/MOD/payroll.def"));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(disk.WaitHeld());
    SortByLevel->trigger();
    SortByRule->trigger();
    EXPECT_TRUE(f->Loading());
    EXPECT_EQ(f->TreeView1->topLevelItemCount(), 0);
    disk.Release();
    EXPECT_TRUE(PumpUntil([f] { return !f->Loading(); }));
    EXPECT_TRUE(SortByRule->isChecked());
    EXPECT_EQ(f->TreeText().substr(0, 27), "01 Tab character\n  alpha.c\n");
    EXPECT_EQ(f->TreeText(), byRule);
}

TEST_F(ListingLoadFramesTest, AGroupingAskedForWhileTheListingIsReadOrdersItsTiesAsAnOpenTabDoes) {
    // Items that tie under the grouping by source (one source, kind and first
    // line under different rules) come in reading order; the groupings by
    // level and by rule leave such items as they were.
    Copy(kListings + "/ties.def", "Defis/COMP/MOD");
    for (TAction* last : {SortByLevel, SortByRule, SortBySource}) {
        auto* inOpen = dynamic_cast<TFrameDefi*>(OpenTab("Defis/COMP/MOD/ties.def"));
        ASSERT_NE(inOpen, nullptr);
        last->trigger();
        const std::string expected = inOpen->TreeText();
        CloseTab();

        pemtest::ScopedListingDisk disk(1, 1, true, false);
        auto* f = dynamic_cast<TFrameDefi*>(OpenTab("Defis/COMP/MOD/ties.def"));
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(disk.WaitHeld());
        (last == SortByRule ? SortByLevel : SortByRule)->trigger();
        last->trigger();
        disk.Release();
        EXPECT_TRUE(PumpUntil([f] { return !f->Loading(); }));
        EXPECT_EQ(f->TreeText(), expected) << last->Name();
        CloseTab();
    }
}

// A deficiency listing of alpha.c and n further sources, one item each.
std::string ManySources(int n) {
    std::string text = "|   SOURCE: COMP\\alpha.c |\n| WARN | 01 Tab character |\n|     2 | x\n";
    char buf[96];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "|   SOURCE: COMP\\src%05d.c |\n| PROB | 02 Rule |\n|     1 | x\n", i);
        text += buf;
    }
    return text;
}

TEST_F(ListingLoadFramesTest, ANodeClickedWhileTheFirstLevelFillsIsShownAndTheFillGoesOn) {
    // More sources than the first batch of the first level.
    pemtest::WriteFile(ctx.out + "/Defis/COMP/MOD/many.def", ManySources(2500));
    TListingTreeFrame* f = OpenTab("Defis/COMP/MOD/many.def");
    auto* defi = dynamic_cast<TFrameDefi*>(f);
    ASSERT_NE(defi, nullptr);
    ASSERT_TRUE(f->Loading());
    ASSERT_LT(f->TreeView1->topLevelItemCount(), 2501);
    QTreeWidgetItem* node = f->TreeView1->topLevelItem(0);
    for (int level = 0; level < 3; ++level) {
        node->setExpanded(true);
        ASSERT_GT(node->childCount(), 0);
        node = node->child(0);
    }
    Click(f->TreeView1, node);
    EXPECT_EQ(defi->SourcePath, kSources + "alpha.c");
    EXPECT_EQ(Selected(defi->RichEditSourceView), "\tint a;");
    EXPECT_TRUE(PumpUntil([f] { return !f->Loading(); }));
    EXPECT_EQ(f->TreeView1->topLevelItemCount(), 2501);
    EXPECT_EQ(f->TreeView1->currentItem(), node);
    EXPECT_EQ(FromQ(f->TreeView1->topLevelItem(2500)->text(0)), "src02499.c");
}

TEST_F(ListingLoadFramesTest, ATabClosedWhileItsListingIsReadOrItsTreeFilledGoesWithNothingLeft) {
    host->OnCloseQuery = [this](TComponent*, bool& canClose) {
        tabs->CloseEditorTab();
        canClose = false;
    };
    // While the worker reads: the tab goes at once, the file after the read,
    // and what the tab had read once the worker has returned.
    const std::string file = ctx.out + "/Specs/COMP/MOD/payroll.JAV";
    {
        const int loads = TListingLoad::LiveStates();
        pemtest::ScopedListingDisk disk(1, 1, true, false);
        auto* specs = dynamic_cast<TFrameSpecsObj*>(OpenTab("Specs/COMP/MOD/payroll.JAV"));
        ASSERT_NE(specs, nullptr);
        QPointer<TFrame> frame = specs;
        ASSERT_TRUE(disk.WaitHeld());
        specs->BitBtnClose->click();
        EXPECT_TRUE(PumpUntil([&] { return frame.isNull(); }));
        EXPECT_EQ(tabs->TabCount(), 0);
        disk.Release();
        EXPECT_TRUE(PumpUntil([&] { return !pemtest::HeldOpen(file); }));
        EXPECT_EQ(disk.Reads(), 2); // the reading stopped there
        EXPECT_TRUE(PumpUntil([&] { return TListingLoad::LiveStates() == loads; }));
    }
    // While the first level fills: the turns due find nothing left.
    pemtest::WriteFile(ctx.out + "/Defis/COMP/MOD/many.def", ManySources(2500));
    auto* defi = dynamic_cast<TFrameDefi*>(OpenTab("Defis/COMP/MOD/many.def"));
    ASSERT_NE(defi, nullptr);
    ASSERT_TRUE(defi->Loading());
    QPointer<TFrame> frame = defi;
    defi->BitBtnClose->click();
    EXPECT_TRUE(PumpUntil([&] { return frame.isNull(); }));
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(tabs->TabCount(), 0);
}

TEST_F(ListingLoadFramesTest, AListingWhoseFirstReadFailsOpensNoTab) {
    ctx.lang = "COB";
    std::vector<std::string> guarded;
    const auto saved = OnGuardedException;
    OnGuardedException = [&](const char* m) { guarded.push_back(m); };
    pemtest::ScopedListingDisk disk(1 << 20, 0, false, true);
    for (const char* rel : {"Specs/COMP/MOD/PAYROLL.COB", "Defis/COMP/MOD/payroll.def"}) {
        EXPECT_EQ(OpenTab(rel), nullptr) << rel;
        EXPECT_EQ(tabs->TabCount(), 0) << rel;
    }
    ctx.lang = "JAV";
    EXPECT_EQ(OpenTab("Specs/COMP/MOD/payroll.JAV"), nullptr);
    OnGuardedException = saved;
    EXPECT_EQ(guarded, (std::vector<std::string>{"Can not read file " + ctx.out + "/Specs/COMP/MOD/PAYROLL.COB",
                                                 "Can not read file " + ctx.out + "/Defis/COMP/MOD/payroll.def",
                                                 "Can not read file " + ctx.out + "/Specs/COMP/MOD/payroll.JAV"}));
}

TEST_F(ListingLoadFramesTest, AReadFailingAfterTheOpenShowsTheErrorAndTheTreeOfWhatCame) {
    const std::string file = ctx.out + "/Specs/COMP/MOD/payroll.JAV";
    const std::string text = pemtest::ReadFile(file);
    // What the first piece reads: up to a line end half-way through.
    const size_t piece = text.find('\n', text.size() / 2) + 1;
    pemtest::WriteFile(ctx.out + "/Specs/COMP/MOD/cut.JAV", text.substr(0, piece));
    std::string whole, expected;
    for (auto [rel, tree] : {std::pair{"Specs/COMP/MOD/payroll.JAV", &whole}, {"Specs/COMP/MOD/cut.JAV", &expected}}) {
        TListingTreeFrame* f = OpenTab(rel);
        ASSERT_NE(f, nullptr);
        *tree = f->TreeText();
        CloseTab();
    }
    ASSERT_NE(expected, whole);

    std::vector<std::string> guarded;
    const auto saved = OnGuardedException;
    OnGuardedException = [&](const char* m) { guarded.push_back(m); };
    pemtest::ScopedListingDisk disk(piece, 1, false, true);
    TListingTreeFrame* f = OpenTab("Specs/COMP/MOD/payroll.JAV");
    OnGuardedException = saved;
    ASSERT_NE(f, nullptr) << ::testing::PrintToString(guarded);
    OnGuardedException = [&](const char* m) { guarded.push_back(m); };
    EXPECT_TRUE(PumpUntil([f] { return !f->Loading(); }));
    OnGuardedException = saved;
    EXPECT_EQ(guarded, std::vector<std::string>{"Can not read file " + file});
    EXPECT_EQ(f->TreeText(), expected);
    EXPECT_FALSE(pemtest::HeldOpen(file));
}


// ------------------------------------------------------------ large sources

// The longest time the event loop went unserved while the clock ran: a
// timer due at every turn notes the time between two turns.
class LoopClock {
public:
    LoopClock() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { longest_ = std::max(longest_, since_.restart()); });
        since_.start();
        timer_.start(0);
    }
    qint64 Longest() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

// Line n (from 1) of the large source.
std::string LargeSourceLine(int n) {
    char buf[112];
    std::snprintf(buf, sizeof buf, "/* line %06d of a source far larger than a screen */ int value_%06d = %d; /* end */",
                  n, n, n);
    return buf;
}

// A disk that takes its time over each piece a view reads.
ssize_t SlowPieceRead(int fd, void* buffer, size_t size) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return ::read(fd, buffer, size);
}

class LargeSourceTest : public ListingLoadFramesTest {
protected:
    static constexpr int kLines = 95000; // about 10 MB
    void SetUp() override {
        ListingLoadFramesTest::SetUp();
        std::string source;
        source.reserve(static_cast<size_t>(kLines) * 112);
        for (int n = 1; n <= kLines; ++n) source += LargeSourceLine(n) + "\r\n";
        ctx.root = dir / "src";
        pemtest::WriteFile(ctx.root + "/COMP/MOD/big.c", source);
        savedRead_ = TListingView::ReadPiece;
        TListingView::ReadPiece = SlowPieceRead;
    }
    void TearDown() override {
        TListingView::ReadPiece = savedRead_;
        ListingLoadFramesTest::TearDown();
    }
    // Each node of the path clicked, then its child `entry`: the source is
    // loaded at the first click that needs it.
    static void ClickDown(TListingTreeFrame* f, const std::vector<std::string>& path, int entry) {
        for (size_t n = 1; n <= path.size(); ++n) Click(f, {path.begin(), path.begin() + static_cast<long>(n)});
        QTreeWidgetItem* group = f->FindNode(path);
        ASSERT_NE(group, nullptr);
        group->setExpanded(true);
        ASSERT_LT(entry, group->childCount()) << f->TreeText();
        Click(f->TreeView1, group->child(entry));
    }
    ssize_t (*savedRead_)(int, void*, size_t) = nullptr;
};

// Selecting a source of some ten megabytes reads it in turns: the window is
// never held longer than 100 ms, and an entry's line far into the source is
// shown (and marked, for a deficiency) once it has come in; a line past the
// source's end is refused only once all of it is in.
TEST_F(LargeSourceTest, AnEntrysLineFarIntoALargeSourceIsShownWhenItArrivesWithoutHoldingTheWindow) {
    const std::string border = "+" + std::string(118, '-') + "+";
    pemtest::WriteFile(ctx.out + "/Defis/COMP/MOD/big.def", "|   SOURCE: COMP\\big.c |\n"
                                                            "| PROB | 12 Missing comment block |\n"
                                                            "| 94000 | x |\n"
                                                            "| 94001 | x |\n");
    pemtest::WriteFile(ctx.out + "/Specs/COMP/MOD/big.JAV",
                       border + "\n"
                                "|          P E M A R I S   M O D U L E   S P E C I F I C A T I O N |\n|\n"
                                "| SYSTEM: PAY |\n| PRODUCT: DEMO |\n| COMPONENT: COMP |\n| LANGUAGE: JAVA |\n"
                                "|   SOURCE NAME:   COMP\\big.c   DATE: 2024-01-01 |\n" +
                           border + "\n|        METHODS/PROCEDURES |\n" + border +
                           "\n"
                           "|      :+----------------------------------------\n"
                           "| 94000:far_away ()\n"
                           "|      :+----------------------------------------\n"
                           "| 99000:past_the_end ()\n" +
                           border + "\n");
    pemtest::WriteFile(ctx.out + "/Specs/COMP/MOD/BIG.COB", "/ Post Documentation of Program: COMP\\big.c    Date: x\n"
                                                            "\n"
                                                            "| Procedural Structure big.c: page 1 |\n"
                                                            "| Paragraphs. |\n"
                                                            "+--------------------+\n"
                                                            "|Line | Paragraph | Statement |\n"
                                                            "+--------------------+\n"
                                                            "+--------------------+\n"
                                                            "|94000    FAR-PARA  PERFORM X |\n"
                                                            "+--------------------+\n");
    const struct {
        const char* listing;
        const char* lang;
        std::vector<std::string> path; // down to the entries
        int entry;                     // the entry clicked
        int line;                      // the line it shows
        bool pastTheEnd;
        bool marked; // in red
    } cases[] = {
        {"Defis/COMP/MOD/big.def", "JAV", {"big.c", "Problems", "12 Missing comment block"}, 0, 94000, false, true},
        {"Specs/COMP/MOD/big.JAV", "JAV", {"big.c", "Methods/Procedures"}, 0, 94000, false, false},
        {"Specs/COMP/MOD/big.JAV", "JAV", {"big.c", "Methods/Procedures"}, 1, 99000, true, false},
        {"Specs/COMP/MOD/BIG.COB", "COB", {"big.c", "Procedural Structure"}, 0, 94000, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.listing) + " line " + std::to_string(c.line));
        ctx.lang = c.lang;
        recorder.records.clear();
        TListingTreeFrame* f = OpenTab(c.listing);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(PumpUntil([f] { return !f->Loading(); }));
        TListingView* view = f->RichEditSourceView;
        const std::string tooHigh = "Line number " + std::to_string(c.line) + " is too high";

        const LoopClock clock;
        ClickDown(f, c.path, c.entry);
        // The line is far beyond what came with the first turn.
        EXPECT_TRUE(view->Filling());
        EXPECT_FALSE(recorder.HasText(tooHigh));
        const auto shown = [&] {
            return view->SelLength() > 0 && view->CaretLine() >= c.line - 1 && view->Pane() &&
                   view->Pane()->LineStart(c.line - 1) == view->SelStart();
        };
        EXPECT_TRUE(PumpUntil([&] { return !view->Filling() && (c.pastTheEnd || shown()); }));
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        EXPECT_LT(clock.Longest(), 100) << "the window waited";

        if (c.pastTheEnd) {
            EXPECT_EQ(std::count_if(recorder.records.begin(), recorder.records.end(),
                                    [&](const auto& r) { return r.kind == TStatusRecord::Error && r.text == tooHigh; }),
                      1);
        } else {
            EXPECT_FALSE(recorder.HasText(tooHigh));
            EXPECT_TRUE(shown());
            const std::string selected = view->Text8().substr(static_cast<size_t>(view->SelStart()),
                                                              static_cast<size_t>(view->SelLength()));
            EXPECT_EQ(selected.substr(0, selected.find('\n')), LargeSourceLine(c.line));
            EXPECT_EQ(view->Pane()->FirstVisibleLine() <= c.line - 1, true);
            const auto marks = Marks(view);
            if (c.marked)
                EXPECT_EQ(marks, (std::vector<std::pair<std::string, QColor>>{{selected, QColor(Qt::red)}}));
            else
                EXPECT_TRUE(marks.empty());
        }
        CloseTab();
    }
}

} // namespace
