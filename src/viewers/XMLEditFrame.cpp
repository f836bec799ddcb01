/*
 * Edits an XML document as rows of labels and fields laid out in columns that flow sideways under
 * one horizontal scroll bar; only the rows in view hold widgets, which are taken from and given
 * back to pools of spare labels and edits. A document and its rows are read on a worker thread
 * (ReadForEditing), handed to a new frame (CreateForSource), measured once (BuildEditorControls),
 * planned into columns (LayoutEditorRows) and bound and placed for the visible columns
 * (PlaceRows). Keys are filtered per row kind, and leaving a field stores its text into the
 * document (EditLeft), marks the page modified and, through OnElementChanged, re-reads the fields
 * and lays the rows out again. The flags Building, layingOut_, placing_ and leaving_ stop re-entry
 * while these steps run. Save writes the file; close asks before discarding and then closes the
 * window.
 */
#include "XMLEditFrame.h"

#include "DialogService.h"
#include "Forms.h"
#include "HandlerGuard.h"
#include "MyStatusBar.h"
#include "QtText.h"
#include "SharedRoutinesCommon.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMetaObject>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <future>
#include <stdexcept>

namespace pem {

// The scroll area over the rows: its horizontal bar runs over the whole
// flow of columns, and moving it re-places the rows instead of scrolling
// pixels.
class TXMLRowView : public QAbstractScrollArea {
public:
    // The columns flow sideways and fill the viewport's height, so only the horizontal bar is ever
    // needed.
    TXMLRowView(TFrameXMLEdit* frame, QWidget* parent) : QAbstractScrollArea(parent), frame_(frame) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

protected:
    // The pixel deltas are ignored: the bar's value is the new left edge of the view, and ScrollTo
    // re-places the rows for it.
    void scrollContentsBy(int, int) override {
        RunGuarded([this] { frame_->ScrollTo(horizontalScrollBar()->value()); });
    }

private:
    TFrameXMLEdit* frame_;
};

namespace {

// Caption while nothing has been stored; the first stored change switches to the longer caption
// below, and saving or closing switches back.
const char* const kCloseCaption = "Close editor page";
const char* const kCancelCaption = "Cancel editing and close editor page";

// A number typed into a field, read as the document model reads values.
double ReadFloat(const std::string& text) {
    // A throwaway node with the value set reads the text the same way the document reads values; a
    // conversion error from AsFloat or AsInteger reaches the caller, and StoreEdit catches
    // EConvertError.
    TMyXMLNode probe(0, "<v>");
    probe.Value = text;
    return probe.AsFloat();
}
int ReadInteger(const std::string& text) {
    TMyXMLNode probe(0, "<v>");
    probe.Value = text;
    return probe.AsInteger();
}

// Keeps a flag set for a scope, whatever way it ends; nested scopes leave
// it as the outer one set it.
struct FlagScope {
    bool& flag;
    bool before;
    // Restoring the earlier value, not false, keeps an outer scope's flag set: a FlagScope on
    // Building inside BindRow, run during BuildEditorControls, leaves Building true when it ends.
    explicit FlagScope(bool& f) : flag(f), before(f) { flag = true; }
    ~FlagScope() { flag = before; }
};

} // namespace

TFrameXMLEdit::TFrameXMLEdit(TComponent* owner, QWidget* parent, const std::string& name)
    : TFrame(owner, parent, name, "TFrameXMLEdit", TLayoutKind::Vertical) {
    Panel1 = new TPanel(this, this, "Panel1", TLayoutKind::Vertical);
    // Stretch 1 gives the editor panel all the height that the fixed-height bottom bar leaves.
    static_cast<QBoxLayout*>(layout())->setStretchFactor(Panel1, 1);
    ScrollBoxEditor = new TXMLRowView(this, Panel1);
    ScrollBoxEditor->setObjectName("ScrollBoxEditor");
    Panel1->layout()->addWidget(ScrollBoxEditor);
    // PanelEditor has no layout; LayOutOnce sizes it to the viewport, and rows are positioned on
    // it by hand.
    PanelEditor = new TPanel(this, ScrollBoxEditor->viewport(), "PanelEditor", TLayoutKind::None);
    // The filter sees the viewport's resizes, which relay the rows (see eventFilter).
    ScrollBoxEditor->viewport()->installEventFilter(this);

    PanelBottom = new TPanel(this, this, "PanelBottom", TLayoutKind::Horizontal);
    PanelBottom->setFixedHeight(34);
    // Takes the focus from the field being typed in, so that it is stored.
    EditForceExitDummy = new TEdit(this, PanelBottom, "EditForceExitDummy");
    // At 1x1 with click-only focus it is never reached by Tab, but the save action can still give
    // it focus.
    EditForceExitDummy->setFixedSize(1, 1);
    EditForceExitDummy->setFocusPolicy(Qt::ClickFocus);
    static_cast<QBoxLayout*>(PanelBottom->layout())->addStretch(1);
    BitBtnSave = new TBitBtn(this, PanelBottom, "BitBtnSave");
    BitBtnCancel = new TBitBtn(this, PanelBottom, "BitBtnCancel");

    ActionList1 = new TActionList(this, "ActionList1");
    ActSaveModifications = new TAction(ActionList1, "ActSaveModifications", "&Save");
    ActSaveModifications->SetShortCut("Ctrl+S");
    ActCancel = new TAction(ActionList1, "ActCancel", kCloseCaption);
    for (TAction* a : {ActSaveModifications, ActCancel}) {
        // Each page's shortcuts act only while the focus is inside that page, so Ctrl+S in one
        // page does not save another.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    BitBtnSave->SetAction(ActSaveModifications);
    BitBtnCancel->SetAction(ActCancel);
    // Run after SetAction, which may set the button's caption, so that the widest caption is
    // measured against the final text.
    HoldButtonPlaces();
    PopupMenuXMLEditor = new TMenuItem(this, this, "PopupMenuXMLEditor", "");
    PopupMenuXMLEditor->addAction(ActSaveModifications);
    PopupMenuXMLEditor->addAction(ActCancel);
    Save1 = ActSaveModifications;
    Cancel1 = ActCancel;
    // Right-clicking the editor panel opens the popup holding the same save and cancel actions.
    PanelEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(PanelEditor, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& p) { PopupMenuXMLEditor->popup(PanelEditor->mapToGlobal(p)); });

    // The templates: where rows stand against each other, their fonts and
    // their handlers.
    LabelTree = new TLabel(this, PanelEditor, "LabelTree", "+ Boolean tipus ");
    QFont bold = LabelTree->font();
    bold.setBold(true);
    LabelTree->setFont(bold);
    // These positions are read back as layout metrics by LayOutOnce: Left 8, Top 8, label-to-edit
    // offset 11-8=3, indent 24-8=16, row height 32-8=24.
    LabelTree->setGeometry(8, 8, 120, 17);
    LabelFirst = new TLabel(this, PanelEditor, "LabelFirst", "LabelFirst");
    LabelFirst->setGeometry(24, 11, 120, 17);
    LabelSecond = new TLabel(this, PanelEditor, "LabelSecond", "LabelSecond");
    LabelSecond->setGeometry(24, 35, 120, 17);
    EditFirst = new TEdit(this, PanelEditor, "EditFirst");
    EditFirst->setGeometry(150, 8, 121, 22);
    EditSecond = new TEdit(this, PanelEditor, "EditSecond");
    EditSecond->setGeometry(150, 32, 121, 22);
    EditFloat = new TEdit(this, PanelEditor, "EditFloat");
    EditFloat->setGeometry(150, 56, 121, 22);
    EditInteger = new TEdit(this, PanelEditor, "EditInteger");
    EditInteger->setGeometry(150, 80, 121, 22);
    EditParam = new TEdit(this, PanelEditor, "EditParam");
    EditParam->setGeometry(150, 104, 121, 22);
    // Every row edit copies its handlers from its kind's template in BindRow, so these assignments
    // are the handlers every bound field gets; all exit handlers end in EditLeft.
    for (TEdit* e : {EditFirst, EditSecond, EditFloat, EditInteger, EditParam}) {
        e->OnKeyPress = [this](TComponent* s, char& k) { EditFirstKeyPress(s, k); };
        e->OnEnter = [this](TComponent* s) { EditFirstEnter(s); };
    }
    EditFirst->OnExit = [this](TComponent* s) { EditFirstExit(s); };
    EditSecond->OnExit = [this](TComponent* s) { EditFirstExit(s); };
    EditFloat->OnExit = [this](TComponent* s) { EditFloatExit(s); };
    EditInteger->OnExit = [this](TComponent* s) { EditIntegerExit(s); };
    EditParam->OnExit = [this](TComponent* s) { EditParamExit(s); };
    LabelTree->OnClick = [this](TComponent* s) { LabelTreeClick(s); };
    // The templates stay hidden; they only supply positions, fonts, sizes and handlers.
    for (QWidget* t : std::initializer_list<QWidget*>{LabelTree, LabelFirst, LabelSecond, EditFirst, EditSecond,
                                                      EditFloat, EditInteger, EditParam})
        t->hide();

    ActSaveModifications->OnExecute = [this](TComponent* s) { ActSaveModificationsExecute(s); };
    ActCancel->OnExecute = [this](TComponent* s) { ActCancelExecute(s); };
}

void TFrameXMLEdit::HoldButtonPlaces() {
    // The close button's caption grows at the first edit ("Cancel editing
    // and close editor page"); in the right-aligned row a growing button
    // would push Save from under the pointer. It is as wide as its longer
    // caption from the start.
    const QString shown = BitBtnCancel->text();
    int width = 0;
    // Each caption is set in turn and the button's size hint read, then the shown caption is put
    // back, so the button never visibly changes.
    for (const char* caption : {kCloseCaption, kCancelCaption}) {
        BitBtnCancel->setText(QString::fromLatin1(caption));
        width = std::max(width, BitBtnCancel->sizeHint().width());
    }
    BitBtnCancel->setText(shown);
    BitBtnCancel->setMinimumWidth(width);
}

void TFrameXMLEdit::changeEvent(QEvent* e) {
    TFrame::changeEvent(e);
    // Another font or style gives the captions other widths.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) HoldButtonPlaces();
}

TFrameXMLEdit::~TFrameXMLEdit() {
    // The rows go with the panel; nothing may store into the document now.
    Building = true;
    // With Building set, EditLeft returns at once for any field that loses focus while the widgets
    // are destroyed, and with current_ null, CommitEdit has no field to store.
    current_ = nullptr;
}

TXMLEditSource TFrameXMLEdit::ReadForEditing(const std::string& fileName) {
    // The local loop keeps the window painting while the file is read; ExcludeUserInputEvents
    // stops the user from acting on it in the meantime.
    QEventLoop loop;
    auto work = std::async(std::launch::async, [&] {
        // However the work ends, the wait ends with it.
        struct Done {
            QEventLoop& loop;
            ~Done() {
                // The quit is queued: if the work ends between wait_for and exec, the quit waits
                // in the queue and ends exec as soon as it starts.
                QMetaObject::invokeMethod(&loop, [l = &loop] { l->quit(); }, Qt::QueuedConnection);
            }
        } done{loop};
        TXMLEditSource source;
        source.Document = TMyXMLNodeList::CreateFromFile(fileName);
        source.Rows = BuildXMLEditRows(*source.Document);
        return source;
    });
    // A loop is entered only if the work is still running; get then returns the source or rethrows
    // the worker's exception.
    if (work.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return work.get();
}

TFrameXMLEdit* TFrameXMLEdit::CreateForFile(TComponent* owner, QWidget* parent, const std::string& fileName,
                                            const std::string& name) {
    return CreateForSource(owner, parent, fileName, ReadForEditing(fileName), name);
}

TFrameXMLEdit* TFrameXMLEdit::CreateForSource(TComponent* owner, QWidget* parent, const std::string& fileName,
                                              TXMLEditSource source, const std::string& name) {
    // If setting up the frame throws (reading the file date, building the rows), the frame is
    // deleted and the exception passed on, so the caller never receives a half-built frame.
    auto* frame = new TFrameXMLEdit(owner, parent, name);
    try {
        frame->FileName = fileName;
        frame->Document = std::move(source.Document);
        frame->FileDate = FileDateTime(fileName);
        frame->BuildEditorControls(std::move(source.Rows));
    } catch (...) {
        delete frame;
        throw;
    }
    return frame;
}

// ------------------------------------------------------------ rows

void TFrameXMLEdit::BuildEditorControls() { BuildEditorControls(BuildXMLEditRows(*Document)); }

void TFrameXMLEdit::BuildEditorControls(TXMLEditRows rows) {
    FlagScope building(Building);
    Modified = 0;
    current_ = nullptr;
    // Released before rows_ is replaced and labelOf_/editOf_ resized, since the release walks the
    // old rows' widgets.
    ReleaseAll();
    rows_ = std::move(rows);
    const size_t n = rows_.Rows.size();
    labelOf_.assign(n, nullptr);
    editOf_.assign(n, nullptr);
    keptTexts_.clear();
    // Until the first sync, ShownText takes each row's text from the rows as built, not from the
    // document.
    synced_ = false;
    scrollX_ = 0;

    // The widths of labels and edits, measured once; labels repeat their
    // texts a great deal, so each text is measured once.
    const QFontMetrics fm(EditFirst->font());
    const int wWidth = fm.horizontalAdvance('W');
    const QFontMetrics plain(LabelFirst->font()), bold(LabelTree->font());
    std::unordered_map<std::string, int> plainWidths, boldWidths;
    labelWidths_.resize(n);
    editWidths_.resize(n);
    for (size_t r = 0; r < n; ++r) {
        const TXMLEditRow& row = rows_.Rows[r];
        const bool heading = row.Kind == TXMLEditKind::None;
        auto& cache = heading ? boldWidths : plainWidths;
        auto [it, fresh] = cache.try_emplace(row.Label, 0);
        if (fresh) it->second = (heading ? bold : plain).horizontalAdvance(ToQ(row.Label)) + 2;
        labelWidths_[r] = it->second;
        // A heading has no edit (width 0); a wide row gets its text length times the width of "W",
        // e.g. 10 characters at 9 pixels give 90; any other row gets the template's width; never
        // less than 8.
        editWidths_[r] =
            heading ? 0
                    : std::max(row.Wide ? static_cast<int>(row.Text.size()) * wWidth : EditFirst->width(), 8);
    }
    LayoutEditorRows();
}

// Measures one row's label afresh, for a heading whose caption has just changed.
int TFrameXMLEdit::LabelWidth(size_t r) const {
    const TXMLEditRow& row = rows_.Rows[r];
    const QFont& f = row.Kind == TXMLEditKind::None ? LabelTree->font() : LabelFirst->font();
    return QFontMetrics(f).horizontalAdvance(ToQ(row.Label)) + 2;
}

void TFrameXMLEdit::LayoutEditorRows() {
    // A field left while the rows are placed (its group collapsed under it)
    // may ask for a layout again: it follows this one.
    if (layingOut_) {
        layOutAgain_ = true;
        return;
    }
    FlagScope layingOut(layingOut_);
    do {
        layOutAgain_ = false;
        // Each pass starts from the current rows and viewport; a request made during the pass sets
        // layOutAgain_ and causes one more pass.
        LayOutOnce();
    } while (layOutAgain_);
}

void TFrameXMLEdit::LayOutOnce() {
    TXMLEditMetrics m;
    m.Left = LabelTree->x();
    m.Top = LabelTree->y();
    m.LabelToEdit = LabelFirst->y() - EditFirst->y();
    m.Indent = LabelFirst->x() - LabelTree->x();
    m.RowHeight = std::max(1, EditSecond->y() - EditFirst->y());
    QWidget* viewport = ScrollBoxEditor->viewport();
    const int clientHeight = viewport->height();
    // The plan sets every row's place, whether it shows, and the columns' spans, fitting the
    // columns into the viewport's height.
    plan_ = PlanXMLEditLayout(rows_.Rows, labelWidths_, editWidths_, m, clientHeight);
    PanelEditor->setGeometry(0, 0, std::max(viewport->width(), 1), std::max(clientHeight, 1));
    QScrollBar* bar = ScrollBoxEditor->horizontalScrollBar();
    // The bar spans the part of the plan wider than the view: a plan 3000 wide in an 800-pixel
    // viewport gives 0 to 2200.
    bar->setRange(0, std::max(0, plan_.Width - viewport->width()));
    bar->setPageStep(std::max(1, viewport->width()));
    bar->setSingleStep(std::max(1, m.RowHeight));
    // Read back after setRange, which may have pulled the value into the new range.
    scrollX_ = bar->value();
    PlaceRows();
}

void TFrameXMLEdit::SyncEditorRows() {
    // Building keeps any exit handler set off by SetText from storing into the document again.
    FlagScope building(Building);
    synced_ = true;
    // Once the document has been changed through the callback, it holds the texts, so texts kept
    // from released fields no longer apply and the fields are re-read from it.
    keptTexts_.clear();
    for (size_t r : bound_) {
        TEdit* e = editOf_[r];
        if (!e) continue;
        e->SetText(ShownText(r));
        e->setModified(false);
    }
}

void TFrameXMLEdit::ApplyReadOnlyRules(const std::string& readOnlyListText) {
    // Only rows bound to widgets are updated here; other rows take their ReadOnly mark when
    // BindRow next binds them.
    MarkReadOnlyRows(rows_, *Document, readOnlyListText);
    // The marks move no row: the rows in view only take them.
    for (size_t r : bound_)
        if (editOf_[r]) editOf_[r]->SetEnabled(!rows_.Rows[r].ReadOnly);
    PlaceRows();
}

// ------------------------------------------------------------ rows in view

std::string TFrameXMLEdit::ShownText(size_t r) const {
    // A text kept from a released field wins; then, before any sync, the row's built text;
    // afterwards the document's value, the attribute for a Param row or the node's text otherwise.
    if (auto it = keptTexts_.find(r); it != keptTexts_.end()) return it->second;
    const TXMLEditRow& row = rows_.Rows[r];
    if (!synced_) return row.Text;
    const TMyXMLNode* node = (*Document)[row.Node];
    return row.Kind == TXMLEditKind::Param ? node->GetAttribute(row.Attribute) : node->Text();
}

bool TFrameXMLEdit::Pinned(size_t r) const {
    // The field being typed in, or holding what was typed and not yet
    // stored, keeps its widget: giving it back would lose the typing.
    const TEdit* e = editOf_[r];
    // PlaceRowsOnce keeps such a row bound even when it scrolls out of view.
    return e && (e == current_ || e->hasFocus() || e->isModified());
}

void TFrameXMLEdit::BindRow(size_t r) {
    // A row already bound keeps its widgets unchanged.
    if (labelOf_[r]) return;
    const TXMLEditRow& row = rows_.Rows[r];
    const bool heading = row.Kind == TXMLEditKind::None;
    TLabel* label = nullptr;
    if (!spareLabels_.empty()) {
        label = spareLabels_.back();
        spareLabels_.pop_back();
        label->SetName(row.LabelName);
        label->SetCaption(row.Label);
    } else {
        label = new TLabel(this, PanelEditor, row.LabelName, row.Label);
    }
    label->SetTag(row.Node);
    // The row index on the widget is how RowOf finds the row from a handler's sender.
    label->setProperty("XmlRow", static_cast<int>(r));
    const QFont& font = heading ? LabelTree->font() : LabelFirst->font();
    if (label->font() != font) label->setFont(font);
    // Only group headings are clickable, with the handler copied from LabelTree; other labels get
    // an empty handler.
    label->OnClick = row.Heading == TXMLHeading::Group ? LabelTree->OnClick : TNotifyEvent();
    labelOf_[r] = label;
    if (!heading) {
        TEdit* templ = row.Kind == TXMLEditKind::Integer ? EditInteger
                       : row.Kind == TXMLEditKind::Float ? EditFloat
                       : row.Kind == TXMLEditKind::Param ? EditParam
                                                         : EditFirst;
        TEdit* edit = nullptr;
        // Building is set while text is set on the field, so that any exit handler this triggers
        // stores nothing.
        FlagScope building(Building);
        if (!spareEdits_.empty()) {
            edit = spareEdits_.back();
            spareEdits_.pop_back();
            edit->SetName(row.EditName);
            edit->SetText(ShownText(r));
        } else {
            edit = new TEdit(this, PanelEditor, row.EditName, ShownText(r));
            // Tab and Backtab go from row to row, not along the order in
            // which the pool's edits were made.
            edit->installEventFilter(this);
        }
        edit->SetTag(row.Node);
        edit->setProperty("XmlRow", static_cast<int>(r));
        if (edit->font() != templ->font()) edit->setFont(templ->font());
        edit->resize(editWidths_[r], EditFirst->height());
        edit->OnKeyPress = templ->OnKeyPress;
        edit->OnExit = templ->OnExit;
        edit->OnEnter = templ->OnEnter;
        edit->SetEnabled(!row.ReadOnly);
        // A freshly bound field counts as unchanged, so Pinned does not hold it just for the text
        // it was given.
        edit->setModified(false);
        editOf_[r] = edit;
    }
    bound_.push_back(r);
}

void TFrameXMLEdit::ReleaseRow(size_t r, bool keepText) {
    // Handlers are cleared before hiding, so a focus change caused by the hide reaches no handler;
    // XmlRow -1 makes RowOf ignore spare widgets.
    if (TLabel* l = labelOf_[r]) {
        l->hide();
        l->OnClick = nullptr;
        l->setProperty("XmlRow", -1);
        l->SetName("");
        spareLabels_.push_back(l);
        labelOf_[r] = nullptr;
    }
    if (TEdit* e = editOf_[r]) {
        // The row keeps the text its field showed.
        if (keepText && e->Text() != ShownText(r)) keptTexts_[r] = e->Text();
        e->OnExit = nullptr;
        e->OnEnter = nullptr;
        e->OnKeyPress = nullptr;
        e->hide();
        e->setProperty("XmlRow", -1);
        e->SetName("");
        spareEdits_.push_back(e);
        editOf_[r] = nullptr;
    }
}

void TFrameXMLEdit::ReleaseAll() {
    // The rows are about to be made anew: their texts go with them.
    for (size_t r : bound_) ReleaseRow(r, false);
    bound_.clear();
}

// The row must be bound: the label is used without a check, and callers test labelOf_ first.
void TFrameXMLEdit::PlaceRow(size_t r) {
    const TXMLRowPlace& p = plan_.Places[r];
    TLabel* l = labelOf_[r];
    TEdit* e = editOf_[r];
    int labelLeft = p.LabelLeft - scrollX_, editLeft = p.EditLeft - scrollX_;
    // A row far out of view that keeps its widgets (the field being typed
    // in) waits near the panel, out of sight, not at a far coordinate.
    const int w = std::max(PanelEditor->width(), 1);
    const int right = e ? editLeft + e->width() : labelLeft + labelWidths_[r];
    int shift = 0;
    // With a 800-pixel panel, a row whose right end is at -5000 moves by 4200 to end at -800; one
    // whose label starts at 5000 moves by -3400 to start at 1600.
    if (right < -w) shift = -w - right;
    else if (labelLeft > 2 * w) shift = 2 * w - labelLeft;
    labelLeft += shift;
    editLeft += shift;
    l->setGeometry(labelLeft, p.LabelTop, labelWidths_[r], LabelFirst->height());
    l->setVisible(p.Visible);
    if (e) {
        e->move(editLeft, p.EditTop);
        e->setVisible(p.Visible);
    }
}

void TFrameXMLEdit::PlaceRows() {
    // A request made while placing is answered by one more pass of the running call, not by a
    // nested one.
    if (placing_) {
        placeAgain_ = true;
        return;
    }
    FlagScope placing(placing_);
    do {
        placeAgain_ = false;
        PlaceRowsOnce();
    } while (placeAgain_);
}

void TFrameXMLEdit::PlaceRowsOnce() {
    // The columns the panel shows, found by their left ends.
    const int viewLeft = scrollX_, viewRight = scrollX_ + std::max(PanelEditor->width(), 1);
    const auto& spans = plan_.Spans;
    // The spans must be in order of position along the flow for partition_point: first is the
    // first column ending at or after the view's left edge, last the first column starting after
    // its right edge.
    auto first = std::partition_point(spans.begin(), spans.end(),
                                      [&](const TXMLEditColumn& c) { return c.Right < viewLeft; });
    auto last = std::partition_point(first, spans.end(),
                                     [&](const TXMLEditColumn& c) { return c.Left <= viewRight; });
    size_t from = 0, to = 0;
    if (first != last) {
        from = static_cast<size_t>(first->FirstRow);
        // Columns 0-300, 310-620, 630-940 and 950-1200 seen through a view 0-800 give the rows
        // from column 0's first row up to column 2's end row, exclusive.
        to = static_cast<size_t>((last - 1)->EndRow);
    }
    auto inView = [&](size_t r) { return r >= from && r < to && plan_.Places[r].Visible; };

    // Updates are held off so that the panel repaints once rather than once per widget moved.
    PanelEditor->setUpdatesEnabled(false);
    std::vector<size_t> kept;
    kept.reserve(bound_.size());
    // Rows are released before new ones are bound, so that the freed widgets are reused for the
    // rows coming into view.
    for (size_t r : bound_) {
        if (inView(r) || Pinned(r)) kept.push_back(r);
        else ReleaseRow(r);
    }
    bound_ = std::move(kept);
    for (size_t r = from; r < to; ++r)
        if (plan_.Places[r].Visible) BindRow(r);
    // Placing may hide the field that has the focus, and leaving it may
    // come back here: walk a copy.
    const std::vector<size_t> placed = bound_;
    for (size_t r : placed)
        if (labelOf_[r]) PlaceRow(r);
    PanelEditor->setUpdatesEnabled(true);
}

void TFrameXMLEdit::ScrollTo(int x) {
    scrollX_ = x;
    // During a layout, LayOutOnce reads the bar's value itself and places the rows, so they are
    // not placed here as well.
    if (!layingOut_) PlaceRows();
}

void TFrameXMLEdit::ScrollRowIntoView(size_t r) {
    const TXMLRowPlace& p = plan_.Places[r];
    if (!p.Visible) return;
    const int left = p.LabelLeft;
    const int right = rows_.Rows[r].Kind == TXMLEditKind::None ? p.LabelLeft + labelWidths_[r]
                                                                : p.EditLeft + editWidths_[r];
    const int width = std::max(PanelEditor->width(), 1);
    int x = scrollX_;
    // With an 800-wide view at 0 and a row ending at 1000, x becomes 1000-800+8=208, keeping the
    // template's margin on the right; a left end before x wins and leaves the same margin on the
    // left.
    if (right > x + width) x = right - width + LabelTree->x();
    if (left < x) x = left - LabelTree->x();
    QScrollBar* bar = ScrollBoxEditor->horizontalScrollBar();
    x = std::clamp(x, bar->minimum(), bar->maximum());
    if (x != bar->value()) bar->setValue(x); // re-places the rows
    else PlaceRows();
}

TLabel* TFrameXMLEdit::RowLabel(size_t row) {
    // A row index past the rows throws; a row that is planned but not shown is still bound and
    // placed, hidden, so the caller gets a widget.
    if (row >= rows_.Rows.size()) throw std::out_of_range("no row " + std::to_string(row));
    ScrollRowIntoView(row);
    if (!labelOf_[row]) {
        BindRow(row);
        PlaceRow(row);
    }
    return labelOf_[row];
}

TEdit* TFrameXMLEdit::RowEdit(size_t row) {
    // Null for a heading row, which has no edit.
    RowLabel(row);
    return editOf_[row];
}

int TFrameXMLEdit::RowOf(const TComponent* c) const {
    // -1 for a null component, one without an object, a widget without the XmlRow property, a
    // spare widget (-1), or an index past the current rows.
    if (!c || !c->Object()) return -1;
    const QVariant v = c->Object()->property("XmlRow");
    if (!v.isValid()) return -1;
    const int r = v.toInt();
    return r >= 0 && static_cast<size_t>(r) < rows_.Rows.size() ? r : -1;
}

// ------------------------------------------------------------ keys

void TFrameXMLEdit::EditFirstKeyPress(TComponent* sender, char& key) {
    auto* edit = dynamic_cast<TEdit*>(sender);
    const int r = RowOf(sender);
    if (!edit || r < 0) return;
    // The field being typed in becomes current_, and Pinned then holds it bound.
    current_ = edit;
    const TXMLEditKind kind = rows_.Rows[static_cast<size_t>(r)].Kind;
    const auto c = static_cast<unsigned char>(key);
    if (c == '\r') {
        key = 0;
        MoveToNextField(edit);
        return;
    }
    if (c == 27) {
        key = 0;
        // Escape clears a Float to "0.0", an Integer to "0" and a text field to ""; a Param field
        // is left as it is.
        const char* cleared = kind == TXMLEditKind::Float ? "0.0" : kind == TXMLEditKind::Integer ? "0" : "";
        // The cleared field counts as changed, so that leaving it stores
        // the change and the page knows it has one.
        if (kind != TXMLEditKind::Param && edit->Text() != cleared) {
            edit->SetText(cleared);
            edit->setModified(true);
        }
        return;
    }
    // Other control characters pass through unfiltered.
    if (c < 32 || c == 127) return;
    bool accepted = true;
    switch (kind) {
    // An Integer field takes digits only, with no sign.
    case TXMLEditKind::Integer: accepted = c >= '0' && c <= '9'; break;
    case TXMLEditKind::Float:
        accepted = (c >= '0' && c <= '9') ||
                   (c == '.' && (edit->Text().find('.') == std::string::npos || edit->selectedText().contains('.')));
        break;
    // Text and Param fields refuse "<" and ">"; a refused key beeps and is cleared.
    default: accepted = c != '<' && c != '>'; break;
    }
    if (!accepted) {
        Dialogs().Beep();
        key = 0;
    }
}

// The next field is the next row's edit that shows and may be changed,
// scrolled into view; after the last one the save button.
void TFrameXMLEdit::MoveToNextField(TEdit* from) {
    // The field is stored before the focus moves; a field whose row is not found (r < 0) skips the
    // search and goes to the save button.
    EditLeft(from);
    const int r = RowOf(from);
    for (size_t next = static_cast<size_t>(r) + 1; r >= 0 && next < rows_.Rows.size(); ++next) {
        const TXMLEditRow& row = rows_.Rows[next];
        if (row.Kind != TXMLEditKind::None && plan_.Places[next].Visible && !row.ReadOnly) {
            FocusRow(next);
            return;
        }
    }
    current_ = nullptr;
    BitBtnSave->setFocus(Qt::TabFocusReason);
}

// The previous row's field; before the first one, the control before the
// rows in the window's tab order.
void TFrameXMLEdit::MoveToPreviousField(TEdit* from) {
    EditLeft(from);
    const int r = RowOf(from);
    for (int prev = r - 1; prev >= 0; --prev) {
        const TXMLEditRow& row = rows_.Rows[static_cast<size_t>(prev)];
        if (row.Kind != TXMLEditKind::None && plan_.Places[static_cast<size_t>(prev)].Visible && !row.ReadOnly) {
            FocusRow(static_cast<size_t>(prev));
            return;
        }
    }
    // The backward walk skips every widget on the editor panel and stops once it comes round to
    // the starting field; if no control qualifies, the focus stays where it is.
    for (QWidget* w = from->previousInFocusChain(); w && w != from; w = w->previousInFocusChain()) {
        if (PanelEditor->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            current_ = nullptr;
            w->setFocus(Qt::BacktabFocusReason);
            return;
        }
    }
}

void TFrameXMLEdit::FocusRow(size_t row) {
    ScrollRowIntoView(row);
    TEdit* e = RowEdit(row);
    // current_ is set before the focus arrives, so the new field is pinned during the focus
    // change.
    current_ = e;
    e->setFocus(Qt::TabFocusReason);
}

// ------------------------------------------------------------ leaving a field

void TFrameXMLEdit::EditFirstEnter(TComponent* sender) {
    // Only bound row fields count: the templates and spare widgets have no valid row.
    if (auto* e = dynamic_cast<TEdit*>(sender); e && RowOf(e) >= 0) current_ = e;
}

void TFrameXMLEdit::EditFirstExit(TComponent* sender) { EditLeft(sender); }
void TFrameXMLEdit::EditFloatExit(TComponent* sender) { EditLeft(sender); }
void TFrameXMLEdit::EditIntegerExit(TComponent* sender) { EditLeft(sender); }
void TFrameXMLEdit::EditParamExit(TComponent* sender) { EditLeft(sender); }

void TFrameXMLEdit::CommitEdit() {
    // Stores the field last typed in, if any, through the same path as leaving it.
    if (current_) EditLeft(current_);
}

bool TFrameXMLEdit::StoreEdit(TEdit* edit, int r) {
    const TXMLEditRow& row = rows_.Rows[static_cast<size_t>(r)];
    TMyXMLNode* node = (*Document)[row.Node];
    const std::string text = edit->Text();
    // Text rows store the text exactly as typed; numbers and attributes are trimmed of control
    // characters and blanks first.
    const std::string trimmed = TrimCharSet(text, csControlAndBlank);
    try {
        switch (row.Kind) {
        case TXMLEditKind::Text: Document->SetNodeValue(row.Node, text); break;
        case TXMLEditKind::Float: Document->SetNodeValue(row.Node, StoredFloatText(ReadFloat(trimmed))); break;
        case TXMLEditKind::Integer: Document->SetNodeValue(row.Node, std::to_string(ReadInteger(trimmed))); break;
        case TXMLEditKind::Param: node->SetAttribute(row.Attribute, trimmed); break;
        case TXMLEditKind::None: break;
        }
    } catch (const EConvertError& e) {
        // An emptied or mistyped number: the document keeps its value, and
        // so does the field.
        FlagScope building(Building);
        // The field shows the node's text again and counts as unchanged, so the faulty text is not
        // stored a second time.
        edit->SetText(node->Text());
        edit->setModified(false);
        if (StatusBar) StatusBar->ShowWarning(e.what());
        return false;
    }
    return true;
}

void TFrameXMLEdit::EditLeft(TComponent* sender) {
    // leaving_ stops nested stores set off by focus changes during a store or by the callback
    // below.
    if (Building || leaving_ || !Document) return;
    auto* edit = dynamic_cast<TEdit*>(sender);
    const int r = RowOf(sender);
    // The sender must be the row's current field; a widget whose row has since been released or
    // rebound is ignored.
    if (!edit || r < 0 || editOf_[static_cast<size_t>(r)] != edit) return;
    FlagScope leaving(leaving_);
    // Read before StoreEdit, which on failure resets the flag.
    const bool changed = edit->isModified();
    if (!StoreEdit(edit, r)) return;
    edit->setModified(false);
    if (changed) {
        // The first stored change switches the close button to its cancel caption; later changes
        // leave it.
        if (Modified == 0) ActCancel->SetCaption(kCancelCaption);
        Modified = 1;
    }
    if (OnElementChanged && changed) {
        OnElementChanged(this, *Document);
        SyncEditorRows();
        // The callback may change other nodes of the document, so the bound fields are re-read
        // from it and the rows laid out again.
        LayoutEditorRows();
    }
}

// ------------------------------------------------------------ headings

void TFrameXMLEdit::LabelTreeClick(TComponent* sender) {
    const int r = RowOf(sender);
    if (r < 0) return;
    TXMLEditRow& row = rows_.Rows[static_cast<size_t>(r)];
    if (row.Kind != TXMLEditKind::None) return;
    // Only heading rows respond; their caption is toggled and the layout redone, which may show or
    // hide the rows under them.
    row.Label = ToggledHeading(row.Label);
    labelWidths_[static_cast<size_t>(r)] = LabelWidth(static_cast<size_t>(r));
    if (TLabel* l = labelOf_[static_cast<size_t>(r)]) l->SetCaption(row.Label);
    LayoutEditorRows();
}

void TFrameXMLEdit::PanelEditorResize() { LayoutEditorRows(); }

bool TFrameXMLEdit::eventFilter(QObject* watched, QEvent* e) {
    // A viewport resize relays the rows, except while the rows are being built.
    if (watched == ScrollBoxEditor->viewport() && e->type() == QEvent::Resize && !Building)
        RunGuarded([this] { PanelEditorResize(); });
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        auto* edit = dynamic_cast<TEdit*>(TComponent::Of(watched));
        if (tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && edit && RowOf(edit) >= 0) {
            // Shift+Tab may arrive as Backtab or as Tab with Shift held; both move backward.
            const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
            RunGuarded([&] {
                if (back) MoveToPreviousField(edit);
                else MoveToNextField(edit);
            });
            // The key is consumed, so the window's own tab order never moves the focus out of the
            // row fields.
            return true;
        }
    }
    return TFrame::eventFilter(watched, e);
}

// ------------------------------------------------------------ save and close

void TFrameXMLEdit::ActSaveModificationsExecute(TComponent*) {
    CommitEdit();
    // Moving the focus to the dummy field makes the field being edited lose it.
    EditForceExitDummy->setFocus();
    if (Modified) {
        // Only a modified page is written; the caption and the flag are reset either way.
        Document->SaveToFile(FileName);
        // The file now holds what the page shows: reopening it is no change.
        FileDate = FileDateTime(FileName);
        if (OnSaved) OnSaved(this);
    }
    ActCancel->SetCaption(kCloseCaption);
    Modified = 0;
}

void TFrameXMLEdit::ActCancelExecute(TComponent*) {
    CommitEdit();
    // The pending field is stored first, so typing not yet left counts as a change; answering No
    // keeps the page open.
    if (Modified && Dialogs().MessageDlg(FileName + " has been changed,\r\nDo you want to discard the changes ?",
                                         TMsgDlgType::mtInformation, mbYesNo) == mrNo)
        return;
    Modified = 0;
    ActCancel->SetCaption(kCloseCaption);
    // The main window's close request closes the active result tab, this
    // one, once this click is over.
    QWidget* w = window();
    // The close goes to the frame's own window when that is a form, otherwise to the main form;
    // queued, it runs after this click's handling returns.
    if (!dynamic_cast<TForm*>(w) && Application().MainForm()) w = Application().MainForm();
    QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
}

} // namespace pem
