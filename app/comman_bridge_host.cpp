// CommanBridge: the calls into the host activity, link opening and the rate popup's actions.
#include <functional>
#include <string>
#include <utility>

#include "app/ad_hook.h"
#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/host_bridge.h"
#include "app/base/store_keys.h"
#include "engine/action/action.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "screens/parental_gate.h"
#include "screens/rate_popup.h"

using twig::Engine;

namespace {

constexpr const char* kVoidString = "(Ljava/lang/String;)V";
constexpr const char* kVoid = "()V";
constexpr const char* kBool = "()Z";
const char* const kRatePopupName = "RatePopup";

void callVoid(const char* method, const char* arg = nullptr) {
    if (HostBridge* h = hostBridge()) h->callStaticVoid(method, arg ? kVoidString : kVoid, arg);
}

bool openURL(const std::string& url) {
    HostBridge* h = hostBridge();
    return h && h->openURL(url);
}

std::string mailLink(const char* subjectAndBody) {
    // The subject format holds one %s for the title; the title goes in as text, never as a format.
    std::string tail = subjectAndBody;
    auto at = tail.find("%s");
    if (at != std::string::npos) tail.replace(at, 2, PW_DISPLAY_TITLE);
    return std::string("mailto:") + PW_SUPPORT_MAIL + tail;
}

// Shared by every way out of the rate popup. Touches behind stay blocked for another 0.3 s, so the
// tap that closed the popup does not land on the screen below.
void closeRatePopup() {
    twig::Scene* scene = Engine::getInstance().getRunningScene();
    if (!scene) {
        isReviewRunning = false;
        return;
    }
    scene->runAction(twig::Sequence::create(twig::Wait::create(0.3f),
                                            twig::Call::create([] { isReviewRunning = false; })));
    scene->removeChildByName(kRatePopupName, true);
}

// Every way out of the game (links, mail, sharing) waits here for a grown-up, so no caller can
// reach the host around the gate. With the gate off the call goes on at once, as it always did.
void behindGate(std::function<void()> go, std::function<void()> refused = {}) {
    ParentalGate::ask(std::move(go), std::move(refused));
}

void openLinkNow(CommanBridge* bridge, const std::string& link) {
    if (bridge->isInternetConnected())
        openURL(link);  // whether the device took it does not matter here
    else
        bridge->showNetworkErrorMessage();
}

// Mail first; a device without a mail app still has the store page.
void mailOrStorePage(CommanBridge* bridge, const std::string& mail) {
    if (!openURL(mail) && !openURL(PW_STORE_LINK)) return;
    closeRatePopup();
    bridge->SetIntUserDefault(store_keys::kReviewCancle, 1);
}

}  // namespace

// A refused share ends the share at once, as the host's report would.
void CommanBridge::openShareSheet(const char* path) {
    behindGate([file = std::string(path ? path : "")] { callVoid("sharePhoto", file.c_str()); },
               [this] { shareDone(); });
}
// Saving keeps the picture on the device; sharing straight away leaves the game like the sheet.
void CommanBridge::openSaveSheet(const char* path) { callVoid("SaveDirectPhoto", path ? path : ""); }
void CommanBridge::openSave_Direct_Sheet(const char* path) {
    behindGate([file = std::string(path ? path : "")] { callVoid("ShareDirectPhoto", file.c_str()); });
}
void CommanBridge::showLoadingBar() { callVoid("showLoadingBar"); }
void CommanBridge::showExitDialog() { callVoid("showExitPop"); }
void CommanBridge::showNetworkErrorMessage() { callVoid("showNetworkErrorMessage"); }
void CommanBridge::showSaveErrorMessage() { callVoid("showSaveErrorMessage"); }

bool CommanBridge::isInternetConnected() {
    HostBridge* h = hostBridge();
    // A host without the query counts as offline.
    return h && h->callStaticBool("isConnected", kBool).value_or(false);
}

void CommanBridge::openLink(const std::string& link) {
    behindGate([this, link] { openLinkNow(this, link); });
}

void CommanBridge::showMoreApps() { openLink(PW_PUBLISHER_LINK); }

void CommanBridge::shareDone() { isShareRunning = false; }

void CommanBridge::showReviewPopUp() {
    if (GetIntUserDefault(store_keys::kReviewCancle) != 0) return;
    if (!isInternetConnected()) return;
    twig::Scene* scene = Engine::getInstance().getRunningScene();
    if (!scene) return;
    twig::Node* popup = RatePopup::create();
    if (!popup) return;
    popup->setName(kRatePopupName);
    scene->addChild(popup, 5000);
}

void CommanBridge::giveRate() {
    behindGate([this] {
        if (!openURL(PW_STORE_LINK)) return;  // popup stays, nothing stored
        closeRatePopup();
        SetIntUserDefault(store_keys::kReviewCancle, 1);
    });
}

void CommanBridge::contactUs() {
    behindGate([this] {
        mailOrStorePage(this, mailLink("?cc=&subject=%s Review &body=Write us your valuable review"));
    });
}

void CommanBridge::openSupportMail() {
    behindGate([this] {
        mailOrStorePage(this,
                        mailLink("?cc=&subject=%s Support &body=Please write below your feedback / issue:"));
    });
}

void CommanBridge::Remove_ReviewPopUP() { closeRatePopup(); }

// Both go to the ad layer through the ad hook (tests put a recording hook in its place).
void CommanBridge::initAdKit() { adHook().initAdKit(); }
void CommanBridge::loadAdKit() { adHook().loadAdKit(); }
