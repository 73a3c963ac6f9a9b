/*
 * Defines the shared gedcoms page: the global pointer the window set-up assigns, and a widget with
 * a title whose Refresh does nothing.
 */
#include "forms/featurepages.h"

TFormSharedGedcoms* FormSharedGedcoms = nullptr;

TFormSharedGedcoms::TFormSharedGedcoms(QWidget* parent) : QWidget(parent) {
  setObjectName("FormSharedGedcoms");
  setWindowTitle("Shared gedcoms");
}

// The web client is ignored; refreshing this page changes nothing.
void TFormSharedGedcoms::Refresh(TWebClient&) {}
