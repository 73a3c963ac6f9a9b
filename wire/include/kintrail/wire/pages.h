#pragma once
// The server's pages: the paths the client posts its documents to and the
// server routes, written once for both.
namespace kt::wire::page {

inline constexpr const char* Connect = "/connect/connect.asp";
inline constexpr const char* Ping = "/ping.asp";
inline constexpr const char* Disconnect = "/disconnect.asp";
inline constexpr const char* UploadList = "/uploadgedcom/uploadlist.asp";
inline constexpr const char* UploadFile = "/uploadgedcom/uploadfile.asp";
inline constexpr const char* GetQuestions = "/question/getquestions.asp";
inline constexpr const char* AskGedcomQuestion = "/question/askgedcomquestion.asp";
inline constexpr const char* DeleteQuestion = "/question/deletequestion.asp";
inline constexpr const char* RefuseQuestion = "/question/refusequestion.asp";
inline constexpr const char* AnswerGedcomQuestion = "/question/answergedcomquestion.asp";
inline constexpr const char* GetGedcomAnswer = "/question/getgedcomanswer.asp";
inline constexpr const char* SearchGenealogists = "/worldsearch/searchgenealogists.asp";
inline constexpr const char* WorldSearchIndividuals = "/worldsearch/searchindividuals.asp";
inline constexpr const char* SearchLocations = "/advancedsearch/searchlocations.asp";
inline constexpr const char* AdvancedSearchIndividuals = "/advancedsearch/searchindividuals.asp";

// The web site's pages the programs open in a browser.
inline constexpr const char* News = "/web/news.asp";
inline constexpr const char* Register = "/web/register.asp";
// Followed by a keyword ("help", "download", ...).
inline constexpr const char* SoftLinks = "/web/_client/softlinks.asp?folder=";

}  // namespace kt::wire::page
