/*
 * Wraps Qt widgets as form controls that are also TControl objects, each built with an owner, a
 * name and a class name. Most constructors join the new widget to the parent's layout when the
 * parent has one, and container controls may first create a box layout of their own. Qt signals
 * and overridden event handlers become named events such as OnClick, OnChange, OnEnter and OnExit,
 * fired through FireEvent with the control as sender. The text controls convert between string
 * lists and the Qt document, where each line is stored followed by a line break. Tab sheets and
 * their page control share a page list and clear each other's pointers when either one goes away.
 */
#include "Controls.h"

#include "Actions.h"
#include "HandlerGuard.h"
#include "QtText.h"

#include <QApplication>
#include <QBoxLayout>
#include <algorithm>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QValidator>

namespace pem {

namespace {
// Each line followed by a line break: the last, empty block of the document
// then stands for "no more lines", so a last line that is empty survives.
std::string LinesToDocumentText(const TStringList& lines) {
    // Example: lines "a" and "" give "a\n\n", which the document holds as blocks "a", "", and "".
    // Lines() drops only the last of these and returns "a" and "". An empty list gives "", a
    // single empty block that reads back as no lines.
    std::string t;
    for (const auto& it : lines) {
        t += it.s;
        t += '\n';
    }
    return t;
}

void Fire(const TNotifyEvent& ev, TComponent* sender) { FireEvent(ev, sender); }

// Drops control characters from what the user types or pastes.
class ControlCharFilter : public QValidator {
public:
    using QValidator::QValidator;
    // Rebuilds the text without control characters and moves the cursor back by the number removed
    // before it. For example, "a\tb" with pos 3 becomes "ab" with pos 2. It always returns
    // Acceptable, so input is stripped but never refused.
    State validate(QString& input, int& pos) const override {
        QString kept;
        int beforeCursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            if (input[i].category() == QChar::Other_Control) {
                if (i < pos) ++beforeCursor;
                continue;
            }
            kept += input[i];
        }
        // The string and cursor are assigned only when something was dropped, so unchanged input
        // keeps its cursor exactly.
        if (kept.size() != input.size()) {
            input = kept;
            pos -= beforeCursor;
        }
        return Acceptable;
    }
};
} // namespace

// Does nothing for a null parent or a parent without a layout. The widget then has only its Qt
// parent and is placed in no layout.
void AddToParentLayout(QWidget* parent, QWidget* w) {
    if (!parent) return;
    if (QLayout* l = parent->layout()) l->addWidget(w);
}

// Passing w to the layout constructor installs the layout on w. With None, w gets no layout, so
// AddToParentLayout places no child of w.
void SetContainerLayout(QWidget* w, TLayoutKind kind) {
    if (kind == TLayoutKind::None) return;
    auto* l = new QBoxLayout(kind == TLayoutKind::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, w);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);
}

// ---- containers

TPanel::TPanel(TComponent* owner, QWidget* parent, const std::string& name, TLayoutKind layout,
               const char* className)
    : QFrame(parent), TControl(this, owner, name, className) {
    SetContainerLayout(this, layout);
    AddToParentLayout(parent, this);
}

// The base handler runs first, then OnMouseDown fires for any button pressed on the panel's own
// area.
void TPanel::mousePressEvent(QMouseEvent* e) {
    QFrame::mousePressEvent(e);
    Fire(OnMouseDown, this);
}

TFrame::TFrame(TComponent* owner, QWidget* parent, const std::string& name, const char* className,
               TLayoutKind layout)
    : QFrame(parent), TControl(this, owner, name, className) {
    SetContainerLayout(this, layout);
    AddToParentLayout(parent, this);
}

TGroupBox::TGroupBox(TComponent* owner, QWidget* parent, const std::string& name, const std::string& caption,
                     TLayoutKind layout, const char* className)
    : QGroupBox(ToQ(caption), parent), TControl(this, owner, name, className) {
    SetContainerLayout(this, layout);
    AddToParentLayout(parent, this);
}
std::string TGroupBox::Caption() const { return FromQ(title()); }
void TGroupBox::SetCaption(const std::string& c) { setTitle(ToQ(c)); }
void TGroupBox::mousePressEvent(QMouseEvent* e) {
    QGroupBox::mousePressEvent(e);
    Fire(OnMouseDown, this);
}

// ---- label and edits

TLabel::TLabel(TComponent* owner, QWidget* parent, const std::string& name, const std::string& caption)
    : QLabel(ToQ(caption), parent), TControl(this, owner, name, "TLabel") {
    AddToParentLayout(parent, this);
}
std::string TLabel::Caption() const { return FromQ(text()); }
void TLabel::SetCaption(const std::string& c) { setText(ToQ(c)); }
// A label fires OnClick on the press itself, not on the release.
void TLabel::mousePressEvent(QMouseEvent* e) {
    QLabel::mousePressEvent(e);
    Fire(OnClick, this);
}

TEdit::TEdit(TComponent* owner, QWidget* parent, const std::string& name, const std::string& text,
             const char* className)
    : QLineEdit(ToQ(text), parent), TControl(this, owner, name, className) {
    AddToParentLayout(parent, this);
    // textChanged is emitted for SetText as well as for typing, so OnChange runs in both cases.
    QObject::connect(this, &QLineEdit::textChanged, this, [this](const QString&) { Fire(OnChange, this); });
    // The filter is a Qt child of the edit and is kept in a member, so SetStripControlChars can
    // remove it and install it again without creating a new one.
    controlFilter_ = new ControlCharFilter(this);
    setValidator(controlFilter_);
}
void TEdit::SetStripControlChars(bool on) { setValidator(on ? controlFilter_ : nullptr); }
std::string TEdit::Text() const { return FromQ(text()); }
void TEdit::SetText(const std::string& t) { setText(ToQ(t)); }
void TEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    Fire(OnExit, this);
}
void TEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    Fire(OnEnter, this);
}
// Return and Enter map to '\r', Escape to 27 and Backspace to 8. Any other key uses the first byte
// of its converted text. Keys without text, such as arrows, give 0 and never reach the handler.
void TEdit::keyPressEvent(QKeyEvent* e) {
    if (OnKeyPress) {
        char key = 0;
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) key = '\r';
        else if (e->key() == Qt::Key_Escape) key = 27;
        else if (e->key() == Qt::Key_Backspace) key = 8;
        else if (!e->text().isEmpty()) {
            std::string s = FromQ(e->text());
            if (!s.empty()) key = s[0];
        }
        if (key != 0) {
            char original = key;
            // The handler gets key by reference. Setting it to 0 swallows the key, setting another
            // character inserts that character instead, and leaving it unchanged lets the normal
            // key handling run.
            RunGuarded([&] { OnKeyPress(this, key); });
            if (key == 0) return; // swallowed
            if (key != original) {
                // QLineEdit::insert replaces any selected text with the substituted character.
                insert(ToQ(std::string(1, key)));
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(e);
}

TMemo::TMemo(TComponent* owner, QWidget* parent, const std::string& name, const char* className)
    : QPlainTextEdit(parent), TControl(this, owner, name, className) {
    AddToParentLayout(parent, this);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // quiet_ is set only inside ApplyWaitingLines, so only the loading of held-back lines runs
        // without OnChange.
        if (!quiet_) Fire(OnChange, this);
    });
}
// Lines given to SetLinesQuietly while hidden wait in waiting_ until the first show or the first
// read. Moving the list out first empties waiting_, so a nested call finds nothing to do. The
// const_cast is needed because const readers such as Lines() must load the text into the widget.
void TMemo::ApplyWaitingLines() const {
    if (!waiting_) return;
    const std::unique_ptr<TStringList> lines = std::move(waiting_);
    auto* self = const_cast<TMemo*>(this);
    quiet_ = true;
    self->setPlainText(ToQ(LinesToDocumentText(*lines)));
    quiet_ = false;
}
void TMemo::SetLinesQuietly(TStringList lines) {
    // Any earlier waiting list is replaced, so only the latest one is ever loaded.
    waiting_ = std::make_unique<TStringList>(std::move(lines));
    if (isVisible()) ApplyWaitingLines();
}
// Loading before the base showEvent lets the first paint show the lines.
void TMemo::showEvent(QShowEvent* e) {
    ApplyWaitingLines();
    QPlainTextEdit::showEvent(e);
}
void TMemo::Clear() {
    // Dropping the waiting list keeps held-back lines from reappearing on the next show.
    waiting_.reset();
    clear();
}
TStringList TMemo::Lines() const {
    ApplyWaitingLines();
    TStringList l;
    const QTextDocument* d = document();
    // Example: text typed as "a\nb" gives blocks "a" and "b", and nothing is dropped. An empty
    // memo gives one empty block, which is dropped, leaving zero lines.
    for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) l.Add(FromQ(b.text()));
    // An empty memo has one empty block; a text ending in a line break has a
    // trailing empty block: neither is a line.
    if (l.Count() > 0 && l[l.Count() - 1].empty()) l.Delete(l.Count() - 1);
    return l;
}
void TMemo::SetLines(const TStringList& lines) {
    // Discarding the waiting list keeps older quiet lines from overwriting these on a later show.
    // This path fires OnChange, because quiet_ is false.
    waiting_.reset();
    setPlainText(ToQ(LinesToDocumentText(lines)));
}
// Counting through Lines() skips the trailing empty block. Line(i), however, reads blocks
// directly, and an index past the last block yields an invalid block with empty text.
int TMemo::LineCount() const { return Lines().Count(); }
std::string TMemo::Line(int i) const {
    ApplyWaitingLines();
    return FromQ(document()->findBlockByNumber(i).text());
}
void TMemo::AddLine(const std::string& s) {
    ApplyWaitingLines();
    // The document holds every line followed by a line break (see
    // LinesToDocumentText); text typed without a final break gets one first.
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    const QString all = document()->toPlainText();
    // Examples: an empty document gets "b\n", "a\n" becomes "a\nb\n", and "a" typed without a
    // final break also becomes "a\nb\n". The insert fires OnChange.
    QString add = ToQ(s) + '\n';
    if (!all.isEmpty() && !all.endsWith('\n')) add.prepend('\n');
    c.insertText(add);
}
std::string TMemo::Text() const {
    TStringList l = Lines();
    // Lines are joined with "\r\n" as the line break, whatever the document uses.
    l.LineBreak = "\r\n";
    return l.Text();
}
void TMemo::SetText(const std::string& t) {
    TStringList l;
    // The string is parsed into lines and then goes through SetLines, so every line gets its
    // trailing break in the document.
    l.SetText(t);
    SetLines(l);
}
bool TMemo::Modified() const {
    // Pending lines are loaded first. Otherwise a later load would replace the document after the
    // flag had been read or set here, and the result would not hold.
    ApplyWaitingLines();
    return document()->isModified();
}
void TMemo::SetModified(bool m) {
    ApplyWaitingLines();
    document()->setModified(m);
}
void TMemo::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    Fire(OnExit, this);
}
void TMemo::mouseDoubleClickEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseDoubleClickEvent(e);
    Fire(OnDblClick, this);
}

TRichEdit::TRichEdit(TComponent* owner, QWidget* parent, const std::string& name)
    : QTextEdit(parent), TControl(this, owner, name, "TRichEdit") {
    AddToParentLayout(parent, this);
    // Pasted or dropped rich text is inserted as plain text, so Lines() reads what the user sees.
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    QObject::connect(this, &QTextEdit::textChanged, this, [this] { Fire(OnChange, this); });
    QObject::connect(this, &QTextEdit::selectionChanged, this, [this] { Fire(OnSelectionChange, this); });
}
TStringList TRichEdit::Lines() const {
    TStringList l;
    // Follows the same rule as TMemo::Lines: a trailing empty block is not a line. There is no
    // waiting list here.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) l.Add(FromQ(b.text()));
    if (l.Count() > 0 && l[l.Count() - 1].empty()) l.Delete(l.Count() - 1);
    return l;
}
void TRichEdit::SetLines(const TStringList& lines) { setPlainText(ToQ(LinesToDocumentText(lines))); }
std::string TRichEdit::Text() const {
    TStringList l = Lines();
    l.LineBreak = "\r\n";
    return l.Text();
}
void TRichEdit::SetText(const std::string& t) {
    TStringList l;
    l.SetText(t);
    SetLines(l);
}

// ---- check and radio

TCheckBox::TCheckBox(TComponent* owner, QWidget* parent, const std::string& name, const std::string& caption)
    : QCheckBox(ToQ(caption), parent), TControl(this, owner, name, "TCheckBox") {
    AddToParentLayout(parent, this);
    // The clicked signal comes from user clicks and not from setChecked, so SetChecked fires
    // OnClick itself, and only when the state actually changes.
    QObject::connect(this, &QCheckBox::clicked, this, [this](bool) { Fire(OnClick, this); });
}
void TCheckBox::SetChecked(bool c) {
    if (c == isChecked()) return;
    setChecked(c);
    Fire(OnClick, this);
}
std::string TCheckBox::Caption() const { return FromQ(text()); }
void TCheckBox::SetCaption(const std::string& c) { setText(ToQ(c)); }

TRadioButton::TRadioButton(TComponent* owner, QWidget* parent, const std::string& name, const std::string& caption)
    : QRadioButton(ToQ(caption), parent), TControl(this, owner, name, "TRadioButton") {
    AddToParentLayout(parent, this);
    // Only a button that becomes checked clicks: a click on the button
    // already checked changes nothing and runs nothing.
    QObject::connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Fire(OnClick, this);
    });
}
// Unchecking fires no OnClick, because the toggled lambda ignores false. Checking fires it once
// through toggled.
void TRadioButton::SetChecked(bool c) {
    if (c == isChecked()) return;
    if (!c) {
        // Auto-exclusive buttons refuse to be unchecked directly.
        bool ex = autoExclusive();
        // Exclusivity is switched off only for the setChecked(false) call and then restored. This
        // can leave the group with no button checked.
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(ex);
        return;
    }
    setChecked(true); // toggled: OnClick
}
std::string TRadioButton::Caption() const { return FromQ(text()); }
void TRadioButton::SetCaption(const std::string& c) { setText(ToQ(c)); }

TRadioGroup::TRadioGroup(TComponent* owner, QWidget* parent, const std::string& name, const std::string& caption)
    : QGroupBox(ToQ(caption), parent), TControl(this, owner, name, "TRadioGroup") {
    SetContainerLayout(this, TLayoutKind::Vertical);
    AddToParentLayout(parent, this);
}
void TRadioGroup::SetItems(const TStringList& items) {
    // All buttons are recreated, so pointers returned earlier by Button() no longer point to live
    // buttons, and no item is checked afterwards.
    items_ = items;
    Rebuild();
}
void TRadioGroup::SetColumns(int c) {
    // Values below 1 are clamped, so 0 or -3 both store 1.
    columns_ = c < 1 ? 1 : c;
}
void TRadioGroup::Rebuild() {
    // Deleting a widget also removes it from the layout it was in.
    for (QRadioButton* b : buttons_) delete b;
    buttons_.clear();
    for (int i = 0; i < items_.Count(); ++i) {
        auto* b = new QRadioButton(ToQ(items_[i]), this);
        layout()->addWidget(b);
        QObject::connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // updating_ silences the per-button toggles made by SetItemIndex, which then fires
            // OnClick only once at the end.
            if (on && !updating_) Fire(OnClick, this);
        });
        buttons_.push_back(b);
    }
}
int TRadioGroup::ItemIndex() const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return static_cast<int>(i);
    // Returns -1 when no button is checked, which includes an empty group.
    return -1;
}
void TRadioGroup::SetItemIndex(int i) {
    // Example with three buttons and i = 1: buttons 0 and 2 are unchecked and button 1 is checked.
    // An out-of-range i, such as -1, unchecks them all and still fires OnClick once. Equal
    // indexes, including -1 when none is checked, return early.
    if (i == ItemIndex()) return;
    updating_ = true;
    for (size_t k = 0; k < buttons_.size(); ++k) {
        // Exclusivity is off while each button is set, so setChecked(false) takes effect.
        buttons_[k]->setAutoExclusive(false);
        buttons_[k]->setChecked(static_cast<int>(k) == i);
        buttons_[k]->setAutoExclusive(true);
    }
    updating_ = false;
    Fire(OnClick, this);
}
QRadioButton* TRadioGroup::Button(int i) const {
    // Out-of-range indexes give nullptr instead of touching the vector.
    return i >= 0 && i < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(i)] : nullptr;
}
std::string TRadioGroup::Caption() const { return FromQ(title()); }
void TRadioGroup::SetCaption(const std::string& c) { setTitle(ToQ(c)); }

// ---- lists

TComboBox::TComboBox(TComponent* owner, QWidget* parent, const std::string& name, const char* className)
    : QComboBox(parent), TControl(this, owner, name, className) {
    AddToParentLayout(parent, this);
    setEditable(true);
    // The user can type free text, but pressing Enter does not add it to the item list.
    setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(this, &QComboBox::currentTextChanged, this, [this](const QString&) { Fire(OnChange, this); });
}
TStringList TComboBox::Items() const {
    TStringList l;
    for (int i = 0; i < count(); ++i) l.Add(FromQ(itemText(i)));
    return l;
}
void TComboBox::SetItems(const TStringList& items) {
    QString keep = currentText();
    // With signals blocked, clearing and refilling fire no OnChange, not even for restoring the
    // typed text. An editable box keeps its typed text, and a non-editable one ends with nothing
    // selected.
    blockSignals(true);
    clear();
    for (const auto& it : items) addItem(ToQ(it.s));
    if (isEditable()) setEditText(keep);
    else setCurrentIndex(-1);
    blockSignals(false);
}
void TComboBox::AddItem(const std::string& s) { addItem(ToQ(s)); }
void TComboBox::SetItemIndex(int i) { setCurrentIndex(i); }
std::string TComboBox::Text() const { return FromQ(currentText()); }
void TComboBox::SetText(const std::string& t) {
    if (isEditable()) {
        setEditText(ToQ(t));
    } else {
        // findText gives -1 for text not in the list, which clears the selection.
        setCurrentIndex(findText(ToQ(t)));
    }
}

TStringGrid::TStringGrid(TComponent* owner, QWidget* parent, const std::string& name)
    : QTableWidget(parent), TControl(this, owner, name, "TStringGrid") {
    AddToParentLayout(parent, this);
    // cellChanged is also emitted for text set through SetCell, not only for user edits.
    QObject::connect(this, &QTableWidget::cellChanged, this, [this](int, int) { Fire(OnSetEditText, this); });
    // The cell editor is a child of the grid: moving into it is no exit.
    auto inGrid = [this](const QWidget* w) { return w && (w == this || isAncestorOf(w)); };
    // The connection to qApp uses the grid as context, so it ends when the grid is destroyed.
    // Moving focus between the grid and its own cell editor leaves was and is both true, and
    // nothing fires.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this, inGrid](QWidget* old, QWidget* now) {
        const bool was = inGrid(old), is = inGrid(now);
        if (was && !is) Fire(OnExit, this);
        else if (!was && is) Fire(OnEnter, this);
    });
}
void TStringGrid::EndEdit() {
    QWidget* editor = indexWidget(currentIndex());
    // Without an open editor at the current cell, or outside EditingState, nothing happens.
    // Otherwise the editor's text is committed to the item before the editor closes, so it is
    // kept.
    if (!editor || state() != QAbstractItemView::EditingState) return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}
std::string TStringGrid::Cell(int col, int row) const {
    // Arguments are column first, unlike Qt's row-first item(). A cell with no item reads as "".
    const QTableWidgetItem* it = item(row, col);
    return it ? FromQ(it->text()) : std::string();
}
void TStringGrid::SetCell(int col, int row, const std::string& s) {
    // The grid only grows. For example, SetCell(3, 5) on a 2x2 grid makes it 6 rows by 4 columns.
    if (row >= rowCount()) setRowCount(row + 1);
    if (col >= columnCount()) setColumnCount(col + 1);
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, col, it);
    }
    it->setText(ToQ(s));
}

// ---- buttons

TButton::TButton(TComponent* owner, QWidget* parent, const std::string& name, const std::string& caption,
                 const char* className)
    : QPushButton(ToQ(caption), parent), TControl(this, owner, name, className) {
    AddToParentLayout(parent, this);
    QObject::connect(this, &QPushButton::clicked, this, [this](bool) {
        // With an action set, a click runs the action's Execute and OnClick does not fire.
        if (action_) action_->Execute();
        else Fire(OnClick, this);
    });
}
std::string TButton::Caption() const { return FromQ(text()); }
void TButton::SetCaption(const std::string& c) { setText(ToQ(c)); }
void TButton::SetAction(TAction* action) {
    action_ = action;
    // A null action makes clicks fire OnClick again. Otherwise the button copies the action's
    // state now and again on each changed signal.
    if (!action_) return;
    SyncFromAction();
    QObject::connect(action_, &QAction::changed, this, [this] { SyncFromAction(); });
}
void TButton::SyncFromAction() {
    setText(action_->text());
    setEnabled(action_->isEnabled());
    setVisible(action_->isVisible());
    setToolTip(action_->toolTip());
    // The icon is replaced only when the action has one, so the button otherwise keeps its own
    // icon.
    if (!action_->icon().isNull()) setIcon(action_->icon());
}

TBitBtn::TBitBtn(TComponent* owner, QWidget* parent, const std::string& name, const std::string& caption,
                 const char* className)
    : TButton(owner, parent, name, caption, className) {}

TSpeedButton::TSpeedButton(TComponent* owner, QWidget* parent, const std::string& name, const std::string& caption)
    : QToolButton(parent), TControl(this, owner, name, "TSpeedButton") {
    setText(ToQ(caption));
    AddToParentLayout(parent, this);
    QObject::connect(this, &QToolButton::clicked, this, [this](bool) { Fire(OnClick, this); });
}

// ---- pages

TTabSheet::TTabSheet(TComponent* owner, TPageControl* pageControl, const std::string& name,
                     const std::string& caption, TLayoutKind layout)
    : QWidget(pageControl), TControl(this, owner, name, "TTabSheet"), pageControl_(pageControl) {
    SetContainerLayout(this, layout);
    // The sheet joins pages_ before addTab. Adding the first tab makes it current and fires
    // OnChange, and ActivePage searches pages_ during that handler.
    pageControl_->pages_.push_back(this);
    pageControl_->addTab(this, ToQ(caption));
}
TTabSheet::~TTabSheet() { DetachFromPageControl(); }
void TTabSheet::DetachFromPageControl() {
    if (!pageControl_) return;
    auto& v = pageControl_->pages_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    int i = pageControl_->indexOf(this);
    TPageControl* pc = pageControl_;
    // The pointer is cleared before removeTab, which can fire OnChange. A handler then sees this
    // sheet as detached, with an empty Caption and a PageIndex of -1.
    pageControl_ = nullptr;
    if (i >= 0) pc->removeTab(i);
    // removeTab does not delete the page, so the sheet is hidden explicitly.
    hide();
}
void TTabSheet::SetTabVisible(bool v) {
    // The flag is stored even when the sheet is detached.
    tabVisible_ = v;
    if (!pageControl_) return;
    int i = pageControl_->indexOf(this);
    if (i >= 0) pageControl_->setTabVisible(i, v);
}
std::string TTabSheet::Caption() const {
    if (!pageControl_) return std::string();
    int i = pageControl_->indexOf(this);
    return i >= 0 ? FromQ(pageControl_->tabText(i)) : std::string();
}
void TTabSheet::SetCaption(const std::string& c) {
    if (!pageControl_) return;
    int i = pageControl_->indexOf(this);
    if (i >= 0) pageControl_->setTabText(i, ToQ(c));
}
int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    // The index is the position in the shared list, where sheets still attached keep their
    // creation order.
    for (size_t i = 0; i < pageControl_->pages_.size(); ++i)
        if (pageControl_->pages_[i] == this) return static_cast<int>(i);
    return -1;
}

TPageControl::TPageControl(TComponent* owner, QWidget* parent, const std::string& name)
    : QTabWidget(parent), TControl(this, owner, name, "TPageControl") {
    AddToParentLayout(parent, this);
    QObject::connect(this, &QTabWidget::currentChanged, this, [this](int) { Fire(OnChange, this); });
}
TPageControl::~TPageControl() {
    // The sheets are freed after this, as Qt children: they must not reach
    // back into the list.
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
}
TTabSheet* TPageControl::ActivePage() const {
    QWidget* w = currentWidget();
    // Returns nullptr when there is no tab or when the current widget is not a registered sheet.
    for (TTabSheet* p : pages_)
        if (p == w) return p;
    return nullptr;
}
void TPageControl::SetActivePage(TTabSheet* page) {
    // A null page is ignored and the current page stays.
    if (page) setCurrentWidget(page);
}

TTreeView::TTreeView(TComponent* owner, QWidget* parent, const std::string& name)
    : QTreeWidget(parent), TControl(this, owner, name, "TTreeView") {
    AddToParentLayout(parent, this);
    setHeaderHidden(true);
    QObject::connect(this, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem* before) { CurrentChanged(current, before); });
}

void TTreeView::CurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // Example: moving from A to B with a handler that sets allow to false. setCurrentItem(A)
    // re-enters this method, which returns at once because restoring_ is set, so neither
    // OnChanging nor OnChange runs. A handler that does not end normally is undone the same way.
    // changingFrom_ lets the handler see the item being left. A null current skips OnChanging and
    // fires only OnChange.
    if (restoring_) return;
    if (current && OnChanging && !Orphaned()) {
        // Qt has no veto before the change: the change is undone instead.
        bool allow = true;
        changing_ = true;
        changingFrom_ = previous;
        const bool ended = RunGuarded([&] { OnChanging(this, current, allow); });
        changing_ = false;
        changingFrom_ = nullptr;
        if (!ended || !allow) {
            restoring_ = true;
            setCurrentItem(previous);
            // Restoring a null previous item may leave an item selected, so the selection is
            // cleared explicitly.
            if (!previous) clearSelection();
            restoring_ = false;
            return;
        }
    }
    Fire(OnChange, this);
}

TProgressBar::TProgressBar(TComponent* owner, QWidget* parent, const std::string& name)
    : QProgressBar(parent), TControl(this, owner, name, "TProgressBar") {
    AddToParentLayout(parent, this);
}

// Turns off updates only around the change and turns them back on afterwards, so one change causes
// at most one scheduled repaint.
template <class F>
void TProgressBar::Deferred(F change) {
    // A bar whose updates are held back already (by itself or a parent)
    // paints nothing now anyway.
    if (!updatesEnabled()) {
        change();
        return;
    }
    setUpdatesEnabled(false);
    change();
    setUpdatesEnabled(true); // schedules the bar's update
}

void TProgressBar::SetPosition(int p) {
    // Equal values are skipped, so no repaint is scheduled when nothing changes.
    if (p != value()) Deferred([&] { setValue(p); });
}
void TProgressBar::SetMax(int m) {
    if (m != maximum()) Deferred([&] { setMaximum(m); });
}
void TProgressBar::SetMin(int m) {
    if (m != minimum()) Deferred([&] { setMinimum(m); });
}

} // namespace pem
