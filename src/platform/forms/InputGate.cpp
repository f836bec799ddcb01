/*
 * Watches every event in the application through one filter and holds back user input aimed at the
 * document area of one window while refusal returns text. InputOf sorts the event as none, told or
 * quiet. Gates walks up from the target to decide whether it lies in the gated area. eventFilter
 * asks refusal only after both of those pass, and reports told input through the guard.
 */
#include "InputGate.h"

#include "Controls.h"
#include "HandlerGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>

namespace pem {

namespace {

// Told input is reported when it is held back; Quiet input is dropped without a word.
enum class TInput { None, Told, Quiet };

bool ChangesOnWheel(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        // QScrollBar derives from QAbstractSlider, so it is tested first; otherwise scrolling
        // would count as changing a value.
        if (qobject_cast<const QScrollBar*>(p)) return false;
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractSlider*>(p))
            return true;
        if (p->isWindow()) break;
    }
    return false;
}

// The nearest text editor up the chain decides, so a read-only field inside an editable one
// passes.
bool EditableText(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* e = qobject_cast<const QLineEdit*>(p)) return !e->isReadOnly();
        if (auto* e = qobject_cast<const QPlainTextEdit*>(p)) return !e->isReadOnly();
        if (auto* e = qobject_cast<const QTextEdit*>(p)) return !e->isReadOnly();
        if (p->isWindow()) break;
    }
    return false;
}

// What kind of input the event is, aimed at w.
TInput InputOf(const QEvent* e, const QWidget* w) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Drop:
    case QEvent::InputMethod: return TInput::Told;
    case QEvent::MouseButtonRelease: return TInput::Quiet;
    case QEvent::MouseMove:
        // A move counts only while a button is held (a drag); hovering passes.
        return static_cast<const QMouseEvent*>(e)->buttons() != Qt::NoButton ? TInput::Quiet : TInput::None;
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent*>(e)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return TInput::None;
        // A modifier pressed alone changes nothing; the key it goes with is judged when that key
        // is pressed.
        if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta)
            return TInput::None;
        return TInput::Told;
    }
    case QEvent::Wheel: return ChangesOnWheel(w) ? TInput::Told : TInput::None;
    case QEvent::ContextMenu: return EditableText(w) ? TInput::Told : TInput::None;
    default: return TInput::None;
    }
}

} // namespace

TInputGate::TInputGate(QWidget* window, std::function<std::string()> refusal,
                       std::function<void(const std::string&)> refused)
    : QObject(window), window_(window), refusal_(std::move(refusal)), refused_(std::move(refused)) {
    // Input goes to the control under the mouse or with the focus, never to
    // the window first: the gate sees it on its way there.
    qApp->installEventFilter(this);
}

TInputGate::~TInputGate() {
    // qApp can already be gone if the gate outlives the application object.
    if (qApp) qApp->removeEventFilter(this);
}

// Held through QPointer, so a deleted area turns null and matches nothing.
void TInputGate::AddFreeArea(QWidget* w) { free_.emplace_back(w); }

bool TInputGate::Gates(const QWidget* w) const {
    // The innermost deciding widget wins: a button bound to an action inside the window passes
    // before the window itself is reached.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        for (const QPointer<QWidget>& f : free_)
            if (f.data() == p) return false;
        if (qobject_cast<const QTabBar*>(p) || qobject_cast<const QScrollBar*>(p) ||
            qobject_cast<const QMenuBar*>(p) || qobject_cast<const QMenu*>(p))
            return false;
        if (auto* b = dynamic_cast<const TButton*>(p); b && b->Action()) return false;
        if (p == window_.data()) return true;
        // Another window (a dialog, a tool tip) is free; a pop-up belongs to
        // the control that opened it (a combo box's list).
        if (p->isWindow() && p->windowType() != Qt::Popup) return false;
    }
    return false;
}

bool TInputGate::eventFilter(QObject* watched, QEvent* event) {
    // Events to objects that are not widgets are never gated.
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    const TInput input = InputOf(event, w);
    // The cheap tests run first, so refusal is called only for input that would be held back.
    if (input == TInput::None || !Gates(w) || !refusal_) return false;
    const std::string text = refusal_();
    if (text.empty()) return false;
    // The event is consumed whether or not refused is set or throws; the guard keeps its
    // exceptions out of Qt's event loop.
    if (input == TInput::Told && refused_) RunGuarded([&] { refused_(text); });
    return true;
}

} // namespace pem
