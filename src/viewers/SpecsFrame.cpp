/*
 * Loads a program's post-documentation listings into the frame and answers the tree. LoadListing
 * resets the frame, chooses the files and starts a TPostDocParse, and ListingParsed takes the
 * finished listing and its structure tree back. ShowEntryParts fills the labels and memo for one
 * structure. NodeChanged adds a structure's entries below its node the first time it is selected,
 * and jumps from an entry to its source line.
 */
#include "SpecsFrame.h"

#include "CaseInsensitivePath.h"
#include "Controls.h"
#include "ListingText.h"
#include "MyStatusBar.h"
#include "ProjectContext.h"

#include <QTreeWidgetItem>

namespace pem {

namespace {

// The listings' lines, one file after the other, and their structures with
// the tree as the loading thread makes them.
using TPostDocParse = TReaderParse<TPostDocReader, TPostDocListing, PostDocStructureTree>;

} // namespace

TFrameSpecs::TFrameSpecs(const TFrameCreateArgs& args, const std::string& name)
    : TSpecsTreeFrame(args, name, "TFrameSpecs", true) {}

TFrameSpecs* TFrameSpecs::CreateForFile(const TFrameCreateArgs& args) {
    return CreateFrameForFile<TFrameSpecs>(args, [&args](TFrameSpecs* f) { f->LoadListing(args.fileName); });
}

void TFrameSpecs::LoadListing(const std::string& fileName) {
    // Both options come from the project context; without a context they stay off, and the
    // language code used to choose the files is "".
    AutoExpand = Context && Context->ProjectViewerAutoExpand();
    compressed_ = Context && Context->ProjectSpecViewerCompressedTree();
    ListingFiles = PostDocListingFiles(fileName, Context ? Context->ProjectLanguageCode() : "", FindFileIgnoringCase);
    ClearTree();
    // The listing is emptied before the load starts, so the frame holds no structures of the
    // previous listing while the new one is read.
    Listing = {};
    ClearSection();
    RichEditSourceView->Clear();
    SetListingPlace(fileName);
    SetFileName(fileName);
    StartLoad(ListingFiles, std::make_unique<TPostDocParse>());
}

void TFrameSpecs::ListingParsed(TListingParse& parse) {
    // LoadListing starts every load of this frame with a TPostDocParse, so the parse handed back
    // is one.
    auto& read = static_cast<TPostDocParse&>(parse);
    Listing = std::move(read.listing);
    FillTree(nullptr, std::move(read.tree));
}

void TFrameSpecs::BuildStructureTree() { FillTree(nullptr, PostDocStructureTree(Listing)); }

void TFrameSpecs::ShowEntryParts(int descriptor) {
    const TSpecsDescriptor& d = Listing.descriptors[static_cast<size_t>(descriptor)];
    LabelListType->SetCaption(PostDocStructureTitle(d.kind));
    LabelComment->SetCaption(d.description);
    LabelHeader->SetCaption(PostDocHeaderText(d));
    // Selecting the structure already shown keeps its memo lines and only moves the cursor back to
    // the start.
    if (descriptor != shownSection_)
        ShowMemo(PostDocStructureMemo(Listing, descriptor));
    else
        MemoSpecs->moveCursor(QTextCursor::Start);
    shownSection_ = descriptor;
}

void TFrameSpecs::NodeChanged(QTreeWidgetItem* node) {
    const int level = NodeLevel(node);
    const int kind = KindOf(node);
    if (level == 1) {
        // A structure node with children has had its entries added already, so they are built only
        // once.
        if (node->childCount() != 0) return;
        FillTree(node, PostDocEntryNodes(memo_, kind, compressed_));
        // The loop walks the whole subtree, the structure node included, depth first with an
        // explicit stack, and folds every node.
        if (kind == 4) {
            // Data flows start folded, each entry with its groups.
            std::vector<QTreeWidgetItem*> open{node};
            while (!open.empty()) {
                QTreeWidgetItem* n = open.back();
                open.pop_back();
                n->setExpanded(false);
                for (int i = 0; i < n->childCount(); ++i) open.push_back(n->child(i));
            }
        }
        // Without auto-expansion the structure node is opened here, so its entries show while
        // their own rows stay folded.
        if (!AutoExpand) node->setExpanded(true);
        return;
    }
    // Level 0 holds the sources, which have no memo line to select.
    if (level < 2) return;
    const int index = NodeData(node);
    // Fillers and groups carry no memo line, and the range check also drops any index past the
    // memo.
    if (index < 0 || index >= static_cast<int>(memo_.size())) return;
    SelectMemoLine(index);
    // Only kinds 1 to 3 have a source line number; for others the memo line is selected without a
    // jump. The lambda captures the number by value.
    if (const std::optional<int> n = PostDocEntrySourceLine(memo_[static_cast<size_t>(index)], kind))
        WhenSourceLineIn(*n, [this, n = *n] { ShowSourceLine(n, kJumpFromTree); });
}

} // namespace pem
