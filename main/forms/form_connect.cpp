/*
 * Login dialog: a logo, login and password edits filled from the configured account, Connect and
 * Cancel buttons, and a button that opens the registration web page. Connect stores the typed
 * credentials in the configuration's account and asks the shared session factory to connect. The
 * dialog is accepted only when that connection succeeds. A refused login or any other standard
 * error shows a warning and keeps the dialog open for another try, while an update-needed error is
 * passed on to the general error display.
 */
#include "forms/form_connect.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/veskmessage.h"
#include "core/configuration/shell.h"
#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/transport/account.h"
#include "core/transport/webclientfactory.h"
#include "forms/artwork.h"
#include "forms/errordisplay.h"
#include "forms/messageboxes.h"

TFormConnect::TFormConnect(QWidget* owner) : QDialog(owner) {
  setObjectName("FormConnect");
  setWindowTitle("Kintrail");
  auto* layout = new QVBoxLayout(this);
  Logo = new QLabel(this);
  Logo->setObjectName("Logo");
  Logo->setPixmap(artwork::Logo());
  Logo->setAlignment(Qt::AlignCenter);
  layout->addWidget(Logo);

  auto* fields = new QGridLayout;
  Label1 = new QLabel("Login", this);
  Label1->setObjectName("Label1");
  EditLogin = new QLineEdit(this);
  EditLogin->setObjectName("EditLogin");
  Label2 = new QLabel("Password", this);
  Label2->setObjectName("Label2");
  EditPassword = new QLineEdit(this);
  EditPassword->setObjectName("EditPassword");
  EditPassword->setEchoMode(QLineEdit::Password);
  fields->addWidget(Label1, 0, 0);
  fields->addWidget(EditLogin, 0, 1);
  fields->addWidget(Label2, 1, 0);
  fields->addWidget(EditPassword, 1, 1);
  layout->addLayout(fields);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ButtonConnect = new QPushButton("Connect", this);
  ButtonConnect->setObjectName("ButtonConnect");
  ButtonConnect->setDefault(true);
  ButtonCancel = new QPushButton("Cancel", this);
  ButtonCancel->setObjectName("ButtonCancel");
  buttons->addWidget(ButtonConnect);
  buttons->addWidget(ButtonCancel);
  layout->addLayout(buttons);

  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  layout->addWidget(rule);
  Label3 = new QLabel(
      "If you're using Kintrail for the first time, create your account now. It's fast and free.",
      this);
  Label3->setObjectName("Label3");
  Label3->setWordWrap(true);
  layout->addWidget(Label3);
  ButtonCreate = new QPushButton("Create my account...", this);
  ButtonCreate->setObjectName("ButtonCreate");
  // Not auto-default, so taking focus never makes it the default button in place of Connect.
  ButtonCreate->setAutoDefault(false);
  layout->addWidget(ButtonCreate, 0, Qt::AlignHCenter);

  setTabOrder(EditLogin, EditPassword);
  setTabOrder(EditPassword, ButtonConnect);
  setTabOrder(ButtonConnect, ButtonCancel);
  setTabOrder(ButtonCancel, ButtonCreate);
  setFixedWidth(320);
  // The height is locked to the layout's preferred height once the width is fixed, so the dialog
  // cannot be resized in either direction.
  setFixedHeight(sizeHint().height());

  connect(ButtonConnect, &QPushButton::clicked, this,
          [this] { Guarded([this] { ButtonConnectClick(); }); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonCreate, &QPushButton::clicked, this,
          [this] { Guarded([this] { ButtonCreateClick(); }); });

  EditLogin->setText(QString::fromStdString(Config().Account->Login));
  EditPassword->setText(QString::fromStdString(Config().Account->Password));
}

void TFormConnect::ButtonConnectClick() {
  // Disabled so a second click cannot start another attempt while this one runs. Every path below
  // turns it back on.
  ButtonConnect->setEnabled(false);
  // The credentials go into the configuration's account before the attempt and stay there even
  // when it fails.
  Config().Account->Login = EditLogin->text().toStdString();
  Config().Account->Password = EditPassword->text().toStdString();
  try {
    Globals().WebClientFactory->Connect();
  } catch (const EUpdateNeededError&) {
    ButtonConnect->setEnabled(true);
    throw;  // the general error display offers the download page
  } catch (const ECouldNotConnectError&) {
    // A refused login gets its own warning. The dialog stays open so the user can correct the
    // credentials.
    ShowWarningMessage(msg::UnableToLogIn);
    ButtonConnect->setEnabled(true);
    return;
  } catch (const std::exception&) {
    // Any other standard exception gets a generic warning. Exceptions outside std::exception are
    // not caught here.
    ShowWarningMessage(msg::CouldNotConnect);
    ButtonConnect->setEnabled(true);
    return;
  }
  ButtonConnect->setEnabled(true);
  // Closes the dialog only after the connection succeeded.
  accept();
}

void TFormConnect::ButtonCreateClick() {
  OpenWebFolder("register");
}
