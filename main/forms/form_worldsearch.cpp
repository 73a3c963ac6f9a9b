#include "forms/form_worldsearch.h"

TFormWorldSearch* FormWorldSearch = nullptr;

TFormWorldSearch::TFormWorldSearch(QWidget* parent) : QWidget(parent) {
  setObjectName("FormWorldSearch");
  setWindowTitle("World search");
}
