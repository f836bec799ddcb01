// The gate before every action of the main window.
#include "ActionGate.h"

#include <gtest/gtest.h>
#include <optional>

using namespace pem;

namespace {

struct GateCase {
    const char* name;
    const char* category;
    TJobBusy busy;
    TGateDecision expected;
};

constexpr TJobBusy kFree = TJobBusy::Free, kTool = TJobBusy::ToolRunning, kWork = TJobBusy::LongWork;

const GateCase kGateCases[] = {
    // While a tool runs: viewers and the five named actions pass, all else is refused.
    {"ActViewDefis", "Viewer", kTool, TGateDecision::Run},
    {"ActXMLEditor", "Viewer", kTool, TGateDecision::Run},
    {"ActSaveProject", "Project", kTool, TGateDecision::Run},
    {"ActCloseAll", "Project", kTool, TGateDecision::Run},
    {"ActCancelRun", "Run", kTool, TGateDecision::Run},
    {"ActSwitchOnLog", "Run", kTool, TGateDecision::Run},
    {"ActSwitchOffLog", "Run", kTool, TGateDecision::Run},
    {"ActAddfiles", "FileCollect", kTool, TGateDecision::Refuse},
    {"ActRunAnal", "Generate", kTool, TGateDecision::Refuse},
    {"ActSaveProjectAs", "Project", kTool, TGateDecision::Refuse},
    {"ActOpenProject", "Project", kTool, TGateDecision::Refuse},
    {"ActAbout", "Help", kTool, TGateDecision::Refuse},
    // Names and categories are compared exactly.
    {"actsaveproject", "Project", kTool, TGateDecision::Refuse},
    {"ActViewSpecs", "viewer", kTool, TGateDecision::Refuse},
    // During other long work (an add, the structure, a run being prepared or
    // finished, a reset): viewing, cancelling, the log switches and leaving
    // run; everything else is refused, saving too (the list may be half
    // merged).
    {"ActViewDefis", "Viewer", kWork, TGateDecision::ClearStatus},
    {"ActSelectFont", "Viewer", kWork, TGateDecision::ClearStatus},
    {"ActCloseAll", "Project", kWork, TGateDecision::ClearStatus},
    {"ActCancelRun", "Run", kWork, TGateDecision::ClearStatus},
    {"ActSwitchOnLog", "Run", kWork, TGateDecision::ClearStatus},
    {"ActSwitchOffLog", "Run", kWork, TGateDecision::ClearStatus},
    {"ActSaveProject", "Project", kWork, TGateDecision::Refuse},
    {"ActSaveProjectAs", "Project", kWork, TGateDecision::Refuse},
    {"ActNewProject", "Project", kWork, TGateDecision::Refuse},
    {"ActOpenProject", "Project", kWork, TGateDecision::Refuse},
    {"ActRestartProject", "Project", kWork, TGateDecision::Refuse},
    {"ActAddfiles", "FileCollect", kWork, TGateDecision::Refuse},
    {"ActCalculateCommonRootStrict", "FileCollect", kWork, TGateDecision::Refuse},
    {"ActRunAnal", "Generate", kWork, TGateDecision::Refuse},
    {"ActLoadWordList", "WordList", kWork, TGateDecision::Refuse},
    {"ActShowAdvanced", "Options", kWork, TGateDecision::Refuse},
    {"ActAbout", "Help", kWork, TGateDecision::Refuse},
    {"ActViewSpecs", "viewer", kWork, TGateDecision::Refuse},
    // A free job: collecting and generating check the job first, everything
    // else clears the status bar.
    {"ActAddfiles", "FileCollect", kFree, TGateDecision::CheckNames},
    {"ActRunAnal", "Generate", kFree, TGateDecision::CheckNames},
    {"ActRunAnal", "generate", kFree, TGateDecision::ClearStatus},
    {"ActViewDefis", "Viewer", kFree, TGateDecision::ClearStatus},
    {"ActSaveProject", "Project", kFree, TGateDecision::ClearStatus},
};

const char* BusyName(TJobBusy b) {
    return b == kTool ? " while a tool runs" : b == kWork ? " during long work" : "";
}

TEST(ActionGate, DecisionTable) {
    for (const auto& c : kGateCases)
        EXPECT_EQ(GateAction(c.name, c.category, c.busy), c.expected) << c.name << " / " << c.category << BusyName(c.busy);
}

// One state answers for every road: the text of a refusal follows from what
// runs, the tool's run taking precedence over the work around it.
TEST(ActionGate, TheJobsStateGivesTheRefusal) {
    TJobUse use;
    EXPECT_EQ(use.ChangeRefusal(), "");
    {
        const TJobUse::TScope adding(use, TJobWork::Adding);
        const TJobUse::TScope structure(use, TJobWork::Structure);
        EXPECT_EQ(use.ChangeRefusal(), kLongWorkRefusal);
    }
    EXPECT_EQ(use.ChangeRefusal(), "");
    {
        const TJobUse::TScope finishing(use, TJobWork::Finishing);
        std::optional<TJobUse::TScope> tool;
        tool.emplace(use, TJobWork::ToolRun);
        EXPECT_EQ(use.Busy(), TJobBusy::ToolRunning);
        EXPECT_EQ(use.ChangeRefusal(), kToolRunningRefusal);
        tool.reset();
        EXPECT_EQ(use.ChangeRefusal(), kLongWorkRefusal);
    }
    EXPECT_FALSE(use.InUse());
}

} // namespace
