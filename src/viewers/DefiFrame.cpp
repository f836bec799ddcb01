/*
 * Shows a deficiency listing as a grouped tree beside the source of the selected item. ReadListing
 * resets the frame and starts a background load. The TDefiParse object reads the lines on the
 * loading thread, and its Finish sorts the items by source and builds the by-source nodes there.
 * ListingParsed then moves the result into Listing on the frame's side. Groupings asked for while
 * the listing is still loading are held in pendingGrouping_, and only the last one is applied when
 * the load ends. Regrouping is true while the tree is refilled, so the selection handlers ignore
 * the node changes that the refill causes.
 */
#include "DefiFrame.h"

#include "Controls.h"
#include "ListingText.h"
#include "MyStatusBar.h"
#include "ProjectContext.h"
#include "ReportPainter.h"

#include <QFontMetrics>
#include <QSplitter>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <utility>

namespace pem {

namespace {

// The listing as the loading thread reads it, grouped by source ahead, the
// grouping a tab asks for first.
class TDefiParse : public TListingParse {
public:
    explicit TDefiParse(bool refuseDuplicates) : reader_(refuseDuplicates) {}
    void Line(std::string_view line) override { reader_.Line(line); }
    // The by-source grouping is built on the loading thread, so a tab that asks for it first gets
    // nodes that are already made. GroupDefis also reorders listing.items, which is why the
    // listing is stored sorted by source.
    void Finish() override {
        listing = reader_.Finish();
        TDefiTree tree(listing);
        GroupDefis(listing, TDefiGrouping::BySource, tree);
        bySource = std::move(tree.Nodes);
    }
    TDefiListing listing; // its items sorted by source
    std::vector<TDefiTreeNode> bySource;

private:
    TDefiListingReader reader_;
};

} // namespace

TFrameDefi::TFrameDefi(const TFrameCreateArgs& args, const std::string& name)
    : TListingTreeFrame(args, name, "TFrameDefi") {
    Panel0 = new TPanel(this, this, "Panel0", TLayoutKind::None);
    Panel0->setFixedHeight(32);
    Label1 = new TLabel(this, Panel0, "Label1");
    BitBtnPrint = new TBitBtn(this, Panel0, "BitBtnPrint", "&Print");
    BitBtnClose = new TBitBtn(this, Panel0, "BitBtnClose", "&Close");
    BitBtnPrint->SetTag(1);
    BitBtnClose->SetTag(1);
    BitBtnPrint->setFixedHeight(kFrameButtonHeight);
    BitBtnClose->setFixedHeight(kFrameButtonHeight);
    Splitter2 = AddSplitter(this, Qt::Horizontal, "Splitter2");
    Panel1 = new TPanel(this, Splitter2, "Panel1");
    Splitter2->addWidget(Panel1);
    PanelCounters = new TPanel(this, Panel1, "PanelCounters");
    LabelCounters = new TLabel(this, PanelCounters, "LabelCounters");
    LabelCounters->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TreeView1 = new TTreeView(this, Panel1, "TreeView1");
    // The tree takes the panel's spare height below the counters. Stretch factor 1 on the splitter
    // gives extra width to the source view rather than the tree.
    static_cast<QBoxLayout*>(Panel1->layout())->setStretchFactor(TreeView1, 1);
    RichEditSourceView = new TListingView(this, Splitter2, "RichEditSourceView");
    Splitter2->addWidget(RichEditSourceView);
    Splitter2->setStretchFactor(1, 1);

    BitBtnClose->OnClick = [this](TComponent* s) { BitBtnCloseClick(s); };
    RichEditSourceView->OnSelectionChange = [this](TComponent* s) { RichEditSourceViewSelectionChange(s); };
    // The tree is built over the frame's Listing member. Later reads assign a new value to that
    // member and leave the tree object in place.
    tree_ = std::make_shared<TDefiTree>(Listing);
    BindTree();
}

TFrameDefi* TFrameDefi::CreateForFile(const TFrameCreateArgs& args) {
    return CreateFrameForFile<TFrameDefi>(args, [&args](TFrameDefi* f) { f->ReadListing(args.fileName); });
}

void TFrameDefi::ReadListing(const std::string& fileName) {
    SetFileName(fileName);
    // Duplicate source names are refused only when the project language is in the list "DLI,SQL".
    const bool refuse = Context && Context->ProjectLanguageInList("DLI,SQL");
    const TListingPlace place = SplitListingPath(fileName, Context ? Context->OutputDirectory() : "", "Defis");
    Component = place.component;
    Module = place.module;
    Source = place.source;
    RefreshCaptions();
    RichEditSourceView->Clear();
    LabelCounters->SetCaption("");
    // Sized to the widest statistics line with five digits, plus 10 pixels.
    PanelCounters->setMinimumWidth(
        QFontMetrics(LabelCounters->font()).horizontalAdvance("Number of major Rule Violations = 99999") + 10);
    Listing = {};
    // A grouping asked for during an earlier read must not be applied to this one.
    pendingGrouping_.reset();
    StartLoad({fileName}, std::make_unique<TDefiParse>(refuse));
}

void TFrameDefi::ListingParsed(TListingParse& parse) {
    auto& read = static_cast<TDefiParse&>(parse);
    // std::exchange reads the pending grouping and clears it in one step, so a later Regroup
    // starts clean.
    const std::optional<TDefiGrouping> grouping = std::exchange(pendingGrouping_, std::nullopt);
    Listing = std::move(read.listing);
    // Only the by-source nodes from the parse are usable. Any other grouping is rebuilt by Regroup
    // from the sorted items.
    if (grouping == TDefiGrouping::BySource) tree_->Nodes = std::move(read.bySource);
    if (TMyStatusBar* bar = Bar())
        for (const std::string& name : Listing.duplicateSources)
            bar->AddMessage("Duplicate source names! - " + name, true);
    // With no grouping asked for yet, no tree is filled now. The first Regroup builds it.
    if (!grouping) return;
    // The items come grouped by source. Items that tie under the grouping by
    // level or by rule tie under every grouping, so the stable sort of either
    // leaves them in reading order whatever grouping came before: regrouping
    // these items gives what regrouping them as read would.
    if (*grouping != TDefiGrouping::BySource) return Regroup(*grouping);
    Regrouping = true;
    // The flag is reset on every exit, including an exception from FillTree. A flag left stuck at
    // true would make both selection handlers ignore every later node change.
    try {
        FillTree(nullptr, tree_);
    } catch (...) {
        Regrouping = false;
        throw;
    }
    Regrouping = false;
}

void TFrameDefi::SetViewerFont(const TFontSpec* font) {
    TFrameViewerBase::SetViewerFont(font);
    if (!font) return;
    const QFont f = ViewerQFont(*font);
    if (f != this->font()) setFont(f);
    LabelCounters->setFont(f);
}

void TFrameDefi::RefreshCaptions() { Label1->SetCaption(ListingPlaceText({Component, Module, Source})); }

// ------------------------------------------------------------ grouping

void TFrameDefi::Regroup(TDefiGrouping grouping) {
    // While the listing is still loading, only the last grouping asked for is kept. ListingParsed
    // applies it once the load ends.
    if (Reading()) {
        pendingGrouping_ = grouping;
        return;
    }
    Regrouping = true;
    try {
        GroupDefis(Listing, grouping, *tree_);
        FillTree(nullptr, tree_);
    } catch (...) {
        Regrouping = false;
        throw;
    }
    Regrouping = false;
}

void TFrameDefi::GroupDefisBySource() { Regroup(TDefiGrouping::BySource); }
void TFrameDefi::GroupDefisByLevel() { Regroup(TDefiGrouping::ByLevel); }
void TFrameDefi::GroupDefisByRuleName() { Regroup(TDefiGrouping::ByRuleName); }

// ------------------------------------------------------------ selection

bool TFrameDefi::TreeView1Changing(QTreeWidgetItem* previous, QTreeWidgetItem* node) {
    // Changes fired while the tree is being refilled are allowed without loading any source.
    if (Regrouping) return true;
    if (TMyStatusBar* bar = Bar()) bar->ClearMessage();
    const int item = NodeData(node);
    if (item < 0 || item >= static_cast<int>(Listing.items.size())) return false; // groups are not selected
    const int source = Listing.items[static_cast<size_t>(item)].sourceIndex;
    const int before = NodeData(previous);
    // Moving between two items of the same source keeps the text that is already loaded.
    if (before >= 0 && before < static_cast<int>(Listing.items.size()) &&
        Listing.items[static_cast<size_t>(before)].sourceIndex == source)
        return true;
    LoadSource(source);
    return true;
}

void TFrameDefi::LoadSource(int sourceIndex) {
    Source = Listing.sourceNames[static_cast<size_t>(sourceIndex)];
    RefreshCaptions();
    std::string statistics;
    // DefiStatistics returns false when the source has no statistics block. The label then shows
    // the text about a missing block, and the status bar shows a warning.
    const bool complete = DefiStatistics(Listing, sourceIndex, statistics);
    LabelCounters->SetCaption(statistics);
    if (!complete)
        if (TMyStatusBar* bar = Bar()) bar->ShowWarning(kDefiStatisticsWarning);
    RichEditSourceView->ClearMarks();
    RichEditSourceView->Clear();
    const std::string path = ListedSourcePath({Component, Module, Source}, Source);
    LoadSourceText(path);
    // SourcePath is set only once the text is loaded. PrintFile and the caret-line display read it
    // from here.
    SourcePath = path;
}

void TFrameDefi::NodeChanged(QTreeWidgetItem* node) {
    if (Regrouping) return;
    RichEditSourceView->ClearMarks();
    RichEditSourceView->SetSelection(0, 0);
    const int index = NodeData(node);
    // Level-0 nodes and nodes without an item index mark nothing.
    if (NodeLevel(node) == 0 || index < 0 || index >= static_cast<int>(Listing.items.size())) return;
    const TDefiDescriptor& item = Listing.items[static_cast<size_t>(index)];
    // An item without a line of the source marks nothing.
    if (item.firstLine < 1) return;
    // If a listing gives a last line lower than the first, the mark covers the first line alone.
    const int first = item.firstLine, lastLine = std::max(item.lastLine, item.firstLine);
    WhenSourceLineIn(lastLine, [this, first, lastLine] {
        const int count = RichEditSourceView->LineCount();
        if (first > count) return;
        const int start = ShowSourceLine(first, kJumpToDefiItem);
        const int last = std::min(lastLine, count);
        const int end = last < count ? RichEditSourceView->LineStart(last)
                                     : RichEditSourceView->LineStart(count - 1) +
                                           static_cast<int>(RichEditSourceView->Line(count - 1).size());
        RichEditSourceView->SetSelection(start, end - start);
        RichEditSourceView->AddMark(start, end - start, QColor(Qt::red));
    });
}

// ------------------------------------------------------------ small handlers

void TFrameDefi::BitBtnCloseClick(TComponent*) { PostCloseRequest(); }

void TFrameDefi::RichEditSourceViewSelectionChange(TComponent*) { ShowCaretLine(RichEditSourceView, SourcePath); }

void TFrameDefi::FrameResize() { ArrangeButtonPanel(Panel0, Label1); }

} // namespace pem
