// Word lists on the main window: importing, exporting, picking control words
// out of a source text, editing entries in place, cleaning, and the
// dictionary terms read against the ticked control words. The file format,
// the cleaning rules, the dictionary and the drop rules live in
// src/shell/words; the handlers here connect them to the controls.
#include "PemarisMain.h"

#include "BaseFileUtils.h"
#include "BaseStrings.h"
#include "CaseInsensitivePath.h"
#include "CharSet1252.h"
#include "ControlEvents.h"
#include "DocumentText.h"
#include "FindExecFrame.h"
#include "QtText.h"
#include "SafeFiles.h"
#include "SettingsStore.h"
#include "WM_DropFilesComponents.h"
#include "WordListCleaning.h"
#include "WordListFile.h"
#include "WordPicking.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QTabBar>
#include <QTextCursor>

namespace pem {

namespace {

// The settings key under which loading, importing and exporting read and store the last word-list
// path.
const char* const kWordListSetting = "LastUsedWordTable";

// Each row's text, tick and enabled state are kept, so that AssignItems can rebuild the list
// without losing any of them.
std::vector<TListItemData> ItemsOf(const TCheckListBox* list) {
    std::vector<TListItemData> items;
    items.reserve(static_cast<size_t>(list->Count()));
    for (int i = 0; i < list->Count(); ++i) items.push_back({list->ItemText(i), list->Checked(i), list->ItemEnabled(i)});
    return items;
}

std::vector<std::string> TextsOf(const TCheckListBox* list) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(list->Count()));
    for (int i = 0; i < list->Count(); ++i) texts.push_back(list->ItemText(i));
    return texts;
}

// Only ticked rows, in the list's current order; an empty list or one with no ticks gives an empty
// vector.
std::vector<std::string> TickedOf(const TCheckListBox* list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->Count(); ++i)
        if (list->Checked(i)) texts.push_back(list->ItemText(i));
    return texts;
}

// Sorts the list once; its own Sorted setting stays as it was.
void SortOnce(TCheckListBox* list) {
    // Sorted is switched off first so that switching it on is always a change, even for a list
    // already marked sorted; the old setting is put back afterwards.
    const bool was = list->Sorted();
    list->SetSorted(false);
    list->SetSorted(true);
    list->SetSorted(was);
}

// Adds ticked items and sorts the list once.
void AddTickedSortedOnce(TCheckListBox* list, const std::vector<std::string>& texts) {
    // With nothing to add, the list is only sorted.
    if (texts.empty()) {
        SortOnce(list);
        return;
    }
    // New texts are appended ticked and enabled after the existing rows, and no duplicate check is
    // made. The whole set is assigned to the list unsorted, then sorted once.
    std::vector<TListItemData> items = ItemsOf(list);
    for (const std::string& t : texts) items.push_back({t, true, true});
    const bool was = list->Sorted();
    list->SetSorted(false);
    list->AssignItems(std::move(items));
    list->SetSorted(true);
    list->SetSorted(was);
}

void DeleteItems(TCheckListBox* list, const std::vector<size_t>& positions) {
    // Rows are deleted from the last position to the first, so that each deletion leaves the
    // positions still to come unchanged when the positions are in ascending order; for {2, 5}, row
    // 5 goes first, then row 2.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) list->DeleteItem(static_cast<int>(*it));
}

std::vector<TFileFilter> WordListFilter(bool withAllFiles) {
    // Loading also offers all files; exporting offers only .wrl files.
    return ParseDialogFilter(withAllFiles ? "Word lists (*.wrl)|*.wrl|All files (*.*)|*.*" : "Word lists (*.wrl)|*.wrl");
}

// The item row of a list at a point of its client area; -1 when none.
int ItemAt(const TCheckListBox* list, const QPoint& at) {
    const QListWidgetItem* it = list->itemAt(at);
    // itemAt gives null at a point below the last row or outside the rows, hence -1.
    return it ? list->row(it) : -1;
}

// Draws the control-word list's items through the window's handler.
class TControlTagsDelegate : public TListItemDelegate {
public:
    TControlTagsDelegate(QObject* parent, std::function<void(QPainter*, const QRect&, const std::string&)> draw)
        : TListItemDelegate(parent), draw_(std::move(draw)) {}
    // The style draws the row's background, selection, focus and check box with the text cleared;
    // the window's handler then draws the text inside the style's text rectangle.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const std::string text = FromQ(opt.text);
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        painter->save();
        // The pen follows the selection state, and save and restore keep this pen from reaching
        // the rows painted after this one.
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        draw_(painter, textRect, text);
        painter->restore();
    }

private:
    std::function<void(QPainter*, const QRect&, const std::string&)> draw_;
};

// A drag of picked words under the private type.
void StartWordDrag(QWidget* source, const TWordDrag& drag) {
    // The drag takes ownership of the mime data, and the drag is a child of the source widget;
    // exec runs until the drop or cancel.
    auto* mime = new QMimeData;
    const std::string bytes = EncodeWordDrag(drag);
    mime->setData(kWordDragMimeType, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    auto* d = new QDrag(source);
    d->setMimeData(mime);
    d->exec(Qt::CopyAction);
}

std::optional<TWordDrag> WordDragOf(const QMimeData* data) {
    // A null mime data or one without the private format gives no drag; DecodeWordDrag decides on
    // the bytes of the rest.
    if (!data || !data->hasFormat(kWordDragMimeType)) return std::nullopt;
    const QByteArray bytes = data->data(kWordDragMimeType);
    return DecodeWordDrag(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// The rich edit's selection, line breaks as "\n".
std::string SelectedSourceText(const TRichEdit* edit) {
    // Qt's selected text marks line and paragraph breaks with Unicode separators rather than '\n',
    // so both are replaced.
    QString s = edit->textCursor().selectedText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return FromQ(s);
}

} // namespace

// ------------------------------------------------------------------ binding

void TfrmPemarisMain::BindWordListHandlers() {
    Act("ActLoadWordList")->OnExecute = [this](TComponent* s) { ActLoadWordListExecute(s); };
    Act("ActSaveWordList")->OnExecute = [this](TComponent* s) { ActSaveWordListExecute(s); };
    Act("ActLoadTextFile")->OnExecute = [this](TComponent* s) { ActLoadTextFileExecute(s); };
    Act("ActAddselectedToLIst")->OnExecute = [this](TComponent* s) { ActAddselectedToLIstExecute(s); };
    Act("ActRemoveDuplicates")->OnExecute = [this](TComponent* s) { ActRemoveDuplicatesExecute(s); };
    Act("ActRemoveUnidentified")->OnExecute = [this](TComponent* s) { ActRemoveUnidentifiedExecute(s); };
    ButtonCreateWrdList->OnClick = [this](TComponent* s) { ButtonCreateWrdListClick(s); };
    BitBtnImportWordlist->OnWMDropFileMessage = [this](TComponent* s, const TWMDropFiles& m) { BitBtnImportWordlistWMDropFileMessage(s, m); };

    // Entering a page by the user's own click or key (not when the program
    // shows one).
    auto* pageChange = new TUserPageChange(PageControlMain, PageControlMain);
    pageChange->OnChange = [this](TComponent* s) { PageControlMainChange(s); };

    // Picking words: from the source text, or from the list back into the
    // create row.
    auto* richEvents = RichEditEvents = new TControlEvents(RichEditCTLWords, RichEditCTLWords);
    // The rich edit's drag-over uses the control-word handler, which recognises the rich edit as
    // the sender and applies the source-text target's rules.
    richEvents->OnMouseDown = [this](TComponent* s, Qt::MouseButton b, const QPoint& at) { RichEditCTLWordsMouseDown(s, b, at); };
    richEvents->OnDragOver = [this](TComponent* s, const QMimeData* d, QObject*) { return CheckListBoxControlTagsDragOver(s, d); };
    auto* createEvents = new TControlEvents(EditCreateWrdList, EditCreateWrdList);
    createEvents->OnDragOver = [this](TComponent* s, const QMimeData* d, QObject*) { return EditCreateWrdListDragOver(s, d); };
    createEvents->OnDragDrop = [this](TComponent* s, const QMimeData* d, QObject*) { EditCreateWrdListDragDrop(s, d); };
    // Without this the create edit would never receive the drag events bound above.
    EditCreateWrdList->setAcceptDrops(true);

    // The control-word list: drawn in two columns, dragged from, edited in
    // place.
    CheckListBoxControlTags->setItemDelegate(new TControlTagsDelegate(
        CheckListBoxControlTags,
        [this](QPainter* p, const QRect& r, const std::string& t) { CheckListBoxControlTagsDrawItem(p, r, t); }));
    auto* tagEvents = new TControlEvents(CheckListBoxControlTags, CheckListBoxControlTags);
    tagEvents->OnMouseUp = [this](TComponent* s, Qt::MouseButton b, const QPoint& at) { CheckListBoxControlTagsMouseUp(s, b, at); };
    tagEvents->OnKeyDown = [this](TComponent* s, int& key) { CheckListBoxControlTagsKeyDown(s, key); };
    tagEvents->OnDragOver = [this](TComponent* s, const QMimeData* d, QObject*) { return CheckListBoxControlTagsDragOver(s, d); };
    // Only the current row is dragged, as a control-word drag; with no current row no drag starts.
    tagEvents->OnStartDrag = [this](TComponent*) {
        const int i = CheckListBoxControlTags->ItemIndex();
        if (i >= 0) StartWordDrag(CheckListBoxControlTags, {TWordDragSource::ControlWords, CheckListBoxControlTags->ItemText(i)});
    };
    CheckListBoxControlTags->setAcceptDrops(true);
    auto* panelEvents = new TControlEvents(PanelCWrd, PanelCWrd);
    panelEvents->OnExit = [this](TComponent* s) { PanelCWrdExit(s); };
    for (QWidget* w : {static_cast<QWidget*>(EditCWrd), static_cast<QWidget*>(ComboBoxEditCWrd)}) {
        // Return, Enter and Escape in either editor of the panel reach the same key handler.
        auto* keys = new TControlEvents(w, PanelCWrd);
        keys->OnKeyDown = [this](TComponent* s, int& key) { PanelCWrdKeyDown(s, key); };
    }

    // The noun list and its editor.
    auto* nounEvents = new TControlEvents(CheckListBoxObjects, CheckListBoxObjects);
    nounEvents->OnMouseUp = [this](TComponent* s, Qt::MouseButton b, const QPoint& at) { CheckListBoxObjectsMouseUp(s, b, at); };
    nounEvents->OnMouseMove = [this](TComponent* s, const QPoint& at) { CheckListBoxObjectsMouseMove(s, at); };
    nounEvents->OnKeyDown = [this](TComponent* s, int& key) { CheckListBoxObjectsKeyDown(s, key); };
    // Mouse tracking makes moves with no button pressed reach the move handler, which closes the
    // noun editor once the pointer leaves it.
    CheckListBoxObjects->viewport()->setMouseTracking(true);
    EditObjects->OnKeyPress = [this](TComponent* s, char& key) { EditObjectsKeyPress(s, key); };
    EditObjects->OnExit = [this](TComponent* s) { EditObjectsExit(s); };
}

// --------------------------------------------------------- file and lists

std::vector<std::string> TfrmPemarisMain::TickedControlTags() const { return TickedOf(CheckListBoxControlTags); }

void TfrmPemarisMain::LoadWordList(const std::string& fileName) {
    // The combo's items go with the file to the reader; nouns and control words come back apart.
    const TWordListEntries entries = ReadWordListFile(fileName, ComboBoxEditCWrd->Items());
    // Entries are added ticked to what the lists already hold; clearing first is up to the caller,
    // as in ImportWordList.
    AddTickedSortedOnce(CheckListBoxObjects, entries.nouns);
    AddTickedSortedOnce(CheckListBoxControlTags, entries.controlTags);
}

void TfrmPemarisMain::SaveWordList(const std::string& fileName) {
    // Both lists are sorted first, so the ticked items are written in sorted order; unticked items
    // are not written.
    SortOnce(CheckListBoxObjects);
    SortOnce(CheckListBoxControlTags);
    WriteWordListFile(fileName, TickedOf(CheckListBoxControlTags), TickedOf(CheckListBoxObjects));
}

// The run's word list lies in the output directory: the program's own file,
// written as the user's save writes, but never through a link in its place.
void TfrmPemarisMain::SaveFunctionWordList(const std::string& fileName) {
    SortOnce(CheckListBoxObjects);
    SortOnce(CheckListBoxControlTags);
    // Writes the same content as SaveWordList, but through WriteOwnWordListFile.
    WriteOwnWordListFile(fileName, TickedOf(CheckListBoxControlTags), TickedOf(CheckListBoxObjects));
}

void TfrmPemarisMain::LoadWordListFromFunctab() {
    // Only a function table that is there: the language may not have one.
    const std::string found = FindFileIgnoringCase(FrameFindexecFunctab->FileName());
    // When no function-table file is found, nothing is loaded and the lists stay as they are.
    if (!found.empty()) LoadWordList(found);
}

const TDictionaryTerms& TfrmPemarisMain::ReadControlWords() {
    TBusyCursor busy;
    // The warnings are shown only when ReadControlWords returns true; the terms are returned
    // either way.
    if (Dictionary.ReadControlWords(DictionaryFilesPath, TickedControlTags()))
        for (const std::string& w : Dictionary.Warnings()) MyStB->ShowWarning(w);
    return Dictionary;
}

// The dictionary the run preparation marks documents with (null when the
// language has none). It is rebuilt only when the term files were read
// again.
std::shared_ptr<const TDocumentDictionary> TfrmPemarisMain::DocumentDictionary() {
    // Without dictionary files the result is null, and no control words are read.
    if (!UseDictionaryFiles) return nullptr;
    const TDictionaryTerms& terms = ReadControlWords();
    // The stored Readings count tells whether the term files were read again: when 3 was stored
    // and a new reading makes it 4, the dictionary is rebuilt; when it stays 3, the shared one is
    // reused.
    if (!DocumentTerms || DocumentTermsReading != terms.Readings()) {
        std::vector<std::pair<std::string, int>> single;
        single.reserve(terms.SingleTerms().size());
        for (const TSingleTerm& t : terms.SingleTerms()) single.emplace_back(t.term, t.value);
        DocumentTerms = std::make_shared<const TDocumentDictionary>(single, terms.CompoundTerms(), terms.Exceptions());
        DocumentTermsReading = terms.Readings();
    }
    return DocumentTerms;
}

// --------------------------------------------------------- import, export

void TfrmPemarisMain::ActLoadWordListExecute(TComponent*) {
    // The last path stored is split into a folder and a file name for the dialog.
    const std::string last = ReadSettingStr(kWordListSetting);
    TOpenDialogRequest& o = OpenDialogWork->Options;
    // The dialog object is shared, so its options are reset and nothing from an earlier use
    // carries over.
    o = TOpenDialogRequest{};
    o.title = "Load a word list";
    o.initialDir = ExtractFilePath(last);
    o.fileName = ExtractFileName(last);
    o.filters = WordListFilter(true);
    OpenDialogWork->FileName = o.fileName;
    if (!OpenDialogWork->Execute()) return;
    ImportWordList(OpenDialogWork->FileName);
}

void TfrmPemarisMain::ImportWordList(const std::string& fileName) {
    // The word page is shown before the question, so the user sees the lists being asked about.
    PageControlMain->SetActivePage(TabSheetWordScan);
    if (CheckListBoxObjects->Count() > 0 || CheckListBoxControlTags->Count() > 0) {
        const int answer = Dialogs().MessageDlg(
            "You already have some items in the active word list !\r\nShould I clear it before loading ?",
            TMsgDlgType::mtConfirmation, mbYesNoCancel);
        // Cancel loads nothing, Yes clears both lists first, and No appends the file's entries to
        // the items already there.
        if (answer == mrCancel) return;
        if (answer == mrYes) {
            CheckListBoxObjects->ClearItems();
            CheckListBoxControlTags->ClearItems();
        }
    }
    LoadWordList(fileName);
    SetModified(true);
    WriteSetting(kWordListSetting, fileName);
}

void TfrmPemarisMain::BitBtnImportWordlistWMDropFileMessage(TComponent*, const TWMDropFiles& msg) {
    RefuseJobChange();
    // Only a single dropped file counts; folders and names without the .wrl extension are ignored,
    // compared in lower case, so "LIST.WRL" is taken.
    if (msg.Files.Count() != 1) return;
    const std::string& file = msg.Files[0];
    if (DirectoryExists(file) || AsciiLowerCase(ExtractFileExt(file)) != ".wrl") return;
    ImportWordList(file);
}

void TfrmPemarisMain::ActSaveWordListExecute(TComponent*) {
    PageControlMain->SetActivePage(TabSheetWordScan);
    // With both lists empty there is nothing to export, so no dialog opens.
    if (CheckListBoxObjects->Count() == 0 && CheckListBoxControlTags->Count() == 0) return;
    const std::string last = ReadSettingStr(kWordListSetting);
    TOpenDialogRequest& o = SaveDialogWork->Options;
    o = TOpenDialogRequest{};
    o.title = "Export your word list";
    o.defaultExt = "wrl";
    o.initialDir = ExtractFilePath(last);
    o.fileName = ExtractFileName(last);
    o.filters = WordListFilter(false);
    // The file may be new, so it need not exist.
    o.mustExist = false;
    SaveDialogWork->FileName = o.fileName;
    if (!SaveDialogWork->Execute()) return;
    SaveWordList(SaveDialogWork->FileName);
    WriteSetting(kWordListSetting, SaveDialogWork->FileName);
}

void TfrmPemarisMain::PageControlMainChange(TComponent*) {
    TTabSheet* page = PageControlMain->ActivePage();
    if (page == TabSheetWordScan) {
        MyStB->ClearMessage();
        EditedObjectIndex = -1;
        EditObjects->SetVisible(false);
        // Leaving the page is taken as the end of any noun edit: the editor is hidden and emptied
        // without storing.
        EditObjects->SetText("");
        // Looking at the page while the job is in use changes nothing; the
        // list is loaded when the page is entered next.
        if (FrameFindexecFunctab->Visible() && CheckListBoxObjects->Count() == 0 &&
            CheckListBoxControlTags->Count() == 0 && !JobUse.InUse())
            LoadWordListFromFunctab();
    } else if (page && page == LangTab && ActiveRadioButton && ActiveRadioButton->isEnabled() &&
               ActiveRadioButton->isVisibleTo(page)) {
        ActiveRadioButton->setFocus();
    }
}

// ------------------------------------------------------------ picking words

void TfrmPemarisMain::ActLoadTextFileExecute(TComponent*) {
    // The first use only switches to the file-names page and focuses its list; the file is loaded
    // on a use from that page.
    if (PageControlMain->ActivePage() != TabSheetNames) {
        PageControlMain->SetActivePage(TabSheetNames);
        CheckListBoxSelectedFiles->setFocus();
        return;
    }
    const int i = CheckListBoxSelectedFiles->ItemIndex();
    if (i < 0) return;
    TStringList lines;
    // The selected file's text is read, its name converted from code page 1252 to UTF-8 first.
    lines.SetText(ReadRegularFile(Cp1252ToUtf8(CheckListBoxSelectedFiles->ItemText(i))));
    RichEditCTLWords->SetLines(lines);
    PageControlMain->SetActivePage(TabSheetWordScan);
    PageControlWordLists->SetActivePage(TabSheetControlWDS);
    RichEditCTLWords->setFocus();
}

void TfrmPemarisMain::RichEditCTLWordsMouseDown(TComponent*, Qt::MouseButton button, const QPoint&) {
    if (button != Qt::LeftButton || !RichEditCTLWords->textCursor().hasSelection()) return;
    // The press starts the drag and leaves the selection as it is.
    RichEditEvents->Swallow();
    StartWordDrag(RichEditCTLWords, {TWordDragSource::SourceText, SelectedSourceText(RichEditCTLWords)});
}

bool TfrmPemarisMain::EditCreateWrdListDragOver(TComponent*, const QMimeData* data) {
    const auto drag = WordDragOf(data);
    // Only a word drag whose source the create edit accepts is allowed.
    return drag && AcceptsWordDrag(TWordDropTarget::CreateWordEdit, drag->source);
}

void TfrmPemarisMain::EditCreateWrdListDragDrop(TComponent*, const QMimeData* data) {
    RefuseJobChange();
    const auto drag = WordDragOf(data);
    if (!drag) return;
    const TCreateWordFields f = DropOnCreateWordEdit(*drag);
    EditCreateWrdList->SetText(f.word);
    // The code field is optional: the combo changes only when the drop supplies one.
    if (f.code) ComboBoxCreateWrdList->SetText(*f.code);
}

bool TfrmPemarisMain::CheckListBoxControlTagsDragOver(TComponent* sender, const QMimeData* data) {
    const auto drag = WordDragOf(data);
    if (!drag) return false;
    // The same handler serves both controls: the rich edit checks drags as a source-text target,
    // and the list as a control-word target.
    const TWordDropTarget target =
        sender == RichEditCTLWords ? TWordDropTarget::SourceText : TWordDropTarget::ControlWords;
    return AcceptsWordDrag(target, drag->source);
}

void TfrmPemarisMain::ActAddselectedToLIstExecute(TComponent*) {
    // The selection is turned into the create edit's word as a drop would turn it, but any code
    // the drop rules give is not applied.
    const TCreateWordFields f = DropOnCreateWordEdit({TWordDragSource::SourceText, SelectedSourceText(RichEditCTLWords)});
    EditCreateWrdList->SetText(f.word);
    if (EditCreateWrdList->Visible()) EditCreateWrdList->setFocus();
}

void TfrmPemarisMain::ButtonCreateWrdListClick(TComponent*) {
    RefuseJobChange();
    // Control and blank characters are trimmed from both ends; a blank word adds nothing, and any
    // other word is added ticked, with the combo's text as its code.
    const std::string word = TrimCharSet(EditCreateWrdList->Text(), csControlAndBlank);
    if (word.empty()) return;
    CheckListBoxControlTags->AddItem(ControlTagItem(ComboBoxCreateWrdList->Text(), word), true);
}

void TfrmPemarisMain::CheckListBoxControlTagsDrawItem(QPainter* painter, const QRect& rect, const std::string& text) {
    const QFontMetrics fm(painter->font());
    // The baseline centres the text: with a row 20 high, ascent 12 and descent 4, it lies at top +
    // (20 + 12 - 4) / 2 = top + 14.
    const int base = rect.top() + (rect.height() + fm.ascent() - fm.descent()) / 2;
    // The item's characters 1 to 4 form the code column; characters 5 to 204 are drawn in a second
    // column, WidthControlTagCol further right.
    painter->drawText(rect.left() + 2, base, ToQ(CopyRangeStr(text, 1, 4)));
    painter->drawText(rect.left() + WidthControlTagCol + 2, base, ToQ(CopyRangeStr(text, 5, 204)));
}

// ------------------------------------------------------------ in place

void TfrmPemarisMain::EditObjectInPlace(int index) {
    // An index out of range, including -1 when no row is current, opens nothing.
    if (index < 0 || index >= CheckListBoxObjects->Count()) return;
    const QRect row = CheckListBoxObjects->visualItemRect(CheckListBoxObjects->item(index));
    const std::string text = CheckListBoxObjects->ItemText(index);
    const QFontMetrics fm(EditObjects->font());
    EditedObjectIndex = index;
    EditObjects->SetText(text);
    EditObjects->setModified(false);
    // The editor starts one row-height in from the row's left edge, leaving uncovered the square
    // where clicks are ignored by the mouse-up handler.
    const int left = row.left() + row.height();
    // The width fits the text plus margins and padding; the height is at least the row's height
    // and the edit's own preferred height.
    EditObjects->setGeometry(left, row.top(), fm.horizontalAdvance(ToQ(text)) + 10 + 2 * EditObjects->textMargins().left() + 8,
                             std::max(row.height(), EditObjects->sizeHint().height()));
    EditObjects->SetVisible(true);
    EditObjects->raise();
    // The cursor goes to the end of the text without selecting it.
    EditObjects->end(false);
    CheckListBoxObjects->clearSelection();
    EditObjects->setFocus();
}

// Stores the noun being edited when it changed and is not blank; closes the
// editor either way.
static void CloseObjectEditor(TfrmPemarisMain* f, bool store) {
    const int index = f->EditedObjectIndex;
    if (index < 0) return;
    // While the job is in use the noun is not stored; the editor closes.
    const bool refused = store && !f->JobUse.ChangeRefusal().empty();
    if (refused) store = false;
    f->EditedObjectIndex = -1; // hiding the editor moves the focus: no second store
    const std::string text = f->EditObjects->Text();
    // The index is checked again because the list may have shrunk; an unchanged or blank text is
    // not stored.
    if (store && index < f->CheckListBoxObjects->Count() && text != f->CheckListBoxObjects->ItemText(index) &&
        !TrimCharSet(text, csControlAndBlank).empty()) {
        f->CheckListBoxObjects->SetItemText(index, text);
        f->SetModified(true);
    }
    f->EditObjects->SetVisible(false);
    f->CheckListBoxObjects->setFocus();
    // The refusal is reported only after the editor has closed and the focus has gone back to the
    // list.
    if (refused) f->RefuseJobChange();
}

void TfrmPemarisMain::CheckListBoxObjectsMouseUp(TComponent*, Qt::MouseButton button, const QPoint& at) {
    // A non-left button, an empty list, or a click in the left strip as wide as a row is high (the
    // check box) opens no editor.
    if (button != Qt::LeftButton || CheckListBoxObjects->Count() == 0 ||
        at.x() <= CheckListBoxObjects->visualItemRect(CheckListBoxObjects->item(0)).height())
        return;
    const int i = ItemAt(CheckListBoxObjects, at);
    if (i >= 0) EditObjectInPlace(i);
}

void TfrmPemarisMain::CheckListBoxObjectsMouseMove(TComponent*, const QPoint& at) {
    if (EditedObjectIndex < 0 || !EditObjects->Visible()) return;
    // The pointer may stray 5 pixels around the editor before the noun is stored and the editor
    // closed.
    const QRect near = EditObjects->geometry().adjusted(-5, -5, 5, 5);
    if (!near.contains(at)) CloseObjectEditor(this, true);
}

void TfrmPemarisMain::CheckListBoxObjectsKeyDown(TComponent*, int& key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    // Setting the key to 0 consumes it, so the list does not handle Return as well.
    key = 0;
    EditObjectInPlace(CheckListBoxObjects->ItemIndex());
}

void TfrmPemarisMain::EditObjectsKeyPress(TComponent*, char& key) {
    // Return stores, Escape (27) discards, and any other key is left to the edit.
    if (key == '\r') CloseObjectEditor(this, true);
    else if (key == 27) CloseObjectEditor(this, false);
    else return;
    key = 0;
}

void TfrmPemarisMain::EditObjectsExit(TComponent*) { CloseObjectEditor(this, true); }

void TfrmPemarisMain::EditControlWordInPlace(int index) {
    if (index < 0 || index >= CheckListBoxControlTags->Count()) return;
    const QRect row = CheckListBoxControlTags->visualItemRect(CheckListBoxControlTags->item(index));
    const std::string item = CheckListBoxControlTags->ItemText(index);
    EditedControlWordIndex = index;
    // The item's code, trimmed on the right, is looked up among the combo's entries; when it is
    // not there, the combo keeps its earlier selection.
    const int code = ComboBoxEditCWrd->findText(ToQ(TrimRightCharSet(ControlTagCode(item), csControlAndBlank)));
    if (code >= 0) ComboBoxEditCWrd->SetItemIndex(code);
    EditCWrd->SetText(ControlTagWord(item));
    const int left = row.left() + row.height();
    // The panel reaches to the viewport's right edge, but is never narrower than 120 pixels.
    PanelCWrd->setGeometry(left, row.top(), std::max(CheckListBoxControlTags->viewport()->width() - left, 120),
                           std::max(row.height(), PanelCWrd->sizeHint().height()));
    PanelCWrd->SetVisible(true);
    PanelCWrd->raise();
    CheckListBoxControlTags->clearSelection();
    EditCWrd->setFocus();
}

// Stores the control word being edited unless its word is blank; closes the
// panel either way.
static void CloseControlWordEditor(TfrmPemarisMain* f, bool store) {
    const int index = f->EditedControlWordIndex;
    if (index < 0) return;
    // While the job is in use the word is not stored; the panel closes.
    const bool refused = store && !f->JobUse.ChangeRefusal().empty();
    if (refused) store = false;
    f->EditedControlWordIndex = -1;
    const std::string word = f->EditCWrd->Text();
    // Unlike a noun, the word is stored even when unchanged, recombined with the combo's current
    // code.
    if (store && index < f->CheckListBoxControlTags->Count() && !TrimCharSet(word, csControlAndBlank).empty()) {
        f->CheckListBoxControlTags->SetItemText(index, ControlTagItem(f->ComboBoxEditCWrd->Text(), word));
        f->SetModified(true);
    }
    f->PanelCWrd->SetVisible(false);
    f->CheckListBoxControlTags->setFocus();
    // As with nouns, the refusal is reported only after the panel has closed.
    if (refused) f->RefuseJobChange();
}

void TfrmPemarisMain::CheckListBoxControlTagsMouseUp(TComponent*, Qt::MouseButton button, const QPoint& at) {
    if (button != Qt::LeftButton || CheckListBoxControlTags->Count() == 0 ||
        at.x() <= CheckListBoxControlTags->visualItemRect(CheckListBoxControlTags->item(0)).height())
        return;
    const int i = ItemAt(CheckListBoxControlTags, at);
    if (i >= 0) EditControlWordInPlace(i);
}

void TfrmPemarisMain::CheckListBoxControlTagsKeyDown(TComponent*, int& key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    key = 0;
    EditControlWordInPlace(CheckListBoxControlTags->ItemIndex());
}

void TfrmPemarisMain::PanelCWrdKeyDown(TComponent*, int& key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) CloseControlWordEditor(this, true);
    else if (key == Qt::Key_Escape) CloseControlWordEditor(this, false);
    else return;
    key = 0;
}

void TfrmPemarisMain::PanelCWrdExit(TComponent*) { CloseControlWordEditor(this, true); }

// ------------------------------------------------------------------ cleaning

namespace {

// The check list an action works on: the sender when it is one, else the
// focused control when it is one.
TCheckListBox* FocusedWordCheckList(TfrmPemarisMain* f, TComponent* sender) {
    if (auto* l = dynamic_cast<TCheckListBox*>(sender)) return l;
    // A sender that is not a check list but has a non-zero Tag gets its own error text.
    if (sender && sender->Tag() != 0) f->MyStB->Error("Click on a checklistbox first to use this function(Tag)!");
    // From the focused widget up through its parents, the first check list found is the one used.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* l = dynamic_cast<TCheckListBox*>(w)) return l;
    f->MyStB->Error("Click on a checklistbox first to use this function!");
    return nullptr;
}

} // namespace

void TfrmPemarisMain::ActRemoveDuplicatesExecute(TComponent* sender) {
    // When the action itself is the sender, it counts as no sender, so the focused check list is
    // used.
    TCheckListBox* list = FocusedWordCheckList(this, sender == Act("ActRemoveDuplicates") ? nullptr : sender);
    if (!list) return;
    SortOnce(list);
    // The list is sorted first so the positions returned refer to its sorted order; the flag tells
    // DuplicateItems whether the list holds control words.
    DeleteItems(list, DuplicateItems(TextsOf(list), list == CheckListBoxControlTags));
    // The job is marked modified even when nothing was deleted.
    SetModified(true);
}

void TfrmPemarisMain::ActRemoveUnidentifiedExecute(TComponent*) {
    // Always works on the control-word list, whatever the sender or focus; the list is sorted
    // before the positions are taken, as in duplicate removal.
    SortOnce(CheckListBoxControlTags);
    DeleteItems(CheckListBoxControlTags, UnidentifiedItems(TextsOf(CheckListBoxControlTags)));
    SetModified(true);
}

} // namespace pem
