#pragma once
// The feature windows the main window shows as pages, each in its own file.
#include <QWidget>

#include "forms/form_advancedsearch.h"
#include "forms/form_requests.h"
#include "forms/form_sharedgedcoms.h"
#include "forms/form_worldsearch.h"
