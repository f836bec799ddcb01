// The input gate: while its window's document may not change, the user's
// input to the window's editing parts is held back on its way (and a press,
// a key, a wheel turn, a menu or a drop is told once), whatever the control;
// tab bars, scroll bars, buttons bound to actions, free areas and other
// windows keep theirs; a free document lets everything pass.
#include "Actions.h"
#include "Forms.h"
#include "InputGate.h"
#include "QtTestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace pem;

namespace {

// Sees the events of one type that reach a widget after the application's
// filters.
class Arrivals : public QObject {
public:
    // Returning false from the filter lets every event go on to the widget, so the counter only
    // watches and never holds anything back itself.
    explicit Arrivals(QEvent::Type type) : type_(type) {}
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

// A drop site: takes every drag that comes in.
class DropSite : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Accepting the proposed action on enter and on drop lets a drag end on this widget, so only
    // the gate can keep a drop from arriving.
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent* e) override { e->acceptProposedAction(); }
};

// Both coordinates name the same spot, local (2,2) and its global mapping; moves carry NoButton as
// their own button, while held tells a drag (LeftButton) from a hover (NoButton).
std::unique_ptr<QEvent> Press(QWidget* w, QEvent::Type type = QEvent::MouseButtonPress,
                              Qt::MouseButtons held = Qt::LeftButton) {
    const QPointF at(2, 2);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    return std::make_unique<QMouseEvent>(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
}
// A key event names no widget; the test sends it straight to its target, so focus plays no part.
std::unique_ptr<QEvent> Key(int key, const QString& text = QString()) {
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, key, Qt::NoModifier, text);
}
// One notch down: an angle delta of -120 with no pixel delta, no buttons held and the direction
// not inverted.
std::unique_ptr<QEvent> Wheel(QWidget* w) {
    const QPointF at(2, 2);
    return std::make_unique<QWheelEvent>(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                         Qt::NoModifier, Qt::NoScrollPhase, false);
}

class InputGateTest : public ::testing::Test {
protected:
    // Builds one window holding a control of each kind the cases need. The gate is made after all
    // of them, and the free area is registered before the form is shown.
    void SetUp() override {
        pemtest::EnsureQApp();
        form = std::make_unique<TForm>("frmGated");
        edit = new TEdit(form.get(), form->Client(), "Edit");
        combo = new TComboBox(form.get(), form->Client(), "Combo");
        combo->SetItems(TStringList({"a", "b"}));
        box = new TCheckBox(form.get(), form->Client(), "Box", "box");
        list = new TCheckListBox(form.get(), form->Client(), "List");
        list->AddItem("item", true);
        target = new DropSite(form->Client());
        target->setAcceptDrops(true);
        target->setMouseTracking(true);
        pages = new TPageControl(form.get(), form->Client(), "Pages");
        new TTabSheet(form.get(), pages, "Page1", "one");
        new TTabSheet(form.get(), pages, "Page2", "two");
        actions = new TActionList(form.get(), "Actions");
        auto* action = new TAction(actions, "ActLook", "Look");
        bound = new TButton(form.get(), form->Client(), "Bound");
        bound->SetAction(action);
        plain = new TButton(form.get(), form->Client(), "Plain");
        freeArea = new TPanel(form.get(), form->Client(), "Free");
        freeEdit = new TEdit(form.get(), freeArea, "FreeEdit");
        dialog = new QDialog(form.get());
        dialogEdit = new QLineEdit(dialog);
        // The first callable tells whether the document may change. A non-empty text holds input
        // back and is handed to the second callable, which records it in told; an empty string
        // lets everything pass. Flipping busy switches the gate without rebuilding it.
        gate = new TInputGate(
            form.get(), [this] { return busy ? std::string("busy") : std::string(); },
            [this](const std::string& text) { told.push_back(text); });
        gate->AddFreeArea(freeArea);
        form->show();
    }
    // Resetting the form frees it and every widget it parents, the dialog included, before the
    // next test builds its own.
    void TearDown() override { form.reset(); }

    // Whether the event reached the widget.
    bool Arrives(QWidget* w, std::unique_ptr<QEvent> e) {
        // A filter installed on the widget itself runs after the application's filters, so a count
        // of 0 means the event was stopped before it got here.
        Arrivals seen(e->type());
        w->installEventFilter(&seen);
        QApplication::sendEvent(w, e.get());
        // The filter lives on this stack frame, so it must be removed before returning, or the
        // widget would keep a dangling filter.
        w->removeEventFilter(&seen);
        return seen.count > 0;
    }

    std::unique_ptr<TForm> form;
    TEdit *edit = nullptr, *freeEdit = nullptr;
    TComboBox* combo = nullptr;
    TCheckBox* box = nullptr;
    TCheckListBox* list = nullptr;
    QWidget* target = nullptr;
    TPageControl* pages = nullptr;
    TActionList* actions = nullptr;
    TButton *bound = nullptr, *plain = nullptr;
    TPanel* freeArea = nullptr;
    QDialog* dialog = nullptr;
    QLineEdit* dialogEdit = nullptr;
    TInputGate* gate = nullptr;
    // Starts true, so each test begins with the document locked and the gate holding input back.
    bool busy = true;
    std::vector<std::string> told;
};

} // namespace

TEST_F(InputGateTest, HeldBackInputIsToldOnce) {
    const struct {
        const char* what;
        std::function<QWidget*()> to;
        std::function<std::unique_ptr<QEvent>(QWidget*)> event;
        // arrives says whether the event reached the widget, and toldOnce whether exactly one
        // "busy" was recorded. A release, for example, is held back but not told, since only the
        // press is.
        bool arrives;
        bool toldOnce;
    } cases[] = {
        {"press on an edit", [&] { return edit; }, [](QWidget* w) { return Press(w); }, false, true},
        {"release", [&] { return edit; }, [](QWidget* w) { return Press(w, QEvent::MouseButtonRelease, Qt::NoButton); }, false, false},
        {"double-click on a check box", [&] { return box; }, [](QWidget* w) { return Press(w, QEvent::MouseButtonDblClick); }, false, true},
        {"press on a plain button", [&] { return plain; }, [](QWidget* w) { return Press(w); }, false, true},
        {"press on a list's items", [&] { return list->viewport(); }, [](QWidget* w) { return Press(w); }, false, true},
        {"drag with the button held", [&] { return target; }, [](QWidget* w) { return Press(w, QEvent::MouseMove, Qt::LeftButton); }, false, false},
        {"mouse moved", [&] { return target; }, [](QWidget* w) { return Press(w, QEvent::MouseMove, Qt::NoButton); }, true, false},
        {"a letter typed", [&] { return edit; }, [](QWidget*) { return Key(Qt::Key_A, "a"); }, false, true},
        {"an arrow on a check box", [&] { return box; }, [](QWidget*) { return Key(Qt::Key_Down); }, false, true},
        {"Tab", [&] { return edit; }, [](QWidget*) { return Key(Qt::Key_Tab); }, true, false},
        {"Shift+Tab", [&] { return edit; }, [](QWidget*) { return Key(Qt::Key_Backtab); }, true, false},
        {"wheel on a combo box", [&] { return combo; }, [](QWidget* w) { return Wheel(w); }, false, true},
        {"wheel over a list", [&] { return list->viewport(); }, [](QWidget* w) { return Wheel(w); }, true, false},
        {"context menu of an edit", [&] { return edit; },
         [](QWidget*) { return std::make_unique<QContextMenuEvent>(QContextMenuEvent::Mouse, QPoint(2, 2)); }, false, true},
        {"context menu elsewhere", [&] { return target; },
         [](QWidget*) { return std::make_unique<QContextMenuEvent>(QContextMenuEvent::Mouse, QPoint(2, 2)); }, true, false},
        {"input method text", [&] { return edit; },
         [](QWidget*) {
             // Text committed through an input method is typing by other means, so it is expected
             // to be held back and told like a key.
             auto e = std::make_unique<QInputMethodEvent>();
             e->setCommitString("x");
             return e;
         },
         false, true},
        {"press on a tab", [&] { return pages->tabBar(); }, [](QWidget* w) { return Press(w); }, true, false},
        {"press on a button bound to an action", [&] { return bound; }, [](QWidget* w) { return Press(w); }, true, false},
        {"press inside a free area", [&] { return freeEdit; }, [](QWidget* w) { return Press(w); }, true, false},
        {"press in a dialog of the window", [&] { return dialogEdit; }, [](QWidget* w) { return Press(w); }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so each expectation sees only what that one event produced.
        told.clear();
        QWidget* w = c.to();
        // For "press on an edit" the press never arrives and told becomes {"busy"}; for "Tab" it
        // arrives and told stays empty.
        EXPECT_EQ(Arrives(w, c.event(w)), c.arrives);
        EXPECT_EQ(told, c.toldOnce ? std::vector<std::string>{"busy"} : std::vector<std::string>{});
    }
}

TEST_F(InputGateTest, ADropIsHeldBackAndAFreeDocumentTakesEverything) {
    QMimeData mime;
    mime.setText("x");
    Arrivals seen(QEvent::Drop);
    target->installEventFilter(&seen);
    // The drag comes in as ever; only its drop is held back.
    const auto play = [&] {
        // The enter goes first on each play, as in a real drag. It is not counted, because the
        // filter counts only drops.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    };
    play();
    // While busy the drop is stopped and told once; the enter before it adds no second message.
    EXPECT_EQ(seen.count, 0);
    EXPECT_EQ(told, std::vector<std::string>{"busy"});

    // With busy false the callable returns an empty string, so the same widgets now receive the
    // drop, the press, the key and the wheel, and nothing is told.
    busy = false;
    told.clear();
    play();
    EXPECT_EQ(seen.count, 1);
    // Removed here so the Arrives calls below use their own counters and not this one.
    target->removeEventFilter(&seen);
    EXPECT_TRUE(Arrives(edit, Press(edit)));
    EXPECT_TRUE(Arrives(edit, Key(Qt::Key_A, "a")));
    EXPECT_TRUE(Arrives(combo, Wheel(combo)));
    EXPECT_TRUE(told.empty());
}
