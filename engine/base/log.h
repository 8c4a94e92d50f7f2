// Debug log with printf-style formats under a tag. Tests can add a sink to read the lines.
#pragma once
#include <functional>
#include <string>

namespace twig {

void log(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

using LogSink = std::function<void(const std::string& tag, const std::string& line)>;
// Returns an id for removeLogSink. Sinks are called on the thread that logs.
int addLogSink(LogSink sink);
void removeLogSink(int id);
// Whether lines also go to stderr (on by default; the test driver turns it off).
void setLogToStderr(bool on);

}  // namespace twig
