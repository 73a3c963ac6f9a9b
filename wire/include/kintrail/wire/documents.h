#pragma once
// The element and attribute names of the documents the client posts and the
// server answers, written once for both. A request is a small document
// (<params .../>, or <getrows page='N'><params .../></getrows> for a record
// set); a reply is a root element named after the page's subject, holding
// <rows page='N' pagecount='M'><row .../>...</rows> for lists.
namespace kt::wire::doc {

// The envelope any reply may carry instead of its own.
inline constexpr const char* kResponse = "response";  // the root of an error reply
inline constexpr const char* kError = "error";  // <error code="N" vbcode="0">description</error>
inline constexpr const char* kCode = "code";
inline constexpr const char* kVbCode = "vbcode";
inline constexpr const char* kNotConnected = "not_connected";
inline constexpr const char* kSuperseded = "superseded";

// Requests.
inline constexpr const char* kParams = "params";
inline constexpr const char* kGetRows = "getrows";
inline constexpr const char* kPage = "page";
inline constexpr const char* kResult = "result";  // an answer: <result questionid='N'><data>CDATA</data></result>
inline constexpr const char* kData = "data";

// Record sets.
inline constexpr const char* kRows = "rows";
inline constexpr const char* kPageCount = "pagecount";
inline constexpr const char* kRow = "row";

// Roots of the replies.
inline constexpr const char* kConnect = "connect";
inline constexpr const char* kPing = "ping";
inline constexpr const char* kDisconnect = "disconnect";
inline constexpr const char* kNews = "news";
inline constexpr const char* kAccount = "account";
inline constexpr const char* kGenealogists = "genealogists";
inline constexpr const char* kIndividuals = "individuals";
inline constexpr const char* kLocations = "locations";
inline constexpr const char* kQuestions = "questions";
inline constexpr const char* kQuestion = "question";
inline constexpr const char* kAnswer = "answer";
inline constexpr const char* kGedcomExtract = "gedcomextract";
inline constexpr const char* kGedcoms = "gedcoms";
inline constexpr const char* kGedcom = "gedcom";

// Attributes of requests and rows.
namespace field {
inline constexpr const char* kId = "id";  // of a <gedcom> in the shared list
inline constexpr const char* kAccountId = "accountid";
inline constexpr const char* kLogin = "login";
inline constexpr const char* kTown = "town";
inline constexpr const char* kLatitude = "latitude";
inline constexpr const char* kLongitude = "longitude";
inline constexpr const char* kLastName = "lastname";
inline constexpr const char* kFirstName = "firstname";
inline constexpr const char* kMinYear = "minyear";
inline constexpr const char* kMaxYear = "maxyear";
// On the <params> of the searches by surname: '1' for every spelling that
// shares a sound code with the surname searched.
inline constexpr const char* kVariants = "variants";
inline constexpr const char* kLastNameCount = "lastnamecount";
inline constexpr const char* kLocation = "location";
inline constexpr const char* kNbIndividuals = "nbindividuals";
inline constexpr const char* kIndividualId = "individualid";
inline constexpr const char* kBirthYear = "birthyear";
inline constexpr const char* kBirthLocation = "birthlocation";
inline constexpr const char* kDeathYear = "deathyear";
inline constexpr const char* kDeathLocation = "deathlocation";
inline constexpr const char* kGedcomId = "gedcomid";
inline constexpr const char* kCount = "count";
inline constexpr const char* kQuestionId = "questionid";
inline constexpr const char* kDstId = "dstid";
inline constexpr const char* kType = "type";
inline constexpr const char* kMine = "mine";
inline constexpr const char* kPostedDate = "posteddate";
inline constexpr const char* kReadDate = "readdate";
inline constexpr const char* kAnsweredDate = "answereddate";
inline constexpr const char* kStatus = "status";
inline constexpr const char* kQuestionType = "gedcom_type";
inline constexpr const char* kQuestionGedcomId = "gedcom_gedcomid";
inline constexpr const char* kQuestionIndividualId = "gedcom_gedcomindividualid";
inline constexpr const char* kQuestionFullName = "gedcom_individualfullname";
}  // namespace field

}  // namespace kt::wire::doc
