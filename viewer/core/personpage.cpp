/*
 * Builds an individual's person page as HTML. PageWriter parses the raw record once and appends
 * sections to html_ in a fixed order: the heading with the full name, the stub notice, names,
 * events, families, notes and sources. A section with nothing in it is left out. Family, note and
 * source records are looked up through the document by their pointers and parsed the same way.
 * Every text from the file passes through Text and Escaped before it enters the markup. People are
 * written as "person:<index>" links, which PersonOfLink reads back into an index.
 */
#include "personpage.h"

#include "gedcomdate.h"
#include "gedcomrecord.h"
#include "texttable.h"

namespace ktviewer {

namespace {

class PageWriter {
 public:
  PageWriter(const ViewerDocument& document, const TextTable& texts)
      : document_(document), t_(texts) {}

  // html_ is never cleared, so a second Write on the same writer would append a second page;
  // PersonPageHtml uses a new writer for each call.
  QString Write(int32_t indiv) {
    const IndividualPtr person = document_.Individual(indiv);
    if (!person) return {};
    const GedcomLine record = ReadRecord(person->gedcomString);
    html_ += QStringLiteral("<h2>") + Escaped(document_.FullNameOf(*person)) +
             QStringLiteral("</h2>");
    if (IsAnswerStub(person->gedcomString))
      html_ += Paragraph(Escaped(t_.NotInFileTooltip));
    Names(record);
    Events(record);
    Families(record, person->Id);
    Notes(record);
    Sources(record);
    return html_;
  }

 private:
  // Raw record bytes become a QString through the document's text conversion and are trimmed, so a
  // blank value counts as absent.
  QString Text(std::string_view bytes) const { return document_.RawText(bytes).trimmed(); }
  // Escaping comes first and line breaks become <br> afterwards, so the inserted tags are not
  // escaped themselves.
  static QString Escaped(const QString& text) {
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
  }
  static QString Paragraph(const QString& html) {
    return QStringLiteral("<p>") + html + QStringLiteral("</p>");
  }
  void Heading(const QString& title) {
    html_ += QStringLiteral("<h3>") + Escaped(title) + QStringLiteral("</h3>");
  }

  QString PersonLink(const std::string& id) const {
    // When no individual is found for the id, the unknown-person text stands in place of a link.
    const int32_t index = document_.FindIndiv(id);
    const IndividualPtr person = document_.Individual(index);
    if (!person) return Escaped(t_.PageUnknownPerson);
    QString name = IsAnswerStub(person->gedcomString) ? t_.NotInFileLabel
                                                      : document_.FullNameOf(*person);
    if (name.isEmpty()) name = t_.PageUnknownPerson;
    QString years;
    // Years are shown only within 1..9998: a birth of 1850 and a death of 1920 give "
    // (1850–1920)", and a death alone gives " (–1920)".
    if (person->birthDate > 0 && person->birthDate < 9999) years += QString::number(person->birthDate);
    if (person->deathDate > 0 && person->deathDate < 9999)
      years += QStringLiteral("–") + QString::number(person->deathDate);
    if (!years.isEmpty()) years = QStringLiteral(" (") + years + u')';
    return QStringLiteral("<a href=\"person:%1\">").arg(index) + Escaped(name) +
           QStringLiteral("</a>") + Escaped(years);
  }

  // "date, place" of an event line, or "".
  QString DatePlace(const GedcomLine& event) const {
    QStringList parts;
    // The date comes before the place, and either one is left out when its text is empty.
    const QString date = DateForReader(Text(event.ChildValue("DATE")), t_);
    if (!date.isEmpty()) parts << date;
    const QString place = Text(event.ChildValue("PLAC"));
    if (!place.isEmpty()) parts << place;
    return parts.join(QStringLiteral(", "));
  }

  QString NoteOf(const GedcomLine& note) const {
    const std::string pointer = note.Pointer();
    // An inline note is used as written. A pointer note is fetched from the document, and an
    // unknown pointer gives "", which the callers skip.
    if (pointer.empty()) return Text(note.value);
    const std::optional<std::string> text = document_.NoteText(pointer);
    return text ? Text(*text) : QString();
  }

  QString SourceOf(const GedcomLine& citation) const {
    QString text;
    const std::string pointer = citation.Pointer();
    if (pointer.empty()) {
      text = Text(citation.value);
    } else if (const std::optional<std::string> raw = document_.OtherRecord(pointer)) {
      const GedcomLine source = ReadRecord(*raw);
      QStringList parts;
      // TITL, AUTH and PUBL are joined in that order; a source with none of them falls back to the
      // value of its first line.
      for (const char* tag : {"TITL", "AUTH", "PUBL"}) {
        const QString value = Text(source.ChildValue(tag));
        if (!value.isEmpty()) parts << value;
      }
      text = parts.isEmpty() ? Text(source.value) : parts.join(QStringLiteral(", "));
    }
    const QString page = Text(citation.ChildValue("PAGE"));
    // The citation's PAGE follows the title: "Parish book" and "p. 12" give "Parish book, p. 12",
    // and a PAGE alone stands by itself.
    if (!page.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + page;
    return text;
  }

  void Names(const GedcomLine& record) {
    QStringList names;
    for (const GedcomLine& line : record.children) {
      if (line.tag != "NAME") continue;
      QString name = Text(line.value);
      // Slashes around the surname become spaces, and simplified() collapses the gaps, so "John
      // /Smith/" shows as "John Smith".
      name.replace(u'/', u' ');
      names << Escaped(name.simplified());
    }
    if (names.size() < 2) return;  // the heading already says it
    Heading(t_.PageNames);
    html_ += Paragraph(names.join(QStringLiteral("<br>")));
  }

  bool IsEvent(const GedcomLine& line) const {
    // "1 DIV N": some programs say so of every family that did not divorce.
    if (line.value == "N" && !line.Child("DATE") && !line.Child("PLAC")) return false;
    // Tags listed among the text table's event names always count. Other underscore tags count
    // only when they have a DATE or PLAC line, so a bare custom flag stays off the page.
    return t_.EventNames.contains(QString::fromStdString(line.tag)) ||
           (line.tag.size() > 1 && line.tag[0] == '_' && (line.Child("DATE") || line.Child("PLAC")));
  }

  QString EventLine(const GedcomLine& event) const {
    const QString tag = QString::fromStdString(event.tag);
    // The tag itself is the fallback label, and a TYPE line overrides either, so "EVEN" with "TYPE
    // Census" is shown as Census.
    QString name = t_.EventNames.value(tag, tag);
    const QString type = Text(event.ChildValue("TYPE"));
    if (!type.isEmpty()) name = type;
    QStringList parts;
    const QString value = Text(event.value);
    // "1 DEAT Y" says only that the death happened.
    if (!value.isEmpty() && value != u"Y") parts << value;
    const QString when = DatePlace(event);
    if (!when.isEmpty()) parts << when;
    QString html = QStringLiteral("<b>") + Escaped(name) + QStringLiteral("</b>");
    if (!parts.isEmpty()) html += QStringLiteral(": ") + Escaped(parts.join(QStringLiteral(", ")));
    // Notes attached to the event follow it in italics, one per line.
    for (const GedcomLine& sub : event.children)
      if (sub.tag == "NOTE")
        if (const QString note = NoteOf(sub); !note.isEmpty())
          html += QStringLiteral("<br><i>") + Escaped(note) + QStringLiteral("</i>");
    return html;
  }

  void Events(const GedcomLine& record) {
    QStringList lines;
    for (const GedcomLine& line : record.children)
      if (IsEvent(line)) lines << EventLine(line);
    if (lines.isEmpty()) return;
    Heading(t_.PageEvents);
    html_ += Paragraph(lines.join(QStringLiteral("<br>")));
  }

  void Families(const GedcomLine& record, const std::string& id) {
    QString html;
    for (const GedcomLine& line : record.children) {
      if (line.tag != "FAMC" && line.tag != "FAMS") continue;
      // The pointer of a FAMC or FAMS line is resolved to a family record; a family the document
      // does not hold is skipped.
      const MarriagePtr family = document_.Marriage(document_.FindFam(line.Pointer()));
      if (!family) continue;
      const GedcomLine lines = ReadRecord(family->gedcomString);
      // A family the person is a child of shows only its parents, and shows nothing when it names
      // no parents.
      if (line.tag == "FAMC") {
        QStringList parents;
        for (const GedcomLine& partner : lines.children)
          if (partner.tag == "HUSB" || partner.tag == "WIFE") parents << PersonLink(partner.Pointer());
        if (parents.isEmpty()) continue;
        html += Paragraph(QStringLiteral("<b>") + Escaped(t_.PageParents) + QStringLiteral("</b>: ") +
                          parents.join(QStringLiteral(", ")));
        continue;
      }
      QStringList spouses, children, events;
      for (const GedcomLine& sub : lines.children) {
        // The person's own partner line is left out by comparing its pointer with `id`; every
        // other partner becomes a spouse link.
        if ((sub.tag == "HUSB" || sub.tag == "WIFE") && sub.Pointer() != id)
          spouses << PersonLink(sub.Pointer());
        else if (sub.tag == "CHIL")
          children << PersonLink(sub.Pointer());
        else if (IsEvent(sub))
          events << EventLine(sub);
      }
      // A family with no other partner still gets a spouse line, showing the unknown-person text.
      QString block = QStringLiteral("<b>") + Escaped(t_.PageSpouse) + QStringLiteral("</b>: ") +
                      (spouses.isEmpty() ? Escaped(t_.PageUnknownPerson) : spouses.join(QStringLiteral(", ")));
      for (const QString& event : events) block += QStringLiteral("<br>") + event;
      if (!children.isEmpty())
        block += QStringLiteral("<br><b>") + Escaped(t_.PageChildren) + QStringLiteral("</b>:<br>") +
                 children.join(QStringLiteral("<br>"));
      html += Paragraph(block);
    }
    if (html.isEmpty()) return;
    Heading(t_.PageFamilies);
    html_ += html;
  }

  void Notes(const GedcomLine& record) {
    QStringList notes;
    for (const GedcomLine& line : record.children)
      if (line.tag == "NOTE")
        if (const QString note = NoteOf(line); !note.isEmpty()) notes << Paragraph(Escaped(note));
    if (notes.isEmpty()) return;
    Heading(t_.PageNotes);
    html_ += notes.join(QString());
  }

  void Sources(const GedcomLine& record) {
    QStringList sources;
    // Citations are gathered from the record itself and from each of its direct lines, but not
    // from anything deeper; a source text already listed is not added again.
    auto collect = [&](const GedcomLine& line) {
      for (const GedcomLine& sub : line.children)
        if (sub.tag == "SOUR")
          if (const QString source = SourceOf(sub); !source.isEmpty() && !sources.contains(source))
            sources << source;
    };
    collect(record);
    for (const GedcomLine& line : record.children) collect(line);
    if (sources.isEmpty()) return;
    Heading(t_.PageSources);
    QString list = QStringLiteral("<ul>");
    for (const QString& source : sources)
      list += QStringLiteral("<li>") + Escaped(source) + QStringLiteral("</li>");
    html_ += list + QStringLiteral("</ul>");
  }

  const ViewerDocument& document_;
  const TextTable& t_;
  QString html_;
};

}  // namespace

QString PersonPageHtml(const ViewerDocument& document, int32_t indiv, const TextTable& texts) {
  return PageWriter(document, texts).Write(indiv);
}

int32_t PersonOfLink(const QUrl& link) {
  // Example: "person:12" has the path "12" and gives 12; another scheme, a non-number or a
  // negative number gives -1.
  if (link.scheme() != u"person") return -1;
  bool ok = false;
  const int32_t index = link.path().toInt(&ok);
  return ok && index >= 0 ? index : -1;
}

}  // namespace ktviewer
