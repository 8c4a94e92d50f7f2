// One window per data folder: a second launch against the same store asks the running one to
// come to the front and leaves, instead of playing beside it on the same progress.
#pragma once
#include <functional>
#include <string>

class SingleInstance {
public:
    // Takes the place for `dataDir`; false when another program already holds it (that one has
    // then been asked to show itself).
    bool claim(const std::string& dataDir);
    // Called every frame by the holder: `raise` runs once for each later launch that asked.
    void poll(const std::function<void()>& raise);
    ~SingleInstance();

private:
    int fd_ = -1;
};
