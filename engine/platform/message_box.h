// The platform's message box: a title and a message the player closes. The host decides how it
// looks (the desktop program draws it in its window); with no handler it is a log line.
#pragma once
#include <functional>
#include <string>

namespace twig {

void showMessageBox(const std::string& message, const std::string& title);
// An empty function puts the log line back.
void setMessageBoxHandler(std::function<void(const std::string& message, const std::string& title)> handler);

}  // namespace twig
