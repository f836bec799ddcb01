// The component and module structure over small trees: root and depth,
// generated component and module names, duplicate numbers, irrelevant names,
// and the checks that end the computation early.
#include "ModularStructure.h"

#include "Exceptions.h"
#include "RefusedChanges.h"
#include "TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace pem;

namespace {

// Holds the inputs and outputs of one CalculateModularStructure call; a path put into missing is
// reported absent by fileExists, and no other file is looked for on disk.
struct Computation {
    TSourceFileList files;
    TNameList components, modules;
    TModularStructure out;
    TStructureOutcome outcome;
    std::set<std::string> missing;
    TStructureRequest request;

    explicit Computation(std::vector<std::string> paths, int level = 2) {
        // Every path goes in ticked.
        for (auto& p : paths) files.Append(p, true);
        request.level = level;
        request.bigLimit = 1000;
        request.productKind = 5; // no default irrelevant names, depth checked
        // The lambda captures this, so a Computation must stay where it was built; a copy would
        // still ask the original's missing set.
        request.fileExists = [this](const std::string& p) { return !missing.count(p); };
    }
    // The outcome is kept for the checks, and returning *this allows chaining.
    Computation& Compute(bool strict = false) {
        request.strict = strict;
        outcome = CalculateModularStructure(files, components, modules, out, request);
        return *this;
    }
    std::string Message() const { return outcome.hasMessage ? outcome.message.text : std::string(); }
    // Joins the names with commas, marking ticked ones with "+", for example "src+,k,old".
    static std::string Names(const TNameList& l) {
        std::string s;
        for (const auto& e : l) s += (s.empty() ? "" : ",") + e.name + (e.ticked ? "+" : "");
        return s;
    }
};

// Joins with "|", so an empty entry shows as nothing between bars, as in "|".
std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "|" : "") + v[i];
    return s;
}

} // namespace

// With the two paths /a/x/m1/f.cbl and /a/x/m2/g.cbl, the level decides how many folders below the
// root become component and module: two at level 2 and 3, only the module at level 1, none at 0;
// at 99 the root is the files' common folder itself.
TEST(ModularStructureTest, RootAndDepthPerLevel) {
    struct Case {
        int level;
        std::string root, components, modules, sources;
        int depth;
    };
    const Case cases[] = {
        {2, "/a", "x|x", "m1|m2", "f|g", 1},
        {3, "/a", "x|x", "m1|m2", "f|g", 1},
        {1, "/a", "|", "x|x", "f|g", 1},
        {0, "/a", "|", "|", "f|g", 1},
        {99, "/a/x", "|", "|", "|", 1},
    };
    for (const Case& c : cases) {
        Computation r({"/a/x/m1/f.cbl", "/a/x/m2/g.cbl"}, c.level);
        // Kind 0 instead of the default 5.
        r.request.productKind = 0;
        r.Compute();
        EXPECT_TRUE(r.outcome.computed) << c.level;
        EXPECT_EQ(r.out.Root, c.root) << c.level;
        EXPECT_EQ(r.out.Depth, c.depth) << c.level;
        EXPECT_EQ(Join(r.out.Components), c.components) << c.level;
        EXPECT_EQ(Join(r.out.Modules), c.modules) << c.level;
        EXPECT_EQ(Join(r.out.Sources), c.sources) << c.level;
    }
}

TEST(ModularStructureTest, CommonRootOfOddTrees) {
    struct Case {
        std::vector<std::string> paths;
        int level;
        std::string root;
        int depth;
    };
    // A single file at level 2 leaves its two nearest folders for component and module, giving the
    // root /a/b at depth 0; with no common folder the root is empty, and folders differing only in
    // letter case share no root.
    const Case cases[] = {
        {{"/a/b/c/d/f.cbl"}, 2, "/a/b", 0},
        {{"/a/b/c/d/f.cbl"}, 99, "/a/b/c/d", 0},
        {{"/f.cbl", "/a/b/c/g.cbl"}, 2, "", 3},
        {{"/r/p/q/s/a.cbl", "/r/p/b.cbl"}, 2, "/r/p", 2},
        {{"/r/k/m/f.cbl", "/R/k/m/f.cbl"}, 2, "", 3}, // folders differ in letter case
    };
    for (const Case& c : cases) {
        const TCommonRoot r = DetermineCommonRoot(c.paths, c.level);
        EXPECT_EQ(r.root, c.root) << c.paths.front();
        EXPECT_EQ(r.depth, c.depth) << c.paths.front();
    }
    // The 1-based position where the part below the root begins: the root's length plus two, 4 + 2
    // = 6 for "/r/p", and 1 for an empty root.
    EXPECT_EQ(RelativePartStart("/r/p"), 6);
    EXPECT_EQ(RelativePartStart(""), 1);
}

// At level 2 with root /r/p, a file in the root gets both generated names and a file one folder
// below gets the generated component; generated names stay out of the name lists, and found names
// are added unticked.
TEST(ModularStructureTest, FilesNearTheRootGetGeneratedNames) {
    Computation r({"/r/p/q/s/a.cbl", "/r/p/q/c.cbl", "/r/p/b.cbl"});
    r.Compute();
    // In list order: b.cbl (in the root), q/c.cbl (one below), q/s/a.cbl.
    EXPECT_EQ(Join(r.out.Components), "Gen_Comp|Gen_Comp|q");
    EXPECT_EQ(Join(r.out.Modules), "Gen_Modu|q|s");
    EXPECT_EQ(Computation::Names(r.components), "q");
    EXPECT_EQ(Computation::Names(r.modules), "q,s");

    Computation one({"/r/p/q/s/a.cbl", "/r/p/q/c.cbl", "/r/p/b.cbl"}, 1);
    one.Compute();
    EXPECT_EQ(Join(one.out.Components), "||");
    EXPECT_EQ(Join(one.out.Modules), "Gen_Modu|q|q"); // the first segment below the root
}

TEST(ModularStructureTest, DuplicatesAreNumberedWithinComponentAndModule) {
    // Six files whose names clash inside c1/m1: numbering goes by the sorted order and only within
    // one component and module pair, so c1/m2/f and c2/m1/f keep plain f.
    Computation r({"/r/c1/m1/f.cbl", "/r/c1/m1/x/f.cbl", "/r/c1/m1/y/f.cob", "/r/c1/m2/f.cbl", "/r/c2/m1/f.cbl",
           "/r/c1/m1/x/F.cbl"});
    r.request.productKind = 0;
    r.Compute();
    EXPECT_EQ(r.out.Root, "/r");
    // Order: c1/m1/f, c1/m1/x/F, c1/m1/x/f, c1/m1/y/f.cob, c1/m2/f, c2/m1/f;
    // F differs in letter case and keeps its name.
    EXPECT_EQ(Join(r.out.Sources), "f|F|f_1|f_2|f|f");
    EXPECT_EQ(Join(r.out.Extensions), ".cbl|.cbl|.cbl|.cob|.cbl|.cbl");
    std::vector<std::string> newNames;
    for (int i = 0; i < r.files.Count(); ++i) newNames.push_back(r.out.NewFileNameAt(i));
    // Only renamed files have a new file name; the rest give an empty one.
    EXPECT_EQ(Join(newNames), "||f_1.cbl|f_2.cob||");
    // An index past the list gives an empty name.
    EXPECT_EQ(r.out.NewFileNameAt(99), "");
}

// Ticked irrelevant names are cut out of the paths; "SRC" goes as well as "src", and the module
// name "old" is cut only where it stands at module level, so in /r/old/m/i.cbl it remains the
// component.
TEST(ModularStructureTest, IrrelevantNamesLeaveThePaths) {
    Computation r({"/r/src/k/m/f.cbl", "/r/SRC/src/k/m/g.cbl", "/r/k/old/m/h.cbl", "/r/old/m/i.cbl"});
    r.components = {{"src", true}, {"stale", false}};
    r.modules = {{"old", true}};
    r.Compute();
    EXPECT_EQ(r.out.Root, "/r");
    // Order: k/old/m/h, old/m/i, src/k/m/f, SRC/src/k/m/g.
    EXPECT_EQ(Join(r.out.Names), "/r/k/m/h.cbl|/r/old/m/i.cbl|/r/k/m/f.cbl|/r/k/m/g.cbl");
    EXPECT_EQ(Join(r.out.Components), "k|old|k|k");
    EXPECT_EQ(Join(r.out.Modules), "m|m|m|m");
    // Irrelevant names first, then those found; the stale unticked one is gone.
    EXPECT_EQ(Computation::Names(r.components), "src+,k,old");
    EXPECT_EQ(Computation::Names(r.modules), "old+,m");
}

// Kinds 0 and 3 get the given default names in both lists, sorted, ticked, without the empty entry
// and with TEST only once; kind 5 gets none, so TEST becomes a module.
TEST(ModularStructureTest, DefaultIrrelevantNamesOnceForTheMainAnalysisProducts) {
    for (int kind : {0, 3, 5}) {
        Computation r({"/r/c/TEST/m/f.cbl", "/r/d/m/g.cbl"});
        r.request.productKind = kind;
        r.request.dummyNames = {"TEST", "DUMMY", "", "COPY", "OLD", "TEST"};
        r.Compute();
        if (kind == 5) {
            EXPECT_EQ(Computation::Names(r.components), "c,d") << kind;
            EXPECT_EQ(Computation::Names(r.modules), "m,TEST") << kind;
            continue;
        }
        EXPECT_EQ(Computation::Names(r.components), "COPY+,DUMMY+,OLD+,TEST+,c,d") << kind;
        EXPECT_EQ(Computation::Names(r.modules), "COPY+,DUMMY+,OLD+,TEST+,m") << kind;
        // A list the engineer already has is left alone.
        r.components = {{"keep", true}};
        r.modules = {};
        r.Compute();
        EXPECT_EQ(Computation::Names(r.components), "keep+,c,d") << kind;
        EXPECT_EQ(Computation::Names(r.modules), "m,TEST") << kind;
    }
}

TEST(ModularStructureTest, ChecksThatEndTheComputation) {
    struct Case {
        const char* what;
        int files, ticked, kind, bigLimit;
        bool strict;
        TSourceMessage::Kind kindWant;
        std::string message;
        bool computed;
    };
    // The file-count limit (9998 passes, 9999 is an error), no ticked files (error only when
    // strict), and a list longer than bigLimit, which without strict only warns and leaves the
    // structure uncomputed.
    const Case cases[] = {
        {"9999 files", 9999, 9999, 0, 100000, true, TSourceMessage::Error,
         "The number of file in one job must be less than 9999", false},
        {"9998 files", 9998, 9998, 0, 100000, true, TSourceMessage::Info, "", true},
        {"none ticked, strict", 3, 0, 0, 50, true, TSourceMessage::Error, "No files are selected for processing!", false},
        {"none ticked", 3, 0, 0, 50, false, TSourceMessage::Info, "No files are selected for processing!", false},
        {"long list", 60, 60, 0, 50, false, TSourceMessage::Warning,
         "Press the \"Recalculate modular structure\" button to apply the changes !", false},
        {"long list, strict", 60, 60, 0, 50, true, TSourceMessage::Info, "", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> paths;
        for (int i = 0; i < c.files; ++i) paths.push_back("/r/c/m/f" + std::to_string(i) + ".cbl");
        Computation r(paths);
        // Unticks every file from index ticked onward.
        for (int i = c.ticked; i < c.files; ++i) r.files.SetChecked(i, false);
        r.request.productKind = c.kind;
        r.request.bigLimit = c.bigLimit;
        // A marker that only a completed computation replaces.
        r.out.Components = {"before"};
        r.Compute(c.strict);
        EXPECT_EQ(r.Message(), c.message) << c.what;
        // Cases with no message have no kind to check.
        if (!c.message.empty()) EXPECT_EQ(r.outcome.message.kind, c.kindWant) << c.what;
        EXPECT_EQ(r.outcome.computed, c.computed) << c.what;
        if (!c.computed) EXPECT_EQ(Join(r.out.Components), "before") << c.what; // nothing changed
    }
}

// The default request looks for the files on disk; ticked files that are missing become unticked
// and disabled, and the unticked gone2 is not looked at and stays enabled.
TEST(ModularStructureTest, MissingFilesAreUntickedAndDisabled) {
    pemtest::TempDir dir;
    pemtest::WriteFile(dir / "c/m/here.cbl", "x");
    pemtest::WriteFile(dir / "c/m/unticked.cbl", "x");
    TSourceFileList files;
    for (const char* f : {"c/m/here.cbl", "c/m/gone.cbl", "c/m/unticked.cbl", "c/m/gone2.cbl"})
        files.Append(dir / f, true);
    files.SetChecked(files.IndexOf(dir / "c/m/gone2.cbl"), false); // only ticked files are looked at
    TNameList comps, mods;
    TModularStructure out;
    TStructureRequest req;
    const TStructureOutcome o = CalculateModularStructure(files, comps, mods, out, req);
    EXPECT_EQ(o.message.text, "Some input files cannot be found!");
    EXPECT_EQ(o.message.kind, TSourceMessage::Error);
    EXPECT_TRUE(o.filesChanged);
    std::string state;
    for (const auto& f : files.Items()) state += std::string(f.checked ? "Y" : "N") + (f.enabled ? "Y" : "N");
    // gone, gone2, here, unticked
    EXPECT_EQ(state, "NNNYYYYY");

    // Test-tool entries are checked by the path after their label, and
    // nothing else is computed for them.
    TSourceFileList tools;
    // Test-tool entries have the form "label:=path".
    tools.Append("Methods:=" + (dir / "c/m/here.cbl"), true);
    tools.Append("Trace file:=" + (dir / "nope.csv"), true);
    req.testToolMode = true;
    const TStructureOutcome t = CalculateModularStructure(tools, comps, mods, out, req);
    EXPECT_EQ(t.message.text, "Some input files cannot be found!");
    EXPECT_TRUE(tools.Checked(0));
    EXPECT_FALSE(tools.Checked(1));
    tools.RemoveUnchecked();
    // With only existing entries left there is no message, and still no structure is computed.
    const TStructureOutcome ok = CalculateModularStructure(tools, comps, mods, out, req);
    EXPECT_FALSE(ok.hasMessage);
    EXPECT_FALSE(ok.computed);
}

TEST(ModularStructureTest, DepthIsCheckedOutsideTheMainAnalysisProducts) {
    struct Case {
        int kind;
        bool strict;
        std::string message;
    };
    // Kinds 0 and 3 accept any depth; kinds 1 and 6 report the depth of 3 against the allowed 1,
    // with wording that depends on strict.
    const Case cases[] = {
        {0, false, ""},
        {3, true, ""},
        {1, false, "Maximum allowed directory depth is 1, uncheck some files!"},
        {1, true, "Maximum allowed directory depth is 1, remove some files from the list!"},
        {6, false, "Maximum allowed directory depth is 1, uncheck some files!"},
    };
    for (const Case& c : cases) {
        // Three levels below the longest common path /a.
        Computation r({"/a/b/c/d/f.cbl", "/a/e/g.cbl"}, 1);
        r.request.productKind = c.kind;
        r.Compute(c.strict);
        EXPECT_EQ(r.out.Depth, 3) << c.kind;
        EXPECT_EQ(r.Message(), c.message) << c.kind << c.strict;
        EXPECT_TRUE(r.outcome.computed); // the structure stands; only the message differs
        // clearStatus holds only when there is no message.
        EXPECT_EQ(r.outcome.clearStatus, c.message.empty());
    }
}

TEST(ModularStructureTest, ColumnsOfAnItem) {
    Computation r({"/r/c1/m1/f.cbl", "/r/c1/m1/x/f.cbl", "/r/c2/m1/g.cbl"});
    r.request.productKind = 0;
    r.Compute();
    const int extent = ApplyCommonRootWidths(r.out, r.files, {});
    // Widths in characters: the widest item below the root is "c1/m1/x/f.cbl".
    EXPECT_EQ(r.out.NamesMaxLen, 13);
    // The sources' column fits the new name "f_1.cbl".
    EXPECT_EQ(extent, 3 + 16 + 13 + 2 + 2 + 7 + 5);
    TItemLayout layout;
    layout.relativeStart = RelativePartStart(r.out.Root);
    auto text = [&](int i, bool helper = false) {
        layout.helperPagesShown = helper;
        std::string s;
        for (const auto& c : SourceItemColumns(r.files, r.out, i, layout)) s += std::to_string(c.x) + ":" + c.text + " ";
        return s;
    };
    // Column positions follow from the widths: the relative path at 2, the component at 2 + 13 =
    // 15, the two-letter module at 17, and the new name at 19.
    EXPECT_EQ(text(0), "2:c1/m1/f.cbl 15:c1 17:m1 ");
    EXPECT_EQ(text(1), "2:c1/m1/x/f.cbl 15:c1 17:m1 19:f_1.cbl ");
    // With helper pages shown, the full path follows as a last column.
    EXPECT_EQ(text(1, true), "2:c1/m1/x/f.cbl 15:c1 17:m1 19:f_1.cbl 31:/r/c1/m1/x/f.cbl ");
    r.files.SetChecked(2, false);
    // An unticked item shows only its full path.
    EXPECT_EQ(text(2), "2:/r/c2/m1/g.cbl ");
    // Lists cut short by an ended computation are read within bounds.
    r.out.Components.resize(1);
    r.out.Sources.clear();
    r.files.SetChecked(2, true);
    EXPECT_EQ(text(2), "2:c2/m1/g.cbl 17:m1 ");

    TSourceFileList tools;
    tools.Append("Methods:=/t/m.csv");
    layout.testToolMode = true;
    layout.labelWidth = 20;
    std::string s;
    for (const auto& c : SourceItemColumns(tools, r.out, 0, layout)) s += std::to_string(c.x) + ":" + c.text + " ";
    // In test-tool mode the label comes at 2 and the path at 2 + labelWidth = 22.
    EXPECT_EQ(s, "2:Methods: 22:/t/m.csv ");
}

TEST(ModularStructureTest, AboveTheLimitAnItemAddedSinceTheComputationShowsNoStructure) {
    // The list is longer than the large-tree limit: a change of the list
    // does not recompute the structure, and items added since then sort in
    // among the computed ones.
    Computation r({"/r/c1/m1/f.cbl", "/r/c2/m2/g.cbl", "/r/c3/m3/h.cbl"});
    // Three files against a limit of 2: only a strict computation goes through.
    r.request.bigLimit = 2;
    r.Compute(true);
    ASSERT_TRUE(r.outcome.computed);
    TItemLayout layout;
    layout.relativeStart = RelativePartStart(r.out.Root);
    auto columns = [&](const std::string& path) {
        std::string s;
        for (const auto& c : SourceItemColumns(r.files, r.out, r.files.IndexOf(path), layout)) s += c.text + " ";
        return s;
    };
    r.files.Append("/r/a0/m0/a.cbl");   // before every computed item
    r.files.Append("/r/c2/m2/g2.cbl");  // between two of them
    r.files.Append("/r/z9/m9/z.cbl");   // after the last one
    r.Compute(false);
    ASSERT_FALSE(r.outcome.computed);
    EXPECT_EQ(Join(r.out.Components), "c1|c2|c3"); // the structure of before
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/r/a0/m0/a.cbl", "a0/m0/a.cbl "},
        {"/r/c1/m1/f.cbl", "c1/m1/f.cbl c1 m1 "},
        {"/r/c2/m2/g.cbl", "c2/m2/g.cbl c2 m2 "},
        {"/r/c2/m2/g2.cbl", "c2/m2/g2.cbl "},
        {"/r/c3/m3/h.cbl", "c3/m3/h.cbl c3 m3 "},
        {"/r/z9/m9/z.cbl", "z9/m9/z.cbl "},
    };
    // The computed items keep their columns although the inserted a0 item moved them to other
    // positions in the list, so the structure is matched by item rather than by index.
    for (const auto& c : cases) EXPECT_EQ(columns(c.path), c.shown) << c.path;
    // The recalculation gives every item its own columns.
    r.Compute(true);
    EXPECT_EQ(columns("/r/a0/m0/a.cbl"), "a0/m0/a.cbl a0 m0 ");
    EXPECT_EQ(columns("/r/c2/m2/g2.cbl"), "c2/m2/g2.cbl c2 m2 ");
}

// The parameter document reads the structure's lists while it serves the
// window: clearing, replacing or computing them again meanwhile is refused,
// and they stay as they were; so is a computation over a list that a pass
// walks.
TEST(ModularStructureTest, TheListsStayWhileAPassReadsThem) {
    // Records each refused change; the count at the end shows all six refusals were made.
    pemtest::RecordRefusedChanges record;
    Computation r({"/r/c1/m1/a.cbl", "/r/c1/m2/b.cbl", "/r/c2/m1/c.cbl"});
    r.Compute(true);
    ASSERT_EQ(Join(r.out.Components), "c1|c1|c2");
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"cleared", [&r] { r.out.Clear(); }},
        {"components cleared", [&r] { r.out.ClearComponentsAndModules(); }},
        {"replaced", [&r] { r.out = TModularStructure{}; }},
        {"computed again", [&r] { r.Compute(true); }},
        {"measured", [&r] { ApplyCommonRootWidths(r.out, r.files, {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // While the pass lives, every change to the structure throws EInternalError; the pass ends
        // with each round, so the next case starts free.
        const TModularStructure::TPass pass(r.out);
        EXPECT_THROW(c.change(), EInternalError);
        EXPECT_EQ(Join(r.out.Components), "c1|c1|c2");
        EXPECT_EQ(Join(r.out.Modules), "m1|m2|m1");
    }
    {
        // A pass over the file list also refuses a computation that would read it.
        const TSourceFileList::TPass pass(r.files);
        EXPECT_THROW(r.Compute(true), EInternalError);
        EXPECT_EQ(Join(r.out.Components), "c1|c1|c2");
    }
    EXPECT_EQ(pemtest::RecordRefusedChanges::Texts().size(), 6u);
    // With all passes ended, the list can grow and the computation runs again.
    r.files.Append("/r/c3/m1/d.cbl");
    r.Compute(true);
    EXPECT_EQ(Join(r.out.Components), "c1|c1|c2|c3");
}
