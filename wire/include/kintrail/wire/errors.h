#pragma once
// The codes of a reply's error element (<error code="N" vbcode="0">text</error>),
// named once for the server that raises them and the client that acts on them.
namespace kt::wire::error {

inline constexpr int kUpdateNeeded = 1;  // the client offers to download a new version
inline constexpr int kLoginRefused = 2;
inline constexpr int kMalformedRequest = 10;
inline constexpr int kRequestTooLarge = 11;
inline constexpr int kUnknownPage = 12;
inline constexpr int kBadUpload = 20;
inline constexpr int kBadSummary = 21;
inline constexpr int kOtherAccountsFile = 22;
inline constexpr int kTooManyIndividuals = 23;
inline constexpr int kFieldTooLong = 24;
inline constexpr int kTooManyFiles = 25;
inline constexpr int kAskToSelf = 1001;  // the client says "You can't send a request to yourself."
inline constexpr int kUnknownIndividual = 1002;
inline constexpr int kUnknownRequest = 1003;
inline constexpr int kRequestState = 1004;
inline constexpr int kBadRequestType = 1005;
inline constexpr int kBadExtract = 1006;
inline constexpr int kTooManyRequestsMade = 1007;
inline constexpr int kTooManyRequestsReceived = 1008;
inline constexpr int kAskingTooFast = 1009;
inline constexpr int kInternal = 500;

}  // namespace kt::wire::error
