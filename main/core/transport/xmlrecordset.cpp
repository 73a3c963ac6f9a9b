/*
 * Records are vectors of strings laid out in the order of their recordset's Fields, filled from
 * the same-named attributes of each child element. Lookups by name go through FieldIndex. The web
 * recordsets post a request through Exchange, take the rows element from the checked reply and
 * rebuild their records from it. The paged one also reads back its page number and page count.
 */
#include "core/transport/xmlrecordset.h"

#include "core/base/veskerrors.h"
#include "core/transport/exchange.h"
#include "kintrail/wire/documents.h"

TXMLRecord::TXMLRecord(const TXMLRecordset& recordset, pugi::xml_node element)
    : Recordset(&recordset) {
  // Position i holds the value for Fields[i]; a missing attribute reads as empty, the same as an
  // empty one.
  reserve(recordset.Fields.size());
  for (const std::string& field : recordset.Fields)
    push_back(element.attribute(field.c_str()).value());
}

const std::string& TXMLRecord::Field(const std::string& name) const {
  const size_t index = Recordset->FieldIndex(name);
  // An unknown name still raises EFieldNotFoundError in FieldIndex; only a known field beyond this
  // record's size reads as empty.
  if (index >= size()) {
    // A field added after this record was built has no value in it.
    static const std::string none;
    return none;
  }
  return (*this)[index];
}

int TXMLRecord::FieldAsInteger(const std::string& name) const {
  return ParseInt(Field(name));
}

int TXMLRecord::FieldAsIntegerDef(const std::string& name, int def) const {
  int value = 0;
  // Blank or non-numeric text gives `def`, where FieldAsInteger would raise.
  return TryParseInt(Field(name), value) ? value : def;
}

bool TXMLRecord::FieldAsBoolean(const std::string& name) const {
  const std::string& value = Field(name);
  if (value == "1") return true;
  if (value == "0") return false;
  throw EConvertError("Can't convert '" + value + "' to boolean");
}

void TXMLRecord::SaveToXML(pugi::xml_node element) const {
  for (size_t i = 0; i < Recordset->Fields.size(); ++i) {
    // Values missing at the end are written as empty attributes, so every field appears in the
    // output.
    const char* value = i < size() ? (*this)[i].c_str() : "";
    element.append_attribute(Recordset->Fields[i].c_str()) = value;
  }
}

void TXMLRecordset::AddField(const std::string& name) {
  Fields.push_back(name);
}

size_t TXMLRecordset::FieldIndex(const std::string& name) const {
  for (size_t i = 0; i < Fields.size(); ++i)
    if (Fields[i] == name) return i;
  // Linear search; if a name appears twice, the first one wins.
  throw EFieldNotFoundError(name);
}

void TXMLRecordset::LoadFromXML(pugi::xml_node element) {
  // Cleared before reading, so the previous records are gone even when `element` has no child
  // elements.
  Clear();
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) push_back(std::make_unique<TXMLRecord>(*this, child));
  }
}

void TXMLRecordset::SaveToXML(pugi::xml_node element) const {
  for (size_t i = 0; i < Count(); ++i) Record(i).SaveToXML(element.append_child("row"));
}

TXMLWebRecordset::TXMLWebRecordset(std::string page) : Page(std::move(page)) {}

pugi::xml_node TXMLWebRecordset::FetchRows(TWebClient& client, const std::string& request,
                                           std::unique_ptr<pugi::xml_document>& reply) {
  // The returned node lives inside this document, so the caller's `reply` must outlive every use
  // of the rows.
  reply = Exchange(client, Page, request);
  const pugi::xml_node rows = FindChild(reply->document_element(), kt::wire::doc::kRows);
  // Raised before the records are touched: the set keeps what it held.
  if (!rows) throw ERowsNotFoundError(Page);
  return rows;
}

void TXMLWebRecordset::Open(TWebClient& client) {
  std::unique_ptr<pugi::xml_document> reply;
  // `reply` stays in scope until LoadFromXML has copied every value out of the rows.
  LoadFromXML(FetchRows(client, Params, reply));
}

void TXMLPagedWebRecordset::Open(TWebClient& client) {
  std::unique_ptr<pugi::xml_document> reply;
  const pugi::xml_node rows = FetchRows(
      client, "<getrows page='" + std::to_string(CurrentPage) + "'>" + Params + "</getrows>",
      reply);
  int number = 1;
  // The server's numbers replace the requested ones, so after Open CurrentPage shows the page
  // actually returned; a missing or unparsable attribute gives 1.
  CurrentPage =
      static_cast<uint32_t>(TryParseInt(rows.attribute(kt::wire::doc::kPage).value(), number) ? number : 1);
  number = 1;
  PageCount =
      static_cast<uint32_t>(TryParseInt(rows.attribute(kt::wire::doc::kPageCount).value(), number) ? number : 1);
  // Records are replaced only after both numbers have been read, and an error in FetchRows leaves
  // both the numbers and the records as they were.
  LoadFromXML(rows);
}
