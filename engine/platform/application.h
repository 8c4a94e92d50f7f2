// The application base: the game derives from it and answers the platform's lifecycle calls.
#pragma once

namespace twig {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool onLaunched() = 0;
    virtual void onBackground() = 0;
    virtual void onForeground() = 0;

private:
    static Application* s_instance;
};

}  // namespace twig
