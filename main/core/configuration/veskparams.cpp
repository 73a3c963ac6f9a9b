/*
 * Copies the arguments after the program name once, at construction. Both lookups scan them in
 * order, compare names ignoring letter case, and stop at the first match.
 */
#include "core/configuration/veskparams.h"

#include <strings.h>
#include <QCoreApplication>
#include <QStringList>

namespace {
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

TVeskParams::TVeskParams() {
  // Built before a Qt application exists, the list stays empty.
  if (!QCoreApplication::instance()) return;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) Arguments.push_back(arguments[i].toStdString());
}

bool TVeskParams::HasParam(const std::string& name) const {
  for (const std::string& argument : Arguments)
    if (EqualNoCase(argument, name)) return true;
  return false;
}

std::string TVeskParams::ParamValue(const std::string& name) const {
  for (const std::string& argument : Arguments) {
    // Only the first '=' splits: "CONFIG=/a=b.xml" asked as "config" gives "/a=b.xml". An argument
    // without '=' never matches.
    const size_t equals = argument.find('=');
    if (equals != std::string::npos && EqualNoCase(argument.substr(0, equals), name))
      return argument.substr(equals + 1);
  }
  return {};
}
