#pragma once
// Holds back the user's input to the parts of a window that edit its
// document while the document may not change, whatever control it is aimed
// at: a control nobody thought of is held back too.
//
// Held back are mouse presses, releases, double-clicks and drags, key
// presses other than those that move the focus (Tab, Shift+Tab), the wheel
// over controls that change on it (combo boxes, spin boxes, sliders), the
// context menu of editable text, drops and input-method text. They pass
// when aimed at a free part of the window: tab bars, scroll bars, the menu
// bar and menus, buttons bound to actions (the actions have their own
// gate), other windows (dialogs), and the areas named free (AddFreeArea).
//
// A press, a double-click, a key, a wheel turn, a menu or a drop that is held
// back is told through refused (inside the handler guard); the releases and
// drags that follow it are held back quietly.
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QEvent;
class QWidget;

namespace pem {

class TInputGate : public QObject {
public:
    // refusal: "" while input may pass, else the text that refuses it.
    TInputGate(QWidget* window, std::function<std::string()> refusal,
               std::function<void(const std::string& text)> refused);
    ~TInputGate() override;

    // Input to w and everything inside it always passes.
    void AddFreeArea(QWidget* w);
    // Whether input to w is held back while the document may not change.
    bool Gates(const QWidget* w) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    std::function<std::string()> refusal_;
    std::function<void(const std::string&)> refused_;
    std::vector<QPointer<QWidget>> free_;
};

} // namespace pem
