#pragma once
// The person page: what an individual's record says, for a reader. Names,
// each event with its date and place, the families with parents, spouses
// and children (links that move the tree), notes and sources in full.
#include <QString>
#include <QUrl>
#include <cstdint>

#include "viewerdocument.h"

namespace ktviewer {

struct TextTable;

// The page as HTML; empty for an index outside the file. Persons are linked
// as "person:<individual index>".
QString PersonPageHtml(const ViewerDocument& document, int32_t indiv, const TextTable& texts);

// The individual index of a "person:" link, or -1.
int32_t PersonOfLink(const QUrl& link);

}  // namespace ktviewer
