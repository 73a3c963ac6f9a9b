#pragma once
// The feature windows the main window shows as pages. The searches have
// their own files; here the others are named pages with their captions, and
// the two that refresh themselves when a session opens take the client.
#include <QWidget>

#include "forms/form_advancedsearch.h"
#include "forms/form_worldsearch.h"

class TWebClient;

class TFormSharedGedcoms : public QWidget {
  Q_OBJECT
 public:
  explicit TFormSharedGedcoms(QWidget* parent = nullptr);
  // Runs the shared-list exchange through `client` (a session client).
  void Refresh(TWebClient& client);
};

class TFormRequests : public QWidget {
  Q_OBJECT
 public:
  explicit TFormRequests(QWidget* parent = nullptr);
  // Fetches the request list through `client` (a session client).
  void Refresh(TWebClient& client);
};

extern TFormSharedGedcoms* FormSharedGedcoms;
extern TFormRequests* FormRequests;
