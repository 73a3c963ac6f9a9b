#include "forms/featurepages.h"

TFormWorldSearch* FormWorldSearch = nullptr;
TFormAdvancedSearch* FormAdvancedSearch = nullptr;

namespace {
void Name(QWidget& page, const char* name, const char* caption) {
  page.setObjectName(name);
  page.setWindowTitle(caption);
}
}  // namespace

TFormWorldSearch::TFormWorldSearch(QWidget* parent) : QWidget(parent) {
  Name(*this, "FormWorldSearch", "World search");
}

TFormAdvancedSearch::TFormAdvancedSearch(QWidget* parent) : QWidget(parent) {
  Name(*this, "FormAdvancedSearch", "Advanced search");
}
