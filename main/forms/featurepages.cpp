#include "forms/featurepages.h"

TFormSharedGedcoms* FormSharedGedcoms = nullptr;
TFormRequests* FormRequests = nullptr;

namespace {
void Name(QWidget& page, const char* name, const char* caption) {
  page.setObjectName(name);
  page.setWindowTitle(caption);
}
}  // namespace

TFormSharedGedcoms::TFormSharedGedcoms(QWidget* parent) : QWidget(parent) {
  Name(*this, "FormSharedGedcoms", "Shared gedcoms");
}

void TFormSharedGedcoms::Refresh(TWebClient&) {}

TFormRequests::TFormRequests(QWidget* parent) : QWidget(parent) {
  Name(*this, "FormRequests", "Requests");
}

void TFormRequests::Refresh(TWebClient&) {}
