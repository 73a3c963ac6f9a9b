#pragma once
// The feature windows the main window shows as pages. Those still empty are
// named pages with their captions here; the shared GEDCOMs and requests
// pages have their own files.
#include <QWidget>

#include "forms/form_requests.h"
#include "forms/form_sharedgedcoms.h"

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

extern TFormWorldSearch* FormWorldSearch;
extern TFormAdvancedSearch* FormAdvancedSearch;
