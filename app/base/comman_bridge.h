// The process-wide bridge of the game: store and audio wrappers, and the calls into the host
// activity. A layer-type object that is never added to a scene.
#pragma once
#include <string>

#include "engine/scene/scene.h"

class CommanBridge : public twig::Layer {
public:
    static CommanBridge* getInstance();

    // Store: every setter flushes at once, so the value survives a kill right after.
    void SetIntUserDefault(const std::string& key, int value);
    void SetBoolUserDefault(const std::string& key, bool value);
    void SetFloatUserDefault(const std::string& key, float value);
    void SetStringUserDefault(const std::string& key, const std::string& value);
    int GetIntUserDefault(const std::string& key);
    bool GetBoolUserDefault(const std::string& key);
    float GetFloatUserDefault(const std::string& key);
    std::string GetStringUserDefault(const std::string& key);
    void setBoolValue(const char* key, bool value);
    bool getBoolValue(const char* key);

    // Audio. Effects always play at pitch 1, pan 0, gain 1; the switches act through the volumes.
    void preloadBGMusic(const char* path);
    void preloadSEffect(const char* path);
    void playBGMusic(const char* path, bool loop);
    unsigned playSEffect(const char* path, bool loop = false);
    void volumeOff();
    void volumeOn();

    // Host activity (app/comman_bridge_host.cpp). A host method that cannot be found is skipped.
    void openShareSheet(const char* path);
    void openSaveSheet(const char* path);
    void openSave_Direct_Sheet(const char* path);
    void showLoadingBar();
    void showExitDialog();
    void showNetworkErrorMessage();
    // The host's note that this run's progress cannot be saved (a toast on the phone).
    void showSaveErrorMessage();
    bool isInternetConnected();
    // Opens the link when the host reports a network, else shows the host's network message.
    void openLink(const std::string& link);
    void showMoreApps();
    void shareDone();

    // Rate popup
    void showReviewPopUp();
    void giveRate();
    void contactUs();
    void openSupportMail();
    void Remove_ReviewPopUP();

    // Advertising start-up (the ad layer)
    void initAdKit();
    void loadAdKit();

private:
    CommanBridge() = default;
};
