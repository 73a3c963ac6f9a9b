#pragma once
// The real kintrail-server on loopback with a temporary database, for the
// client's integration tests: accounts are added with the server's own
// administration command, the request log is kept for the test to read.
#include <QProcess>
#include <QTemporaryDir>
#include <string>

// Where an account lives (the world map places its genealogist there).
struct AccountPlace {
  std::string Town = "Paris", Country = "FR";
  double Latitude = 48.85, Longitude = 2.35;
};

class RealServer {
 public:
  // `binary`: the kintrail-server to run; empty or missing makes Available() false.
  explicit RealServer(std::string binary);
  ~RealServer();

  bool Available() const;
  // Adds an account living in `place`; false (with the reason in Error()) on failure.
  bool AddUser(const std::string& login, const std::string& password,
               const AccountPlace& place = {});
  // Starts the server on a free loopback port, or again on the same port and
  // database after Stop() or Kill(); false on failure.
  bool Start();
  void Stop();
  // Ends the server at once (SIGKILL), as a crash or a power cut would.
  void Kill();
  // "http://127.0.0.1:<port>"
  std::string Url() const;
  // Everything the server has written so far (its request log included).
  const std::string& Log();
  // Lines of the log holding `text`.
  size_t Count(const std::string& text);
  const std::string& Error() const { return Error_; }
  std::string DatabasePath() const;

 private:
  std::string Binary_;
  QTemporaryDir Folder_;
  QProcess Process_;
  int Port_ = 0;
  std::string LogText_;
  std::string Error_;
};
