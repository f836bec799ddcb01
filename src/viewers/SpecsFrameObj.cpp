/*
 * Loads a module specification listing into the frame and answers the tree, the same way as the
 * post-documentation frame but from a single file and with section kinds 1 to 10. LoadListing
 * resets the frame and starts a TSpecsObjParse; ListingParsed takes the listing and its section
 * tree. The first selection of a section node adds its entries below it: groups with their
 * function references for kind 5, plain entries for kinds 4, 6, 7 and 10. ShowEntry selects an
 * entry's memo line and jumps to its source line, and for a reference marks its group's line in
 * green and the reference in red.
 */
#include "SpecsFrameObj.h"

#include "Controls.h"
#include "ListingText.h"
#include "MyStatusBar.h"
#include "ProjectContext.h"

#include <QTreeWidgetItem>

namespace pem {

namespace {

// The listing and its tree as the loading thread makes them.
using TSpecsObjParse = TReaderParse<TSpecsObjReader, TSpecsObjListing, SpecsObjSectionTree>;

} // namespace

TFrameSpecsObj::TFrameSpecsObj(const TFrameCreateArgs& args, const std::string& name)
    : TSpecsTreeFrame(args, name, "TFrameSpecsObj", false) {}

TFrameSpecsObj* TFrameSpecsObj::CreateForFile(const TFrameCreateArgs& args) {
    return CreateFrameForFile<TFrameSpecsObj>(args, [&args](TFrameSpecsObj* f) { f->LoadListing(args.fileName); });
}

void TFrameSpecsObj::LoadListing(const std::string& fileName) {
    // Only the auto-expand option applies here; this tree has no compressed form.
    AutoExpand = Context && Context->ProjectViewerAutoExpand();
    ClearTree();
    Listing = {};
    ClearSection();
    RichEditSourceView->Clear();
    SetListingPlace(fileName);
    SetFileName(fileName);
    // Only the named file is read; there are no sibling listings.
    StartLoad({fileName}, std::make_unique<TSpecsObjParse>());
}

void TFrameSpecsObj::ListingParsed(TListingParse& parse) {
    auto& read = static_cast<TSpecsObjParse&>(parse);
    Listing = std::move(read.listing);
    FillTree(nullptr, std::move(read.tree));
}

void TFrameSpecsObj::BuildSectionTree() { FillTree(nullptr, SpecsObjSectionTree(Listing)); }

void TFrameSpecsObj::ShowSection(int descriptor) {
    // SpecsSectionKind returns the empty kind 0 for any kind outside 1 to 10, so both captions are
    // then empty.
    const TSpecsSectionKind& kind = SpecsSectionKind(Listing.descriptors[static_cast<size_t>(descriptor)].kind);
    LabelListType->SetCaption(kind.displayName);
    LabelComment->SetCaption(kind.explanation);
    if (descriptor != shownSection_)
        ShowMemo(SpecsObjSectionMemo(Listing, descriptor));
    else
        MemoSpecs->moveCursor(QTextCursor::Start);
    shownSection_ = descriptor;
}

void TFrameSpecsObj::NodeChanged(QTreeWidgetItem* node) {
    const int level = NodeLevel(node);
    if (level == 1 && node->childCount() == 0) {
        const int kind = KindOf(node);
        if (kind == 5) {
            FillTree(node, FunctionReferenceNodes(memo_));
            // Only the function references are opened without auto-expansion; entries of the other
            // kinds stay folded.
            if (!AutoExpand) node->setExpanded(true);
        } else if (kind == 4 || kind == 6 || kind == 7 || kind == 10) {
            FillTree(node, SectionEntryNodes(memo_, kind));
        }
    } else if (level == 2 || level == 3) {
        // Level 2 holds entries and groups, level 3 the references below a group.
        ShowEntry(node);
    }
}

void TFrameSpecsObj::ShowEntry(QTreeWidgetItem* node) {
    const int index = NodeData(node);
    if (index < 0 || index >= static_cast<int>(memo_.size())) return;
    SelectMemoLine(index);
    const int kind = KindOf(node);
    // For other kinds the memo line is selected and nothing else happens.
    if (!(kind >= 4 && kind <= 7) && kind != 10) return;
    // Marks of the entry shown before are cleared first, so only the new entry's marks remain.
    RichEditSourceView->ClearMarks();
    const std::string line = memo_[static_cast<size_t>(index)];
    // The memo line starts with the source line number that CleanLine moved to the front.
    const std::optional<int> n = MemoSourceLine(line);
    if (NodeLevel(node) == 2) {
        if (n) WhenSourceLineIn(*n, [this, n = *n] { ShowSourceLine(n, kJumpFromTree); });
        return;
    }
    // A level 3 node of another kind gets no marks.
    if (kind != 5) return;
    // A reference: its group's line in green, then its own line with the
    // reference in red, once both lines are in.
    const int group = NodeData(node->parent());
    const std::optional<int> g =
        group >= 0 && group < static_cast<int>(memo_.size()) ? MemoSourceLine(memo_[static_cast<size_t>(group)])
                                                            : std::nullopt;
    if (!g && !n) return;
    WhenSourceLineIn(std::max(g.value_or(1), n.value_or(1)), [this, g, n, line] {
        if (g) {
            const int start = ShowSourceLine(*g, kJumpToGroupLine);
            // ShowSourceLine returns where the line starts in the view; max(*g, 1) - 1 turns the
            // line number into an index that never goes below 0, and the green mark spans the
            // whole group line.
            RichEditSourceView->AddMark(start, static_cast<int>(RichEditSourceView->Line(std::max(*g, 1) - 1).size()),
                                        QColor(Qt::darkGreen));
        }
        if (!n) return;
        const int start = ShowSourceLine(*n, kJumpFromTree);
        // The hit's position is relative to the source line, so the line's start is added before
        // selecting and marking.
        if (const std::optional<TTextHit> hit =
                FindReferenceInLine(RichEditSourceView->Line(std::max(*n, 1) - 1), line)) {
            RichEditSourceView->setFocus();
            RichEditSourceView->SetSelection(start + hit->pos, hit->length);
            RichEditSourceView->AddMark(start + hit->pos, hit->length, QColor(Qt::red));
        }
    });
}

} // namespace pem
