// The job in use on the main window: while long work runs on the job (see
// JobUse.h), the user's input to the job's areas is held back and told on
// the status bar, whatever control it is aimed at; the check lists refuse
// their ticks; and the program's own faults of that kind are reported there
// instead of ending anything.
#include "PemarisMain.h"

#include "HandlerGuard.h"
#include "InputGate.h"

#include <QSignalBlocker>

namespace pem {

void TfrmPemarisMain::BindJobInUse() {
    auto* gate = new TInputGate(
        this, [this] { return JobUse.ChangeRefusal(); }, [this](const std::string& text) { MyStB->Error(text); });
    // Looking at results, the console and the progress stays possible.
    for (QWidget* free : std::initializer_list<QWidget*>{TabSheetViewer, MemoCaptureConsole, MyStB, GroupBoxSlider})
        gate->AddFreeArea(free);
    InputGate = gate;

    // Every check list of the job's pages: a tick changes the job.
    for (TCheckListBox* list : findChildren<TCheckListBox*>()) {
        if (!gate->Gates(list)) continue;
        list->OnCanTick = [this] { return RunGuarded([this] { RefuseJobChange(); }); };
    }

    if (MainForm() == this)
        ShowInternalError = [this](const char* text) { MyStB->ShowError(text, true); };
}

void TfrmPemarisMain::ReleaseJobInUse() {
    // The gate asks this window; it goes while the window is whole.
    delete InputGate;
    InputGate = nullptr;
    if (MainForm() == this) ShowInternalError = nullptr;
}

void TfrmPemarisMain::KeepLanguageButton(TRadioButton* clicked) {
    // Unchecking runs no handler; the active button is checked again with
    // its signals held, so that its selection does not run once more.
    if (clicked && clicked != ActiveRadioButton) clicked->SetChecked(false);
    if (ActiveRadioButton) {
        const QSignalBlocker quiet(ActiveRadioButton);
        ActiveRadioButton->setChecked(true);
    }
}

void TfrmPemarisMain::KeepLanguageVersion() {
    if (!LangVerGroup) return;
    const TStringList items = LangVerGroup->Items();
    for (int i = 0; i < items.Count(); ++i) {
        if (items[i] != LanguageVersion) continue;
        QRadioButton* button = LangVerGroup->Button(i);
        const QSignalBlocker quiet(button);
        button->setChecked(true);
        return;
    }
}

} // namespace pem
