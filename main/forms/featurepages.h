#pragma once
// The feature windows the main window shows as pages. Those still empty are
// named pages with their captions here; the shared GEDCOMs page has its own
// file. The two that refresh themselves when a session opens take the client.
#include <QWidget>

#include "forms/form_sharedgedcoms.h"

class TWebClient;

class TFormWorldSearch : public QWidget {
  Q_OBJECT
 public:
  explicit TFormWorldSearch(QWidget* parent = nullptr);
};

class TFormAdvancedSearch : public QWidget {
  Q_OBJECT
 public:
  explicit TFormAdvancedSearch(QWidget* parent = nullptr);
};

class TFormRequests : public QWidget {
  Q_OBJECT
 public:
  explicit TFormRequests(QWidget* parent = nullptr);
  // Fetches the request list through `client` (a session client).
  void Refresh(TWebClient& client);
};

extern TFormWorldSearch* FormWorldSearch;
extern TFormAdvancedSearch* FormAdvancedSearch;
extern TFormRequests* FormRequests;
