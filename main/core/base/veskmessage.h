#pragma once
// The program's string table: every text set at run time is loaded from it by
// a 16-bit message identifier when it is needed.
#include <cstdint>
#include <string>

namespace msg {
constexpr uint16_t Caption = 257;  // "Kintrail", caption of every message box
constexpr uint16_t NeedReconnect = 769;
constexpr uint16_t UnableToLogIn = 1025;
constexpr uint16_t CouldNotConnect = 1026;
constexpr uint16_t Online = 1281;
constexpr uint16_t Offline = 1282;
constexpr uint16_t AskConnect = 1283;
constexpr uint16_t Disconnected = 1284;
constexpr uint16_t AskDownload = 1285;
constexpr uint16_t NewRequest = 1286;
constexpr uint16_t RequestAnswered = 1287;
constexpr uint16_t NewRequestAndAnswer = 1288;
constexpr uint16_t CheckingRequests = 1289;
constexpr uint16_t NoBrowser = 1290;      // "%s": the address
constexpr uint16_t AccountOnline = 1291;  // "%s": the login
constexpr uint16_t KeepsRunningInTray = 1292;
constexpr uint16_t DeleteQuestionQuestion = 1540;
constexpr uint16_t RefuseQuestionQuestion = 1541;
constexpr uint16_t GedcomNotShared = 1542;
constexpr uint16_t AcceptStepAnalysis = 1543;
constexpr uint16_t AcceptStepCreateExtract = 1545;
constexpr uint16_t AcceptStepUploadExtract = 1547;
constexpr uint16_t ExtractingFrom = 1548;
constexpr uint16_t ViewGedcomNow = 1549;
constexpr uint16_t AnswerUnreadable = 1550;
constexpr uint16_t IndividualNotFound = 1551;
constexpr uint16_t AnswerPersonChanged = 1552;  // "%s" id, file, name found, name asked
constexpr uint16_t AnswerPersonLiving = 1553;   // "%s" id, file
constexpr uint16_t AnswerSummary = 1554;        // "%d" people, living, families, sources, notes, others
constexpr uint16_t AnswerSendQuestion = 1555;
constexpr uint16_t AlreadyAdded = 1793;
constexpr uint16_t AskUploadNow = 1794;
constexpr uint16_t AskRemoveGedcom = 1795;
constexpr uint16_t StatusFileNotFound = 1796;  // 1796 to 1800: the TGedcomStatus texts
constexpr uint16_t StepAnalysis = 1801;        // 1801 to 1805: the five step names
constexpr uint16_t StepSynthesis = 1802;
constexpr uint16_t StepCreateFile = 1803;
constexpr uint16_t StepZipFile = 1804;
constexpr uint16_t StepSendFile = 1805;
constexpr uint16_t AddingFile = 1809;
constexpr uint16_t ErrorUploadingGedcom = 2817;
constexpr uint16_t ErrorUploadingList = 2819;
constexpr uint16_t SummaryDeclaration = 2820;
constexpr uint16_t SummaryCreated = 2821;
constexpr uint16_t SummaryCompressed = 2822;
constexpr uint16_t FileUploaded = 2823;
constexpr uint16_t AnalysisStatusBase = 2916;  // + the analysis library's status
constexpr uint16_t WebSending = 2305;
constexpr uint16_t WebWaiting = 2306;
constexpr uint16_t WebReceiving = 2307;
constexpr uint16_t CreateTemporaryFile = 2824;
constexpr uint16_t SubjectAscendants = 3073;
constexpr uint16_t SubjectDescendants = 3074;
constexpr uint16_t SubjectCloseFamily = 3075;
constexpr uint16_t UnknownGedcom = 3076;
constexpr uint16_t UnavailableData = 3077;
// 3078 + the request's status (0 to 3).
constexpr uint16_t StatusWaiting = 3078;
// The searches.
constexpr uint16_t AdvancedNeedsLastName = 513;
constexpr uint16_t AdvancedNoResults = 514;
constexpr uint16_t AdvancedUnknownMinYear = 516;  // "?" for the server's lowest year
constexpr uint16_t AdvancedUnknownMaxYear = 517;  // "?" for its highest
constexpr uint16_t WorldNeedsLastName = 2561;
constexpr uint16_t WorldNoResults = 2562;
constexpr uint16_t GenealogistsNotPlaced = 2563;  // "%d": how many
constexpr uint16_t WizardFinish = 3329;
constexpr uint16_t AdvancedWizardTitle = 3585;
constexpr uint16_t WizardSend = 3586;
constexpr uint16_t BirthYearLabel = 3587;
constexpr uint16_t BirthPlaceLabel = 3588;
constexpr uint16_t DeathYearLabel = 3589;
constexpr uint16_t DeathPlaceLabel = 3590;
constexpr uint16_t GenealogistLabel = 3592;
constexpr uint16_t RequestSent = 3593;
constexpr uint16_t RequestNotSent = 3594;
constexpr uint16_t WorldWizardTitle = 3595;
constexpr uint16_t GenealogistCountMany = 3596;  // "%d"
constexpr uint16_t GenealogistCountOne = 3597;   // "%d"
constexpr uint16_t PeopleOfTheArea = 3598;       // "%s": the last name
constexpr uint16_t NameInTheData = 3599;         // "%s": the last name, "%s": the login
constexpr uint16_t WorldUnknownMinYear = 3600;   // "?" for the server's lowest year
constexpr uint16_t WorldUnknownMaxYear = 3601;   // "?" for its highest
constexpr uint16_t CantAskToSelf = 3602;
constexpr uint16_t ResponseError = 3841;
constexpr uint16_t StepSending = 4097;
constexpr uint16_t StepSent = 4098;
constexpr uint16_t StepReceiving = 4099;
constexpr uint16_t StepOK = 4100;
}  // namespace msg

// The text of message `id` (UTF-8); the empty text for an unknown identifier.
std::string LoadMessage(uint16_t id);

// printf-style formatting of a loaded message ("%d", "%s" with C strings).
std::string FormatMessage(uint16_t id, ...);
