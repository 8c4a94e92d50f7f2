/*
 * Passes each message box to the one handler shared by the whole program, or writes it to the log
 * while none is set.
 */
#include "engine/platform/message_box.h"

#include "engine/base/log.h"

namespace twig {

namespace {
// Built on first use, so it is ready even for a caller running during static initialisation.
std::function<void(const std::string&, const std::string&)>& handler() {
    static std::function<void(const std::string&, const std::string&)> h;
    return h;
}
}  // namespace

void showMessageBox(const std::string& message, const std::string& title) {
    if (handler())
        handler()(message, title);
    else
        log("twig", "message box \"%s\": %s", title.c_str(), message.c_str());
}

void setMessageBoxHandler(std::function<void(const std::string&, const std::string&)> h) {
    handler() = std::move(h);
}

}  // namespace twig
