/*
 * Builds the request step: a framed picture on the left, and on the right a read-only summary of
 * the chosen individual and genealogist above three radio buttons for the kind of extract.
 * FormShow fills the summary from the wizard's two chosen rows. FormHide, when the step is left
 * forward, sends a gedcom question of the selected type and reports the outcome in a message box.
 * Both throw EAssertionFailed when either row is missing.
 */
#include "forms/wizardsearchrequest.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/base/veskerrors.h"
#include "core/base/veskmessage.h"
#include "core/configuration/veskglobals.h"
#include "core/requests/gedcomquestionasker.h"
#include "core/searches/worldsearch.h"
#include "core/transport/connectedwebclient.h"
#include "core/transport/webclientfactory.h"
#include "forms/form_requests.h"
#include "forms/messageboxes.h"
#include "kintrail/platform/folders.h"

// The rows are held as references to the wizard's pointer members, so a row chosen later on
// another step is seen here.
TWizardSearchRequest::TWizardSearchRequest(TWizard* wizard, const TXMLRecord* const& individual,
                                           const TXMLRecord* const& genealogist)
    : TWizardStep(wizard), Individual(individual), Genealogist(genealogist) {
  setObjectName("WizardSearchRequest");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  auto* left = new QVBoxLayout(Panel1);
  left->setContentsMargins(0, 0, 0, 0);
  Bevel1 = new QFrame(Panel1);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameShape(QFrame::Box);
  Bevel1->setFrameShadow(QFrame::Sunken);
  auto* frame = new QVBoxLayout(Bevel1);
  frame->setContentsMargins(5, 5, 5, 5);  // the picture framed 5 pixels around
  Image1 = new QLabel(Bevel1);
  Image1->setObjectName("Image1");
  // A picture that does not load leaves the page without one.
  const QPixmap picture(QString::fromStdString(kt::DeliveredFile("images/sendrequest.jpg")));
  if (!picture.isNull()) {
    Image1->setPixmap(picture);
    Image1->setFixedSize(picture.size());
  } else {
    Bevel1->hide();
  }
  frame->addWidget(Image1);
  left->addWidget(Bevel1);
  left->addStretch();
  layout->addWidget(Panel1);

  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  auto* right = new QVBoxLayout(Panel2);
  right->setContentsMargins(6, 0, 0, 0);
  RichEditDetails = new QTextEdit(Panel2);
  RichEditDetails->setObjectName("RichEditDetails");
  RichEditDetails->setReadOnly(true);
  right->addWidget(RichEditDetails, 1);
  RadioGroupRequest = new QGroupBox("What kind of request do you want to send ?", Panel2);
  RadioGroupRequest->setObjectName("RadioGroupRequest");
  auto* items = new QVBoxLayout(RadioGroupRequest);
  for (const char* caption : {"Close family gedcom", "Ascendant Gedcom", "Descendant Gedcom"}) {
    auto* item = new QRadioButton(caption, RadioGroupRequest);
    // The number comes from RequestItems.size() before the push_back, so the names end in 0, 1 and
    // 2.
    item->setObjectName(QString("RadioGroupRequestItem%1").arg(RequestItems.size()));
    items->addWidget(item);
    connect(item, &QRadioButton::clicked, this, [this] { RadioGroupRequestClick(); });
    RequestItems.push_back(item);
  }
  // The first kind is checked from the start, so RequestType gives 2 unless another kind is
  // picked.
  RequestItems.front()->setChecked(true);
  right->addWidget(RadioGroupRequest);
  layout->addWidget(Panel2, 1);
}

int TWizardSearchRequest::RequestType() const {
  // The table is indexed by button order. For example, checking the second button, "Ascendant
  // Gedcom", gives 0.
  static const int types[] = {2, 0, 1};  // close family, ascendants, descendants
  for (size_t i = 0; i < RequestItems.size(); ++i)
    if (RequestItems[i]->isChecked()) return types[i];
  // -1 is returned only when no button is checked.
  return -1;
}

void TWizardSearchRequest::FormShow() {
  if (!Individual || !Genealogist) throw EAssertionFailed("Individual && Genealogist");
  RichEditDetails->clear();
  QTextCursor cursor(RichEditDetails->document());
  const auto lines = RequestDetailLines(*Individual, *Genealogist);
  for (size_t i = 0; i < lines.size(); ++i) {
    QTextBlockFormat block;
    QTextCharFormat chars;
    // The first line is a heading, indented 32 at 16 points; every later line is indented 64 at 8
    // points.
    block.setTextIndent(i == 0 ? 32 : 64);
    chars.setFontPointSize(i == 0 ? 16 : 8);
    // The first line formats the document's existing empty block, and later lines each insert a
    // new block, so the text does not start with an empty paragraph.
    if (i == 0) {
      cursor.setBlockFormat(block);
      cursor.setBlockCharFormat(chars);
    } else {
      cursor.insertBlock(block, chars);
    }
    cursor.insertText(QString::fromStdString(lines[i]), chars);
  }
  // Because a button is checked from construction, this normally enables Next.
  Wizard->EnableNext(RequestType() >= 0);
}

void TWizardSearchRequest::RadioGroupRequestClick() {
  Wizard->EnableNext(true);
}

void TWizardSearchRequest::FormHide() {
  // Going back sends nothing; only leaving forward sends the request.
  if (Wizard->GoingBack) return;
  if (!Individual || !Genealogist) throw EAssertionFailed("Individual && Genealogist");
  const int type = RequestType();
  std::unique_ptr<TConnectedWebClient> client;
  try {
    // The client is created inside the try, so a failure to create it is also reported as a
    // request not sent.
    client = Globals().WebClientFactory->CreateWebClient();
    // The question goes to the genealogist's accountid, with the chosen type and the individual's
    // individualid.
    TGedcomQuestionAsker asker(Genealogist->Field("accountid"), type,
                               Individual->Field("individualid"));
    asker.Ask(*client);
    // The requests page fetches the list again, the new request with it.
    if (FormRequests) FormRequests->RefreshRequests(*client);
    ShowInfoMessage(msg::RequestSent);
  } catch (const ECantAskToSelfError&) {
    ShowWarningMessage(msg::CantAskToSelf);
  } catch (const std::exception&) {
    ShowErrorMessage(msg::RequestNotSent);
  }
}
