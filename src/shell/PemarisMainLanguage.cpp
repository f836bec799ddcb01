// Language selection on the main window: the radio buttons, the language's
// switches applied to tabs, actions and check boxes, the pick frames pointed
// at the language's tools and parameter files, and the limits grid.
#include "PemarisMain.h"

#include "BaseFileUtils.h"
#include "BaseStrings.h"
#include "ButtonRows.h"
#include "CaseInsensitivePath.h"
#include "CharSet1252.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "FindDirectoryFrame.h"
#include "FindExecFrame.h"
#include "HandlerGuard.h"
#include "OutputDirRules.h"
#include "SettingsStore.h"
#include "SharedRoutinesCommon.h"
#include "SourceFileListBox.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <filesystem>

namespace fs = std::filesystem;

namespace pem {

namespace {

// Replaces the extension only when the last dot lies after the last '/'. For example,
// "/x/dict.old" with ".tdfc" gives "/x/dict.tdfc", while "/a.b/dict" gives "/a.b/dict.tdfc". Only
// '/' counts as a separator, so callers turn backslashes into slashes first, as the dictionary
// path below does.
std::string ChangeExt(const std::string& path, const std::string& ext) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path.substr(0, dot) + ext;
    return path + ext;
}
// Finds the action by name through Act and sets its visibility; many actions are reached by name
// only.
void ShowAction(TfrmPemarisMain* f, const char* name, bool visible) { f->Act(name)->SetVisible(visible); }

} // namespace

// ------------------------------------------------------------------ frames

void TfrmPemarisMain::CreatePickFrames() {
    // Builds one file pick frame on the given parent, captions it, sends its messages to the
    // form's status bar and sets its tag. Tag 1 goes to the parameter files, the editor and the
    // repository table; tag 0 goes to the programs.
    auto exec = [this](QWidget* parent, const char* name, const char* caption, int tag) {
        auto* f = new TFrameFindexec(this, parent, name);
        f->LabelFindExec->SetCaption(caption);
        f->StatusBar = MyStB;
        f->SetTag(tag);
        return f;
    };
    // The output directory frame sits on the names tab and is the source of OutputDirectory,
    // WorkFolder and the project match in RadioButtonClick.
    FrameFindDirectoryOutputDir = new TFrameFindDirectory(this, TabSheetNames, "FrameFindDirectoryOutputDir");
    FrameFindDirectoryOutputDir->LabelCaption->SetCaption("Output directory");
    FrameFindDirectoryOutputDir->StatusBar = MyStB;
    // Under the names and extras, above the file list.
    if (auto* box = qobject_cast<QBoxLayout*>(TabSheetNames->layout())) {
        // Moving the frame to index 1 places it second in the tab's box layout. When the layout is
        // no box, the frame stays where it was created.
        box->removeWidget(FrameFindDirectoryOutputDir);
        box->insertWidget(1, FrameFindDirectoryOutputDir);
    }
    // Parameter files: a missing one is marked, not asked for; the
    // language may simply not have it.
    FrameFindexecLimits = exec(TabSheetLimits, "FrameFindexecLimits", "Limits file", 1);
    // Rules, metrics, specifications and function table frames are shown or hidden per language by
    // ApplyLanguageExtras.
    FrameFindexecRules = exec(TabSheetRules, "FrameFindexecRules", "Rules file", 1);
    FrameFindexecMetrics = exec(TabSheetMetrics, "FrameFindexecMetrics", "Metrics file", 1);
    FrameFindexecSpecs = exec(TabSheetSpecs, "FrameFindexecSpecs", "Specifications file", 1);
    FrameFindexecFunctab = exec(TabSheetFunctab, "FrameFindexecFunctab", "Function table file", 1);
    // Tools.
    FrameFindexecPemaris = exec(TabSheetTech, "FrameFindexecPemaris", "Analysis program", 0);
    // These tool frames start hidden below; the language switches later show the ones the language
    // has.
    FrameFindexecWordScanner = exec(TabSheetTech, "FrameFindexecWordScanner", "Word scanner program", 0);
    FrameFindexecTransform = exec(TabSheetTech, "FrameFindexecTransform", "Transformation program", 0);
    FrameFindexecSearch = exec(TabSheetTech, "FrameFindexecSearch", "Search program", 0);
    FrameFindexecTestDesigner = exec(TabSheetTech, "FrameFindexecTestDesigner", "Test designer program", 0);
    FrameFindexecTstSpecTemplate = exec(TabSheetTech, "FrameFindexecTstSpecTemplate", "Test specification template", 0);
    FrameFindexecEditorGeneral = exec(TabSheetTech, "FrameFindexecEditorGeneral", "Editor", 1);
    // Lives in PanelExtraFiles, which LoadParameterLists skips in its missing-file check.
    FrameFindexecRepo_Tab = exec(PanelExtraFiles, "FrameFindexecRepo_Tab", "Repository table", 1);
    // Hidden until ApplyLanguageExtras finds the matching program or template in the language's
    // switches.
    for (TFrameFindexec* f : {FrameFindexecWordScanner, FrameFindexecTransform, FrameFindexecSearch,
                              FrameFindexecTestDesigner, FrameFindexecTstSpecTemplate})
        f->SetVisible(false);

    // Handlers of the INI tab and the limits grid.
    ButtonApplyINI->OnClick = [this](TComponent* s) { ButtonApplyINIClick(s); };
    // The limits grid needs four handlers and the cell-change signal; together they keep edits in
    // column 1 and check each value on leaving it.
    Act("ActWriteINIFile")->OnExecute = [this](TComponent* s) { ActWriteINIFileExecute(s); };
    StringGridNumParams->OnSetEditText = [this](TComponent* s) { StringGridNumParamsSetEditText(s); };
    StringGridNumParams->OnEnter = [this](TComponent* s) { StringGridNumParamsEnter(s); };
    StringGridNumParams->OnExit = [this](TComponent* s) { StringGridNumParamsExit(s); };
    // Qt reports the new and previous cell. The previous one is stored as (column, row) in
    // numParamPrev_ so that the select handler can check the row just left.
    QObject::connect(StringGridNumParams, &QTableWidget::currentCellChanged, StringGridNumParams,
                     [this](int row, int col, int prevRow, int prevCol) {
                         // Moves made by the code itself (fill, checks, redirects) set
                         // fillingGrid_ and must not start a check of their own.
                         if (fillingGrid_) return;
                         // RunGuarded handles a fault raised by the cell check, so it does not
                         // pass back into Qt's signal dispatch. The canSelect result is not used,
                         // because the handler moves the cursor itself.
                         RunGuarded([&] {
                             bool can = true;
                             numParamPrev_ = {prevCol, prevRow};
                             StringGridNumParamsSelectCell(col, row, can);
                         });
                     });
}

// Reads the frame's FileName; the setter writes the edit text directly.
std::string TfrmPemarisMain::RepoTabFile() { return FrameFindexecRepo_Tab->FileName(); }
void TfrmPemarisMain::SetRepoTabFile(const std::string& fileName) { FrameFindexecRepo_Tab->Edit->SetText(fileName); }

// Empty before CreatePickFrames has made the frame.
std::string TfrmPemarisMain::OutputDirectory() {
    return FrameFindDirectoryOutputDir ? FrameFindDirectoryOutputDir->Edit->Text() : std::string();
}

// Does nothing until the frame exists.
void TfrmPemarisMain::FocusOutputDirectory() {
    if (FrameFindDirectoryOutputDir) FrameFindDirectoryOutputDir->Edit->setFocus();
}

// Has no null check, so it may only be called after CreatePickFrames. Read-only also hides the
// browse button, so the folder can't be picked either.
void TfrmPemarisMain::SetOutputDirectoryReadOnly(bool readOnly) {
    FrameFindDirectoryOutputDir->Edit->SetReadOnly(readOnly);
    FrameFindDirectoryOutputDir->SpeedButton->SetVisible(!readOnly);
}

// ------------------------------------------------------------ radio buttons

void TfrmPemarisMain::RadioButtonClick(TComponent* sender) {
    // A call with no radio button as sender, such as a call from code with null, acts on the
    // active language button. With none active there is nothing to do.
    auto* rb = dynamic_cast<TRadioButton*>(sender);
    if (!rb) rb = ActiveRadioButton;
    if (!rb) return;
    // A language chosen while the job is in use would clear the job under
    // that work: refused, and the buttons show the active language again.
    if (const std::string refusal = JobUse.ChangeRefusal(); !refusal.empty()) {
        KeepLanguageButton(rb);
        MyStB->Error(refusal);
    }
    // Buttons in sibling panels of one group box act as one group.
    for (TRadioButton* o : LanguageButtons) {
        if (o == rb || !o->Checked()) continue;
        QWidget* op = o->parentWidget();
        QWidget* rp = rb->parentWidget();
        if (op != rp && op && rp && op->parentWidget() == rp->parentWidget()) o->SetChecked(false);
    }
    // While a project loads, only the button states are set; the language itself is applied by the
    // loading code.
    if (Loading) return;
    SetModified(false);
    MyStB->ClearMessage();
    // Must be set before SelectLanguage, which passes ActiveRadioButton on to
    // LoadFileListDefinitions.
    ActiveRadioButton = rb;
    SelectLanguage(rb->Name());
    // For derived products the job file name is built from the job folder and the capitalized
    // product, system and version names, joined with no separator, plus the product's job
    // extension.
    if (LangTab && LangTab->TabVisible() && IsDerivedKind(Product.Kind) && !EditProductName->Text().empty()) {
        const std::string job = JobFolder + CapitalizeWords(EditProductName->Text()) +
                                CapitalizeWords(EditSystemName->Text()) + CapitalizeWords(LanguageVersion) +
                                Product.JobExtension;
        // Case-insensitive lookup; an empty result means no such job exists, and the language
        // starts with a clear project.
        const std::string found = FindFileIgnoringCase(job);
        if (!found.empty()) {
            TStringList j;
            // An unreadable job file leaves the list empty; the failure is not reported.
            try {
                j.LoadFromFile(Cp1252ToUtf8(found));
            } catch (const EFileError&) {
            }
            // The job is opened only when its saved output directory equals, ignoring case, the
            // one just set for this language.
            if (SameText(j.Values("frmPemarisMain.FrameFindDirectoryOutputDir.Edit"),
                         FrameFindDirectoryOutputDir->Edit->Text()))
                LoadProject(found);
        }
        SetModified(false);
        // Only a real click (non-null sender) moves the user to the names page.
        if (sender) PageControlMain->SetActivePage(TabSheetNames);
    }
}

void TfrmPemarisMain::SelectLanguage(const std::string& nameIn) {
    std::string name = nameIn;
    bool skipLists = false;
    if (HasPrefix(name, "???")) {
        name = name.substr(3);
        skipLists = true;
    }
    // During loading, nothing is applied.
    if (Loading) return;
    SetModified(false);
    const TStringList lines = IniLines();
    // The language settings come from the INI lines. If these hold only blanks and control
    // characters, an error is shown on the bar.
    if (TrimCharSet(lines.Text(), csControlAndBlank).empty()) MyStB->Error("Szar van a palacsint\xE1" "ban");
    // The radio button's name is the key of the language definition line.
    const std::string value = IniValue(lines, name);
    if (value.empty()) MyStB->Error("Shell error,missing language definition, inform Valtmoor");

    // The parsed definition fills ActiveLanguage. Its code, folder code and version are copied to
    // the members that the settings keys, switches and folder rules use.
    ParseLanguageDefinition(name, value, ActiveLanguage);
    LanguageCode = ActiveLanguage.Code;
    ToolFolderCode = ActiveLanguage.FolderCode;
    LanguageVersion = ActiveLanguage.Version;

    // Only the text after the last " - " is replaced, so repeated switches don't pile up names.
    // For example, "Shell - A" becomes "Shell - B".
    SetCaption(StrBeforeLast(Caption(), " - ") + " - " + ActiveLanguage.DisplayName);
    FrameFindexecPemaris->LabelFindExec->SetCaption(ActiveLanguage.DisplayName + " program");
    // The project is cleared before the switches are applied, so nothing of the previous
    // language's job stays in the controls they govern.
    ClearProject();
    ApplyLanguageExtras();

    // Pick frames: each gets its default and an empty edit.
    TPickContext ctx;
    // The defaults depend on the tool root, language code, short tool name, version and where the
    // product INI lies; they are computed together with the language switches.
    ctx.toolRoot = ToolRoot;
    ctx.code = LanguageCode;
    ctx.shortTool = Product.ShortToolName;
    ctx.version = LanguageVersion;
    ctx.iniPath = GetProductIniFileName();
    ctx.iniBesideProgram = IniFileBesideProgram();
    const TPickDefaults d = ComputePickDefaults(ctx, LanguageExtras);
    // The pointers refer into d, which lives until the method ends, so they remain valid for the
    // loop below.
    const std::pair<TFrameFindexec*, const std::string*> frames[] = {
        {FrameFindexecEditorGeneral, &d.EditorGeneral}, {FrameFindexecLimits, &d.Limits},
        {FrameFindexecRules, &d.Rules},                 {FrameFindexecMetrics, &d.Metrics},
        {FrameFindexecFunctab, &d.Functab},             {FrameFindexecSpecs, &d.Specs},
        {FrameFindexecPemaris, &d.Pemaris},             {FrameFindexecTransform, &d.Transform},
        {FrameFindexecWordScanner, &d.WordScanner},     {FrameFindexecTestDesigner, &d.TestDesigner},
        {FrameFindexecTstSpecTemplate, &d.TstSpecTemplate}, {FrameFindexecSearch, &d.Search},
    };
    // Each frame gets the new language's default and loses any file name chosen for the previous
    // language.
    for (const auto& [frame, def] : frames) {
        frame->DefaultName = *def;
        frame->ClearFileName();
    }

    // Folders used last, for the main products.
    if (IsMainKind(Product.Kind)) {
        // The Documents folder is the last fallback for both the job folder and the output folder.
        const std::string docs = ExcludeTrailingSeparator(GetMyDocumentsDir(), '/');
        // The per-language key, e.g. "LastPosition" plus the code, is read first, with the general
        // "LastPosition" as its default.
        std::string last = ReadSettingStrDef("LastPosition" + LanguageCode, ReadSettingStr("LastPosition"));
        // A missing or vanished folder falls back to the general setting, which is created if need
        // be; if that fails too, Documents is used.
        if (last.empty() || !DirectoryExists(last)) {
            last = ExcludeTrailingSeparator(ReadSettingStr("LastPosition"), '/');
            if (!ForceDirectories(last)) last = docs;
        }
        // Ends in '/' because RadioButtonClick appends the job file name directly.
        JobFolder = IncludeTrailingSeparator(last, '/');
        // Same order for the output folder: per-language key, then the general key, then
        // Documents. ForceDirectories creates the folder when it is missing.
        std::string out = ExcludeTrailingSeparator(
            ReadSettingStrDef("LastOutputDir" + LanguageCode, ReadSettingStrDef("LastOutputDir", docs)), '/');
        if (!ForceDirectories(out)) {
            out = ExcludeTrailingSeparator(ReadSettingStr("LastOutputDir"), '/');
            if (!ForceDirectories(out)) out = docs;
        }
        // Some languages want their own subfolder under the output folder; an empty result keeps
        // the folder as it is.
        const std::string sub = LanguageSubfolder(out);
        if (!sub.empty()) out = IncludeTrailingSeparator(out, '/') + sub;
        FrameFindDirectoryOutputDir->Edit->SetText(out);
    }
    // Computed for every product kind; for non-main kinds the output edit keeps whatever it
    // already holds.
    WorkFolder = WorkFolderOf(FrameFindDirectoryOutputDir->Edit->Text());
    LoadFileListDefinitions(ActiveRadioButton);
    if (skipLists) return;
    LoadParameterLists();
    // ParameterFilesMessage sets info to choose between an info line and a warning.
    bool info = false;
    const std::string msg = ParameterFilesMessage(FailedParameterFiles, info);
    // Nothing to say clears the bar, unless a switch of the language was
    // reported: that must stay in view. A standing warning comes back.
    if (msg.empty()) {
        // When switch problems were reported by ApplyLanguageExtras, the bar keeps them and
        // nothing is cleared.
        if (LanguageExtrasProblems.empty()) {
            MyStB->ClearMessage();
            ShowStandingWarning();
        }
    } else if (info) MyStB->ShowInfo(msg);
    else MyStB->ShowWarning(msg);
    // Shown on every path that loads the lists, whatever the message outcome.
    ShowDOSStartNote();
}

// -------------------------------------------------------------- switches

std::string TfrmPemarisMain::GetLanguageExtra(const std::string& code, const std::string& key) {
    // Reads the INI lines afresh on each call, so a changed file counts at once.
    return LanguageExtra(IniLines(), code, key);
}

// An empty name gives an empty result. Otherwise backslashes become '/', the name is placed under
// ToolRoot and looked up ignoring case; a missing file gives an empty string.
std::string TfrmPemarisMain::GetRootFilePath(const std::string& name) {
    if (name.empty()) return {};
    return FindFileIgnoringCase(ToolRoot + "/" + ReplaceChar('\\', '/', name));
}

int TfrmPemarisMain::ArrangeCheckBoxes(TGroupBox* box) {
    // The box's layout stacks its check boxes; widen them all to the widest
    // caption and report the height they take.
    int widest = 0, height = 0, shown = 0;
    // Only direct children that are currently visible are measured, so hidden switches take no
    // room.
    std::vector<TCheckBox*> boxes;
    for (QObject* o : box->children())
        if (auto* c = dynamic_cast<TCheckBox*>(o); c && c->Visible()) boxes.push_back(c);
    for (TCheckBox* c : boxes) widest = std::max(widest, c->sizeHint().width());
    for (TCheckBox* c : boxes) {
        c->setMinimumWidth(widest);
        // For example, three boxes of height 20 with layout spacing 6 give 20*3 + 6*2 = 72.
        height += c->sizeHint().height();
        ++shown;
    }
    // Spacing counts only between boxes; without a layout, only the box heights are summed.
    if (box->layout()) height += box->layout()->spacing() * std::max(0, shown - 1);
    return height;
}

// Also runs at the start of LoadParameterLists, so every step here must give the same result when
// repeated.
void TfrmPemarisMain::ApplyLanguageExtras() {
    const TStringList lines = IniLines();
    std::vector<TIniProblem> problems;
    LanguageExtras = ReadLanguageExtras(lines, LanguageCode, problems);
    LanguageCompanions = ReadLanguageCompanions(lines, LanguageCode);
    // Each unusable switch is reported once per selection, however often the
    // switches are applied again on the way.
    LanguageExtrasProblems.clear();
    for (const auto& p : problems) {
        LanguageExtrasProblems.push_back(p.Message());
        // The message list is wrapped in CRLFs, so its first and last entries also match the
        // "\r\n- message\r\n" pattern. For example, "- A\r\n- B" becomes "\r\n- A\r\n- B\r\n",
        // which contains "\r\n- B\r\n".
        const std::string list = "\r\n" + MyStB->MessageList + "\r\n";
        if (list.find("\r\n- " + p.Message() + "\r\n") == std::string::npos) MyStB->AddMessage(p.Message(), true);
    }
    const TLanguageExtras& x = LanguageExtras;
    const int kind = Product.Kind;

    SetOptionLevel(x.DirDepth);
    TabSheetRulesMetricsUsw->SetTabVisible(x.Analpar);
    TabSheetRules->SetTabVisible(x.Rules);
    FrameFindexecRules->SetVisible(x.Rules);
    CheckListBoxRules->SetVisible(x.Rules);
    // The limits tab also serves the rules, so either switch shows it.
    const bool limits = x.MaxValues || x.Rules;
    TabSheetLimits->SetTabVisible(limits);
    FrameFindexecLimits->SetVisible(limits);
    TabSheetMetrics->SetTabVisible(x.Metrics);
    FrameFindexecMetrics->SetVisible(x.Metrics);
    CheckListBoxMetrics->SetVisible(x.Metrics);
    TabSheetSpecs->SetTabVisible(x.Specs);
    FrameFindexecSpecs->SetVisible(x.Specs);
    CheckListBoxSpecs->SetVisible(x.Specs);
    TabSheetFunctab->SetTabVisible(x.Functab);
    FrameFindexecFunctab->SetVisible(x.Functab);
    CheckListBoxFunctab->SetVisible(x.Functab);
    ShowAction(this, "ActRunTransform", x.Transf);
    FrameFindexecTransform->SetVisible(x.Transf);
    ActRunAnal->SetVisible(true);
    FrameFindexecPemaris->SetVisible(true);

    // Reset for every language. Only product kind 8 with the codes DEFI, CHNG or TIME gets 7, 8 or
    // 9.
    DocumentKind = 0;
    if (kind == 8) {
        if (SameText(LanguageCode, "DEFI")) DocumentKind = 7;
        else if (SameText(LanguageCode, "CHNG")) DocumentKind = 8;
        else if (SameText(LanguageCode, "TIME")) DocumentKind = 9;
    }
    // Kind 8 always has word scanning, whatever its switch says.
    const bool scan = x.Scan || kind == 8;
    TabSheetWordScan->SetTabVisible(scan);
    TabSheetObjects->SetTabVisible(scan && x.ObjectsEdit);
    const bool scanProg = scan && !x.ScanProg.empty();
    ActRunWordScanner->SetVisible(scanProg);
    FrameFindexecWordScanner->SetVisible(scanProg);
    // Must follow the function table line above: with scanning on, the function table tab is
    // hidden even if its switch is set.
    if (scan) TabSheetFunctab->SetTabVisible(false);
    SetCategoryActionsVisible("WordList", true, scan);
    SetCategoryActionsVisible("Mindra", true, kind == 8);
    if (kind == 8) {
        // For other kinds these two actions keep the visibility they already had.
        ShowAction(this, "ActSpecStatistic", DocumentKind >= 7 && DocumentKind <= 9);
        ShowAction(this, "ActSpecRanking", DocumentKind == 7 || DocumentKind == 8);
    }
    BrasketPath = PlaceUnderRoot(ToolRoot, x.Brasket);
    WolmiraPath = PlaceUnderRoot(ToolRoot, x.Wolmira);
    TendrupPath = PlaceUnderRoot(ToolRoot, x.Tendrup);
    TextTags = x.TextTags;
    UseDictionaryFiles = false;
    DictionaryFilesPath.clear();
    // The path is expanded against ToolRoot. Both companion files, ending in .tdfc and .tdfall,
    // are checked; a missing one adds an error, but the dictionary is still used and text tags are
    // forced on.
    if (!x.DictionaryFiles.empty()) {
        DictionaryFilesPath = ExpandRelativePath(ReplaceChar('\\', '/', x.DictionaryFiles), ToolRoot, '/');
        if (!FileExistsIgnoringCase(ChangeExt(DictionaryFilesPath, ".tdfc")) ||
            !FileExistsIgnoringCase(ChangeExt(DictionaryFilesPath, ".tdfall")))
            MyStB->AddError("DictionaryFilesName " + DictionaryFilesPath + " is invalid or file doesn't exist");
        UseDictionaryFiles = true;
        TextTags = true;
    }
    ShowAction(this, "ActRunTestDesigner", !x.TstDesignProg.empty());
    FrameFindexecTestDesigner->SetVisible(!x.TstDesignProg.empty());
    // The test plan exists only for kinds 5 and 6 with a template given.
    const bool plan = !x.TstSpecTemplate.empty() && (kind == 5 || kind == 6);
    ShowAction(this, "ActCreateVelling", plan);
    FrameFindexecTstSpecTemplate->SetVisible(plan);
    ShowAction(this, "ActNameByDirectory", kind == 0);
    // Name-by-directory is turned off both on the form and in the INI settings for every kind but
    // 0.
    if (kind != 0) SystemNameByDirectory = IniSettings.NameByDirectory = false;
    const bool search = !x.SearchProg.empty();
    ShowAction(this, "ActRunSearch", search);
    GroupBoxSearch->SetVisible(search);
    FrameFindexecSearch->SetVisible(search);
    if (search) {
        // The search types come from the language's companion settings; the first one is selected.
        ComboBoxSearchType->SetItems(SearchKeyNames(LanguageCompanions.SearchKeys));
        ComboBoxSearchType->SetItemIndex(0);
    }
    GroupBoxExtras->SetVisible(x.Extras);
    CheckBoxComments->SetVisible(x.Comments);
    CheckBoxAudit->SetVisible(x.Audit);
    CheckBoxRedoc->SetVisible(x.Redoc);
    CheckBoxCalc->SetVisible(x.Calc);
    CheckBoxExports->SetVisible(x.Exports);
    // The five instrumentation boxes share one switch.
    for (TCheckBox* c : {CheckBoxLabels, CheckBoxBranches, CheckBoxCalls, CheckBoxMacros, CheckBoxIOs})
        c->SetVisible(x.InstruPar);
    CheckBoxRepo_Tab->SetVisible(x.Repo_Tab);
    const int used = ArrangeCheckBoxes(GroupBoxExtras);
    // The panel only grows: the larger of its current minimum and the switches' height is kept, so
    // it never shrinks on a later language.
    PanelSytemName->setMinimumHeight(std::max(PanelSytemName->minimumHeight(), used));
    PanelExtraFiles->SetVisible(x.Repo_Tab);
    if (x.Repo_Tab) {
        FrameFindexecRepo_Tab->StatusBar = MyStB;
        // The last repository table is restored each time the switch is on.
        FrameFindexecRepo_Tab->Edit->SetText(ReadSettingStr("LastRepo_Tab"));
    }
    CreatePif = x.Create_PIF;
    ShowAction(this, "ActSpecifyMethodFile", x.HarnoxPost);
    // Kind 7 with HarnoxPost keeps its own file list: drops are refused and the selection actions
    // are hidden.
    const bool harnoxOwnList = x.HarnoxPost && kind == 7;
    RefuseListDrops = harnoxOwnList;
    GroupBoxSelectedFiles->setAcceptDrops(!harnoxOwnList);
    for (const char* a : {"ActToggleComponent", "ActToggleModule", "ActToggleSelect", "ActSelectAll", "ActUnselectAll"})
        ShowAction(this, a, !harnoxOwnList);
    for (const char* a : {"ActSpecifyTestCaseFile", "ActSpecifyTestExecutionLog", "ActSpecifyTestResult",
                          "ActViewMethodList"})
        ShowAction(this, a, x.HarnoxPost);
    PanelCommonRoot->SetVisible(!x.HarnoxPost);
    CheckListBoxSelectedFiles->SetEnabled(true); // and sorted, as it always is
    // Each tool's action, e.g. "ActRunTSP", is shown only with HarnoxPost and when its Procpgm
    // entry resolves to an existing file under ToolRoot.
    for (const char* tool : {"TSP", "TST", "TSC", "TSM", "CTA"}) {
        const bool on = x.HarnoxPost && !GetRootFilePath(LanguageExtra(lines, tool, "Procpgm")).empty();
        Act(std::string("ActRun") + tool)->SetVisible(on);
    }
    ExtraScreen = x.ExtraScreen;
    // The rankings are set only for kind 0; other kinds leave them as they were.
    if (kind == 0) {
        ShowAction(this, "ActModuleRanking", x.Ranking);
        ShowAction(this, "ActDeficiencyRanking", x.Ranking);
    }
    ShowAction(this, "ActViewDefis", kind == 0 || kind == 1);
    ShowAction(this, "ActViewSpecs", kind >= 3 && kind <= 6);
    ShowAction(this, "ActViewTestCases", kind == 5 || kind == 6);
    ShowAction(this, "ActViewMetrics", kind == 0 || kind == 1 || kind == 5 || kind == 6);
    ShowAction(this, "ActXMLEditor", kind == 8);
    ShowAction(this, "ActCompoundMetrics", kind == 0);

    // Caption overrides: undo the previous language's, apply this one's.
    for (const auto& [name, prev] : ActionOverrides) {
        TAction* a = ActionListMain->FindAction(name);
        if (!a) continue;
        if (prev == "*Y") a->SetVisible(true);
        else if (prev == "*N") a->SetVisible(false);
        else a->SetCaption(prev);
    }
    ActionOverrides.clear();
    const TStringList caps = CaptionOverrides(LanguageCompanions.Captions);
    // A value of "*" hides the action and records its visibility. Any other value replaces the
    // caption and records the old one, so the next language can undo both.
    for (TAction* a : ActionListMain->ActionVector()) {
        const std::string v = caps.Values(a->Name());
        if (v.empty()) continue;
        if (v == "*") {
            ActionOverrides[a->Name()] = std::string("*") + (a->Visible() ? "Y" : "N");
            a->SetVisible(false);
        } else {
            ActionOverrides[a->Name()] = a->Caption();
            a->SetCaption(v);
        }
    }

    // Both combo boxes get the same object types, with the first one selected.
    const TStringList types = WordScanObjectTypes(lines, LanguageCode);
    ComboBoxEditCWrd->SetItems(types);
    ComboBoxEditCWrd->SetItemIndex(0);
    ComboBoxCreateWrdList->SetItems(types);
    ComboBoxCreateWrdList->SetItemIndex(0);
    // Runs last, because the button rows depend on the visibility set above.
    ArrangeButtonsInRows(PanelBitButtons);
}

// ------------------------------------------------------- parameter lists

void TfrmPemarisMain::LoadParameterLists() {
    // Applies the switches again first, so frame visibility is current before the files are
    // checked.
    ApplyLanguageExtras();
    // Frames outside the extra-files panel whose file is missing.
    for (TComponent* c : ComponentList()) {
        // Frames in the extra-files panel are skipped; any other frame whose check fails brings
        // the tech tab into view and makes it active.
        auto* f = dynamic_cast<TFrameFindexec*>(c);
        if (!f || f->parentWidget() == PanelExtraFiles) continue;
        if (!f->CheckFile()) {
            TabSheetTech->SetTabVisible(true);
            PageControlMain->SetActivePage(TabSheetTech);
        }
    }
    // Uses CreatePif from the switches just applied.
    SetupDOSStart(CreatePif);
    const QColor normal = TFrameFindexec::ColorNormal();
    // A run action is enabled only while its frame's edit shows the normal colour, i.e. its file
    // is not marked.
    ActRunAnal->SetEnabled(FrameFindexecPemaris->EditColor() == normal);
    Act("ActRunTransform")->SetEnabled(FrameFindexecTransform->EditColor() == normal);
    ActRunWordScanner->SetEnabled(FrameFindexecWordScanner->EditColor() == normal);
    RefillMetricWeights();

    // Rebuilt on each load; SelectLanguage turns it into the status message.
    FailedParameterFiles.clear();
    const std::pair<TFrameFindexec*, TCheckListBox*> lists[] = {
        {FrameFindexecFunctab, CheckListBoxFunctab}, {FrameFindexecRules, CheckListBoxRules},
        {FrameFindexecSpecs, CheckListBoxSpecs},     {FrameFindexecLimits, CheckListBoxLimits},
        {FrameFindexecMetrics, CheckListBoxMetrics},
    };
    const std::pair<TFrameFindexec*, const char*> kinds[] = {
        {FrameFindexecLimits, "Limits"}, {FrameFindexecRules, "Rules"},   {FrameFindexecMetrics, "Metrics"},
        {FrameFindexecFunctab, "Functab"}, {FrameFindexecSpecs, "Specs"},
    };
    // A list whose file changed since the job file's date marks the job as modified.
    for (const auto& [frame, list] : lists)
        if (frame->CheckChangedSinceProject(list, JobFileDate)) SetModified(true);
    // Only visible frames count, so a language without a given file is never reported for it.
    for (const auto& [frame, kindName] : kinds)
        if (frame->Visible() && !FileExistsIgnoringCase(frame->FileName())) FailedParameterFiles.push_back(kindName);

    if (TabSheetWordScan->TabVisible()) {
        EditObjects->SetVisible(false);
        // The word list is taken from the function table only when both the tag list and the word
        // text are empty, so existing words are kept.
        if (!FrameFindexecFunctab->FileName().empty() && CheckListBoxControlTags->Count() == 0 &&
            RichEditCTLWords->Text().empty())
            LoadWordListFromFunctab();
    }
    // The grid is filled only while it has fewer than 4 rows, so a filled grid and its edits are
    // not overwritten.
    if (!FrameFindexecLimits->FileName().empty() && StringGridNumParams->RowCount() < 4)
        FillNumParamsGrid(CheckListBoxLimits->Items());

    const std::string out = FrameFindDirectoryOutputDir->Edit->Text();
    WorkFolder = WorkFolderOf(out);
    // While loading, a named output folder is created together with its work folder; for language
    // "PB" six table subfolders are made under the work folder too.
    if (DirectoryExists(out) || (Loading && !out.empty())) {
        if (Loading && !out.empty()) {
            ForceDirectories(out);
            ForceDirectories(WorkFolder);
            if (SameText(LanguageCode, "PB"))
                for (const char* sub : {"/ProcTabs", "/InclTabs", "/CommTabs", "/DataTabs", "/MaskTabs", "/StmtTabs"})
                    ForceDirectories(WorkFolder + sub);
        }
    } else {
        // Outside loading, a missing output folder is reported and the user is led to define one.
        Dialogs().MessageDlg("The project's output directory - " + out + " - doesn't exist\r\nplease define an output directory",
                             TMsgDlgType::mtWarning, mbOK);
        CheckOutputDirectory();
    }
    const std::string limitsFile = FrameFindexecLimits->FileName();
    if (!limitsFile.empty() && !FileExistsIgnoringCase(limitsFile)) {
        // With severity 2 or more already on the bar, the note is added to the error list so it
        // does not replace the graver message.
        if (MyStB->Severity >= 2) MyStB->AddError("No LIMITS.TXT exists, internal defaults are used");
        else MyStB->ShowWarning("No LIMITS.TXT exists, internal defaults are used");
    }
}

// ------------------------------------------------------------ limits grid

void TfrmPemarisMain::FillNumParamsGrid(const TStringList& lines) {
    // Held for the whole fill, so the cell handlers ignore the changes made here and SetModified
    // is not triggered.
    fillingGrid_ = true;
    StringGridNumParams->SetRowCount(0);
    // Each row is added and then checked; a row whose checked value is empty is removed again by
    // cutting the row count back.
    for (const TNumParamRow& r : NumParamRows(lines)) {
        const int row = StringGridNumParams->RowCount();
        StringGridNumParams->SetRowCount(row + 1);
        StringGridNumParams->SetCell(0, row, r.caption);
        StringGridNumParams->SetCell(1, row, r.value);
        StringGridNumParams->SetCell(2, row, r.name);
        // Bad values found while filling do not stop the fill.
        try {
            CheckNumParamCell(1, row);
        } catch (const EAbort&) {
        } catch (const Exception&) {
            // The value stays as written; the engineer sees it in the grid.
        }
        if (StringGridNumParams->Cell(1, row).empty()) StringGridNumParams->SetRowCount(row);
    }
    const QFontMetrics fm(StringGridNumParams->font());
    // The value column is as wide as six zeros plus 8 pixels.
    StringGridNumParams->setColumnWidth(1, fm.horizontalAdvance("000000") + 8);
    StringGridNumParams->resizeColumnToContents(0);
    StringGridNumParams->resizeColumnToContents(2);
    int w = 0;
    for (int c = 0; c < 3; ++c) w += StringGridNumParams->columnWidth(c);
    // The minimum width is the three columns plus 4 pixels, capped at 2000.
    StringGridNumParams->setMinimumWidth(std::min(w + 4, 2000));
    fillingGrid_ = false;
}

void TfrmPemarisMain::CheckNumParamCell(int col, int row) {
    // An out-of-range row is ignored, which also covers currentRow() returning -1 on an empty
    // grid.
    if (row < 0 || row >= StringGridNumParams->RowCount()) return;
    const std::string text = StringGridNumParams->Cell(col, row);
    std::string value;
    // EConvertError goes back to the caller, so CheckNumParamsGrid can point at the cell; other
    // faults are shown on the bar.
    try {
        value = CheckNumParamText(text);
    } catch (const EConvertError&) {
        throw;
    } catch (const Exception& e) {
        MyStB->Error(e.Message());
    }
    // Right-aligned: leading blanks until it is as wide as "000000".
    const QFontMetrics fm(StringGridNumParams->font());
    const int target = fm.horizontalAdvance("000000");
    while (fm.horizontalAdvance(QString::fromLatin1(value.c_str())) < target && value.size() < 40) value = " " + value;
    // The flag is saved and restored, so a check made during a fill does not clear the fill's flag
    // early.
    const bool was = fillingGrid_;
    fillingGrid_ = true;
    StringGridNumParams->SetCell(col, row, value);
    fillingGrid_ = was;
}

void TfrmPemarisMain::StringGridNumParamsEnter(TComponent*) {
    // Entering puts the cursor on row 0, column 1, the only editable column, and allows editing
    // while the grid has focus.
    if (StringGridNumParams->RowCount() > 0) StringGridNumParams->setCurrentCell(0, 1);
    StringGridNumParams->setEditTriggers(QAbstractItemView::AllEditTriggers);
}

void TfrmPemarisMain::StringGridNumParamsSelectCell(int col, int row, bool& canSelect) {
    // Only the value column can be selected; a click elsewhere moves to column 1 of the same row
    // under the flag, so the move starts no check of its own.
    canSelect = col == 1;
    if (!canSelect) {
        if (row >= 0) {
            fillingGrid_ = true;
            StringGridNumParams->setCurrentCell(row, 1);
            fillingGrid_ = false;
        }
        return;
    }
    // Leaving a row checks the value in the previous row; moves within one row check nothing.
    if (numParamPrev_.second >= 0 && numParamPrev_.second != row) CheckNumParamCell(1, numParamPrev_.second);
    const std::string t = StringGridNumParams->Cell(1, row);
    const bool was = fillingGrid_;
    fillingGrid_ = true;
    // Leading padding is removed for editing; the flag keeps this from marking the job as
    // modified.
    StringGridNumParams->SetCell(1, row, TrimLeftCharSet(t, csControlAndBlank));
    fillingGrid_ = was;
}

void TfrmPemarisMain::StringGridNumParamsExit(TComponent*) {
    // The open edit is committed before the check, so the value being typed is checked too;
    // editing is then turned off until the next entry.
    StringGridNumParams->EndEdit();
    CheckNumParamCell(1, StringGridNumParams->currentRow());
    StringGridNumParams->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TfrmPemarisMain::CheckNumParamsGrid() {
    // What is being typed counts too; the first bad value ends the operation
    // with the cell's own message, so no unchecked limit is ever stored.
    StringGridNumParams->EndEdit();
    // Every row is checked in order; CheckNumParamCell throws EConvertError for a bad value.
    for (int row = 0; row < StringGridNumParams->RowCount(); ++row) {
        try {
            CheckNumParamCell(1, row);
        } catch (const EConvertError& e) {
            // The cell in question becomes the current one (no check of the
            // cell left on the way).
            fillingGrid_ = true;
            // The move is made under the flag, so the cell-change handler does not check the cell
            // left behind.
            StringGridNumParams->setCurrentCell(row, 1);
            fillingGrid_ = false;
            MyStB->Error(e.Message());
        }
    }
}

void TfrmPemarisMain::StringGridNumParamsSetEditText(TComponent*) {
    // Only edits by the user mark the job as modified; the code's own cell writes run with
    // fillingGrid_ set.
    if (!fillingGrid_) SetModified(true);
}

} // namespace pem
