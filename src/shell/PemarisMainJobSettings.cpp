// Further job settings on the main window: the test tools' input files, the
// metric weights and their editor, the translation tool's document and the
// return of its translations, the batch times in the caption, the progress
// group and loop flags, and the small handlers of options and help.
#include "PemarisMain.h"

#include "ControlEvents.h"

#include "BaseFileUtils.h"
#include "ButtonRows.h"
#include "CaseInsensitivePath.h"
#include "CharSet1252.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "FindExecFrame.h"
#include "HandlerGuard.h"
#include "JobSettings.h"
#include "JobrinDocument.h"
#include "MetricWeights.h"
#include "QtText.h"
#include "SafeFiles.h"
#include "SettingsStore.h"
#include "SharedRoutinesFiles.h"
#include "SourceFileListBox.h"
#include "StringListHolder.h"
#include "TestToolInputs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

namespace pem {

// Mouse and key events of the metrics list and its weight editor, and the
// right-button press that focuses a list, handed to the form's handlers.
class TMetricsEvents : public TFormEventFilter {
public:
    // Keeps the form so that each event can reach its metrics list and weight editor, which are
    // looked up anew on every call.
    explicit TMetricsEvents(TfrmPemarisMain* form) : TFormEventFilter(form), form_(form) {}
    // The key handlers get only Return, keypad Enter or Escape, as '\r' or '\x1B'; a handler that
    // sets the key to 0 makes the filter swallow the event.
    TKeyPressEvent OnListKeyPress, OnEditorKeyPress;
    // Gets the widget that took a right-button press, which may be a viewport rather than the list
    // itself.
    std::function<void(QWidget* list)> OnRightButtonDown;
    // Both get positions in the metrics list's viewport coordinates, the ones its item lookup
    // expects.
    std::function<void(const QPoint& at)> OnListMouseUp, OnListMouseMove;

protected:
    // Every handler is optional and an unset one is skipped. Mouse events are always passed on to
    // the watched object; only a key that a handler cleared is kept from it.
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Looked up at each event rather than held, so the filter only needs the form.
        TCheckListBox* list = form_->CheckListBoxMetrics;
        TComboBox* editor = form_->ComboBoxMetricsWeights;
        bool handled = false;
        RunGuarded([&] {
            switch (e->type()) {
            case QEvent::MouseButtonPress: {
                auto* m = static_cast<QMouseEvent*>(e);
                // A right press on any watched object counts, including the tags and objects
                // viewports, so each of those lists can take focus before its menu opens.
                if (m->button() == Qt::RightButton)
                    if (auto* w = qobject_cast<QWidget*>(watched); w && OnRightButtonDown) OnRightButtonDown(w);
                break;
            }
            // Mouse releases on an item view arrive at its viewport, not at the view, so the
            // viewport is the object compared here.
            case QEvent::MouseButtonRelease:
                // Only a left-button release opens the weight editor.
                if (watched == list->viewport() && OnListMouseUp &&
                    static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                    OnListMouseUp(static_cast<QMouseEvent*>(e)->position().toPoint());
                break;
            // These moves also arrive with no button held, because mouse tracking is switched on
            // for the viewport when the handlers are bound.
            case QEvent::MouseMove:
                if (watched == list->viewport() && OnListMouseMove)
                    OnListMouseMove(static_cast<QMouseEvent*>(e)->position().toPoint());
                break;
            case QEvent::KeyPress: {
                auto* k = static_cast<QKeyEvent*>(e);
                // Return and keypad Enter both become '\r'. Escape becomes '\x1B'. Any other key
                // becomes 0 and is passed on untouched.
                char key = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ? '\r'
                           : k->key() == Qt::Key_Escape                          ? '\x1B'
                                                                                  : 0;
                if (!key) break;
                // Key presses go to the focused widget, so the list itself is compared here, while
                // the editor is compared both itself and as its open drop-down view.
                if (watched == list && OnListKeyPress) OnListKeyPress(list, key);
                else if ((watched == editor || watched == editor->view()) && OnEditorKeyPress)
                    OnEditorKeyPress(editor, key);
                // The key is non-zero on entry, so this is true only when a handler cleared it.
                // For example, Enter in the editor stores the weight and clears the key, and the
                // combo box never sees that Enter.
                handled = key == 0;
                break;
            }
            default: break;
            }
        });
        return handled;
    }

private:
    TfrmPemarisMain* form_;
};

// ------------------------------------------------------------------ binding

void TfrmPemarisMain::BindJobSettingsHandlers() {
    // Holds one string per row of the metrics list, each the decimal index of that row's weight.
    STLHMetricsWeights = new TStringListHolder(this, "STLHMetricsWeights");
    LabelDepth = new TLabel(this, PanelCommonRoot, "LabelDepth", "0");

    // The test-tool input actions open a file dialog and hold no on/off state.
    for (const TTestToolInput& t : TestToolInputs()) Act(t.action)->setCheckable(false);
    Act("ActSpecifyMethodFile")->OnExecute = [this](TComponent* s) { ActSpecifyMethodFileExecute(s); };
    Act("ActSpecifyTestCaseFile")->OnExecute = [this](TComponent* s) { ActSpecifyTestCaseFileExecute(s); };
    Act("ActSpecifyDefiXML")->OnExecute = [this](TComponent* s) { ActSpecifyDefiXMLExecute(s); };
    Act("ActSpecifyTestExecutionLog")->OnExecute = [this](TComponent* s) { ActSpecifyTestExecutionLogExecute(s); };
    Act("ActSpecifyTestResult")->OnExecute = [this](TComponent* s) { ActSpecifyTestResultExecute(s); };
    Act("ActViewMethodList")->OnExecute = [this](TComponent* s) { ActViewMethodListExecute(s); };
    Act("ActNameByDirectory")->OnExecute = [this](TComponent* s) { ActNameByDirectoryExecute(s); };
    Act("ActSwitchOffLog")->OnExecute = [this](TComponent* s) { ActSwitchOffLogExecute(s); };
    // Both log actions share one handler, which toggles the console whenever it has a sender, so
    // either one flips it.
    Act("ActSwitchOnLog")->OnExecute = [this](TComponent* s) { ActSwitchOffLogExecute(s); };
    Act("ActHelpShell")->OnExecute = [this](TComponent* s) { ActHelpShellExecute(s); };
    Act("ActCompoundMetrics")->OnExecute = [this](TComponent* s) { ActCompoundMetricsExecute(s); };
    OnResize = [this](TComponent* s) { FormResize(s); };
    EditCommonRoot->OnEnter = [this](TComponent* s) { EditRulesEnter(s); };
    // Every check box among the extras gets the same click handler.
    for (QCheckBox* q : GroupBoxExtras->findChildren<QCheckBox*>())
        if (auto* box = dynamic_cast<TCheckBox*>(q))
            box->OnClick = [this, box](TComponent* s) {
                // A refused click leaves the box as it was.
                if (const std::string refusal = JobUse.ChangeRefusal(); !refusal.empty()) {
                    // The blocker keeps the flip back from firing the box's signals a second time.
                    // The audit handler below runs whether or not the click was refused, and sees
                    // the restored state.
                    const QSignalBlocker quiet(box);
                    box->setChecked(!box->isChecked());
                    MyStB->Error(refusal);
                }
                CheckBoxAuditClick(s);
            };
    // Only text that was edited in the field checks whether the job may change; leaving it
    // unedited goes straight to the exit handler.
    FrameFindexecRepo_Tab->Edit->OnExit = [this](TComponent* s) {
        if (FrameFindexecRepo_Tab->Edit->isModified()) RefuseJobChange();
        FrameFindexecUseCaseFileEditExit(s);
    };
    FrameFindexecRepo_Tab->Edit->OnEnter = [this](TComponent* s) { FrameFindexecRepo_TabEnter(s); };
    FrameFindexecRepo_Tab->OnFileChanged = [this](TComponent* s) { SetRepoTabColor(s); };
    MemoNewFileNames->OnChange = [this](TComponent* s) { MemoNewFileNamesChange(s); };

    // Help's table of contents: a menu item of its own, outside the gated
    // action list.
    auto* helpMenu = new TActionList(this, "ActionListHelpMenu");
    // The item sits in an action list of its own, so it is not among the gated actions.
    auto* contents = new TAction(helpMenu, "Contents1", "&Contents");
    contents->OnExecute = [this](TComponent* s) { Contents1Click(s); };
    Abouttheprogram1->addAction(contents);

    // Metric weights: the list draws its weights; ticks, keys and the mouse
    // reach the weight editor, which floats over the list.
    CheckListBoxMetrics->setItemDelegate(new TOwnerDrawDelegate(
        CheckListBoxMetrics, [this] { return ListItemHeight; }, {},
        [this](QPainter* p, const QRect& r, int i, bool) { CheckListBoxMetricsDrawItem(p, r, i); }));
    // One weight per metric whenever the metrics list changes: a list filled
    // from its file gets "Normal" for each new metric. A job's own weights
    // are read after its metrics list and replace these.
    auto fitWeights = [this] {
        // This counts only: any difference in count resets every weight, not just the new ones. A
        // list going from 5 to 6 rows gets "1" in all six.
        TStringList& w = STLHMetricsWeights->StringList();
        if (w.Count() != CheckListBoxMetrics->Count()) SetAllMetricWeights(w, CheckListBoxMetrics->Count(), "1");
    };
    QAbstractItemModel* metricsModel = CheckListBoxMetrics->model();
    // Insert, remove and reset together cover every change in the row count. Rows added one by one
    // run the check once per row.
    QObject::connect(metricsModel, &QAbstractItemModel::rowsInserted, this, fitWeights);
    QObject::connect(metricsModel, &QAbstractItemModel::rowsRemoved, this, fitWeights);
    QObject::connect(metricsModel, &QAbstractItemModel::modelReset, this, fitWeights);
    // The three lists share one tick handler, which tells the metrics list apart by its sender.
    for (TCheckListBox* l : {CheckListBoxMetrics, CheckListBoxControlTags, CheckListBoxObjects})
        l->OnClickCheck = [this](TComponent* s) { CheckListBoxMetricsClickCheck(s); };
    // The editor leaves the tab's layout and becomes a child of the list's viewport, so the
    // geometry it is given is in the same coordinates as the rectangles of the list's items.
    if (auto* box = qobject_cast<QBoxLayout*>(TabSheetMetrics->layout())) box->removeWidget(ComboBoxMetricsWeights);
    ComboBoxMetricsWeights->setParent(CheckListBoxMetrics->viewport());
    ComboBoxMetricsWeights->SetVisible(false);
    // A weight being edited is not stored while the job is in use.
    const auto refuseWeight = [this] {
        // The weight is dropped only while the editor is open and a refusal exists. Closing sets
        // the editor's row to -1, so the exit or Enter handler that runs next stores nothing.
        if (MetricWeightEditorIndex < 0 || JobUse.ChangeRefusal().empty()) return;
        CloseMetricWeightEditor();
        RefuseJobChange();
    };
    // The refusal check has to come before the exit handler; in the reverse order the edited
    // weight would already be stored.
    ComboBoxMetricsWeights->OnExit = [this, refuseWeight](TComponent* s) {
        refuseWeight();
        ComboBoxMetricsWeightsExit(s);
    };
    auto* events = new TMetricsEvents(this);
    events->OnListKeyPress = [this](TComponent* s, char& k) { CheckListBoxMetricsKeyPress(s, k); };
    // After a refusal, the Enter handler still runs, but it finds no open row, so nothing is
    // stored, and it clears the key.
    events->OnEditorKeyPress = [this, refuseWeight](TComponent* s, char& k) {
        if (k == '\r') refuseWeight();
        ComboBoxMetricsWeightsKeyPress(s, k);
    };
    events->OnRightButtonDown = [this](QWidget* list) { CheckListBoxMetricsMouseDown(list); };
    events->OnListMouseUp = [this](const QPoint& at) { CheckListBoxMetricsMouseUp(at); };
    events->OnListMouseMove = [this](const QPoint& at) { CheckListBoxMetricsMouseMove(at); };
    // Without tracking, the viewport would report moves only while a button is held, and the
    // editor could not close as the pointer leaves it.
    CheckListBoxMetrics->viewport()->setMouseTracking(true);
    // A single filter watches the metrics list, its viewport, the editor and its drop-down, and
    // two other viewports. Releases and moves are acted on only for the metrics viewport.
    for (QObject* o : std::initializer_list<QObject*>{CheckListBoxMetrics, CheckListBoxMetrics->viewport(),
                                                      ComboBoxMetricsWeights, ComboBoxMetricsWeights->view(),
                                                      CheckListBoxControlTags->viewport(),
                                                      CheckListBoxObjects->viewport()})
        o->installEventFilter(events);
    // The selected-files list reports right presses through its own event, not through the filter,
    // and focuses itself the same way.
    CheckListBoxSelectedFiles->OnRightButtonDown = [this](TComponent*) {
        CheckListBoxMetricsMouseDown(CheckListBoxSelectedFiles);
    };

    // The pop-up menus of the lists.
    PopupMenuSelectedFiles = new TMenuItem(this, this, "PopupMenuSelectedFiles", "");
    // A "-" entry becomes a separator, and every other entry names an action.
    for (const char* a : {"ActAddfiles", "ActAddDirectories", "ActLoadTextFile", "-", "ActRemoveFiles",
                          "ActToggleSelect", "ActSelectAll", "ActUnselectAll", "-", "ActToggleComponent",
                          "ActToggleModule", "-", "ActSwitchOnLog"}) {
        if (std::string(a) == "-") PopupMenuSelectedFiles->addSeparator();
        else PopupMenuSelectedFiles->addAction(Act(a));
    }
    PopupMenuRulesMetricsLists = new TMenuItem(this, this, "PopupMenuRulesMetricsLists", "");
    for (const char* a : {"ActToggleSelect", "ActSelectAll", "ActUnselectAll"})
        PopupMenuRulesMetricsLists->addAction(Act(a));
    // For a scroll area, the context-menu request gives its position in viewport coordinates, so
    // the position is mapped from the viewport to the screen.
    auto popup = [](QAbstractItemView* list, QMenu* menu) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(list, &QWidget::customContextMenuRequested, list,
                         [list, menu](const QPoint& at) { menu->popup(list->viewport()->mapToGlobal(at)); });
    };
    popup(CheckListBoxSelectedFiles, PopupMenuSelectedFiles);
    popup(CheckListBoxMetrics, PopupMenuRulesMetricsLists);
    // The rules and metrics lists share one menu, holding only the selection actions.
    popup(CheckListBoxRules, PopupMenuRulesMetricsLists);
}

// --------------------------------------------------------- test-tool inputs

void TfrmPemarisMain::ActSpecifyMethodFileExecute(TComponent*) { SpecifyTestToolInput("ActSpecifyMethodFile"); }
void TfrmPemarisMain::ActSpecifyTestCaseFileExecute(TComponent*) { SpecifyTestToolInput("ActSpecifyTestCaseFile"); }
void TfrmPemarisMain::ActSpecifyDefiXMLExecute(TComponent*) { SpecifyTestToolInput("ActSpecifyDefiXML"); }
void TfrmPemarisMain::ActSpecifyTestExecutionLogExecute(TComponent*) {
    SpecifyTestToolInput("ActSpecifyTestExecutionLog");
}
void TfrmPemarisMain::ActSpecifyTestResultExecute(TComponent*) { SpecifyTestToolInput("ActSpecifyTestResult"); }

// The action name selects the input's description: the setting that remembers its folder, whether
// several files may be chosen, the dialog's title and its filter.
void TfrmPemarisMain::SpecifyTestToolInput(const std::string& actionName) {
    const TTestToolInput& input = *TestToolInputOfAction(actionName);
    PageControlMain->SetActivePage(TabSheetNames);
    const std::string docs = IncludeTrailingSeparator(GetMyDocumentsDir(), '/');
    std::string folder;
    // Test-case files have two settings to fall back on: the first non-empty of the two is used,
    // then the documents folder.
    if (std::string(input.setting) == "TestCaseFiles") {
        folder = ReadSettingStr("TestCaseFiles");
        if (folder.empty()) folder = ReadSettingStr("TestedCasesFiles");
        if (folder.empty()) folder = docs;
    } else {
        folder = ReadSettingStrDef(input.setting, docs);
    }
    TOpenDialogRequest& o = OpenDialogWork->Options;
    // Resetting the whole request keeps a previous input's choices, such as multi-select, from
    // carrying over.
    o = TOpenDialogRequest{};
    o.multiSelect = input.many;
    o.mustExist = true;
    o.initialDir = folder;
    o.title = input.title;
    o.filters = ParseDialogFilter(input.filter);
    OpenDialogWork->FileName.clear();
    if (!OpenDialogWork->Execute()) return;
    // Files that were not taken are shown even when none was taken.
    const TTestToolChoice choice = SetTestToolEntries(SourceFiles, input, OpenDialogWork->Files);
    skippedSources_ = choice.skipped;
    ShowSkippedSources();
    // When nothing was taken, the job is not marked modified and the folder setting stays as it
    // was.
    if (choice.taken.empty()) return;
    CheckListBoxSelectedFiles->Changed();
    SetModified(true);
    const std::string& first = choice.taken.front();
    // Stores the first file's folder, with its trailing slash: "/a/b/c.txt" gives "/a/b/". A name
    // without a slash gives npos + 1 = 0, so an empty folder is stored.
    WriteSetting(input.setting, first.substr(0, first.find_last_of('/') + 1));
}

void TfrmPemarisMain::ActViewMethodListExecute(TComponent*) {
    const std::string path = MethodListPath(SourceFiles);
    if (path.empty()) MyStB->Error("Select the method list file first!");
    TabSheetViewer->SetTabVisible(true);
    PageControlMain->SetActivePage(TabSheetViewer);
    OpenTestCaseReport(path);
}

// ----------------------------------------------------------- metric weights

void TfrmPemarisMain::CheckListBoxMetricsDrawItem(QPainter* painter, const QRect& rect, int index) {
    // Drawing doubles as upkeep: the weights are fitted to the list before each row is painted.
    TStringList& weights = STLHMetricsWeights->StringList();
    // Weights the job held are replaced: the job changed. A list that held
    // none (the metrics were loaded after the weights were filled) only
    // gets its first weights.
    const bool held = weights.Count() > 0;
    // Only a change made to weights the job already held marks it modified. Filling an empty list
    // does not.
    if (FitMetricWeights(weights, CheckListBoxMetrics->Count(), index) && held) SetModified(true);
    const std::string text = CheckListBoxMetrics->ItemText(index);
    // The stored string is turned into an index into the weight names, and that name is what is
    // drawn.
    const std::string& weight = MetricWeightNames()[static_cast<size_t>(MetricWeightIndex(weights[index]))];
    // Clamping the width at 0 keeps a narrow row from getting a negative text rectangle.
    auto draw = [&](int x, const std::string& s) {
        painter->drawText(QRect(rect.left() + x, rect.top(), std::max(0, rect.width() - x), rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ToQ(s));
    };
    // Three columns: the first four characters at x = 2, the weight name at the prefix width, and
    // the rest of the text, up to 200 characters, after the widest weight. A 10-character text
    // puts characters 0 to 3 in the first column and 4 to 9 in the third.
    draw(2, text.substr(0, 4));
    draw(WidthIndexPrefix, weight);
    if (text.size() > 4) draw(WidthIndexPrefix + WidthWidestWeight, text.substr(4, 200));
}

void TfrmPemarisMain::CheckListBoxMetricsClickCheck(TComponent* sender) {
    // The weights follow the ticks of the metrics list only; the noun and
    // control-word lists share this handler for the modified flag.
    SetModified(true);
    // Other lists still mark the job modified above, but they leave the weights alone.
    if (sender != CheckListBoxMetrics) return;
    MetricWeightsFollowTicks();
}

void TfrmPemarisMain::MetricWeightsFollowTicks() {
    std::vector<bool> ticks;
    // Ticks are gathered in row order, so tick i stands for weight i.
    for (int i = 0; i < CheckListBoxMetrics->Count(); ++i) ticks.push_back(CheckListBoxMetrics->Checked(i));
    WeightsFollowTicks(STLHMetricsWeights->StringList(), ticks);
    // The weights are drawn by the delegate, so the viewport has to repaint to show them.
    CheckListBoxMetrics->viewport()->update();
}

void TfrmPemarisMain::SetAllWeights(const std::string& value) {
    SetAllMetricWeights(STLHMetricsWeights->StringList(), CheckListBoxMetrics->Count(), value);
    CheckListBoxMetrics->viewport()->update();
}

void TfrmPemarisMain::RefillMetricWeights() {
    // Tells the refill whether a job file date is set; the list repaints only when the refill
    // reports a change.
    if (RefillMetricWeightsFor(STLHMetricsWeights->StringList(), CheckListBoxMetrics->Count(), JobFileDate != 0))
        CheckListBoxMetrics->viewport()->update();
}

void TfrmPemarisMain::ShowMetricWeightEditor(int index) {
    // An index of -1 (Enter with no current row) or one past the end opens nothing.
    if (index < 0 || index >= CheckListBoxMetrics->Count()) return;
    TStringList& weights = STLHMetricsWeights->StringList();
    FitMetricWeights(weights, CheckListBoxMetrics->Count(), index);
    const QRect item = CheckListBoxMetrics->visualItemRect(CheckListBoxMetrics->item(index));
    QStyleOptionViewItem opt;
    opt.initFrom(CheckListBoxMetrics);
    opt.rect = item;
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    // The editor starts at the text start the delegate uses plus the index prefix, so it covers
    // the weight column.
    const int left = TOwnerDrawDelegate::TextLeft(opt) + WidthIndexPrefix;
    // Set before the editor is shown, so the exit, key and move handlers know which row it edits.
    MetricWeightEditorIndex = index;
    // The width is the widest weight + 30, at least 60 (a widest of 20 gives 60, one of 50 gives
    // 80). The height is at least the row's height.
    ComboBoxMetricsWeights->setGeometry(left, item.top(), std::max(WidthWidestWeight + 30, 60),
                                        std::max(item.height(), ComboBoxMetricsWeights->sizeHint().height()));
    ComboBoxMetricsWeights->SetItemIndex(MetricWeightIndex(weights[index]));
    CheckListBoxMetrics->clearSelection();
    ComboBoxMetricsWeights->SetVisible(true);
    ComboBoxMetricsWeights->setFocus();
}

void TfrmPemarisMain::StoreMetricWeight(bool close) {
    const int index = MetricWeightEditorIndex;
    // With no open row, or a row the list no longer has, nothing is stored.
    if (index < 0 || index >= CheckListBoxMetrics->Count()) return;
    // No selection in the editor (-1) stores weight 0.
    const int weight = std::max(0, ComboBoxMetricsWeights->ItemIndex());
    TStringList& weights = STLHMetricsWeights->StringList();
    FitMetricWeights(weights, CheckListBoxMetrics->Count(), index);
    // The weight is stored as its index in decimal. Choosing the third entry stores "2".
    weights.Put(index, std::to_string(weight));
    // The tick follows the weight: weight 0 unticks the row, and any other weight ticks it.
    CheckListBoxMetrics->SetChecked(index, weight != 0);
    SetModified(true);
    if (close) CloseMetricWeightEditor();
    CheckListBoxMetrics->viewport()->update();
}

void TfrmPemarisMain::CloseMetricWeightEditor() {
    // The row is cleared before focus moves back to the list, so an exit of the editor that
    // follows finds no open row and does not store a second time.
    MetricWeightEditorIndex = -1;
    ComboBoxMetricsWeights->SetVisible(false);
    CheckListBoxMetrics->setFocus();
}

void TfrmPemarisMain::ComboBoxMetricsWeightsExit(TComponent*) {
    if (MetricWeightEditorIndex >= 0) StoreMetricWeight(true);
}

// Enter stores and closes, Escape closes without storing, and any other key is left for the
// editor.
void TfrmPemarisMain::ComboBoxMetricsWeightsKeyPress(TComponent*, char& key) {
    if (key == '\r') StoreMetricWeight(true);
    else if (key == '\x1B') CloseMetricWeightEditor();
    else return;
    // Clearing the key tells the event filter to consume it.
    key = 0;
}

void TfrmPemarisMain::CheckListBoxMetricsKeyPress(TComponent*, char& key) {
    // Only Enter opens the editor; it opens on the current row, and the key is consumed.
    if (key != '\r') return;
    key = 0;
    ShowMetricWeightEditor(CheckListBoxMetrics->ItemIndex());
}

void TfrmPemarisMain::CheckListBoxMetricsMouseUp(const QPoint& at) {
    QListWidgetItem* item = CheckListBoxMetrics->itemAt(at);
    if (!item) return;
    QStyleOptionViewItem opt;
    opt.initFrom(CheckListBoxMetrics);
    opt.rect = CheckListBoxMetrics->visualItemRect(item);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    // A release left of the text start falls on the check indicator, so a tick click never opens
    // the editor.
    if (at.x() >= TOwnerDrawDelegate::TextLeft(opt)) ShowMetricWeightEditor(CheckListBoxMetrics->row(item));
}

void TfrmPemarisMain::CheckListBoxMetricsMouseMove(const QPoint& at) {
    if (MetricWeightEditorIndex < 0 || !ComboBoxMetricsWeights->Visible()) return;
    // The editor's area is grown by 5 px on each side, plus one row height below. With a row
    // height of 16, an editor spanning y 20 to 37 keeps moves from y 15 to 58; leaving that area
    // stores and closes.
    const QRect keep = ComboBoxMetricsWeights->geometry().adjusted(-5, -5, 5, ListItemHeight + 5);
    if (!keep.contains(at)) StoreMetricWeight(true);
}

void TfrmPemarisMain::CheckListBoxMetricsMouseDown(QWidget* list) {
    // Walks up from the widget that was pressed, for example a viewport, to the first item view,
    // and focuses that; with no view above it, nothing is focused.
    for (QWidget* w = list; w; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView*>(w)) {
            w->setFocus();
            return;
        }
}

// ---------------------------------------------------------- CSV translation

void TfrmPemarisMain::WriteJobrinParameters() {
    // The trailing separator is removed, so each subfolder below is joined with exactly one slash.
    const std::string out = ExcludeTrailingSeparator(OutputDirectory(), '/');
    // The work folder of the output directory the document is written to.
    WorkFolder = out + "/work";
    ForceDirectories(WorkFolder);
    // The comparison ignores letter case. Only for "PB" are the six table folders created under
    // the work folder.
    if (SameText(LanguageCode, "PB"))
        for (const char* sub : {"/ProcTabs", "/InclTabs", "/CommTabs", "/DataTabs", "/MaskTabs", "/StmtTabs"})
            ForceDirectories(WorkFolder + sub);
    TJobrinInput in;
    in.version = LanguageVersion;
    in.productName = ProductName;
    in.systemName = SystemName;
    in.exportsFolder = out + "/Exports";
    TStringList found;
    // The files found anywhere below the Exports folder become the document's list of exports.
    FindFilesRecursive(in.exportsFolder, "", ".csv;", found);
    for (const auto& f : found) in.exports.push_back(f.s);
    const TJobrinDocument doc = ComposeJobrinParameters(in);
    // The document replaces the earlier one completely, its names replace the renaming store, and
    // the memo is refreshed from that store.
    ParameterDocuments.Clear();
    ParameterDocuments.AddStrings(doc.lines);
    NewFileNames.SetValues(doc.names);
    NewFileNamesChanged();
    // Every run writes the document as last.xml in the output directory, replacing any earlier
    // one.
    ReplaceOwnFileText(Cp1252ToUtf8(out + "/last.xml"), ParameterDocuments.Text(), out + "/last.xml");
}

void TfrmPemarisMain::ListCsxExports() {
    TSourceMessages messages;
    // Lists the Exports folder under the output directory into the renaming store, then shows the
    // messages it collected.
    pem::ListCsxExports(ExcludeTrailingSeparator(OutputDirectory(), '/') + "/Exports", NewFileNames, messages);
    ShowSourceMessages(messages);
}

std::string TfrmPemarisMain::GetNewFileName(const std::string& text) const { return NewFileNames.Lookup(text); }
std::string TfrmPemarisMain::GetOriginalFileName(const std::string& text) const { return NewFileNames.Lookup(text); }

void TfrmPemarisMain::NewFileNamesChanged() {
    // The memo only shows the store: it takes the lines without telling
    // the store back, and a hidden memo takes them when it is shown or read.
    MemoNewFileNames->SetLinesQuietly(NewFileNames.Lines());
}

void TfrmPemarisMain::MemoNewFileNamesChange(TComponent*) {
    // The memo's lines were set from the job file or edited: the store takes
    // them, and the renaming reads its entries from them again.
    NewFileNames.Assign(MemoNewFileNames->Lines());
    // The cached entries are cleared so that they are built again from the new lines.
    InputTreeEntries.Clear();
}

// -------------------------------------------------------------- batch times

void TfrmPemarisMain::ShowLastBatchStart(double start) {
    // An end of 0 stands for a batch that has started and not yet ended.
    BatchStart = start;
    BatchEnd = 0;
    SetCaption(CaptionWithBatchStart(Caption(), start));
    // Serves pending events, so the new caption is painted before the caller goes on with the
    // batch.
    Application().ProcessMessages();
}

void TfrmPemarisMain::ShowLastBatchRuntime(double end) {
    // The runtime is measured from the start stored by the call above, so that call must come
    // first.
    BatchEnd = end;
    SetCaption(CaptionWithBatchRuntime(Caption(), BatchStart, end));
}

// ------------------------------------------------------- loops and progress

void TfrmPemarisMain::SetFileLoopStop(bool flag) { FileLoopStop = flag; }

void TfrmPemarisMain::SetBuildLoopStop(bool flag) { InputLoopStop = flag; }

void TfrmPemarisMain::SetProgressBarsVisible(bool show) {
    // Showing a shown group (or hiding a hidden one) changes nothing; the
    // window grows once for the group and shrinks once.
    if (show == ProgressShown) return;
    ProgressShown = show;
    // With a group height of 40, a 500-px window grows to 540 and then shrinks back to 500; it
    // never goes below its minimum height.
    const int h = GroupBoxSlider->sizeHint().height();
    GroupBoxSlider->SetVisible(show);
    resize(width(), std::max(minimumHeight(), height() + (show ? h : -h)));
}

// The check is made for the job's current language code.
bool TfrmPemarisMain::IsLanguageInList(const std::string& list) const { return pem::IsLanguageInList(LanguageCode, list); }

// The flags are built from the list's ticks.
std::string TfrmPemarisMain::GetCheckedFlags(TControl* list) const { return CheckedFlags(Ticks(list)); }

// ------------------------------------------------------------ small handlers

void TfrmPemarisMain::SetNameByDirectory(bool flag) {
    // The flag and the action's check mark are set together, so they always agree.
    SystemNameByDirectory = flag;
    Act("ActNameByDirectory")->SetChecked(flag);
}

void TfrmPemarisMain::ActNameByDirectoryExecute(TComponent*) {
    // A toggle from the user marks the job modified; a call to the setter from code does not.
    SetNameByDirectory(!SystemNameByDirectory);
    SetModified(true);
}

void TfrmPemarisMain::ActSwitchOffLogExecute(TComponent* sender) {
    // A call with no sender always shows the console, while a call with a sender toggles it.
    MemoCaptureConsole->SetVisible(sender ? !MemoCaptureConsole->Visible() : true);
    const bool shown = MemoCaptureConsole->Visible();
    TAction* hide = Act("ActSwitchOffLog");
    TAction* show = Act("ActSwitchOnLog");
    // Only the action that fits the current state stays enabled and visible, so exactly one of
    // hide and show is offered.
    hide->SetEnabled(shown);
    hide->SetVisible(shown);
    show->SetEnabled(!shown);
    show->SetVisible(!shown);
}

void TfrmPemarisMain::ActHelpShellExecute(TComponent*) {
    // When the help cannot be shown, the help file's name is given in the warning.
    if (!Application().ShowHelp()) MyStB->ShowWarning("No help file " + Application().HelpFile);
}

void TfrmPemarisMain::Contents1Click(TComponent*) {
    if (!Application().ShowHelp(9999)) MyStB->ShowWarning("No help file " + Application().HelpFile);
}

// ActCompoundMetricsExecute: with the compound metrics window's other links
// (PemarisMainCompound.cpp).

void TfrmPemarisMain::FormResize(TComponent*) { ArrangeButtonsInRowsWithMargin(PanelBitButtons, -1); }

void TfrmPemarisMain::EditRulesEnter(TComponent* sender) {
    // The hint shows the edit's full text, which may be wider than the edit.
    if (auto* e = dynamic_cast<TEdit*>(sender)) e->SetHint(e->Text());
}

void TfrmPemarisMain::CheckBoxAuditClick(TComponent* sender) {
    // While the extras panel is hidden, the repository frame's visibility is left as it is.
    if (PanelExtraFiles->Visible()) FrameFindexecRepo_Tab->SetVisible(CheckBoxRepo_Tab->Checked());
    // A call from code with no sender leaves the modified flag alone.
    if (sender) SetModified(true);
}

void TfrmPemarisMain::FrameFindexecUseCaseFileEditExit(TComponent*) {
    // The frame runs its own exit handling first; then the job is marked modified.
    FrameFindexecRepo_Tab->EditExit();
    SetModified(true);
}

void TfrmPemarisMain::FrameFindexecRepo_TabEnter(TComponent*) {
    // Entering the field clears the status bar's message.
    FrameFindexecRepo_Tab->EditEnter();
    MyStB->ClearMessage();
}

void TfrmPemarisMain::SetRepoTabColor(TComponent*) {
    // A file chosen by the pick button exists: the edit loses its mark.
    if (FileExists(FrameFindexecRepo_Tab->FileName())) FrameFindexecRepo_Tab->CheckFile();
    // Any change of the file marks the job modified, whether or not the file exists.
    SetModified(true);
}

void TfrmPemarisMain::SetFileViewStyle(int style) {
    // The style is kept both on the form and in the ini settings.
    FileViewStyle = FileViewStyleOf(style);
    IniSettings.FileViewStyle = FileViewStyle;
}

// The answer is found once and cached: 0 means not yet checked, 1 means found and -1 means absent.
bool TfrmPemarisMain::IniFileBesideProgram() {
    if (IniBesideProgram == 0) {
        const std::string ini = GetProductIniFileName();
        const std::string name = ini.substr(ini.find_last_of('/') + 1);
        // Only the ini file's name is looked for in the program's folder, with letter case
        // ignored: "/x/y/app.ini" looks for "app.ini". An empty name counts as absent.
        IniBesideProgram = !name.empty() && FileExistsIgnoringCase(ExeFolder() + name) ? 1 : -1;
    }
    return IniBesideProgram == 1;
}

} // namespace pem
