/*
 * Starts the kintrail-server binary as a child with fork and execv, redirecting chosen standard
 * descriptors, and talks to it over raw loopback sockets. ServerProcess learns the port by polling
 * the child's stdout log for its listening line. SendRaw sends a request, half-closes and reads
 * until the server closes, and ParseReply splits status, headers and body. TestClient carries
 * cookies from each reply into its next request, and BackgroundPost runs one Post on a thread of
 * its own.
 */
#include "server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kt::server::testing {

std::string ServerBinary() { return std::string(KINTRAIL_BINARY_DIR) + "/bin/kintrail-server"; }
std::string TownsFixture() { return std::string(KINTRAIL_SOURCE_DIR) + "/server/tests/data/towns.txt"; }

namespace {

// In the child, only descriptors of 0 or above replace stdin, stdout or stderr; -1 leaves the
// inherited one. execv does no PATH search, so args[0] must be a path. If execv fails, the child
// exits with status 127.
pid_t Spawn(const std::vector<std::string>& args, int in, int out, int err) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (in >= 0) dup2(in, 0);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// The parent closes the pipe ends it gave the child, so closing inPipe[1] gives the child
// end-of-input. The read loop then ends when the child closes its output. stderr is inherited. The
// result is -1 when the child did not exit normally.
int RunServerCommand(const std::vector<std::string>& args, const std::string& input, std::string* output) {
  int inPipe[2], outPipe[2];
  if (pipe(inPipe) != 0 || pipe(outPipe) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> full = {ServerBinary()};
  full.insert(full.end(), args.begin(), args.end());
  const pid_t pid = Spawn(full, inPipe[0], outPipe[1], -1);
  close(inPipe[0]);
  close(outPipe[1]);
  if (write(inPipe[1], input.data(), input.size()) < 0) {
  }
  close(inPipe[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(outPipe[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(outPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Keeps the logs beside the database, named after its file: crash/kintrail.db logs to
// crash/kintrail.db.out and crash/kintrail.db.err.
ServerProcess::ServerProcess(std::filesystem::path database, std::vector<std::string> extra)
    : ServerProcess(database.string(), database.parent_path(), database.filename().string(), std::move(extra)) {}

ServerProcess::ServerProcess(std::string database, std::filesystem::path logDir, std::string logName,
                             std::vector<std::string> extra)
    : database_(std::move(database)), logDir_(std::move(logDir)), logName_(std::move(logName)) {
  // Port 0 lets the system choose a free port, which the server then prints.
  std::vector<std::string> args = {ServerBinary(), "--db", database_, "--listen", "127.0.0.1:0",
                                   "--gazetteer", TownsFixture()};
  args.insert(args.end(), extra.begin(), extra.end());
  const std::filesystem::path out = logDir_ / (logName_ + ".out");
  const std::filesystem::path err = logDir_ / (logName_ + ".err");
  const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_ = Spawn(args, -1, outFd, errFd);
  close(outFd);
  close(errFd);
  // Polls the stdout log every 20 ms for up to 30 s. The port is parsed after the 30-character
  // prefix, and stoi stops at the first non-digit, so "...127.0.0.1:40123/" gives 40123.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = ReadFile(out);
    const size_t at = text.find("listening on http://127.0.0.1:");
    if (at != std::string::npos) {
      port_ = static_cast<unsigned short>(std::stoi(text.substr(at + 30)));
      return;
    }
    int status = 0;
    // A child that exits during startup is reaped here. pid_ is cleared so the destructor does not
    // signal a dead pid, and the error log goes into the exception.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("kintrail-server ended at start: " + ReadFile(err));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("kintrail-server did not start listening");
}

// Kills the child only if it is still tracked, that is, neither stopped nor ended at startup.
ServerProcess::~ServerProcess() {
  if (pid_ > 0) Stop(SIGKILL);
}

// By default this sends signal 15. A child ended by a signal returns its negation, so SIGKILL
// gives -9; otherwise the exit code is returned. pid_ is cleared, so a second call returns 0.
int ServerProcess::Stop(int signal) {
  if (pid_ <= 0) return 0;
  kill(pid_, signal);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

std::string ServerProcess::ErrorOutput() const {
  return ReadFile(logDir_ / (logName_ + ".err"));
}

std::string HttpReply::Header(const std::string& name) const {
  auto all = Headers(name);
  return all.empty() ? std::string() : all.front();
}

// Names match without regard to case, and every occurrence is kept in order. Lines without a
// colon, such as the status line, are skipped. A trailing CR and the spaces after the colon are
// removed.
std::vector<std::string> HttpReply::Headers(const std::string& name) const {
  std::vector<std::string> values;
  std::istringstream lines(headers);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (strcasecmp(line.substr(0, colon).c_str(), name.c_str()) == 0) {
      size_t start = colon + 1;
      while (start < line.size() && line[start] == ' ') ++start;
      values.push_back(line.substr(start));
    }
  }
  return values;
}

int ConnectLoopback(unsigned short port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE in the test. Sending stops on failure, but
// the reply is still read. The half-close tells the server the request is complete.
HttpReply SendRaw(unsigned short port, const std::string& raw, std::chrono::milliseconds timeout) {
  const int fd = ConnectLoopback(port);
  if (fd < 0) throw std::runtime_error("connect failed");
  size_t sent = 0;
  while (sent < raw.size()) {
    const ssize_t n = send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may stop reading and answer early
    sent += static_cast<size_t>(n);
  }
  shutdown(fd, SHUT_WR);
  const std::string data = ReadUntilClosed(fd, timeout);
  close(fd);
  return ParseReply(data);
}

// Polls in 100 ms slices so the deadline is checked even when nothing arrives. A recv of 0 or an
// error counts as closed. Reaching the deadline leaves closed false and returns whatever arrived.
std::string ReadUntilClosed(int fd, std::chrono::milliseconds timeout, bool* closed) {
  std::string data;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[65536];
  if (closed) *closed = false;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      if (closed) *closed = true;
      break;
    }
    data.append(buffer, static_cast<size_t>(n));
  }
  return data;
}

// The status comes from bytes 9 to 11, as in "HTTP/1.1 200 OK". Data without an "HTTP/" start or a
// blank line keeps status 0, which is how a cut connection shows.
HttpReply ParseReply(const std::string& data) {
  HttpReply reply;
  const size_t end = data.find("\r\n\r\n");
  if (data.rfind("HTTP/", 0) != 0 || end == std::string::npos) return reply;
  reply.status = std::stoi(data.substr(9, 3));
  reply.headers = data.substr(0, end);
  reply.body = data.substr(end + 4);
  return reply;
}

// Header order is fixed. Content-Type and Content-Length are sent only for POST, and Cookie only
// when one is held.
std::string ClientRequest(const std::string& method, const std::string& path, const std::string& body,
                          const std::string& cookie) {
  std::string r = method + " " + path + " HTTP/1.0\r\n";
  r += "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";
  if (method == "POST") r += "Content-Type: application/x-www-form-urlencoded\r\n";
  r += "User-Agent: Kintrail 0.2.1.0\r\nHost: 127.0.0.1\r\n";
  if (method == "POST") r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  if (!cookie.empty()) r += "Cookie: " + cookie + "\r\n";
  r += "\r\n";
  r += body;
  return r;
}

// thread_ is the last member, so reply_ and running_ exist before the lambda runs. running_ turns
// false only after reply_ is set.
BackgroundPost::BackgroundPost(TestClient& client, std::string path, std::string body)
    : thread_([this, &client, path = std::move(path), body = std::move(body)] {
        reply_ = client.Post(path, body);
        running_ = false;
      }) {}

// Joining here keeps the thread from outliving the object and its use of the client.
BackgroundPost::~BackgroundPost() {
  if (thread_.joinable()) thread_.join();
}

// After the first join, later calls return the same stored reply.
HttpReply BackgroundPost::Wait() {
  if (thread_.joinable()) thread_.join();
  return reply_;
}

HttpReply TestClient::Post(const std::string& path, const std::string& body) {
  HttpReply reply = SendRaw(port_, ClientRequest("POST", path, body, cookie_));
  TakeCookies(reply);
  return reply;
}

HttpReply TestClient::Get(const std::string& path) {
  HttpReply reply = SendRaw(port_, ClientRequest("GET", path, "", cookie_));
  TakeCookies(reply);
  return reply;
}

HttpReply TestClient::Connect(const std::string& login, const std::string& password, const std::string& version) {
  return Post("/connect/connect.asp", "<connect><version " + version + " /><account><login>" + login +
                                          "</login><password>" + password + "</password></account></connect>");
}

// Keeps each Set-Cookie value up to its first ';' and appends it with ';' between values. For
// example, "SID=ab; path=/" adds "SID=ab". An earlier value with the same name is not replaced.
void TestClient::TakeCookies(const HttpReply& reply) {
  for (const std::string& value : reply.Headers("Set-Cookie")) {
    if (!cookie_.empty()) cookie_ += ";";
    cookie_ += value.substr(0, value.find(';'));
  }
}

// Uses one last name with id 0 and places 0 and 1, where 1 is PARIS. Individual Ii is born in
// place 1 in year 1700 + i % 200, so years cycle from 1700 to 1899; i = 205 gives 1705. firstNames
// is inserted as given, without escaping.
std::string DupontSummary(long long id, int count, const std::string& firstNames) {
  std::string xml = "<?xml version='1.0' encoding='iso-8859-1'?>\r\n<gedcom id=\"" + std::to_string(id) +
                    "\"><lnames><ln id=\"0\" txt=\"DUPONT\" /></lnames><places><p id=\"0\" txt=\"-\" />"
                    "<p id=\"1\" txt=\"PARIS\" /></places><indivs>";
  xml.reserve(xml.size() + static_cast<size_t>(count) * 70);
  for (int i = 0; i < count; ++i) {
    xml += "<i id=\"I" + std::to_string(i) + "\" lnid=\"0\" fn=\"" + firstNames + "\"><birth pid='1' y='" +
           std::to_string(1700 + i % 200) + "' /></i>";
  }
  return xml + "</indivs></gedcom>";
}

// Asks for page 1 of account 1's "dupont" rows with years 0 to 10000, and collects each row's
// firstname attribute. A body that does not parse gives an empty list.
std::vector<std::string> DupontFirstNames(TestClient& client) {
  const HttpReply reply = client.Post("/worldsearch/searchindividuals.asp",
                                      "<getrows page='1'><params lastname=\"dupont\" accountid='1' minyear='0' "
                                      "maxyear='10000'/></getrows>");
  pugi::xml_document doc;
  doc.load_buffer(reply.body.data(), reply.body.size());
  std::vector<std::string> names;
  for (pugi::xml_node row : doc.document_element().child("rows").children("row")) {
    names.push_back(row.attribute("firstname").value());
  }
  return names;
}

}  // namespace kt::server::testing
