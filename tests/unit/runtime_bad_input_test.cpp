// Broken or missing files never stop the game: the node comes out empty and a line is logged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/base/files.h"
#include "engine/scene/engine.h"
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

TEST(RuntimeBadInput, MissingOrBrokenPicturesGiveEmptySpritesAndALogLine) {
    GameDriver g;
    g.step();  // the first scene runs from the first frame
    const std::string dir = g.dataDir() + "/broken/";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "garbage.png", std::ios::binary) << "not a picture at all";
    {
        // A real PNG header cut off after a few bytes.
        std::ofstream f(dir + "truncated.png", std::ios::binary);
        f << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    }
    struct Case {
        const char* what;
        std::string file;
    };
    for (const Case& c : {Case{"missing", "No_Such_Picture.png"}, Case{"garbage", dir + "garbage.png"},
                          Case{"truncated", dir + "truncated.png"}}) {
        SCOPED_TRACE(c.what);
        size_t before = g.logs().size();
        Sprite* s = Sprite::create(c.file);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getTexture(), nullptr);
        EXPECT_EQ(s->getContentSize(), Size(0, 0));
        EXPECT_GT(g.logs().size(), before) << "a line says which file";
        EXPECT_TRUE(g.logContains(c.file.substr(c.file.rfind('/') + 1)));
        // It sits in a running scene and draws nothing, frame after frame.
        g.scene()->addChild(s);
        EXPECT_TRUE(g.screenshot(g.dataDir() + "/frame.png"));
        g.step(3);
    }
}

TEST(RuntimeBadInput, LabelWithAMissingFontIsEmpty) {
    GameDriver g;
    g.step();
    Label* l = Label::createWithTTF("Hello", "No_Such_Font.ttf", 30);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    g.scene()->addChild(l);
    g.step(2);
}
