#pragma once
// Canned search replies for the window tests: a recording server answers the
// login and the four search pages, each page of rows made by a function of
// the page number asked for.
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "core/transport/veskserver.h"
#include "recordingserver.h"

class SearchPages {
 public:
  // The rows of page `page` (XML row elements) and the page count.
  using Rows = std::function<std::string(int page, int& pageCount)>;

  void Set(const std::string& target, Rows rows) {
    std::lock_guard<std::mutex> lock(Mutex);
    Pages[target] = std::move(rows);
  }
  // An error envelope instead of rows.
  void Fail(const std::string& target) {
    Set(target, [](int, int& count) {
      count = -1;
      return std::string();
    });
  }

  RecordingServer::Handler Handler() {
    return [this](const RecordedRequest& request) {
      if (request.Target == page::Connect)
        return RecordingServer::Reply("<connect><news><![CDATA[about:blank]]></news></connect>",
                                      200, "OK", {"Set-Cookie: SID=42; path=/"});
      Rows rows;
      {
        std::lock_guard<std::mutex> lock(Mutex);
        const auto found = Pages.find(request.Target);
        // Other pages (the request list among them) get an empty list.
        if (found == Pages.end()) return RecordingServer::Reply("<r><rows/></r>");
        rows = found->second;
      }
      const size_t at = request.Body.find("page='");
      const int asked = at == std::string::npos ? 1 : std::atoi(request.Body.c_str() + at + 6);
      int count = 1;
      const std::string body = rows(asked, count);
      if (count < 0)
        return RecordingServer::Reply("<r><error code='500'>Internal error</error></r>");
      const int page = count == 0 ? 0 : std::min(std::max(asked, 1), count);
      return RecordingServer::Reply("<r><rows page='" + std::to_string(page) + "' pagecount='" +
                                    std::to_string(count) + "'>" + body + "</rows></r>");
    };
  }

 private:
  std::mutex Mutex;
  std::map<std::string, Rows> Pages;
};
