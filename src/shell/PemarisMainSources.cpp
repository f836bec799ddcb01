// The job's source files on the main window: adding them by dialog, by
// directory tree and by dropping, removing and ticking them, the language's
// file filter and version choice, and how each item is drawn. The list and
// its rules live in the source-file classes; the handlers here are the
// window's side of them.
#include "PemarisMain.h"

#include "BaseFileUtils.h"
#include "CharSet1252.h"
#include "DesktopServices.h"
#include "DialogService.h"
#include "DropRouter.h"
#include "Exceptions.h"
#include "FileFilter.h"
#include "HandlerGuard.h"
#include "JobFile.h"
#include "QtText.h"
#include "SettingsStore.h"
#include "SharedRoutinesCommon.h"
#include "SharedRoutinesFiles.h"
#include "SourceFileListBox.h"
#include "EventPump.h"
#include "SourceTree.h"
#include "StringListHolder.h"
#include "WM_DropFilesComponents.h"

#include <QApplication>
#include <QPainter>
#include <future>
#include <unistd.h>

namespace pem {

namespace {

// Reported by FocusedCheckList when neither the sender nor the last focused widget leads to a
// check list.
const char* const kNoCheckList = "Click on a checklistbox first to use this function!";
// The wording used instead when the sender has a non-zero Tag but is not itself a check list.
const char* const kNoCheckListTag = "Click on a checklistbox first to use this function(Tag)!";

// Keeps the folder part with its trailing slash, so "/p/q/job.x" gives "/p/q/". A name with no
// slash gives an empty string.
std::string FolderOf(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

} // namespace

// ------------------------------------------------------------------ binding

void TfrmPemarisMain::BindSourceHandlers() {
    CheckListBoxSelectedFiles->OnClick = [this](TComponent* s) { CheckListBoxSelectedFilesClick(s); };
    CheckListBoxSelectedFiles->OnEnter = [this](TComponent* s) { CheckListBoxSelectedFilesEnter(s); };
    // Ticks in the files list, and in the component and module lists below, all end in
    // CheckListBoxSelectedFilesClickCheck. Each tick there marks the job modified and recomputes
    // the structure.
    CheckListBoxSelectedFiles->OnClickCheck = [this](TComponent* s) { CheckListBoxSelectedFilesClickCheck(s); };
    // A tick changes the job: refused while the job is in use, on every
    // road (click, Space, double-click).
    CheckListBoxSelectedFiles->OnCanTick = [this] { return RunGuarded([this] { RefuseJobChange(); }); };
    // RefuseJobChange runs before the toggle, as for a tick. The sender is passed on so that
    // FocusedCheckList returns the list itself rather than searching the focus.
    const auto toggleOnDoubleClick = [this](TComponent* s) {
        RefuseJobChange();
        ActToggleSelectExecute(s);
    };
    CheckListBoxSelectedFiles->OnDblClick = toggleOnDoubleClick;
    CheckListBoxSelectedFiles->OnDrawItem = [this](QPainter* p, const QRect& r, int i, bool sel) {
        CheckListBoxSelectedFilesDrawItem(p, r, i, sel);
    };
    CheckListBoxComponentNames->OnClickCheck = [this](TComponent* s) { CheckListBoxSelectedFilesClickCheck(s); };
    CheckListBoxModuleNames->OnClickCheck = [this](TComponent* s) { CheckListBoxSelectedFilesClickCheck(s); };
    // These lists take the same double-click toggle. ActToggleSelectExecute then applies the
    // special handling for metrics (weights) and for the files list (test tool mode, structure).
    for (TCheckListBox* l : {CheckListBoxMetrics, CheckListBoxRules, CheckListBoxSpecs, CheckListBoxFunctab,
                             CheckListBoxLimits, CheckListBoxComponentNames, CheckListBoxModuleNames})
        l->OnDblClick = toggleOnDoubleClick;

    // Most actions are looked up by name through Act. The strict recalculation action is a member
    // because its visibility is also set elsewhere.
    Act("ActAddfiles")->OnExecute = [this](TComponent* s) { ActAddfilesExecute(s); };
    Act("ActAddDirectories")->OnExecute = [this](TComponent* s) { ActAddDirectoriesExecute(s); };
    Act("ActRemoveFiles")->OnExecute = [this](TComponent* s) { ActRemoveFilesExecute(s); };
    Act("ActToggleSelect")->OnExecute = [this](TComponent* s) { ActToggleSelectExecute(s); };
    Act("ActSelectAll")->OnExecute = [this](TComponent* s) { ActSelectAllExecute(s); };
    Act("ActUnselectAll")->OnExecute = [this](TComponent* s) { ActUnselectAllExecute(s); };
    Act("ActToggleComponent")->OnExecute = [this](TComponent* s) { ActToggleComponentExecute(s); };
    Act("ActToggleModule")->OnExecute = [this](TComponent* s) { ActToggleModuleExecute(s); };
    Act("ActCalculateCommonRoot")->OnExecute = [this](TComponent* s) { ActCalculateCommonRootExecute(s); };
    ActCalculateCommonRootStrict->OnExecute = [this](TComponent* s) { ActCalculateCommonRootStrictExecute(s); };

    // Files dropped on the list's box and on the two add buttons; a job file
    // dropped anywhere else on the window.
    for (auto* b : {BitBtnAddFiles, BitBtnAddDirectories})
        b->OnWMDropFileMessage = [this](TComponent* s, const TWMDropFiles& m) { BitBtnAddFilesWMDropFileMessage(s, m); };
    // Drops on the group box go through the same handler as the buttons. That handler ignores the
    // group box alone while RefuseListDrops is set.
    GroupBoxSelectedFiles->OnWMDropFileMessage = [this](TComponent* s, const TWMDropFiles& m) {
        BitBtnAddFilesWMDropFileMessage(s, m);
    };
    // Drops on the window outside those targets reach WMDropFiles, which only opens a single job
    // file.
    TDropRouter::Instance().RegisterTarget(Client(), [this](const TWMDropFiles& msg) { WMDropFiles(msg); });

    // The form's active control: the check list an action from a menu or a
    // button works on is the one that had the focus last.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only widgets of this window are recorded, so focus moving to a dialog or another window
        // keeps the last list used here.
        if (now && now->window() == this) activeControl_ = now;
    });
    // The job settings handlers are bound after the source ones, from this same call.
    BindJobSettingsHandlers();
}

// ------------------------------------------------------------------ filters

std::string TfrmPemarisMain::GetFileFilter(const std::string& key, const std::string& version) {
    // The settings lines are read once and shared by every lookup the filter builder makes through
    // the lambda below.
    const TStringList lines = IniLines();
    TFilterGroup group;
    // The group counts as defined when its SubProcessors entry has any value; the codes and their
    // loops flag are read separately.
    group.defined = !IniValue(lines, std::string(kSubProcessorGroup) + ".SubProcessors").empty();
    group.codes = SubProcessorCodes(lines, kSubProcessorGroup, &group.loops);
    TSourceMessages messages;
    // The filter text is built by the free function, which collects its remarks in messages
    // instead of reporting them itself.
    const std::string filter = pem::GetFileFilter(
        [&lines](const std::string& name) { return IniValue(lines, name); }, key, version, LanguageCode, group, messages);
    // The remarks are shown before the filter is returned, so every caller, whether a dialog, a
    // drop or a folder search, shows them as well.
    ShowSourceMessages(messages);
    return filter;
}

// Messages are shown in their list order, each through the status bar call for its kind.
void TfrmPemarisMain::ShowSourceMessages(const TSourceMessages& messages) {
    for (const TSourceMessage& m : messages) {
        switch (m.kind) {
        case TSourceMessage::Info: MyStB->ShowInfo(m.text); break;
        case TSourceMessage::Warning: MyStB->ShowWarning(m.text); break;
        case TSourceMessage::Error: MyStB->Error(m.text); break;
        }
    }
}

// ---------------------------------------------------------- language versions

void TfrmPemarisMain::LoadFileListDefinitions(TRadioButton* button) {
    // A null button loads nothing; otherwise the button's name is the settings key of the
    // language.
    if (button) LoadLanguageDefinition(button->Name());
}

void TfrmPemarisMain::LoadLanguageDefinition(const std::string& key) {
    const std::string value = IniValue(IniLines(), key);
    if (value.empty()) MyStB->Error("Shell error,missing language definition, inform Valtmoor");
    TLanguageDefinition def;
    ParseLanguageDefinition(key, value, def);
    // The count is stored even when the window has no version group, which returns right below.
    LanguageVersionCount = def.VersionCount;
    if (!LangVerGroup) return;
    // A count larger than the versions listed is read as far as they go.
    if (static_cast<int>(def.Versions.size()) < def.VersionCount)
        MyStB->ShowWarning("Language definition " + key + " counts " + std::to_string(def.VersionCount) +
                           " versions but lists " + std::to_string(def.Versions.size()));
    TStringList versions;
    for (const std::string& v : def.Versions) versions.Add(v);
    LangVerGroup->SetItems(versions);
    // The first listed version becomes the current one; with none listed it is empty and no item
    // is selected.
    LanguageVersion = def.Versions.empty() ? std::string() : def.Versions.front();
    if (!def.Versions.empty()) LangVerGroup->SetItemIndex(0);
    // The group is 17 pixels per version plus 20, so three versions give 71 pixels.
    LangVerGroup->setFixedHeight(17 * versions.Count() + 20);
    // With fewer than two versions there is no choice to make, so the group is hidden.
    LangVerGroup->SetVisible(versions.Count() >= 2);
}

// JobFolder is set for every product kind. Only a main kind also remembers it, under the
// language-specific key (code appended) and under the plain one.
void TfrmPemarisMain::SetLastPosition(const std::string& fileName) {
    JobFolder = FolderOf(fileName);
    if (!IsMainKind(Product.Kind)) return;
    WriteSetting("LastPosition" + LanguageCode, JobFolder);
    WriteSetting("LastPosition", JobFolder);
}

// ------------------------------------------------------------------ adding

void TfrmPemarisMain::ActAddfilesExecute(TComponent*) {
    // The job is refused first, and the scope then marks it as being added to until the handler
    // returns, however it leaves.
    RefuseJobChange();
    const TJobUse::TScope adding(JobUse, TJobWork::Adding);
    PageControlMain->SetActivePage(TabSheetNames);
    TOpenDialogRequest& o = OpenDialogWork->Options;
    // All options are reset, so nothing from the dialog's last use, such as an open-project
    // filter, carries over.
    o = TOpenDialogRequest{};
    o.multiSelect = true;
    o.mustExist = true;
    o.initialDir = CommonRoot;
    o.title = "Add files to process to the project";
    // The dialog's filter and the extension check after it come from the same filter text.
    o.filters = ParseDialogFilter(GetFileFilter(LanguageCode, LanguageVersion));
    OpenDialogWork->FileName.clear();
    if (OpenDialogWork->Execute()) {
        // Every chosen name is checked again against the filter's extensions. A name the dialog
        // let through with another extension is dropped without a message.
        const TExtensionList admitted(GetFileFilter(LanguageCode, LanguageVersion));
        AddSourceFiles(OpenDialogWork->Files, admitted);
    }
    // Marked before the structure is computed: a list it refuses (9999
    // files or more) is still a changed job.
    SetModified(true);
    // The structure is recomputed even when the dialog was cancelled; skipped names collected here
    // are reported once afterwards.
    CalculateModularStructure(false);
    ShowSkippedSources();
}

// Names outside the admitted extensions are dropped silently. Names with an unsafe-name reason are
// recorded for ShowSkippedSources. Only the rest are passed to the list.
void TfrmPemarisMain::AddSourceFiles(const std::vector<std::string>& files, const TExtensionList& admitted) {
    std::vector<std::string> take;
    for (const std::string& f : files) {
        if (!admitted.Admits(f)) continue;
        const std::string reason = UnsafeSourceNameReason(f);
        if (!reason.empty()) {
            skippedSources_.push_back(SkippedSourceMessage(f, reason));
            continue;
        }
        take.push_back(f);
    }
    // AddNew returns how many entries it took; the list box is refreshed only when that is above
    // zero.
    if (SourceFiles.AddNew(take) > 0) CheckListBoxSelectedFiles->Changed();
}

// Shows one warning for all skipped names: the first message plus a count. Four skipped names give
// the first one followed by " (and 3 more files skipped)". The list is emptied so the next
// addition starts fresh.
void TfrmPemarisMain::ShowSkippedSources() {
    if (skippedSources_.empty()) return;
    std::string text = skippedSources_.front();
    if (skippedSources_.size() > 1)
        text += " (and " + std::to_string(skippedSources_.size() - 1) + " more files skipped)";
    skippedSources_.clear();
    MyStB->ShowWarning(text);
}

void TfrmPemarisMain::BitBtnAddFilesWMDropFileMessage(TComponent* sender, const TWMDropFiles& msg) {
    // Only the group box is subject to RefuseListDrops; drops on the two buttons are always taken.
    if (sender == GroupBoxSelectedFiles && RefuseListDrops) return;
    RefuseJobChange();
    const TJobUse::TScope adding(JobUse, TJobWork::Adding);
    const TExtensionList admitted(GetFileFilter(LanguageCode, LanguageVersion));
    // The names the drop layer already set aside start the skipped list, ahead of anything found
    // below.
    skippedSources_.clear();
    for (const TSkippedName& s : msg.Skipped) skippedSources_.push_back(SkippedSourceMessage(s.name, s.reason));
    // Several folders dropped at once are added first and the structure
    // computed once; the files are added together.
    std::vector<std::string> files;
    bool addedTree = false;
    // Folders are added quietly, without the large-count question, and each without its own
    // structure computation; plain files are gathered for one AddSourceFiles call.
    for (const auto& item : msg.Files) {
        if (DirectoryExists(item.s)) {
            AddDirectoryFilesOnly(item.s, true);
            addedTree = true;
        } else {
            files.push_back(item.s);
        }
    }
    AddSourceFiles(files, admitted);
    // The job is marked and the structure recomputed when any plain file was dropped (even if none
    // was admitted) or any folder was added.
    if (!files.empty() || addedTree) {
        SetModified(true);
        CalculateModularStructure(false);
    }
    ShowSkippedSources();
}

void TfrmPemarisMain::WMDropFiles(const TWMDropFiles& msg) {
    // A derived product's job is given to it; it opens no other, on any road.
    if (!IsMainKind(Product.Kind)) return;
    // Only a single dropped item can be a job to open; several items are ignored.
    if (msg.Files.Count() != 1) return;
    const std::string& name = msg.Files[0];
    if (DirectoryExists(name) || Product.JobExtension.empty()) return;
    const auto dot = name.find_last_of('.');
    const auto slash = name.find_last_of('/');
    // The dot must lie in the last path part: in "/p/a.b/job" the dot comes before the last slash,
    // so the name is rejected.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
    // The extension, with its dot, must match the product's job extension exactly, case included.
    if (name.substr(dot) != Product.JobExtension) return;
    // The name is placed in the shared open dialog before the open action runs with no sender.
    OpenDialogWork->FileName = name;
    ActOpenProjectExecute(nullptr);
}

void TfrmPemarisMain::ActAddDirectoriesExecute(TComponent*) {
    RefuseJobChange();
    const TJobUse::TScope adding(JobUse, TJobWork::Adding);
    std::string start;
    // With a common root the folder dialog starts at "/"; without one the start is left empty.
    if (!CommonRoot.empty()) start = "/";
    std::string folder;
    // A cancelled folder dialog returns before anything is changed or marked.
    if (!Dialogs().SelectDirectory("Select a folder containing files to add to the project", start, folder)) return;
    // Not quiet: a folder holding more files than the large-directory limit asks for confirmation
    // first.
    AddDirectoryFiles(folder, false);
}

// Wraps AddDirectoryFilesOnly with the steps the drop handler does once for all its folders:
// clearing skipped names, marking the job, computing the structure and reporting.
void TfrmPemarisMain::AddDirectoryFiles(const std::string& folder, bool quiet) {
    skippedSources_.clear();
    AddDirectoryFilesOnly(folder, quiet);
    SetModified(true);
    CalculateModularStructure(false);
    ShowSkippedSources();
}

void TfrmPemarisMain::AddDirectoryFilesOnly(const std::string& folder, bool quiet) {
    // The folder name is converted to UTF-8 for access(). It must be readable and searchable, or a
    // warning is shown and nothing is added.
    if (::access(Cp1252ToUtf8(folder).c_str(), R_OK | X_OK) != 0) {
        MyStB->ShowWarning("The folder " + folder + " cannot be read; nothing was added from it");
        return;
    }
    // The progress group, the busy cursor and the loop's stop flag are put
    // back however the adding ends.
    struct Restore {
        TfrmPemarisMain* f;
        ~Restore() {
            f->SetFileLoopStop(true);
            f->SetProgressBarsVisible(false);
            Screen().SetBusyCursor(false);
        }
    } restore{this};
    ProgressBarSources->SetMin(0);
    // The sources bar runs 0 to 5 from 1 and advances once, after the search.
    ProgressBarSources->SetMax(5);
    ProgressBarSources->SetPosition(1);
    GroupBoxSlider->SetCaption("");
    SetProgressBarsVisible(true);
    Screen().SetBusyCursor(true);

    // The search runs beside the event loop, which goes on serving the
    // window; a close request during it stops the adding before the list changes.
    const std::string searchList = TExtensionList(GetFileFilter(LanguageCode, LanguageVersion)).SearchList();
    SetFileLoopStop(false);
    std::vector<std::string> found;
    if (!searchList.empty()) {
        // The folder and patterns are captured by value, so the search thread touches none of the
        // window's state while the loop below keeps serving it.
        auto work = std::async(std::launch::async, [folder, searchList] { return CollectSourceTree(folder, searchList); });
        TEventPump pump;
        // The event loop is pumped at least once, then again after each 10 ms wait until the
        // search result is ready.
        do
            pump.Pump(true);
        while (work.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
        TCollectedTree tree = work.get();
        found = std::move(tree.files);
        // Names the search set aside join the skipped list, to be reported by the caller.
        for (const std::string& s : tree.skipped) skippedSources_.push_back(s);
    }
    ProgressBarSources->SetPosition(ProgressBarSources->Position() + 1);
    if (FileLoopStop) MyStB->Error("Process aborted!");

    // The question is asked only when not quiet and the count exceeds the limit. With a limit of
    // 5000, 6000 found files ask and 5000 do not.
    if (!quiet && static_cast<int>(found.size()) > SystemBigDirectoryLimit) {
        // A stop the user confirms while the question is open is kept for
        // the pass.
        const int answer = Dialogs().MessageDlg("You are going to add " + std::to_string(found.size()) +
                                                    " source files\r\nDo you really want to proceed?",
                                                TMsgDlgType::mtWarning, mbOKCancel);
        if (answer != mrOk) MyStB->Error("Cancelled due to too many files in directory");
        if (FileLoopStop) MyStB->Error("Process aborted!");
    }

    ProgressBarModules->SetMin(1);
    // The maximum is the current list size plus the found files, never below 1, so an empty list
    // still has a valid range.
    ProgressBarModules->SetMax(std::max(1, SourceFiles.Count() + static_cast<int>(found.size())));
    ProgressBarModules->SetPosition(1);
    TEventPump pump;
    // AddTree adds the found names and calls back with its position. Returning false, once
    // FileLoopStop is set, stops it. Captions, bars and the event loop are updated only when the
    // pump is due, which limits the repaints.
    const bool completed = SourceFiles.AddTree(std::move(found), [&](int pos, int max) {
        if (!pump.Due()) return !FileLoopStop;
        GroupBoxSlider->SetCaption("Processing " + std::to_string(pos) + " of " + std::to_string(max));
        ProgressBarModules->SetMax(max);
        ProgressBarModules->SetPosition(pos);
        pump.Pump(false);
        return !FileLoopStop;
    }, true);
    // The list is refreshed even after a stop, since entries added before the stop stay in it.
    CheckListBoxSelectedFiles->Changed();
    // A stopped addition still marks the job modified before the error is reported.
    if (!completed) {
        SetModified(true);
        MyStB->Error("Process aborted!");
    }
}

// ------------------------------------------------------------- the check lists

TControl* TfrmPemarisMain::FocusedCheckList(TComponent* sender) {
    // The files list is matched by identity; any other TCheckListBox is found by its type.
    auto isList = [this](TComponent* c) -> TControl* {
        if (c == CheckListBoxSelectedFiles) return CheckListBoxSelectedFiles;
        return dynamic_cast<TCheckListBox*>(c);
    };
    if (TControl* l = isList(sender)) return l;
    // A sender with a non-zero Tag that is not a list reports the tag wording before the focus is
    // searched.
    if (sender && sender->Tag() != 0) MyStB->Error(kNoCheckListTag);
    QWidget* active = activeControl_;
    // A focus inside a list's viewport belongs to the list.
    for (QWidget* w = active; w && w != this; w = w->parentWidget())
        if (TControl* l = isList(TComponent::Of(w))) return l;
    // With no list found the error is reported and null returned; SetTicks and the remove branches
    // match neither case for null.
    MyStB->Error(kNoCheckList);
    return nullptr;
}

// The files list's ticks come from the SourceFiles model, another box's from the box itself; any
// other control yields an empty vector.
std::vector<bool> TfrmPemarisMain::Ticks(TControl* list) const {
    std::vector<bool> ticks;
    if (list == CheckListBoxSelectedFiles) {
        for (const TSourceFile& f : SourceFiles.Items()) ticks.push_back(f.checked);
    } else if (auto* box = dynamic_cast<TCheckListBox*>(list)) {
        for (int i = 0; i < box->Count(); ++i) ticks.push_back(box->Checked(i));
    }
    return ticks;
}

// The function gets each index and its current tick and returns the new one. For the files list
// the model is changed and the box refreshed once after the loop.
void TfrmPemarisMain::SetTicks(TControl* list, const std::function<bool(int, bool)>& tick) {
    if (list == CheckListBoxSelectedFiles) {
        for (int i = 0; i < SourceFiles.Count(); ++i) SourceFiles.SetChecked(i, tick(i, SourceFiles.Checked(i)));
        CheckListBoxSelectedFiles->Changed();
    } else if (auto* box = dynamic_cast<TCheckListBox*>(list)) {
        for (int i = 0; i < box->Count(); ++i) box->SetChecked(i, tick(i, box->Checked(i)));
    }
}

// Test tool mode is judged by whether the method-file action is visible.
bool TfrmPemarisMain::TestToolInputsShown() const { return Act("ActSpecifyMethodFile")->Visible(); }

// Remove keeps only the ticked items. The files list drops its unticked entries in the model;
// another box is refilled with copies of its ticked items.
void TfrmPemarisMain::ActRemoveFilesExecute(TComponent* sender) {
    TControl* list = FocusedCheckList(sender);
    if (list == CheckListBoxSelectedFiles) {
        SourceFiles.RemoveUnchecked();
        CheckListBoxSelectedFiles->Changed();
    } else if (auto* box = dynamic_cast<TCheckListBox*>(list)) {
        std::vector<TListItemData> kept;
        for (int i = 0; i < box->Count(); ++i)
            if (box->Checked(i)) kept.push_back(box->CheckListItem(i));
        box->AssignCheckList(std::move(kept));
    }
    SetModified(true);
    // The strict recalculation is offered only while the list exceeds the large-directory limit,
    // which the removal may have changed.
    ActCalculateCommonRootStrict->SetVisible(SourceFiles.Count() > SystemBigDirectoryLimit);
    if (ActCalculateCommonRootStrict->Visible() || ActShowAdvanced->Checked()) ShowHelperPages(true);
    RecountSelectedFiles();
    // The lists beside the files follow them again, so no item is drawn with
    // another file's component and module.
    if (list == CheckListBoxSelectedFiles) CalculateModularStructure(false);
}

// The count in brackets is replaced, so "Selected files (12)" after removals down to 10 becomes
// "Selected files (10)".
void TfrmPemarisMain::RecountSelectedFiles() {
    const std::string caption = GroupBoxSelectedFiles->Caption();
    GroupBoxSelectedFiles->SetCaption(StrBeforeFirst(caption, "(") + "(" + std::to_string(SourceFiles.Count()) + ")");
}

void TfrmPemarisMain::ActToggleSelectExecute(TComponent* sender) {
    TControl* list = FocusedCheckList(sender);
    // In test tool mode this action leaves the files list untouched.
    if (TestToolInputsShown() && list == CheckListBoxSelectedFiles) return;
    SetTicks(list, [](int, bool on) { return !on; });
    // A metrics toggle brings the metric weights back in line with the new ticks.
    if (list == CheckListBoxMetrics) MetricWeightsFollowTicks();
    SetModified(true);
    if (list == CheckListBoxSelectedFiles) CalculateModularStructure(false);
}

void TfrmPemarisMain::ActSelectAllExecute(TComponent* sender) {
    TControl* list = FocusedCheckList(sender);
    SetTicks(list, [](int, bool) { return true; });
    SetModified(true);
    if (list == CheckListBoxSelectedFiles) CalculateModularStructure(false);
    // Ticking all metrics sets every weight to "1"; unticking all sets them to "0".
    if (list == CheckListBoxMetrics) SetAllWeights("1");
}

void TfrmPemarisMain::ActUnselectAllExecute(TComponent* sender) {
    TControl* list = FocusedCheckList(sender);
    SetTicks(list, [](int, bool) { return false; });
    if (list == CheckListBoxMetrics) SetAllWeights("0");
    SetModified(true);
}

// Level 1 works on components and level 2 on modules, both from the selected file.
void TfrmPemarisMain::ToggleStructureUnit(int level) {
    const int i = CheckListBoxSelectedFiles->ItemIndex();
    // Without a selected file there is no unit, so nothing changes.
    if (i < 0) return;
    const std::vector<std::string>& names = level == 1 ? Structure.Components : Structure.Modules;
    if (SourceFiles.Checked(i)) {
        // Every file of the selected file's component (module) goes out;
        // a file added since the last computation has none.
        const int row = SourceFiles.StructureRow(i);
        // The unit name sits at the file's structure row in the list for this level.
        const std::string unit = TModularStructure::At(names, row);
        for (int k = 0; k < SourceFiles.Count(); ++k) {
            const int r = SourceFiles.StructureRow(k);
            // File k is unticked when it is the selected file, or when both rows are valid and k's
            // row names the same unit. A selected file with no row therefore unticks only itself.
            if (k == i || (row >= 0 && r >= 0 && static_cast<size_t>(r) < names.size() &&
                           names[static_cast<size_t>(r)] == unit))
                SourceFiles.SetChecked(k, false);
        }
    } else {
        // Every file below the selected file's first (second) folder under
        // the root comes in. Without that folder (a file directly in the
        // root) the prefix is the root, its separator and one more
        // character: the root and separator alone would take in every file.
        const std::string& text = SourceFiles.Path(i);
        // start is the offset of the path's first character below the root. For root "/src" and
        // path "/src/a/b/x.c", level 1 stops after "a" and gives "/src/a/", level 2 gives
        // "/src/a/b/", and "/src/x.c" gives "/src/x".
        const size_t start = static_cast<size_t>(RelativePartStart(CommonRoot) - 1);
        size_t end = start + 1, found = 0;
        for (size_t p = start; p < text.size(); ++p)
            if (text[p] == '/' && ++found == static_cast<size_t>(level)) {
                end = p + 1;
                break;
            }
        // Every file whose path begins with the prefix is ticked.
        SourceFiles.CheckPrefix(std::string_view(text).substr(0, end), true);
    }
    CheckListBoxSelectedFiles->Changed();
    // The captions are refreshed, since the selected file's tick has just changed.
    CheckListBoxSelectedFilesClick(CheckListBoxSelectedFiles);
    SetModified(true);
    CalculateModularStructure(false);
}

void TfrmPemarisMain::ActToggleComponentExecute(TComponent*) { ToggleStructureUnit(1); }
void TfrmPemarisMain::ActToggleModuleExecute(TComponent*) { ToggleStructureUnit(2); }

// A ticked file offers to deselect its whole module and component, an unticked one to select them.
void TfrmPemarisMain::CheckListBoxSelectedFilesClick(TComponent*) {
    const int i = CheckListBoxSelectedFiles->ItemIndex();
    if (i < 0) return;
    const bool on = SourceFiles.Checked(i);
    Act("ActToggleModule")->SetCaption(on ? "Deselect the whole module" : "Select the whole module");
    Act("ActToggleComponent")->SetCaption(on ? "Deselect the whole component" : "Select the whole component");
}

void TfrmPemarisMain::CheckListBoxSelectedFilesEnter(TComponent* sender) {
    // On entering, an unselected, non-empty list selects its first file, so the toggle actions and
    // their captions have a file to use.
    if (CheckListBoxSelectedFiles->ItemIndex() >= 0 || SourceFiles.Empty()) return;
    CheckListBoxSelectedFiles->SetItemIndex(0);
    CheckListBoxSelectedFilesClick(sender);
}

void TfrmPemarisMain::CheckListBoxSelectedFilesClickCheck(TComponent*) {
    // The tick is a change of the job whatever the structure step makes of
    // it: above the large-tree limit, or with no file left ticked, that step
    // computes nothing.
    SetModified(true);
    // The recomputation goes through the action, so it runs CalculateModularStructure(false) like
    // the button does.
    Act("ActCalculateCommonRoot")->Execute();
}

void TfrmPemarisMain::SetSelectedFilesExtent(int pixels) {
    // The width is kept for later use, and the list scrolls horizontally across it.
    SelectedFilesScreenWidth = pixels;
    CheckListBoxSelectedFiles->SetHorizontalExtent(pixels);
}

// ------------------------------------------------------------------ drawing

void TfrmPemarisMain::CheckListBoxSelectedFilesDrawItem(QPainter* painter, const QRect& rect, int index, bool) {
    // The columns come from SourceItemColumns. The label width is measured in the list's own font
    // so the columns line up with the drawn text.
    TItemLayout layout;
    layout.relativeStart = RelativePartStart(CommonRoot);
    layout.testToolMode = TestToolInputsShown();
    layout.labelWidth = QFontMetrics(CheckListBoxSelectedFiles->font()).horizontalAdvance("Test execution log: ");
    layout.helperPagesShown = PageControlHelper->Visible();
    // Each column starts at its x offset within the row, with its width clamped at zero, and is
    // drawn on one line, vertically centred.
    for (const TItemColumn& c : SourceItemColumns(SourceFiles, Structure, index, layout))
        painter->drawText(QRect(rect.left() + c.x, rect.top(), std::max(0, rect.right() - rect.left() - c.x + 1),
                                rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ToQ(c.text));
}

} // namespace pem
