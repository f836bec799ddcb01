/*
 * Implements the top-level window layer. Each form adds itself to the screen's list when built and
 * removes itself when destroyed, runs its Qt show, hide, resize and close events through the
 * handler guard, and maps Enter and Escape to its buttons. A modal showing runs a nested event
 * loop, which ends when SetModalResult is given a result or when a close is accepted. The screen
 * and the application are function-local singletons, and an accepted close of the main form
 * terminates the application. File dialogs go through the dialog service, and PostToGui puts work
 * on the Qt event queue.
 */
#include "Forms.h"

#include "HandlerGuard.h"
#include "QtText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace pem {

TForm::TForm(const std::string& name, const char* className)
    : QMainWindow(nullptr), TControl(this, nullptr, name, className) {
    client_ = new QWidget(this);
    client_->setObjectName("_client");
    SetContainerLayout(client_, TLayoutKind::Vertical);
    setCentralWidget(client_);
    // The destructor removes the form again, so FindForm and ForEachFormAction only walk forms
    // that still exist.
    Screen().forms_.push_back(this);
}

TForm::~TForm() {
    auto& v = Screen().forms_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::string TForm::Caption() const { return FromQ(windowTitle()); }
void TForm::SetCaption(const std::string& c) { setWindowTitle(ToQ(c)); }

TWindowState TForm::WindowState() const {
    if (windowState() & Qt::WindowMinimized) return TWindowState::wsMinimized;
    if (windowState() & Qt::WindowMaximized) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}
void TForm::SetWindowState(TWindowState s) {
    switch (s) {
    case TWindowState::wsNormal: setWindowState(Qt::WindowNoState); break;
    case TWindowState::wsMinimized: setWindowState(Qt::WindowMinimized); break;
    case TWindowState::wsMaximized: setWindowState(Qt::WindowMaximized); break;
    }
}

bool TForm::DoCreate() {
    // A form without OnCreate counts as created without error.
    if (!OnCreate) return true;
    return RunGuarded([this] { OnCreate(this); });
}

void TForm::PostMessage(int msg) {
    // The lambda runs only if the form still exists when the zero-delay timer fires.
    QPointer<TForm> self(this);
    QTimer::singleShot(0, this, [self, msg] {
        if (self && self->OnMessage) RunGuarded([&] { self->OnMessage(msg); });
    });
}

void TForm::SetModalResult(int result) {
    modalResult_ = result;
    // Without a running modal loop the result is only stored; mrNone never ends the loop.
    if (result != mrNone && modalLoop_) modalLoop_->quit();
}

int TForm::RunModal() {
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    // show() may already run OnShow, and a result set there is only stored because modalLoop_ is
    // assigned after it; this check then skips the loop so it cannot wait forever.
    if (modalResult_ == mrNone) loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    hide();
    // Resetting the modality lets the same form be shown non-modally later.
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Only shows the program asks for run OnShow; a spontaneous show from the window system, such
    // as restoring a minimized window, does not.
    if (!e->spontaneous() && OnShow) RunGuarded([this] { OnShow(this); });
}

void TForm::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (OnResize) RunGuarded([this] { OnResize(this); });
}

void TForm::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const bool escape = e->key() == Qt::Key_Escape;
    // The keypad Enter carries KeypadModifier and still counts, while Ctrl+Enter or Shift+Escape
    // go on to the base handling.
    if ((enter || escape) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto usable = [this](const TButton* b) { return b && b->isEnabled() && b->isVisibleTo(this); };
        TButton* target = nullptr;
        if (enter) {
            // The focused button is preferred only for Enter; Escape always looks for a cancel
            // button.
            if (auto* focused = dynamic_cast<TButton*>(focusWidget()); usable(focused)) target = focused;
        }
        // The first usable match in findChildren order is pressed.
        if (!target)
            for (TButton* b : findChildren<TButton*>())
                if (usable(b) && (enter ? b->isDefault() : b->Cancel())) {
                    target = b;
                    break;
                }
        if (target) {
            e->accept();
            target->click();
            return;
        }
    }
    QMainWindow::keyPressEvent(e);
}

void TForm::hideEvent(QHideEvent* e) {
    if (!e->spontaneous() && OnHide) RunGuarded([this] { OnHide(this); });
    QMainWindow::hideEvent(e);
}

void TForm::closeEvent(QCloseEvent* e) {
    bool canClose = true;
    if (OnCloseQuery) {
        // A query that throws refuses the close.
        bool ok = RunGuarded([&] { OnCloseQuery(this, canClose); });
        if (!ok) canClose = false;
    }
    if (!canClose) {
        e->ignore();
        return;
    }
    // Every action except caNone lets the close go ahead.
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) RunGuarded([&] { OnClose(this, action); });
    if (action == TCloseAction::caNone) {
        e->ignore();
        return;
    }
    e->accept();
    if (modalLoop_) {
        // A result set before the close is kept; otherwise the modal showing ends with mrCancel.
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        modalLoop_->quit();
    }
    if (Application().MainForm() == this) Application().Terminate();
}

TMenuItem::TMenuItem(TComponent* owner, QWidget* parent, const std::string& name, const std::string& caption)
    : QMenu(ToQ(caption), parent), TComponent(this, owner, name, "TMenuItem") {}

TImageList::TImageList(TComponent* owner, const std::string& name)
    : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner, name, "TImageList") {}
QIcon TImageList::Icon(int i) const {
    if (i < 0 || i >= Count()) return QIcon();
    // Icon is const, so images_ is mutable; clearing make means each icon is built at most once.
    Image& image = images_[static_cast<size_t>(i)];
    if (image.make) {
        image.icon = image.make();
        image.make = nullptr;
    }
    return image.icon;
}

TFontDialog::TFontDialog(TComponent* owner, const std::string& name)
    : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner, name, "TFontDialog") {}

TOpenDialog::TOpenDialog(TComponent* owner, const std::string& name, bool save)
    : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner, name, save ? "TSaveDialog" : "TOpenDialog"),
      save_(save) {}

bool TOpenDialog::Execute() {
    TOpenDialogRequest req = Options;
    // A file name set in Options takes precedence over FileName.
    if (req.fileName.empty()) req.fileName = FileName;
    if (save_) {
        std::string f;
        if (!Dialogs().SaveFile(req, f)) return false;
        FileName = f;
        Files = {f};
        return true;
    }
    std::vector<std::string> files;
    if (!Dialogs().OpenFiles(req, files)) return false;
    Files = files;
    FileName = files.front();
    return true;
}

TForm* TScreen::FindForm(const std::string& name) const {
    for (TForm* f : forms_)
        if (SameText(f->Name(), name)) return f;
    return nullptr;
}

void TScreen::SetBusyCursor(bool busy) {
    // busy_ makes repeated calls idempotent, so each setOverrideCursor is matched by exactly one
    // restoreOverrideCursor.
    if (busy == busy_) return;
    busy_ = busy;
    if (!qApp) return;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void ForEachFormAction(const std::function<void(TAction*)>& fn) {
    const std::function<void(TComponent*)> walk = [&](TComponent* c) {
        for (TComponent* k : c->ComponentList()) {
            if (auto* list = dynamic_cast<TActionList*>(k))
                for (TAction* a : list->ActionVector()) fn(a);
            // The walk recurses into every owned component, so action lists owned by nested frames
            // are found too.
            walk(k);
        }
    };
    for (TForm* f : Screen().Forms()) walk(f);
}

TScreen& Screen() {
    static TScreen s;
    return s;
}

void TApplication::ProcessMessages() {
    if (qApp) QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The timestamp is taken after the events have been processed.
    lastServed_ = std::chrono::steady_clock::now();
}

bool TApplication::ShowHelp(int) {
    if (HelpFile.empty()) return false;
    QString f = ToQ(HelpFile);
    if (!QFileInfo::exists(f)) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(f));
}

void TApplication::Terminate() {
    // Terminated is set even when no QApplication exists.
    Terminated = true;
    if (qApp) QCoreApplication::quit();
}

TApplication& Application() {
    static TApplication a;
    return a;
}

void PostToGui(std::function<void()> fn) {
    if (!qApp) {
        // Without a QApplication there is no queue, so fn runs at once in the caller.
        RunGuarded(fn);
        return;
    }
    // Queued on qApp, fn runs later from the GUI thread's event loop.
    QMetaObject::invokeMethod(qApp, [fn = std::move(fn)] { RunGuarded(fn); }, Qt::QueuedConnection);
}

} // namespace pem
