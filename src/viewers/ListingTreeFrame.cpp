/*
 * Turns a parsed listing into a tree view that fills without blocking the window, and holds the
 * Specs viewer built on it. StartLoad hands the files to a TListingLoad. A single-shot timer then
 * polls it every few milliseconds until TakeListing passes the parse to ListingParsed. A
 * description's nodes stay in an ITreeSource held in sources_, and a tree item records its
 * source's index and its place there. The top level is added in batches of kFirstLevelBatch per
 * event-loop turn, and a node's children are made only when it is expanded or walked. Selecting a
 * node loads the listed source file, found through FindListedSourceFile, and shows the node's
 * section.
 */
#include "ListingTreeFrame.h"

#include "BaseFileUtils.h"
#include "ButtonRows.h"
#include "Controls.h"
#include "Exceptions.h"
#include "HandlerGuard.h"
#include "MyStatusBar.h"
#include "ProjectContext.h"
#include "QtText.h"

#include "DesktopServices.h"
#include "ReportPainter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeWidgetItem>
#include <algorithm>
#include <functional>
#include <map>

namespace pem {

namespace {

// The roles start at Qt::UserRole, so they never collide with the text and icon roles the tree
// view paints. NodeData, NodeImage and NodeSelectedImage read them back.
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
constexpr int kSourceRole = Qt::UserRole + 3;  // the description the node came from
constexpr int kIndexRole = Qt::UserRole + 4;   // its place there
constexpr int kPendingRole = Qt::UserRole + 5; // its children are still to be made

// Nodes of the first level made in one event-loop turn: a few milliseconds'
// work, so that a tree of a hundred thousand sources fills without a pause.
constexpr size_t kFirstLevelBatch = 2000;
// How often a load asks whether the worker has finished.
constexpr int kLoadPollMs = 5;

// Image numbers are those the descriptions give: SourceSectionTree uses 7/8 for a source node and
// 5/6 for a section node. Image 4 and any unlisted number fall to the default pixmap.
QStyle::StandardPixmap PixmapOf(int image) {
    switch (image) {
    case 0: return QStyle::SP_FileIcon;                // entry
    case 1: return QStyle::SP_ArrowRight;              // inputs
    case 2: return QStyle::SP_ArrowLeft;               // outputs
    case 3: return QStyle::SP_MessageBoxQuestion;      // predicates
    case 5: return QStyle::SP_DirClosedIcon;           // section
    case 6: return QStyle::SP_DirOpenIcon;             // section, selected
    case 7: return QStyle::SP_FileIcon;                // source
    case 8: return QStyle::SP_FileDialogContentsView;  // source, selected
    case 9: return QStyle::SP_DirLinkIcon;             // group
    case 10: return QStyle::SP_ArrowForward;           // reference
    default: return QStyle::SP_FileDialogDetailedView; // entry of a section
    }
}

} // namespace

// The first icon built for an (image, selectedImage) pair is kept in a function-static map for the
// rest of the program. An icon for a negative image stays empty and is cached the same way.
QIcon ListingTreeIcon(int image, int selectedImage) {
    static std::map<std::pair<int, int>, QIcon> cache;
    auto it = cache.find({image, selectedImage});
    if (it != cache.end()) return it->second;
    QIcon icon;
    if (image >= 0 && qApp) {
        QStyle* style = QApplication::style();
        icon.addPixmap(style->standardIcon(PixmapOf(image)).pixmap(16, 16), QIcon::Normal);
        if (selectedImage >= 0)
            icon.addPixmap(style->standardIcon(PixmapOf(selectedImage)).pixmap(16, 16), QIcon::Selected);
    }
    cache.emplace(std::make_pair(image, selectedImage), icon);
    return icon;
}

// The timer is single-shot, so each timeout runs one LoadTurn, and only ScheduleTurn starts the
// next one.
TListingTreeFrame::TListingTreeFrame(const TFrameCreateArgs& args, const std::string& name, const char* className)
    : TFrameViewerBase(args.owner, args.parent, name, className), Context(args.context) {
    StatusBar = Context ? Context->ProjectStatusBar() : nullptr;
    AutoExpand = Context && Context->ProjectViewerAutoExpand();
    turnTimer_ = new QTimer(this);
    turnTimer_->setSingleShot(true);
    QObject::connect(turnTimer_, &QTimer::timeout, this, [this] { RunGuarded([this] { LoadTurn(); }); });
}

// ------------------------------------------------------------ the load

void TListingTreeFrame::StartLoad(const std::vector<std::string>& files, std::unique_ptr<TListingParse> parse) {
    // The workers end with the application, before the program's static
    // objects go: a parse may still use them.
    static const bool stopAtQuit = [] {
        // This runs once per process, through the static initializer. If no application object
        // exists at that first call, nothing is connected.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { TListingLoad::StopWorkers(); });
        return true;
    }();
    (void)stopAtQuit;
    // The old load is destroyed before the new one is made, so two loads never exist at once.
    load_.reset();
    load_ = std::make_unique<TListingLoad>(files, std::move(parse));
    // What the worker gives, also when it is quick, comes in a turn: a read
    // error after the first piece never fails the open.
    if (load_->InBackground())
        ScheduleTurn();
    else
        TakeListing();
}

// True while a load is held or top-level batches remain, including the stretch after the listing
// arrives.
bool TListingTreeFrame::Loading() const { return load_ || FillingFirstLevel(); }

// firstLevelSource_ of -1 means no batched fill is running. The fill ends when firstLevelNext_
// reaches the source's size.
bool TListingTreeFrame::FillingFirstLevel() const {
    return firstLevelSource_ >= 0 && firstLevelNext_ < sources_[static_cast<size_t>(firstLevelSource_)]->Size();
}

// A pending load is polled every kLoadPollMs. With no load but batches left, the next batch runs
// on the next event-loop turn (0 ms). Otherwise the timer stops, so an idle frame runs no turns.
void TListingTreeFrame::ScheduleTurn() {
    if (load_)
        turnTimer_->start(kLoadPollMs);
    else if (FillingFirstLevel())
        turnTimer_->start(0);
    else
        turnTimer_->stop();
}

// TakeListing schedules the next turn itself, hence the early return. Batches are filled only when
// no load is pending.
void TListingTreeFrame::LoadTurn() {
    if (load_ && load_->Done()) {
        TakeListing();
        return;
    }
    if (!load_ && FillingFirstLevel()) FillFirstLevel(kFirstLevelBatch);
    ScheduleTurn();
}

// load_ is emptied before ListingParsed runs, so Loading no longer reports the load. The load
// object dies when this returns. TNext's destructor runs ScheduleTurn even when ListingParsed
// throws or the failure is rethrown, so the batches of the tree already given still come. A
// failure is rethrown after the parse has been shown.
void TListingTreeFrame::TakeListing() {
    const std::unique_ptr<TListingLoad> load = std::move(load_);
    // Whatever the listing does, the turns go on with its tree.
    struct TNext {
        TListingTreeFrame* frame;
        ~TNext() { frame->ScheduleTurn(); }
    } next{this};
    if (TListingParse* parse = load->Parse()) ListingParsed(*parse);
    if (const std::exception_ptr failure = load->Failure()) std::rethrow_exception(failure);
}

// Blocks until everything is in: it waits for the worker, then fills the whole top level (limit
// size_t(-1) means no limit). Then ScheduleTurn stops the timer. TreeText and FindNode call this
// first, so they always see the complete first level.
void TListingTreeFrame::FinishLoad() {
    if (load_) {
        load_->Wait();
        TakeListing();
    }
    if (FillingFirstLevel()) FillFirstLevel(static_cast<size_t>(-1));
    ScheduleTurn();
}

// The context is asked on each call, so a status bar the context replaces is followed; StatusBar
// serves only without a context.
TMyStatusBar* TListingTreeFrame::Bar() const { return Context ? Context->ProjectStatusBar() : StatusBar; }

std::string TListingTreeFrame::PrintTitle() const { return ExtractFileName(FileName); }

// ------------------------------------------------------------ the tree

int TListingTreeFrame::NodeData(const QTreeWidgetItem* node) { return node ? node->data(0, kDataRole).toInt() : -1; }

int TListingTreeFrame::NodeImage(const QTreeWidgetItem* node) { return node ? node->data(0, kImageRole).toInt() : -1; }

int TListingTreeFrame::NodeSelectedImage(const QTreeWidgetItem* node) {
    return node ? node->data(0, kSelectedImageRole).toInt() : -1;
}

// Counts the node and its parents, minus one: a top-level node gives 0, its child 1, and null
// gives -1.
int TListingTreeFrame::NodeLevel(const QTreeWidgetItem* node) {
    int level = -1;
    for (; node; node = node->parent()) ++level;
    return level;
}

// Walks up from the node's own level. A node at level 2 with level 1 goes up once; a level above
// the node's own, a negative level or a null node give null.
QTreeWidgetItem* TListingTreeFrame::Ancestor(QTreeWidgetItem* node, int level) {
    const int own = NodeLevel(node);
    if (!node || level < 0 || level > own) return nullptr;
    for (int l = own; l > level; --l) node = node->parent();
    return node;
}

// Makes every child of every node as it goes, so on a large tree this builds the whole tree. The
// format matches TreeLinesText: two blanks per level, one node a line.
std::string TListingTreeFrame::TreeText() {
    FinishLoad();
    std::string out;
    std::function<void(QTreeWidgetItem*, int)> append = [&](QTreeWidgetItem* node, int level) {
        MakeChildren(node);
        out.append(static_cast<size_t>(level) * 2, ' ');
        out += FromQ(node->text(0));
        out += '\n';
        for (int i = 0; i < node->childCount(); ++i) append(node->child(i), level + 1);
    };
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) append(TreeView1->topLevelItem(i), 0);
    return out;
}

// Each text picks the first child with exactly that text, starting at the top level, and children
// are made on the way down. An empty path gives null, and any text without a match gives null.
QTreeWidgetItem* TListingTreeFrame::FindNode(const std::vector<std::string>& path) {
    FinishLoad();
    QTreeWidgetItem* node = nullptr;
    for (const std::string& text : path) {
        if (node) MakeChildren(node);
        const QString q = ToQ(text);
        QTreeWidgetItem* next = nullptr;
        const int n = node ? node->childCount() : TreeView1->topLevelItemCount();
        for (int i = 0; i < n && !next; ++i) {
            QTreeWidgetItem* c = node ? node->child(i) : TreeView1->topLevelItem(i);
            if (c->text(0) == q) next = c;
        }
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

// Must run after TreeView1 exists. OnChanging records the node being left through Leaving, and
// OnChange then reads and clears it. Expanding a node makes its children.
void TListingTreeFrame::BindTree() {
    TreeView1->OnChanging = [this](TComponent*, QTreeWidgetItem* n, bool& ok) { ok = TreeView1Changing(Leaving(), n); };
    TreeView1->OnChange = [this](TComponent*) { TreeView1Change(TreeView1->currentItem()); };
    QObject::connect(TreeView1, &QTreeWidget::itemExpanded, TreeView1,
                     [this](QTreeWidgetItem* node) { RunGuarded([&] { MakeChildren(node); }); });
}

QTreeWidgetItem* TListingTreeFrame::Leaving() { return left_ = TreeView1->Selected(); }

// left_ is read and cleared before anything else, so a later change never sees a stale node.
void TListingTreeFrame::TreeView1Change(QTreeWidgetItem* node) {
    QTreeWidgetItem* left = left_;
    left_ = nullptr;
    if (!node) return;
    // A source line the node before still waited for is not shown.
    RichEditSourceView->DropWaiting();
    NodeChanged(node);
    if (AutoExpand) ExpandSelected(node, left);
}

// The node left is collapsed unless it is the new node or one of its ancestors. Moving from a
// source node to one of its sections therefore keeps the source open.
void TListingTreeFrame::ExpandSelected(QTreeWidgetItem* node, QTreeWidgetItem* left) {
    bool ancestor = false;
    for (QTreeWidgetItem* p = node->parent(); p && !ancestor; p = p->parent()) ancestor = p == left;
    if (left && !ancestor && left != node) left->setExpanded(false);
    node->setExpanded(true);
}

// Signals are blocked so clearing fires no selection handlers. left_ is reset because its item is
// deleted. Setting firstLevelSource_ to -1 ends any batched fill, and ScheduleTurn then stops the
// timer unless a load is pending.
void TListingTreeFrame::ClearTree() {
    const QSignalBlocker block(TreeView1);
    left_ = nullptr;
    TreeView1->clear();
    sources_.clear();
    firstLevelSource_ = -1;
    ScheduleTurn();
}

// A node is marked pending only when the next entry in preorder is deeper, that is, when it has
// children. With levels 0,1,1,0, entry 0 is pending and entry 3 is not. ShowIndicator draws the
// expand arrow before any child exists.
QTreeWidgetItem* TListingTreeFrame::MakeNode(int source, size_t index) const {
    const ITreeSource& s = *sources_[static_cast<size_t>(source)];
    auto* item = new QTreeWidgetItem();
    item->setText(0, ToQ(s.Text(index)));
    item->setData(0, kDataRole, s.Data(index));
    const int image = s.Image(index), selected = s.SelectedImage(index);
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selected);
    if (image >= 0) item->setIcon(0, ListingTreeIcon(image, selected));
    if (index + 1 < s.Size() && s.Level(index + 1) > s.Level(index)) {
        item->setData(0, kSourceRole, source);
        item->setData(0, kIndexRole, static_cast<qulonglong>(index));
        item->setData(0, kPendingRole, true);
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    return item;
}

void TListingTreeFrame::FillTree(QTreeWidgetItem* parent, TTreeLines lines) {
    FillTree(parent, std::make_shared<TTreeLinesSource>(std::move(lines)));
}

// With no parent, the description replaces the whole tree, and its top level is filled in batches.
// With a parent, the source is appended to sources_, and its top-level nodes become the parent's
// children all at once. Ids already stored in items stay valid, because sources_ only grows until
// ClearTree.
void TListingTreeFrame::FillTree(QTreeWidgetItem* parent, std::shared_ptr<const ITreeSource> source) {
    if (!parent) {
        ClearTree();
        sources_.push_back(std::move(source));
        firstLevelSource_ = 0;
        firstLevelNext_ = 0;
        // The first batch now, so that the tree shows at once.
        FillFirstLevel(kFirstLevelBatch);
        ScheduleTurn();
        return;
    }
    const QSignalBlocker block(TreeView1);
    TreeView1->setUpdatesEnabled(false);
    const int id = static_cast<int>(sources_.size());
    sources_.push_back(std::move(source));
    const ITreeSource& s = *sources_.back();
    QList<QTreeWidgetItem*> first;
    for (size_t i = 0; i < s.Size(); ++i)
        if (s.Level(i) == 0) first.append(MakeNode(id, i));
    parent->addChildren(first);
    TreeView1->setUpdatesEnabled(true);
}

// limit counts the top-level nodes made in this call, not entries scanned.
void TListingTreeFrame::FillFirstLevel(size_t limit) {
    if (!FillingFirstLevel()) return;
    const ITreeSource& s = *sources_[static_cast<size_t>(firstLevelSource_)];
    QList<QTreeWidgetItem*> batch;
    size_t i = firstLevelNext_;
    for (; i < s.Size() && static_cast<size_t>(batch.size()) < limit; ++i)
        if (s.Level(i) == 0) batch.append(MakeNode(firstLevelSource_, i));
    // The nodes below the batch's last one belong to it: the next batch
    // begins at the next node of the first level.
    while (i < s.Size() && s.Level(i) != 0) ++i;
    firstLevelNext_ = i;
    const QSignalBlocker block(TreeView1);
    TreeView1->setUpdatesEnabled(false);
    TreeView1->addTopLevelItems(batch);
    TreeView1->setUpdatesEnabled(true);
}

// The pending mark is cleared first, so a second expansion or walk adds no duplicate children. An
// id outside sources_ leaves the node childless. Only entries exactly one level deeper become
// children, and the scan stops at the first entry not deeper than the node. From a level-0 entry
// followed by levels 1,2,1,0, the entries at offsets 1 and 3 become children. The new policy hides
// the arrow if no child came.
void TListingTreeFrame::MakeChildren(QTreeWidgetItem* node) {
    if (!node || !node->data(0, kPendingRole).toBool()) return;
    node->setData(0, kPendingRole, false);
    const int id = node->data(0, kSourceRole).toInt();
    if (id < 0 || id >= static_cast<int>(sources_.size())) return;
    const ITreeSource& s = *sources_[static_cast<size_t>(id)];
    const size_t at = node->data(0, kIndexRole).toULongLong();
    const int level = s.Level(at);
    QList<QTreeWidgetItem*> children;
    for (size_t k = at + 1; k < s.Size() && s.Level(k) > level; ++k)
        if (s.Level(k) == level + 1) children.append(MakeNode(id, k));
    const QSignalBlocker block(TreeView1);
    node->addChildren(children);
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// ------------------------------------------------------------ the source view

int TListingTreeFrame::ShowSourceLine(int n, int linesAbove) {
    // n is 1-based, and a value below 1 is taken as the first line. When the view cannot show the
    // line, LineTooHighText(n) goes to the status bar and Abort is called. The result is the start
    // position of the 0-based line in the view.
    const int line = std::max(n, 1) - 1;
    if (!RichEditSourceView->ShowLine(line, linesAbove)) {
        if (TMyStatusBar* bar = Bar()) bar->Error(LineTooHighText(n));
        Abort();
    }
    return RichEditSourceView->LineStart(line);
}

void TListingTreeFrame::LoadSourceText(const std::string& path) {
    // A source of megabytes comes in turns, so that the window goes on
    // answering.
    RichEditSourceView->ClearMarks();
    RichEditSourceView->StartLoadTextFile(path);
}

void TListingTreeFrame::WhenSourceLineIn(int n, std::function<void()> action) {
    // The line is converted exactly as in ShowSourceLine before it goes to the view.
    RichEditSourceView->WhenLineIn(std::max(n, 1) - 1, std::move(action));
}

// Without a context the job is empty: no root, no language code, no long extension and no file
// list. The lambdas reach the context only when the lookup calls them. When nothing is found, the
// status bar names the last path tried, then Abort is called.
std::string TListingTreeFrame::ListedSourcePath(const TListingPlace& place, const std::string& name) {
    TSourceLookupJob job;
    if (Context) {
        job.commonRoot = Context->ProjectCommonRoot();
        job.languageCode = Context->ProjectLanguageCode();
        job.longExtension = [this](const std::string& ext, std::string& longExt) {
            return Context->ProjectRestoreLongExtension(ext, longExt);
        };
        job.fileList = [this] { return Context->ProjectFileStructure(); };
    }
    const TSourceLookup found = FindListedSourceFile(place, name, job, FileExists);
    if (!found.found) {
        if (TMyStatusBar* bar = Bar()) bar->Error(SourceNotAvailableText(found.path));
        Abort();
    }
    return found.path;
}

// ------------------------------------------------------------ layout

QSplitter* TListingTreeFrame::AddSplitter(QWidget* parent, Qt::Orientation orientation, const char* name) {
    // In a box layout the splitter gets stretch 1, so it takes the space the fixed-height panels
    // leave.
    auto* splitter = new QSplitter(orientation, parent);
    splitter->setObjectName(name);
    AddToParentLayout(parent, splitter);
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) box->setStretchFactor(splitter, 1);
    return splitter;
}

void TListingTreeFrame::resizeEvent(QResizeEvent* e) {
    TFrameViewerBase::resizeEvent(e);
    RunGuarded([this] { FrameResize(); });
}

// ------------------------------------------------------------ specification frames

TSpecsTreeFrame::TSpecsTreeFrame(const TFrameCreateArgs& args, const std::string& name, const char* className,
                                 bool withHeader)
    : TListingTreeFrame(args, name, className) {
    // The layout has three parts. At the top is a 32-pixel bar with the description and the Close
    // button. Below it a horizontal splitter holds the tree on the left; on the right are the
    // comment, the list type and an optional header, over a vertical splitter with the memo above
    // the source view. LabelHeader exists only withHeader, which is why ClearSection checks it.
    Panel0 = new TPanel(this, this, "Panel0", TLayoutKind::None);
    Panel0->setFixedHeight(32);
    LabelDescr = new TLabel(this, Panel0, "LabelDescr");
    BitBtnClose = new TBitBtn(this, Panel0, "BitBtnClose", "&Close");
    BitBtnClose->SetTag(1);
    BitBtnClose->setFixedHeight(kFrameButtonHeight);
    Splitter2 = AddSplitter(this, Qt::Horizontal, "Splitter2");
    Panel1 = new TPanel(this, Splitter2, "Panel1");
    Splitter2->addWidget(Panel1);
    TreeView1 = new TTreeView(this, Panel1, "TreeView1");
    Panel2 = new TPanel(this, Splitter2, "Panel2");
    Splitter2->addWidget(Panel2);
    PanelComment = new TPanel(this, Panel2, "PanelComment");
    LabelComment = new TLabel(this, PanelComment, "LabelComment");
    PanelListType = new TPanel(this, Panel2, "PanelListType");
    LabelListType = new TLabel(this, PanelListType, "LabelListType");
    if (withHeader) {
        PanelHeader = new TPanel(this, Panel2, "PanelHeader");
        LabelHeader = new TLabel(this, PanelHeader, "LabelHeader");
    }
    Splitter1 = AddSplitter(Panel2, Qt::Vertical, "Splitter1");
    MemoSpecs = new TMemo(this, Splitter1, "MemoSpecs");
    MemoSpecs->SetReadOnly(true);
    MemoSpecs->setLineWrapMode(QPlainTextEdit::NoWrap);
    Splitter1->addWidget(MemoSpecs);
    RichEditSourceView = new TListingView(this, Splitter1, "RichEditSourceView");
    Splitter1->addWidget(RichEditSourceView);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({260, 600});

    // Handlers are bound after every widget exists, and BindTree needs TreeView1.
    BitBtnClose->OnClick = [this](TComponent* s) { BitBtnCloseClick(s); };
    MemoSpecs->OnDblClick = [this](TComponent* s) { MemoSpecsDblClick(s); };
    RichEditSourceView->OnSelectionChange = [this](TComponent* s) { RichEditSourceViewSelectionChange(s); };
    BindTree();
}

void TSpecsTreeFrame::SetViewerFont(const TFontSpec* font) {
    TFrameViewerBase::SetViewerFont(font);
    if (!font) return;
    const QFont f = ViewerQFont(*font);
    // The frame's font is set only when it differs, while LabelComment always gets it explicitly.
    if (f != this->font()) setFont(f);
    LabelComment->setFont(f);
}

void TSpecsTreeFrame::SetListingPlace(const std::string& fileName) {
    // The listing path is read below the output directory's Specs folder; without a context the
    // output directory is empty.
    const TListingPlace place = SplitListingPath(fileName, Context ? Context->OutputDirectory() : "", "Specs");
    Component = place.component;
    Module = place.module;
    Source = place.source;
    RefreshCaptions();
}

void TSpecsTreeFrame::RefreshCaptions() { LabelDescr->SetCaption(ListingPlaceText({Component, Module, Source})); }

void TSpecsTreeFrame::LoadSourceFile(const std::string& name) {
    // The lookup uses the place as it stood before. Only then does Source become the listed name
    // for the caption, and the frame's file name becomes the path found.
    const std::string path = ListedSourcePath({Component, Module, Source}, name);
    LoadSourceText(path);
    Source = name;
    RefreshCaptions();
    SetFileName(path);
}

// The lines are joined by single line feeds with none after the last, and kept in memo_.
void TSpecsTreeFrame::ShowMemo(std::vector<std::string> lines) {
    memo_ = std::move(lines);
    std::string text;
    for (size_t i = 0; i < memo_.size(); ++i) {
        if (i) text += '\n';
        text += memo_[i];
    }
    MemoSpecs->SetText(text);
    MemoSpecs->moveCursor(QTextCursor::Start);
}

void TSpecsTreeFrame::ClearSection() {
    memo_.clear();
    shownSection_ = -1;
    MemoSpecs->Clear();
    LabelListType->SetCaption("");
    LabelComment->SetCaption("");
    if (LabelHeader) LabelHeader->SetCaption("");
}

void TSpecsTreeFrame::SelectMemoLine(int index) { MemoGotoLine(MemoSpecs, index, kMemoLineAbove); }

void TSpecsTreeFrame::MemoSpecsDblClick(TComponent*) {
    if (TMyStatusBar* bar = Bar()) bar->ClearMessage();
    const std::string selected = FromQ(MemoSpecs->textCursor().selectedText());
    if (const std::optional<int> n = ParseInteger(selected))
        WhenSourceLineIn(*n, [this, n = *n] { ShowSourceLine(n, kJumpFromDoubleClick); });
}

void TSpecsTreeFrame::BitBtnCloseClick(TComponent*) { PostCloseRequest(); }

void TSpecsTreeFrame::RichEditSourceViewSelectionChange(TComponent*) { ShowCaretLine(RichEditSourceView, FileName); }

void TSpecsTreeFrame::FrameResize() { ArrangeButtonPanel(Panel0, LabelDescr); }

// A top-level node's data is a section index, as SourceSectionTree sets it. The section's source
// is returned, or -1 when there is no node or the index is out of range.
int TSpecsTreeFrame::SourceOf(QTreeWidgetItem* node) const {
    const int d = NodeData(Ancestor(node, 0));
    return d >= 0 && d < SectionCount() ? SectionSource(d) : -1;
}

// The kind comes from the level-1 ancestor's section; with no such node or an index out of range
// it is 0.
int TSpecsTreeFrame::KindOf(QTreeWidgetItem* node) const {
    const int d = NodeData(Ancestor(node, 1));
    return d >= 0 && d < SectionCount() ? SectionKind(d) : 0;
}

bool TSpecsTreeFrame::TreeView1Changing(QTreeWidgetItem* previous, QTreeWidgetItem* node) {
    if (TMyStatusBar* bar = Bar()) bar->ClearMessage();
    const int source = SourceOf(node);
    // The source file is reloaded and the section cleared only when the new node lies under a
    // different source than the node left, or there was none. Moving between two sections of one
    // source keeps the loaded text.
    if ((!previous || SourceOf(previous) != source) && source >= 0) {
        LoadSourceFile(SourceName(source));
        ClearSection();
    }
    const int section = NodeData(Ancestor(node, 1));
    // Top-level nodes show no section. A deeper node shows the section of its level-1 ancestor,
    // and the change is always allowed.
    if (NodeLevel(node) > 0 && section >= 0 && section < SectionCount()) ShowSection(section);
    return true;
}

} // namespace pem
