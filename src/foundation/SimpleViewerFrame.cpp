/*
 * Builds the plain listing viewer: a panel with Print and Close buttons above a TListingView, and
 * a drag source that hands the viewed file to other programs. CreateForFile sets the font before
 * loading, so the text first appears in that font. LoadFile either starts a background fill (plain
 * files) or parses the file and shows the XML re-indented. Selection changes in the view put the
 * caret line on the status bar. A resize evens the button heights and rearranges the panel. A
 * press on the panel that turns into a drag copies FileName out through DropFileSourceKorvex,
 * whose drag image is taken from the panel's window.
 */
#include "SimpleViewerFrame.h"

#include "BaseFileUtils.h"
#include "ButtonRows.h"
#include "CharSet1252.h"
#include "Forms.h"
#include "HandlerGuard.h"
#include "ListingText.h"
#include "MyStatusBar.h"
#include "OleCodePages.h"
#include "QtOleWindows.h"
#include "SharedRoutinesCommon.h"
#include "TessalyXML.h"

#include <QFontMetricsF>
#include <QMetaObject>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace pem {


TFrameSimpleViewer::TFrameSimpleViewer(TComponent* owner, QWidget* parent, const std::string& name)
    : TFrameViewerBase(owner, parent, name, "TFrameSimpleViewer") {
    PanelSimpleViewer = new TPanel(this, this, "PanelSimpleViewer", TLayoutKind::None);
    PanelSimpleViewer->setFixedHeight(32);
    BitBtnPrint = new TBitBtn(this, PanelSimpleViewer, "BitBtnPrint", "&Print");
    BitBtnClose = new TBitBtn(this, PanelSimpleViewer, "BitBtnClose", "&Close");
    BitBtnPrint->SetTag(1);
    BitBtnClose->SetTag(1);
    BitBtnPrint->SetTabOrder(0);
    BitBtnClose->SetTabOrder(1);
    RichEditSourceView = new TListingView(this, this, "RichEditSourceView");
    // The view gets stretch factor 1 only when the frame's layout is a box layout; it then takes
    // all the height the fixed 32-pixel panel leaves.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->setStretchFactor(RichEditSourceView, 1);
    BitBtnPrint->OnClick = [this](TComponent* s) { BitBtnPrintClick(s); };
    BitBtnClose->OnClick = [this](TComponent* s) { BitBtnCloseClick(s); };
    RichEditSourceView->OnSelectionChange = [this](TComponent* s) { RichEditSourceViewSelectionChange(s); };

    DropFileSourceKorvex = std::make_unique<TDropFileSource>();
    DropFileSourceKorvex->Name = "DropFileSourceKorvex";
    DropFileSourceKorvex->DragTypes = TDragTypes{TDragType::dtCopy};
    DropFileSourceKorvex->ShowImage = true;
    DropFileSourceKorvex->OnGetDragImage = [this](auto* s, auto* h, bool& done) { DropFileSourceKorvexGetDragImage(s, h, done); };
    DropDummyKorvex = std::make_unique<TDropDummy>();
    DropDummyKorvex->Name = "DropDummyKorvex";
    DropDummyKorvex->DragTypes = TDragTypes{};
    PanelSimpleViewer->OnMouseDown = [this](TComponent* s) { PanelSimpleViewerMouseDown(s); };
    // The panel's window from the start: the bridge then follows the mouse
    // before the first press, which drag-start detection relies on.
    WindowOf(PanelSimpleViewer);
}

TFrameSimpleViewer* TFrameSimpleViewer::CreateForFile(TComponent* owner, QWidget* parent, const TFontSpec* font,
                                                      const std::string& fileName, const std::string& name) {
    // If setting the font or loading throws, the half-built frame is deleted and the exception
    // passes on, so the caller gets either a loaded frame or nothing to free.
    auto* frame = new TFrameSimpleViewer(owner, parent, name);
    try {
        frame->SetViewerFont(font);
        frame->LoadFile(fileName);
    } catch (...) {
        delete frame;
        throw;
    }
    return frame;
}

void TFrameSimpleViewer::LoadFile(const std::string& fileName) {
    // SameText compares the extension without case, so "A.XML" and "b.Wsdl" both take the XML
    // road.
    const bool xml = SameText(ExtractFileExt(fileName), ".xml") || SameText(ExtractFileExt(fileName), ".wsdl");
    // A plain listing fills the view in event-loop turns after its first
    // part, so a big one never freezes the window; the UTF-16LE road and XML
    // documents need the whole text at once.
    if (!xml) {
        RichEditSourceView->StartLoadTextFile(fileName);
    } else {
        std::string text = ReadFileBytes(fileName);
        if (HasUtf16LeMark(text)) text = Utf16LeToAnsi(text);
        // The raw text goes in before parsing, so when Parse throws, the view still shows the file
        // as it was read.
        RichEditSourceView->SetText8(text);
        // Shown indented by TAB per level, a tab stop every "ww".
        auto doc = TMyXMLNodeList::Create();
        doc->Parse(text, false);
        RichEditSourceView->SetText8(doc->AsText(-1, true));
        // The tab distance is measured in the frame's own font. The caret then goes back to the
        // start, so the re-indented text opens at the top.
        RichEditSourceView->SetTabDistance(QFontMetricsF(font()).horizontalAdvance("ww"));
        RichEditSourceView->SetSelection(0, 0);
    }
    // Reached only when loading did not throw, so a failed load leaves the previous FileName in
    // place.
    SetFileName(fileName);
}

void TFrameSimpleViewer::SetViewerFont(const TFontSpec* font) {
    TFrameViewerBase::SetViewerFont(font);
    if (font) RichEditSourceView->SetViewerFont(*font);
}

void TFrameSimpleViewer::Print() {
    RichEditSourceView->Print(ExtractFileName(FileName), FontForPrinting());
}

void TFrameSimpleViewer::BitBtnPrintClick(TComponent*) { Print(); }

void TFrameSimpleViewer::BitBtnCloseClick(TComponent*) { PostCloseRequest(); }

void TFrameSimpleViewer::FrameResize() {
    // Print takes its text from the print action after it was sized: the two
    // buttons side by side get one height, the taller one's.
    const int h = std::max({BitBtnPrint->height(), BitBtnClose->height(), BitBtnPrint->sizeHint().height(),
                            BitBtnClose->sizeHint().height()});
    // Only a button whose height differs from the common one is resized. For example, heights 23
    // and 25 with hints of 24 become 25 for both.
    for (TBitBtn* b : {BitBtnPrint, BitBtnClose})
        if (b->height() != h) b->resize(b->width(), h);
    ArrangeButtonPanel(PanelSimpleViewer);
}

void TFrameSimpleViewer::resizeEvent(QResizeEvent* e) {
    TFrameViewerBase::resizeEvent(e);
    RunGuarded([this] { FrameResize(); });
}

void TFrameSimpleViewer::PanelSimpleViewerMouseDown(TComponent*) {
    // Only a press that DetectDragStart reports as the start of a drag goes on; an ordinary click
    // returns here.
    if (!DetectDragStart(WindowOf(PanelSimpleViewer))) return;
    if (RichEditSourceView->document()->isModified()) {
        Dialogs().MessageDlg(ExtractFileName(FileName) + " was modified, you have to save it before copying! ",
                             TMsgDlgType::mtWarning, mbOK);
        // Abort ends the handler after the warning, so no drag starts for a modified text.
        Abort();
    }
    TUnicodeStrings& files = DropFileSourceKorvex->Files();
    // The list is cleared first, so exactly one file, the viewed one, is offered; its name is
    // converted from the ANSI code page to wide characters.
    files.Clear();
    files.Add(MultiByteToWideChar(CP_ACP, FileName));
    DropFileSourceKorvex->Execute(false);
}

void TFrameSimpleViewer::DropFileSourceKorvexGetDragImage(TCustomDropSource* sender, IDragSourceHelper* helper,
                                                          bool& handled) {
    HWND panel = WindowOf(PanelSimpleViewer);
    POINT cursor;
    GetCursorPos(&cursor);
    POINT at = panel->ScreenToClient(cursor);
    // The cursor is turned into panel-client coordinates so the image lines up with where the
    // pointer is; handled is true only when the helper accepted the window as the image source.
    handled = SUCCEEDED(helper->InitializeFromWindow(panel, &at, sender->DataObject()));
}

void TFrameSimpleViewer::RichEditSourceViewSelectionChange(TComponent*) { ShowCaretLine(RichEditSourceView, FileName); }

} // namespace pem
