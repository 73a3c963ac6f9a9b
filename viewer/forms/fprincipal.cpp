/*
 * Runs the viewer's main window: it builds the menus and a canvas of frames, connector bars, boxes
 * and buttons, and re-places them through TreeLayout from design coordinates on every canvas
 * resize. Start then sets the language, pictures and splash and loads a command-line file or opens
 * the Open dialog. Clicks and menu commands call a FamilyTree move that returns a TreeResult;
 * Answer turns NoFileLoaded into a message and Done into Moved, which redraws through ShowTree and
 * records the primary in NavigationHistory. While a file loads, ViewerDocument calls back
 * LoadStarting, LoadProgress and LoadFinished to drive the progress window and wait cursor. The
 * tree, history, highlighted box, splash pointer, list window and dialog folder are state shared
 * by these handlers.
 */
#include "fprincipal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include "commandline.h"
#include "deliveredfiles.h"
#include "finfosviewer.h"
#include "flistindivs.h"
#include "fpersonpage.h"
#include "fprogress.h"
#include "frmabout.h"
#include "frmsplash.h"
#include "kintrail/platform/atomicfile.h"
#include "kintrail/platform/folders.h"
#include "kintrail/platform_qt/messagebox.h"
#include "rawrecord.h"
#include "texttable.h"
#include "treelayout.h"
#include "viewersettings.h"

namespace ktviewer {

namespace {

// kBackground fills the canvas, kFrameBorder borders frames of individuals in the file, and
// kConnector colours the bars and also borders empty child places.
const QColor kBackground(238, 238, 238);
const QColor kFrameBorder(255, 153, 0);
const QColor kConnector(42, 139, 158);
const QColor kBand(0, 102, 127);
const QColor kEmptyPlaceFill(221, 221, 238);

// Client area of the window: the design's 790 x 550 outer size less the
// frame, the title bar and the menu bar.
constexpr int kClientWidth = 782;
constexpr int kClientHeight = 506;

// Three filters separated by ";;": GEDCOM in either suffix case, then .txt, then every file.
const QString kGedcomFilter = QStringLiteral("GEDCOM (*.ged *.GED);;*.txt (*.txt);;* (*)");


// Restores the normal cursor at the end of a scope.
struct WaitCursor {
  // setOverrideCursor pushes onto the application's cursor stack, so the destructor's single
  // restore pops exactly this cursor, even when the scope is left by an exception.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// The static pointer holds the one translator this function installed; each call removes and
// deletes it first, so switching languages never stacks translators.
static void InstallToolkitTranslation(int languageIndex) {
  // The toolkit's own texts (the file dialog's menus and tooltips) where
  // its translations are installed; the viewer's own labels cover the rest.
  static QTranslator* installed = nullptr;
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
  }
  // Any other language leaves the toolkit with its built-in texts.
  if (languageIndex != kFrench) return;
  auto* translator = new QTranslator;
  // Loading and installing must both succeed; otherwise the translator is deleted and `installed`
  // stays null.
  if (translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(translator)) {
    installed = translator;
  } else {
    delete translator;
  }
}

// Function-local static: one hook shared by every window, created on first use; Start calls it in
// place of building the splash when it is set.
kt::Hook<void()>& FPrincipal::SplashHook() {
  static kt::Hook<void()> hook;
  return hook;
}

FPrincipal::FPrincipal(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("FPrincipal"));
  // Menus before controls, and controls before InitControlPosition, which places every control
  // from the canvas size; the size here uses the still untitled menu bar, so Start resizes again
  // once titles are set.
  BuildMenus();
  BuildControls();
  InitControlPosition();
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}

FPrincipal::~FPrincipal() = default;

void FPrincipal::BuildControls() {
  canvas = new Canvas(kBackground, this);
  canvas->setObjectName(QStringLiteral("canvas"));
  setCentralWidget(canvas);
  // Each canvas resize re-runs InitControlPosition, so every control is placed again from its
  // design rectangle.
  connect(canvas, &Canvas::MouseMoved, this, &FPrincipal::BackgroundMouseMove);
  // The default positions at the default size; a larger window widens the
  // boxes and centres the tree.
  connect(canvas, &Canvas::Resized, this, &FPrincipal::InitControlPosition);

  // Bars and the band pass an invalid QColor() border with width 0.
  auto shape = [this](const QString& name, QColor fill, QColor border, int width) {
    auto* s = new FilledShape(fill, border, width, canvas);
    s->setObjectName(name);
    return s;
  };
  SBottom = shape(QStringLiteral("SBottom"), kBand, QColor(), 0);
  // Frames 0 to 6 hold the ancestor boxes, 7 the spouse box and 8 onwards the child places, as
  // InitControlPosition and ShowTree pair them.
  for (int i = 0; i < 14; ++i)
    SlblBG[i] = shape(QStringLiteral("SlblBG(%1)").arg(i), Qt::white, kFrameBorder, 2);
  // Only indices 12 to 26 get a bar; InitControlPosition places exactly these fifteen.
  for (int i = 12; i <= 26; ++i)
    SLine[i] = shape(QStringLiteral("SLine(%1)").arg(i), kConnector, QColor(), 0);
  for (int b = 0; b < kChildPlaces; ++b)
    SLineChild[b] = shape(QStringLiteral("SLineChild(%1)").arg(b), kConnector, QColor(), 0);

  QFont boxFont = font();
  boxFont.setPixelSize(11);
  // Every box shares the 11-pixel font, and its mouse moves feed BoxMouseMove for the hover
  // highlight.
  auto box = [&](const QString& name) {
    auto* b = new TreeBox(canvas);
    b->setObjectName(name);
    b->setFont(boxFont);
    connect(b, &TreeBox::MouseMoved, this, [this, b] { BoxMouseMove(b); });
    return b;
  };
  for (int k = 0; k < kShownAncestors; ++k) {
    LIndiv[k] = box(QStringLiteral("LIndiv(%1)").arg(k));
    // LIndiv[0] is the primary; LIndivClick ignores its clicks.
    connect(LIndiv[k], &TreeBox::Clicked, this, [this, k] { LIndivClick(k); });
  }
  LSpouse = box(QStringLiteral("LSpouse"));
  connect(LSpouse, &TreeBox::Clicked, this, &FPrincipal::LSpouseClick);
  for (int b = 0; b < kChildPlaces; ++b) {
    LChildren[b] = box(QStringLiteral("LChildren(%1)").arg(b));
    connect(LChildren[b], &TreeBox::Clicked, this, [this, b] { LChildrenClick(b); });
  }

  // Buttons start hidden; ShowTree and ShowChildPlaces decide when each appears.
  auto button = [this](const QString& name) {
    auto* b = new QPushButton(canvas);
    b->setObjectName(name);
    b->hide();
    return b;
  };
  BInfoIndiv = button(QStringLiteral("BInfoIndiv"));
  connect(BInfoIndiv, &QPushButton::clicked, this, &FPrincipal::BInfoIndivClick);
  BinfoUnion = button(QStringLiteral("BinfoUnion"));
  connect(BinfoUnion, &QPushButton::clicked, this, &FPrincipal::BinfoUnionClick);
  // Index 0 steps to the previous union ("<"), index 1 to the next (">").
  for (int i = 0; i < 2; ++i) {
    BprevnextSpouse[i] = button(QStringLiteral("BprevnextSpouse(%1)").arg(i));
    BprevnextSpouse[i]->setText(i == 0 ? QStringLiteral("<") : QStringLiteral(">"));
    connect(BprevnextSpouse[i], &QPushButton::clicked, this,
            [this, i] { BprevnextSpouseClick(i); });
  }
  LprevnextSpouse = new QLabel(canvas);
  LprevnextSpouse->setObjectName(QStringLiteral("LprevnextSpouse"));
  LprevnextSpouse->setAlignment(Qt::AlignCenter);
  LprevnextSpouse->hide();
  Botherchildren = button(QStringLiteral("Botherchildren"));
  connect(Botherchildren, &QPushButton::clicked, this, &FPrincipal::BotherchildrenClick);

  Image1 = new ClickableLabel(canvas);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image2 = new ClickableLabel(canvas);
  Image2->setObjectName(QStringLiteral("Image2"));
  connect(Image1, &ClickableLabel::Clicked, this, &FPrincipal::ImageClick);
  // Both pictures lead to the home page.
  connect(Image2, &ClickableLabel::Clicked, this, &FPrincipal::ImageClick);
}

void FPrincipal::BuildMenus() {
  // Actions get empty texts here; InitCaptions gives them the current language's words.
  auto action = [this](QMenu* menu, const QString& name, void (FPrincipal::*handler)()) {
    auto* a = menu->addAction(QString());
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  MFile = menuBar()->addMenu(QString());
  MFile->setObjectName(QStringLiteral("MFile"));
  MOpen = action(MFile, QStringLiteral("MOpen"), &FPrincipal::MOpenClick);
  MOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  MSaveAs = action(MFile, QStringLiteral("MSaveAs"), &FPrincipal::MSaveAsClick);
  MSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  MFile->addSeparator();
  MQuit = action(MFile, QStringLiteral("MQuit"), &FPrincipal::MQuitClick);
  MQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  MEdit = menuBar()->addMenu(QString());
  MEdit->setObjectName(QStringLiteral("MEdit"));
  MBack = action(MEdit, QStringLiteral("MBack"), &FPrincipal::MBackClick);
  MBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
  MForward = action(MEdit, QStringLiteral("MForward"), &FPrincipal::MForwardClick);
  MForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
  MEdit->addSeparator();
  // The arrows follow the tree's drawing: the father above, the mother on
  // the parents' side, the spouse below, the children on the left.
  MFather = action(MEdit, QStringLiteral("MFather"), &FPrincipal::MFatherClick);
  MFather->setShortcut(QKeySequence(Qt::Key_Up));
  MMother = action(MEdit, QStringLiteral("MMother"), &FPrincipal::MMotherClick);
  MMother->setShortcut(QKeySequence(Qt::Key_Right));
  MSpouse = action(MEdit, QStringLiteral("MSpouse"), &FPrincipal::MSpouseClick);
  MSpouse->setShortcut(QKeySequence(Qt::Key_Down));
  MFirstChild = action(MEdit, QStringLiteral("MFirstChild"), &FPrincipal::MFirstChildClick);
  MFirstChild->setShortcut(QKeySequence(Qt::Key_Left));
  MEdit->addSeparator();
  MFirstIndiv = action(MEdit, QStringLiteral("MFirstIndiv"), &FPrincipal::MFirstIndivClick);
  MListIndivs = action(MEdit, QStringLiteral("MListIndivs"), &FPrincipal::MListIndivsClick);
  MFind = action(MEdit, QStringLiteral("MFind"), &FPrincipal::MFindClick);
  MFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  // Needs MBack and MForward to exist; with the history still empty both start disabled.
  UpdateHistoryCommands();
  MLanguage = menuBar()->addMenu(QString());
  MLanguage->setObjectName(QStringLiteral("MLanguage"));
  // Two checkable language items; MLangClick and Start keep exactly one checked by hand.
  for (int i = 0; i < 2; ++i) {
    MLang[i] = MLanguage->addAction(QString());
    MLang[i]->setObjectName(QStringLiteral("MLang(%1)").arg(i));
    MLang[i]->setCheckable(true);
    connect(MLang[i], &QAction::triggered, this, [this, i] { MLangClick(i); });
  }
  Mquestionmark = menuBar()->addMenu(QString());
  Mquestionmark->setObjectName(QStringLiteral("Mquestionmark"));
  MAbout = action(Mquestionmark, QStringLiteral("MAbout"), &FPrincipal::MAboutClick);
  MOnlineHelp = action(Mquestionmark, QStringLiteral("MOnlineHelp"), &FPrincipal::MOnlineHelpClick);
}

void FPrincipal::InitControlPosition() {
  // Rectangles below are in design coordinates; TreeLayout maps each for the current canvas size,
  // with a different mapping per kind of control.
  const TreeLayout layout(canvas->size());
  auto fixed = [&](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(layout.Fixed(QRect(x, y, width, height)));
  };
  auto line = [&](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(layout.Line(QRect(x, y, width, height)));
  };
  // Frames and the boxes inside them.
  auto framed = [&](FilledShape* frame, QWidget* box, QRect frameRect, QRect boxRect) {
    frame->setGeometry(layout.Stretched(frameRect));
    box->setGeometry(layout.Inside(frameRect, boxRect));
  };
  // Each frame is 171 x 71 with its box inset by 2: the primary in the middle column, father above
  // (top 50) and mother below (top 260).
  framed(SlblBG[0], LIndiv[0], {220, 150, 171, 71}, {222, 152, 166, 66});
  framed(SlblBG[1], LIndiv[1], {410, 50, 171, 71}, {412, 52, 166, 67});
  framed(SlblBG[2], LIndiv[2], {410, 260, 171, 71}, {412, 262, 166, 67});
  // The four grandparent frames share x 600; for k = 3 the frame top is 10 and the box top 12.
  const int frameTops[4] = {10, 100, 210, 300};
  for (int k = 3; k < 7; ++k)
    framed(SlblBG[k], LIndiv[k], {600, frameTops[k - 3], 171, 71},
           {602, frameTops[k - 3] + 2, 166, 67});
  framed(SlblBG[7], LSpouse, {220, 300, 171, 71}, {222, 302, 166, 66});
  framed(SlblBG[8], LChildren[0], {10, 10, 171, 71}, {12, 12, 165, 67});
  // Child places are 80 pixels apart: place 2's frame starts at 170 and its box at 172.
  for (int b = 1; b < kChildPlaces; ++b)
    framed(SlblBG[8 + b], LChildren[b], {10, 10 + 80 * b, 171, 71}, {12, 12 + 80 * b, 166, 67});

  // Child connectors sit at y 45 + 80 × place: 45 for place 0, 445 for place 5.
  for (int b = 0; b < kChildPlaces; ++b) line(SLineChild[b], 180, 45 + 80 * b, 18, 3);
  // This height of 402 spans 45 to 447; PlaceChildrenLine then replaces the top and height from
  // the children shown.
  line(SLine[12], 195, 45, 3, 402);
  line(SLine[13], 195, 185, 23, 3);
  line(SLine[14], 195, 335, 23, 3);
  line(SLine[26], 390, 185, 9, 3);
  line(SLine[23], 400, 85, 3, 212);
  line(SLine[24], 400, 85, 9, 3);
  line(SLine[25], 400, 295, 9, 3);
  line(SLine[21], 580, 85, 11, 3);
  line(SLine[22], 580, 295, 11, 3);
  line(SLine[20], 590, 45, 3, 92);
  line(SLine[15], 590, 245, 3, 92);
  line(SLine[19], 590, 45, 9, 3);
  line(SLine[16], 590, 135, 9, 3);
  line(SLine[17], 590, 245, 9, 3);
  line(SLine[18], 590, 335, 9, 3);

  fixed(BInfoIndiv, 225, 225, 161, 26);
  fixed(BprevnextSpouse[0], 226, 266, 31, 21);
  fixed(LprevnextSpouse, 256, 266, 101, 19);
  fixed(BprevnextSpouse[1], 356, 266, 31, 21);
  fixed(BinfoUnion, 226, 376, 161, 26);
  // Under the union's buttons, where it crosses neither a child's box nor
  // the bottom band, and wide enough for its text in either language.
  fixed(Botherchildren, 226, 412, 161, 24);
  // The pictures are anchored to the bottom edge rather than placed like the tree.
  Image1->setGeometry(layout.BottomAnchored(QRect(600, 421, 180, 63)));
  Image2->setGeometry(layout.BottomAnchored(QRect(600, 490, 182, 16)));
  // The band follows the canvas size, and the children's line reads the y positions just set
  // above, so both come last.
  KeepBottomBand();
  PlaceChildrenLine();
  // The band lies under the pictures.
  SBottom->lower();
  // Image2 is raised after lowering the band so it stays over the band's area.
  Image2->raise();
}

void FPrincipal::KeepBottomBand() {
  // A 20-pixel band starting one pixel above the last 20 rows and 4 pixels wider than the canvas:
  // at 782 x 506 it sits at y 487 with width 786.
  SBottom->setGeometry(0, canvas->height() - 20 + 1, canvas->width() + 4, 20);
}

void FPrincipal::Start(const QString& commandLine) {
  // Each step may fail on its own (a missing picture or setting) without
  // stopping the others.
  Image2->setPixmap(DeliveredPicture(QStringLiteral("slo.jpg")));
  Image1->setPixmap(DeliveredPicture(QStringLiteral("logo.jpg")));
  // The tree is emptied before any box is drawn.
  tree_.Reset();

  // The saved language picks the checked menu item; the same index then selects texts, toolkit
  // translation and captions, in that order, since each reads Texts().
  languageIndex_ = ViewerSettings::Language(static_cast<int>(MLang.size()) - 1);
  for (int i = 0; i < static_cast<int>(MLang.size()); ++i)
    MLang[i]->setChecked(i == languageIndex_);
  SetLanguageTexts(languageIndex_);
  InstallToolkitTranslation(languageIndex_);
  InitCaptions();
  InitControlPosition();
  // The menu bar's height is known once its titles are set.
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());

  const QCursor select = SelectCursor();
  // From 1: the primary's box keeps the normal cursor because clicking it does nothing.
  for (int k = 1; k < kShownAncestors; ++k) LIndiv[k]->setCursor(select);
  LSpouse->setCursor(select);
  for (TreeBox* child : LChildren) child->setCursor(select);

  setWindowTitle(Texts().AppTitle);
  dialogFolder_ = ViewerSettings::GedPath();
  // With no file yet, the boxes show their role labels and tooltips.
  InitLabels();
  show();
  // Fitted at once and again after 300 ms, once the frame size is known.
  FitScreen();
  // The window manager gives the frame's size once the window is mapped.
  QTimer::singleShot(300, this, &FPrincipal::FitScreen);
  if (commandLine.isEmpty()) {
    // The splash greets a start without a file; it blocks nothing: the
    // window works under it, and the first click or key closes it.
    if (SplashHook()) {
      SplashHook()();
    } else {
      auto* splash = new frmSplash(this);
      splash->setModal(false);
      // Keys go to the window (Ctrl+O works at once); its filter closes the splash.
      splash->setAttribute(Qt::WA_ShowWithoutActivating);
      splash->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
      // splash_ is a QPointer, so it turns null once the finished dialog is deleted.
      connect(splash, &QDialog::finished, splash, &QObject::deleteLater);
      splash_ = splash;
      // An application-wide filter, so presses on any child widget of this window are seen;
      // CloseSplash removes it.
      qApp->installEventFilter(this);
      splash->show();
    }
  }

  // Candidates are tried in order; false means that file is not there and the next one is tried,
  // and if none loads the Open dialog follows.
  if (!commandLine.isEmpty()) {
    bool loaded = false;
    for (const QString& candidate :
         CommandLineCandidates(commandLine, QString::fromStdString(kt::ProgramFolder()))) {
      try {
        loaded = LoadGedcomFile(candidate);
      } catch (...) {
        loaded = true;  // the file is there but unreadable: no Open dialog over it
      }
      if (loaded) break;
    }
    if (!loaded) MOpenClick();
  }
}

void FPrincipal::FitScreen() {
  const QScreen* shown = screen();
  // A maximised or full-screen window, or one without a screen, is left as it is.
  if (!shown || isMaximized() || isFullScreen()) return;
  // Before the window manager has framed the window, a title bar's worth.
  QSize margins = frameGeometry().size() - size();
  if (margins.height() <= 0) margins.setHeight(32);
  margins.setWidth(std::max(0, margins.width()));
  const QRect frame(frameGeometry().topLeft(), size() + margins);
  const QRect fits = FitIntoScreen(frame, shown->availableGeometry());
  if (fits.size() != frame.size()) resize(fits.size() - margins);
  if (fits.topLeft() != frame.topLeft()) move(fits.topLeft());
}

void FPrincipal::CloseSplash() {
  // The filter goes even when the splash is already gone, so later presses are no longer
  // inspected.
  qApp->removeEventFilter(this);
  if (splash_) splash_->close();
}

bool FPrincipal::eventFilter(QObject* watched, QEvent* event) {
  // Only presses in this window's own widgets close the splash; the base call still lets the event
  // through, so the key also reaches its shortcut.
  if (splash_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this) CloseSplash();
  }
  return QMainWindow::eventFilter(watched, event);
}

bool FPrincipal::LoadGedcomFile(const QString& fileName) {
  // A load already under way makes a second call return false with nothing changed.
  if (document_.IsLoading()) return false;
  bool loaded = false;
  try {
    // This window is passed as the LoadObserver that shows progress.
    loaded = document_.LoadGedcomFile(fileName, this);
  } catch (const NotGedcomError&) {
    // Refused before anything was read: the loaded file, its tree and the
    // title stay.
    ShowExclamation(Texts().MsgNotGedcom + u'\n' + QDir::toNativeSeparators(fileName));
    throw;
  } catch (...) {
    // Any other failure leaves an empty tree drawn, role labels and a title without the file, then
    // the error goes on to the caller.
    tree_.Reset();
    ShowTree();
    InitLabels();
    InitCaptions();
    throw;
  }
  // No file there: tree, history and title stay as they were.
  if (!loaded) return false;
  tree_.Reset();
  // History is cleared before SetInfos(0), so the new file's first individual becomes its first
  // entry through Moved.
  history_.Clear();
  SetInfos(0);
  setWindowTitle(Texts().AppTitle + u' ' + document_.currentFileName());
  return true;
}

void FPrincipal::SetInfos(int32_t indiv) {
  // With individuals and a non-negative index, the move runs under a wait cursor and only Done
  // redraws; otherwise the result goes through Answer, so NoFileLoaded brings the message.
  if (document_.IndividualCount() > 0 && indiv >= 0) {
    WaitCursor wait;
    const TreeResult result = tree_.SetInfos(indiv);
    if (result == TreeResult::Done) Moved();
    return;
  }
  Answer(tree_.SetInfos(indiv));
}

void FPrincipal::ShowBox(TreeBox* box, FilledShape* frame, int32_t indiv) {
  // An individual not in the file gets a pale fill and grey border, others a white fill and the
  // usual frame border.
  const bool outside = tree_.IsOutsideFile(indiv);
  box->SetOutsideFile(outside, Texts().NotInFileTooltip);
  box->SetBoxText(tree_.ShowIndividual(indiv));
  frame->SetColours(outside ? QColor(245, 245, 245) : QColor(Qt::white),
                    outside ? QColor(160, 160, 160) : kFrameBorder);
}

void FPrincipal::ShowTree() {
  // Index 0 of ascendants() is the primary, drawn in LIndiv[0].
  for (int k = 0; k < kShownAncestors; ++k) ShowBox(LIndiv[k], SlblBG[k], tree_.ascendants()[k]);
  BInfoIndiv->setVisible(tree_.hasPrimary());
  ShowBox(LSpouse, SlblBG[7], tree_.spouseShown());
  ShowChildPlaces();
  BinfoUnion->setVisible(tree_.unionInfoVisible());
  // The counter and both arrows always share one visibility; the counter text is only refreshed
  // when shown.
  const bool navigator = tree_.unionNavigatorVisible();
  if (navigator) LprevnextSpouse->setText(tree_.UnionCounterText());
  LprevnextSpouse->setVisible(navigator);
  BprevnextSpouse[0]->setVisible(navigator);
  BprevnextSpouse[1]->setVisible(navigator);
}

void FPrincipal::ShowChildPlaces() {
  for (int b = 0; b < kChildPlaces; ++b) {
    // Places below childPlacesFilled() show a child; the rest get the empty-place colours, no text
    // and no connector.
    const bool filled = b < tree_.childPlacesFilled();
    SLineChild[b]->setVisible(filled);
    if (filled) {
      ShowBox(LChildren[b], SlblBG[8 + b], tree_.shownChild(b));
    } else {
      SlblBG[8 + b]->SetColours(kEmptyPlaceFill, kConnector);
      LChildren[b]->SetOutsideFile(false, QString());
      LChildren[b]->SetBoxText(QString());
    }
  }
  PlaceChildrenLine();
  Botherchildren->setVisible(tree_.otherChildrenVisible());
}

void FPrincipal::PlaceChildrenLine() {
  // Without children the line joins the primary and the spouse connectors;
  // with children it runs from the first child's connector down to the
  // lower of the spouse's and the last child's.
  const int top13 = SLine[13]->y();
  const int top14 = SLine[14]->y();
  int top = top13;
  int height = top14 - top13 + 2;
  const int filled = tree_.childPlacesFilled();
  if (!tree_.hasPrimary()) {
    // Nothing drawn yet: the line runs along all six places.
    top = SLineChild[0]->y();
    height = SLineChild[kChildPlaces - 1]->y() - top + 2;
  } else if (filled > 0) {
    top = SLineChild[0]->y();
    height = std::max(top14, SLineChild[filled - 1]->y()) - top + 2;
  }
  SLine[12]->setGeometry(SLine[12]->x(), top, SLine[12]->width(), height);
}

// Other results, such as a move with nowhere to go, change nothing and say nothing.
void FPrincipal::Answer(TreeResult result) {
  if (result == TreeResult::NoFileLoaded) ShowExclamation(Texts().MsgLoadFileFirst);
  if (result == TreeResult::Done) Moved();
}

void FPrincipal::Moved() {
  ShowTree();
  // The primary is recorded after drawing, so Back and Forward step between primaries.
  history_.Visit(tree_.ascendants()[0]);
  UpdateHistoryCommands();
}

void FPrincipal::UpdateHistoryCommands() {
  MBack->setEnabled(history_.CanGoBack());
  MForward->setEnabled(history_.CanGoForward());
}

void FPrincipal::GoTo(std::optional<int32_t> indiv) {
  // No Visit here: Back and Forward already moved the history's position; an empty optional or a
  // failed move only refreshes the commands.
  if (indiv && tree_.SetInfos(*indiv) == TreeResult::Done) ShowTree();
  UpdateHistoryCommands();
}

void FPrincipal::ShowExclamation(const QString& text) {
  // A warning box with one OK button, titled with the application name.
  kt::MessageBoxRequest box;
  box.parent = this;
  box.icon = QMessageBox::Warning;
  box.caption = Texts().AppTitle;
  box.text = text;
  box.buttons = QMessageBox::Ok;
  kt::ShowMessageBox(box);
}

void FPrincipal::InitCaptions() {
  const TextTable& t = Texts();
  BinfoUnion->setText(t.SeeUnionInfoCaption);
  BInfoIndiv->setText(t.SeeAllInfoCaption);
  Botherchildren->setText(t.OtherChildrenCaption);
  // The title carries the file name only while a file is loaded.
  setWindowTitle(document_.currentFileName().isEmpty()
                     ? t.AppTitle
                     : t.AppTitle + u' ' + document_.currentFileName());
  // The union counter is cleared with each caption reset and filled again at the next union step
  // or move.
  LprevnextSpouse->clear();
  MFile->setTitle(t.MenuFile);
  MOpen->setText(t.MenuOpen);
  MSaveAs->setText(t.MenuSaveAs);
  MQuit->setText(t.MenuQuit);
  MEdit->setTitle(t.MenuBrowse);
  MFirstIndiv->setText(t.MenuFirstIndividual);
  MListIndivs->setText(t.MenuList);
  MFind->setText(t.MenuFind);
  MBack->setText(t.MenuBack);
  MForward->setText(t.MenuForward);
  MFather->setText(t.MenuFather);
  MMother->setText(t.MenuMother);
  MSpouse->setText(t.MenuSpouse);
  MFirstChild->setText(t.MenuFirstChild);
  MLanguage->setTitle(t.MenuLanguage);
  // Language names are indexed like the menu items.
  for (size_t i = 0; i < MLang.size(); ++i) MLang[i]->setText(t.LanguageNames[i]);
  Mquestionmark->setTitle(t.MenuHelp);
  MAbout->setText(t.MenuAbout);
  MOnlineHelp->setText(t.MenuOnlineHelp);
}

void FPrincipal::InitLabels() {
  const TextTable& t = Texts();
  // Role labels fill the boxes while no individual is drawn: before a load, after a failed one,
  // and on a language change without a file.
  for (int b = 0; b < kChildPlaces; ++b) LChildren[b]->SetBoxText(t.ChildLabels[b]);
  for (int k = 0; k < kShownAncestors; ++k) LIndiv[k]->SetBoxText(t.RoleLabels[k]);
  LSpouse->SetBoxText(t.SpouseLabel);
  InitTooltips();
}

void FPrincipal::InitTooltips() {
  const TextTable& t = Texts();
  for (TreeBox* child : LChildren) child->SetRoleTooltip(t.ChildTooltip);
  for (int k = 0; k < kShownAncestors; ++k) LIndiv[k]->SetRoleTooltip(t.RoleTooltips[k]);
  LSpouse->SetRoleTooltip(t.SpouseTooltip);
}

void FPrincipal::LIndivClick(int k) {
  // Clicking the primary would move nowhere.
  if (k == 0) return;
  Answer(tree_.MoveToAncestor(k));
}

void FPrincipal::LSpouseClick() {
  Answer(tree_.MoveToSpouse());
}

void FPrincipal::LChildrenClick(int b) {
  Answer(tree_.MoveToChild(b));
}

void FPrincipal::BprevnextSpouseClick(int i) {
  // Only NoFileLoaded is answered; any other result redraws the counter, the spouse box and the
  // children, leaving the ancestors as drawn.
  const TreeResult result = i == 0 ? tree_.PreviousUnion() : tree_.NextUnion();
  if (result == TreeResult::NoFileLoaded) {
    ShowExclamation(Texts().MsgLoadFileFirst);
    return;
  }
  LprevnextSpouse->setText(tree_.UnionCounterText());
  ShowBox(LSpouse, SlblBG[7], tree_.spouseShown());
  ShowChildPlaces();
}

void FPrincipal::BotherchildrenClick() {
  // Any result but NoFileLoaded redraws the child places from the tree's new paging.
  if (tree_.OtherChildren() == TreeResult::NoFileLoaded) {
    ShowExclamation(Texts().MsgLoadFileFirst);
    return;
  }
  ShowChildPlaces();
}

void FPrincipal::BInfoIndivClick() {
  // Nothing opens when the primary index gives no individual; a link in the page calls SetInfos,
  // so it moves the tree too.
  if (!document_.Individual(tree_.ascendants()[0])) return;
  FPersonPage page(document_, [this](int32_t i) { SetInfos(i); }, this);
  page.ShowPerson(tree_.ascendants()[0]);
  RunModal(page);
}

void FPrincipal::BinfoUnionClick() {
  FInfosViewer window(this);
  // A negative current union means no union is shown, so there is nothing to display.
  if (tree_.currentUnion() < 0) return;
  const MarriagePtr marriage =
      document_.Marriage(tree_.unionAt(tree_.currentUnion()).marriageIndex);
  if (!marriage) return;
  window.Label1->setText(Texts().RawUnionCaption);
  // The marriage's raw GEDCOM text is shown through the document's display form.
  window.SetRecordText(document_.RecordForDisplay(marriage->gedcomString));
  RunModal(window);
}

kt::FileDialogRequest FPrincipal::FileDialog(bool save) const {
  const TextTable& t = Texts();
  kt::FileDialogRequest dialog;
  dialog.kind = save ? kt::FileDialogRequest::Save : kt::FileDialogRequest::Open;
  // The const method needs a non-const parent for the request.
  dialog.parent = const_cast<FPrincipal*>(this);
  dialog.caption = save ? t.SaveDialogTitle : t.OpenDialogTitle;
  dialog.folder = dialogFolder_;
  dialog.filter = kGedcomFilter;
  // Labels in order: accept button, cancel, file name, file type, look in.
  dialog.labels = {save ? t.DialogSaveButton : t.DialogOpenButton, t.DialogCancelButton,
                   t.DialogFileNameLabel, t.DialogFileTypeLabel, t.DialogLookInLabel};
  return dialog;
}

void FPrincipal::MOpenClick() {
  // The splash is closed first so it never sits over the dialog.
  CloseSplash();
  const QString chosen = kt::ShowFileDialog(FileDialog(false));
  // An empty answer means the dialog was cancelled.
  if (chosen.isEmpty()) return;
  try {
    LoadGedcomFile(chosen);
  } catch (...) {
    // Open ends silently on any failure.
  }
  // The folder is remembered even when the load failed, with a trailing slash added: "/data/trees"
  // becomes "/data/trees/".
  const QString folder = QFileInfo(chosen).absolutePath();
  ViewerSettings::SetGedPath(folder);
  dialogFolder_ = folder.endsWith(u'/') ? folder : folder + u'/';
}

void FPrincipal::MSaveAsClick() {
  const QString current = document_.currentFileName();
  // The copy reads the current file's bytes, so that file must still exist on disk.
  if (current.isEmpty() || !QFileInfo(current).isFile()) {
    ShowExclamation(Texts().MsgNoCurrentFile);
    return;
  }
  QString chosen = kt::ShowFileDialog(FileDialog(true));
  if (chosen.isEmpty()) return;
  // A name without a suffix gets ".ged": "family" becomes "family.ged", while "family.txt" stays.
  if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".ged");
  const QFileInfo target(chosen);
  // Copying the file onto itself would at best do nothing.
  if (target.exists() && target.canonicalFilePath() == QFileInfo(current).canonicalFilePath())
    return;
  try {
    // The file's bytes are copied unchanged, written atomically to the chosen name.
    kt::WriteFileAtomically(chosen.toStdString(), kt::ReadWholeFile(current.toStdString()));
  } catch (...) {
    // Save as ends silently on a failed copy; the old target stays intact.
  }
}

void FPrincipal::MQuitClick() {
  QCoreApplication::exit(0);
}

void FPrincipal::MFirstIndivClick() {
  Answer(tree_.MoveToFirstIndividual());
}

void FPrincipal::MListIndivsClick() {
  // Created once, parented to this window and reused; the QPointer turns null if it is destroyed,
  // and the next call builds a new one.
  if (!listWindow_)
    listWindow_ = new FListIndivs(
        document_, [this](int32_t i) { SetInfos(i); }, this);
  listWindow_->show();
  listWindow_->raise();
}

void FPrincipal::MFindClick() {
  // Find needs individuals to search; it then opens the list and puts focus in its search field.
  if (document_.IndividualCount() == 0) {
    ShowExclamation(Texts().MsgLoadFileFirst);
    return;
  }
  MListIndivsClick();
  listWindow_->activateWindow();
  listWindow_->FocusSearch();
}

void FPrincipal::MBackClick() {
  // Back and Forward return an empty optional when there is no entry that way.
  GoTo(history_.Back());
}

void FPrincipal::MForwardClick() {
  GoTo(history_.Forward());
}

void FPrincipal::MFatherClick() {
  // Index 1 is the father's box above the primary and index 2 the mother's below, the same indices
  // as LIndivClick.
  Answer(tree_.MoveToAncestor(1));
}

void FPrincipal::MMotherClick() {
  Answer(tree_.MoveToAncestor(2));
}

void FPrincipal::MSpouseClick() {
  Answer(tree_.MoveToSpouse());
}

void FPrincipal::MFirstChildClick() {
  // Place 0 is the first child shown.
  Answer(tree_.MoveToChild(0));
}

void FPrincipal::MLangClick(int i) {
  // All items are unchecked, then the chosen one checked, keeping exactly one checked.
  for (QAction* item : MLang) item->setChecked(false);
  MLang[i]->setChecked(true);
  ViewerSettings::SetLanguage(i);
  languageIndex_ = i;
  SetLanguageTexts(i);
  InstallToolkitTranslation(i);
  InitTooltips();
  InitCaptions();
  // With no file loaded the boxes hold role labels, so they are relabelled; loaded boxes are
  // redrawn below instead.
  if (document_.currentFileName().isEmpty()) InitLabels();
  // The boxes' dates and "not in this file" notes are in the language too;
  // the union counter stays empty until the next union step or move.
  if (tree_.hasPrimary()) {
    ShowTree();
    LprevnextSpouse->clear();
  }
}

void FPrincipal::MAboutClick() {
  frmAbout about(this);
  RunModal(about);
}

void FPrincipal::MOnlineHelpClick() {
  OpenURL(SoftLinkUrl(QStringLiteral("ktviewer/help.asp")));
}

void FPrincipal::ImageClick() {
  OpenURL(HomePageUrl());
}

void FPrincipal::BoxMouseMove(TreeBox* box) {
  // The primary's box never highlights, and only one box is highlighted at a time; moving within
  // the same box changes nothing.
  if (box == LIndiv[0] || box == highlightedLabel_) return;
  if (highlightedLabel_) highlightedLabel_->SetHighlighted(false);
  highlightedLabel_ = box;
  box->SetHighlighted(true);
}

void FPrincipal::BackgroundMouseMove() {
  // Moving onto the bare canvas removes any highlight.
  if (!highlightedLabel_) return;
  highlightedLabel_->SetHighlighted(false);
  highlightedLabel_ = nullptr;
}

void FPrincipal::closeEvent(QCloseEvent* event) {
  // Closing removes the splash filter, closes the list window and clears the document before
  // accepting.
  CloseSplash();
  if (listWindow_) listWindow_->close();
  document_.Clear();
  event->accept();
}

void FPrincipal::LoadStarting(int32_t gaugeMax, const QString& progressText) {
  InitLabels();
  // A new progress window for each load, owned by progress_; the wait cursor pushed here is popped
  // by LoadFinished, so the two calls come in pairs.
  progress_ = std::make_unique<FProgress>(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  progress_->GaugeMin() = 0;
  progress_->GaugeMax() = gaugeMax;
  progress_->SetValue(0);
  progress_->LInfo->setText(progressText);
  progress_->show();
}

void FPrincipal::LoadProgress(int32_t value) {
  // Progress before LoadStarting or after LoadFinished is ignored.
  if (progress_) progress_->SetValue(value);
}

void FPrincipal::LoadFinished() {
  QApplication::restoreOverrideCursor();
  // Resetting the pointer destroys the progress window.
  progress_.reset();
}

}  // namespace ktviewer
