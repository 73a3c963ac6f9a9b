#pragma once
// The feature windows the main window shows as pages. The searches and the
// requests have their own files; the shared gedcoms page is a named page here.
#include <QWidget>

#include "forms/form_advancedsearch.h"
#include "forms/form_requests.h"
#include "forms/form_worldsearch.h"

class TWebClient;

class TFormSharedGedcoms : public QWidget {
  Q_OBJECT
 public:
  explicit TFormSharedGedcoms(QWidget* parent = nullptr);
  // Runs the shared-list exchange through `client` (a session client).
  void Refresh(TWebClient& client);
};

extern TFormSharedGedcoms* FormSharedGedcoms;
