// A headless run that keeps unlocking levels, for kill trials: it launches the game on a fresh
// data folder ($TMPDIR/pebblewick-test-<pid>/0), then opens level after level through the store as
// finishing a level does, printing "unlocked N" once each write has returned, with half a second
// of play between them, and relaunches over and over when all are open. It runs until killed.
#include <unistd.h>

#include <string>

#include "app/base/comman_bridge.h"
#include "tests/support/game_driver.h"

namespace {
void say(const std::string& line) {
    std::string l = line + "\n";
    (void)!write(1, l.data(), l.size());
}
}  // namespace

int main() {
    pw_test::GameDriver game;  // the first launch, on a fresh data folder
    say("ready");
    for (;;) {
        int next = 0;
        for (int n = 2; n <= 12 && !next; ++n)
            if (game.storeInt("Is_Level_Open_" + std::to_string(n)) != 1) next = n;
        if (!next) {
            game.relaunch();
            continue;
        }
        CommanBridge::getInstance()->SetIntUserDefault("Is_Level_Open_" + std::to_string(next), 1);
        say("unlocked " + std::to_string(next));
        game.advance(0.5);
    }
}
