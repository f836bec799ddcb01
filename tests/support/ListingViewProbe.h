#pragma once
// What a listing view shows selected and marked, whether it shows its text
// itself or through the pane of a text read in turns (once it is all in).
#include "ListingPane.h"
#include "ListingView.h"
#include "QtText.h"

#include <QColor>
#include <string>
#include <utility>
#include <vector>

namespace pemtest {

inline std::string SelectedText(pem::TListingView* v) {
    if (v->Pane())
        return v->Text8().substr(static_cast<size_t>(v->SelStart()), static_cast<size_t>(v->SelLength()));
    return pem::FromQ(v->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n'));
}

// Each mark's text and colour.
inline std::vector<std::pair<std::string, QColor>> MarksOf(pem::TListingView* v) {
    std::vector<std::pair<std::string, QColor>> m;
    if (pem::TListingPane* pane = v->Pane()) {
        const std::string text = v->Text8();
        for (const auto& s : pane->Marks())
            m.emplace_back(text.substr(static_cast<size_t>(s.start), static_cast<size_t>(s.end - s.start)), s.color);
        return m;
    }
    for (const auto& s : v->extraSelections())
        m.emplace_back(pem::FromQ(s.cursor.selectedText()), s.format.foreground().color());
    return m;
}

} // namespace pemtest
