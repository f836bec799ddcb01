// The component and module structure on the main window: the computation's
// inputs gathered from the window, its progress shown, its results put into
// the lists that show them, and its messages on the status bar.
#include "PemarisMain.h"

#include "DesktopServices.h"
#include "EventPump.h"
#include "ListTextWidths.h"
#include "QtText.h"
#include "SharedRoutinesCommon.h"
#include "SourceFileListBox.h"

#include <QFontMetrics>

namespace pem {

namespace {

// Takes each item's text and tick from the box, in order, as the computation's input.
TNameList NamesOf(const TCheckListBox* box) {
    TNameList names;
    for (int i = 0; i < box->Count(); ++i) names.push_back({box->ItemText(i), box->Checked(i)});
    return names;
}

// The box is refilled from the computed names and ticks, replacing all of its items.
void ShowNames(TCheckListBox* box, const TNameList& names) {
    std::vector<TListItemData> items;
    items.reserve(names.size());
    for (const TNameEntry& n : names) items.push_back({n.name, n.ticked, true});
    box->AssignCheckList(std::move(items));
}

} // namespace

void TfrmPemarisMain::ActCalculateCommonRootExecute(TComponent*) { CalculateModularStructure(false); }

void TfrmPemarisMain::ActCalculateCommonRootStrictExecute(TComponent*) { CalculateModularStructure(true); }

// The list is repainted because its items draw their component and module from Structure.
void TfrmPemarisMain::ClearStructureLists() {
    Structure.ClearComponentsAndModules();
    CheckListBoxSelectedFiles->viewport()->update();
}

void TfrmPemarisMain::CalculateModularStructure(bool strict) {
    // The computation serves the window while it reads the list.
    const TJobUse::TScope computing(JobUse, TJobWork::Structure);
    const int count = SourceFiles.Count();
    // The list size, the strict action and the counter are updated before the empty-list return,
    // so they hold even with no files.
    ActCalculateCommonRootStrict->SetVisible(count > SystemBigDirectoryLimit);
    if (ActCalculateCommonRootStrict->Visible() || ActShowAdvanced->Checked()) ShowHelperPages(true);
    RecountSelectedFiles();
    if (count == 0) return;

    // The cursor and the progress group come back however the computation ends.
    struct Restore {
        TfrmPemarisMain* f;
        // busy is set only once onWork runs, so the destructor undoes the cursor and progress
        // group only when they were changed.
        bool busy = false;
        ~Restore() {
            if (!busy) return;
            f->SetProgressBarsVisible(false);
            Screen().SetBusyCursor(false);
        }
    } restore{this};

    const TListTextWidths widths(CheckListBoxSelectedFiles->font());
    TStructureRequest req = StructureRequest(strict);
    req.textWidth = [&widths](std::string_view s) { return widths(s); };
    // Called by the computation when it starts real work. The cursor always turns busy, but the
    // progress group is shown only above the large-directory limit.
    req.onWork = [this, count, &restore] {
        restore.busy = true;
        Screen().SetBusyCursor(true);
        if (count > SystemBigDirectoryLimit) SetProgressBarsVisible(true);
        ProgressBarModules->SetMin(0);
        ProgressBarModules->SetMax(5);
        ProgressBarModules->SetPosition(1);
        ProgressBarSources->SetMin(0);
        ProgressBarSources->SetMax(count);
        ProgressBarSources->SetPosition(1);
    };
    // The window is served at the common rate of long loops, so that the
    // computation within a run's preparation holds it no longer than the
    // steps around it.
    TEventPump pump;
    req.tick = [&pump] { pump.Pump(); };
    int phaseShown = -1;
    // A new phase number advances the modules bar one step (none for the first phase) and shows
    // the phase name. Phases 0, 1 and 2 leave the bar at 1, 2 and 3.
    req.progress = [&](const char* phase, int phaseNo, int pos, int) {
        if (phaseNo != phaseShown) {
            if (phaseShown >= 0) ProgressBarModules->SetPosition(ProgressBarModules->Position() + 1);
            phaseShown = phaseNo;
            GroupBoxSlider->SetCaption(phase);
        }
        if (pump.Due()) {
            ProgressBarSources->SetPosition(pos);
            pump.Pump();
        }
    };

    // The current names and ticks are passed in, and the computation writes its own names and
    // ticks into the same lists.
    TNameList components = NamesOf(CheckListBoxComponentNames);
    TNameList modules = NamesOf(CheckListBoxModuleNames);
    const TStructureOutcome o = pem::CalculateModularStructure(SourceFiles, components, modules, Structure, req);
    if (o.filesChanged) CheckListBoxSelectedFiles->Changed();
    // Only a computed outcome refills the lists and sets the root and depth. busy is cleared here
    // after the restore, so the destructor does not repeat it.
    if (o.computed) {
        ShowNames(CheckListBoxComponentNames, components);
        ShowNames(CheckListBoxModuleNames, modules);
        for (TCheckListBox* l : {CheckListBoxComponentNames, CheckListBoxModuleNames}) l->SetItemHeight(ListItemHeight);
        CheckListBoxSelectedFiles->SetItemHeight(ListItemHeight);
        SetCommonRoot(Structure.Root);
        SetDepth(Structure.Depth);
        SetProgressBarsVisible(false);
        Screen().SetBusyCursor(false);
        restore.busy = false;
        SetModified(true);
    }
    // The outcome's message wins; otherwise the status bar is cleared only when the outcome asks
    // for it.
    if (o.hasMessage) ShowSourceMessages({o.message});
    else if (o.clearStatus) MyStB->ClearMessage();
}

TStructureRequest TfrmPemarisMain::StructureRequest(bool strict) {
    TStructureRequest req;
    req.strict = strict;
    req.level = StructureLevel;
    req.productKind = Product.Kind;
    req.bigLimit = SystemBigDirectoryLimit;
    req.testToolMode = TestToolInputsShown();
    req.recalculateCaption = ActCalculateCommonRootStrict->Caption();
    const TStringList lines = IniLines();
    // The dummy names from the language entry and the common entry are joined with a comma and
    // split as one list.
    req.dummyNames = SplitCommaList(InsideParentheses(IniValue(lines, LanguageCode + ".DummyNames")) + "," +
                                    InsideParentheses(IniValue(lines, "Common.DummyNames")));
    return req;
}

TModularStructure TfrmPemarisMain::StructureOfJob() {
    // The current structure is reused whenever it holds as many sources as the list; only the
    // count is compared.
    if (Structure.Sources.size() == static_cast<size_t>(SourceFiles.Count())) return Structure;
    // On copies: the computation unticks what it misses and names what it
    // finds in the lists it is given.
    TSourceFileList files;
    files.Assign(SourceFiles.Items());
    TNameList components = NamesOf(CheckListBoxComponentNames);
    TNameList modules = NamesOf(CheckListBoxModuleNames);
    TStructureRequest req = StructureRequest(true);
    // Every file is taken as existing, so the disk is not checked and the strict computation runs
    // on the copies alone.
    req.fileExists = [](const std::string&) { return true; };
    TModularStructure s;
    pem::CalculateModularStructure(files, components, modules, s, req);
    return s;
}

void TfrmPemarisMain::SetCommonRoot(const std::string& rootIn) {
    std::string root = rootIn;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    CommonRoot = root;
    Structure.Root = root;
    EditCommonRoot->SetText(root);
    const TListTextWidths widths(CheckListBoxSelectedFiles->font());
    // The widths are recomputed for the new root, and the widest row becomes the list's horizontal
    // extent.
    const int extent =
        ApplyCommonRootWidths(Structure, SourceFiles, [&widths](std::string_view s) { return widths(s); });
    SetSelectedFilesExtent(extent);
    CheckListBoxSelectedFiles->SetItemHeight(ListItemHeight);
    CheckListBoxSelectedFiles->viewport()->update();
}

// The depth is kept on the form and in the structure and shown in its label.
void TfrmPemarisMain::SetDepth(int depth) {
    Depth = depth;
    Structure.Depth = depth;
    LabelDepth->SetCaption(std::to_string(depth));
}

} // namespace pem
