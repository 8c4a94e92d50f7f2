// The popups of every level (the hint at the start, the level-complete popup with its four
// buttons) and the picture of the finished field that the host offers for sharing.
#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/layout.h"
#include "app/base/scene_flow.h"
#include "app/base/store_keys.h"
#include "effects/helper_class.h"
#include "engine/action/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "levels/level_base.h"
#include "levels/level_parts.h"

using namespace twig;
using namespace level_parts;

// Gives the feedback only; callers hold off further touches themselves with setToucheOff.
void Level_Base::pressButton(Node* button) {
    Helper_Layer->Tap_sound();
    Helper_Layer->Scale_in_out_once(button);
}

void Level_Base::leaveAfterButton(std::function<Scene*()> make) {
    stopAllActions();
    runAction(Sequence::create(Wait::create(kButtonDelay), Call::create([make = std::move(make)] {
                                   if (Scene* next = make())
                                       Engine::getInstance().replaceSceneWithFade(next, kButtonFade);
                               })));
}

// While a popup is open only its buttons answer; true when one is open.
bool Level_Base::touchPopups(Vec2 G) {
    if (getChildByTag(kCompleteTag)) {
        Vec2 C = Complete_Layer->worldToLocal(G);
        for (int k = 0; k < 4; ++k)
            if (Complete_Btn[k] && Complete_Btn[k]->getBoundingBox().containsPoint(C)) {
                completeButtonPressed(k + 1);
                break;
            }
        return true;
    }
    if (getChildByTag(kHintTag)) {
        if (Hint_Close->getBoundingBox().containsPoint(Hint_Layer->worldToLocal(G))) closeHint();
        return true;
    }
    return false;
}

// --- Hint popup ---------------------------------------------------------------------------------

void Level_Base::Create_Hint() {
    stopAllActions();
    runAction(Sequence::create(Wait::create(kPromptDelay), Call::create([this] {
                                   Start_Vocal_Id = say(formatted("Start_Vocal_%d.mp3", Which_Phase));
                               })));

    Hint_Layer = Layer::create();
    addChild(Hint_Layer, kHintZ, kHintTag);
    Hint_Layer->setPosition(layout::gameLayerOffset());
    Vec2 centre = layout::designPoint(568, 320);
    addSprite(Hint_Layer, "Black_Bg.png", centre);
    addSprite(Hint_Layer, "Common_Hint_Popup.png", centre);
    addSprite(Hint_Layer, formatted("Common_Hint_%d.png", Which_Phase), centre);
    Hint_Close = addSprite(Hint_Layer, "Setting_Close.png", layout::designPoint(739, 441));
}

std::vector<std::string> Level_Base::picturesAtStart(const LevelContent& content, int n) {
    std::vector<std::string> files = content.pictures();
    // The effects layer's hint hand, the settings button of init, then Create_Hint's pictures.
    for (const std::string& f : helper_class::hintPictures()) files.push_back(f);
    files.insert(files.end(), {"Setting_2.png", "Black_Bg.png", "Common_Hint_Popup.png",
                               formatted("Common_Hint_%d.png", n), "Setting_Close.png"});
    return files;
}

std::vector<std::string> Level_Base::completePictures() {
    std::vector<std::string> files = {"Level_Complated_Popup.png"};
    for (int k = 1; k <= 4; ++k) files.push_back(formatted("Level_Complated_Btn_%d.png", k));
    return files;
}

void Level_Base::closeHint() {
    askForBursts();
    pressButton(Hint_Close);
    setToucheOff(kHintCloseDelay);
    // The prompt speaks on to its end: a child who closed the hint at once still hears what to do.
    Hint_Layer->stopAllActions();
    Hint_Layer->runAction(Sequence::create(Wait::create(kHintCloseDelay), RemoveSelf::create()));
    Idle_Hint_On = true;
    scheduleOnce([this](float) { showIdleHint(); }, kHintCloseDelay + kIdleHint, "idle_hint");
}

// --- Level-complete popup -----------------------------------------------------------------------

void Level_Base::Create_Level_Complated() {
    unschedule(kPopupAheadKey);
    Setting_Btn->setPosition(parkPosition());

    Complete_Layer = Layer::create();
    addChild(Complete_Layer, kCompleteZ, kCompleteTag);
    Complete_Layer->setPosition(layout::gameLayerOffset());
    Vec2 centre = layout::designPoint(568, 320);
    addSprite(Complete_Layer, "Black_Bg.png", centre);
    const std::vector<std::string> files = completePictures();
    addSprite(Complete_Layer, files[0], centre);
    const float xs[4] = {378, 508, 639, 760};
    for (int k = 0; k < 4; ++k)
        Complete_Btn[k] = addSprite(Complete_Layer, files[size_t(k) + 1], layout::designPoint(xs[k], 243));
}

void Level_Base::completeButtonPressed(int k) {
    pressButton(Complete_Btn[k - 1]);
    setToucheOff(kButtonDelay);
    switch (k) {
        case 1:
            leaveAfterButton(scene_flow::homeFromLevel);
            break;
        case 2:
            leaveAfterButton(scene_flow::backFromLevel);
            break;
        case 3:
            onReplay();
            leaveAfterButton([this] { return replayScene(); });
            break;
        // The share sheet leads to other apps: the bridge asks a grown-up before it opens.
        default:
            sharePicture();
            break;
    }
}

// --- Picture sharing ----------------------------------------------------------------------------

void Level_Base::sharePicture() {
    // The picture shows the finished field only: no popup, no confetti.
    Complete_Layer->setVisible(false);
    if (Helper_Layer->parti_full) Helper_Layer->parti_full->setVisible(false);
    CommanBridge::getInstance()->showLoadingBar();
    // The banner squeeze would show in the picture.
    if (Scene* running = Engine::getInstance().getRunningScene()) running->setScaleY(1.0f);
    // The level stays alive until the capture has called back (or was dropped).
    Engine::getInstance().captureScreen(
        "Saved_Image.png", [this, keep = RefPtr<Level_Base>(this)](bool ok, const std::string& file) {
            afterCaptured(ok, file);
        });
    isShareRunning = true;
}

void Level_Base::afterCaptured(bool succeeded, const std::string& file) {
    if (succeeded) {
        CommanBridge::getInstance()->openShareSheet(file.c_str());
        float ratio = CommanBridge::getInstance()->GetFloatUserDefault(store_keys::kAdScaleRatio);
        if (ratio < 1)
            if (Scene* running = Engine::getInstance().getRunningScene()) running->setScaleY(ratio);
    }
    Complete_Layer->setVisible(true);
    if (Helper_Layer->parti_full) Helper_Layer->parti_full->setVisible(true);
}
