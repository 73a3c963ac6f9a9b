#pragma once
// Handing things to the desktop: a URL or document to its default
// application, a page of the service's web site to the browser.
#include <string>

#include "kintrail/platform_qt/hook.h"

// Opens `target` (a URL or a file) with the desktop's default action
// (xdg-open); does not wait. When it cannot be started, or gives up at once
// (no browser, or one that refuses to run), the failure handler is told.
void RunProgram(const std::string& target);

// Receives the targets that could not be opened (the window shows the
// address to copy). Nothing is reported while it is empty.
kt::Hook<void(const std::string& target)>& OpenFailureHook();

// Opens the server's page for `folder` ("register", "support", "help", "news",
// "download"): server + "/web/_client/softlinks.asp?folder=" + folder, with
// "http://" in front unless it starts with exactly "http://" or "https://".
void OpenWebFolder(const std::string& folder);

// Starts `program` with `parameters` (one argument, none when empty) detached.
void StartProgram(const std::string& program, const std::string& parameters);

// Test hook: receives what would be opened or started instead of the desktop
// (`parameters` empty for RunProgram) while a function is installed.
kt::Hook<void(const std::string& target, const std::string& parameters)>& ShellHook();
