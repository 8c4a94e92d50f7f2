/*
 * The latest Application constructed is the one getInstance() returns; destroying an older one
 * leaves it in place.
 */
#include "engine/platform/application.h"

namespace twig {

Application* Application::s_instance = nullptr;

Application::Application() { s_instance = this; }

Application::~Application() {
    if (s_instance == this) s_instance = nullptr;
}

Application* Application::getInstance() { return s_instance; }

}  // namespace twig
