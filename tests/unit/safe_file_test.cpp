// Files the game writes: never through a link planted where the file should be, never half
// written, and a folder someone else may write into is not taken for the game's own.
#include "engine/base/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/files.h"

namespace fs = std::filesystem;
using pw_test::readFile;

namespace {

fs::path scratch(const std::string& name) { return pw_test::scratchDir("safefile", name); }

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the next line runs.
void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Names in a folder besides the ones given: a temporary file left behind shows here.
int otherNames(const fs::path& dir, std::initializer_list<const char*> known) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        bool isKnown = false;
        for (const char* k : known) isKnown = isKnown || e.path().filename() == k;
        n += !isKnown;
    }
    return n;
}

struct WriteCase {
    const char* name;
    std::function<void(const fs::path& dir)> plant;  // what is at dir/"file" before the write
    bool written;
};

class SafeWrite : public ::testing::TestWithParam<WriteCase> {};

// Each case plants something at file, then tries the write. The file other is both a bystander and
// the target of one link: changed text there would mean the link was followed.
TEST_P(SafeWrite, ReplacesOnlyAPlainFileAndNeverWritesThroughALink) {
    const WriteCase& c = GetParam();
    fs::path dir = scratch(c.name);
    put(dir / "other", "someone else's");
    c.plant(dir);
    std::string why;
    EXPECT_EQ(twig::writeFileReplacing((dir / "file").string(), "1136x640\n", &why), c.written) << why;
    EXPECT_EQ(readFile(dir / "other"), "someone else's");
    if (c.written) {
        EXPECT_EQ(readFile(dir / "file"), "1136x640\n");
        // symlink_status looks at the name itself; status would follow a link and could report a
        // regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "file")));
    } else {
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(fs::exists(dir / "elsewhere")) << "a dangling link's target is not made";
    }
    EXPECT_EQ(otherNames(dir, {"file", "other"}), 0) << "no temporary file stays";
}

// The old text of 19 bytes is longer than the 9 written, so writing over it without cutting would
// leave a tail and fail the comparison. The names serve as both test names and folder names, hence
// only letters and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SafeWrite,
    ::testing::Values(
        WriteCase{"nothing_there", [](const fs::path&) {}, true},
        WriteCase{"plain_file", [](const fs::path& d) { put(d / "file", "old and longer text"); }, true},
        WriteCase{"link_to_another_file",
                  [](const fs::path& d) { fs::create_symlink(d / "other", d / "file"); }, false},
        WriteCase{"dangling_link", [](const fs::path& d) { fs::create_symlink(d / "elsewhere", d / "file"); },
                  false},
        WriteCase{"folder", [](const fs::path& d) { fs::create_directory(d / "file"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A new file takes a free name or none: a link counts as taken even though it leads to a real
// file, and so does a name the same call filled a moment ago. The contents read after each refusal
// show that nothing was overwritten.
TEST(SafeFile, ANewFileNeverTakesANameInUse) {
    fs::path dir = scratch("new");
    put(dir / "other", "someone else's");
    fs::create_symlink(dir / "other", dir / "linked.png");
    EXPECT_EQ(twig::writeFileNew((dir / "linked.png").string(), "png"), twig::NewFile::Taken);
    EXPECT_EQ(readFile(dir / "other"), "someone else's");
    EXPECT_EQ(twig::writeFileNew((dir / "free.png").string(), "png"), twig::NewFile::Written);
    EXPECT_EQ(readFile(dir / "free.png"), "png");
    EXPECT_EQ(twig::writeFileNew((dir / "free.png").string(), "again"), twig::NewFile::Taken);
    EXPECT_EQ(readFile(dir / "free.png"), "png");
    EXPECT_EQ(otherNames(dir, {"other", "linked.png", "free.png"}), 0);
}

TEST(SafeFile, ReadsOnlyAPlainFileWithinItsBound) {
    fs::path dir = scratch("read");
    put(dir / "plain", "640x480\n");
    fs::create_symlink(dir / "plain", dir / "link");
    // Nobody writes to this pipe, so an ordinary blocking open for reading would wait for good;
    // the read below has to refuse it without blocking.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(twig::readFileNoLinks((dir / "plain").string(), 64), std::optional<std::string>("640x480\n"));
    EXPECT_EQ(twig::readFileNoLinks((dir / "link").string(), 64), std::nullopt);
    EXPECT_EQ(twig::readFileNoLinks((dir / "fifo").string(), 64), std::nullopt) << "and does not wait on it";
    // The text is 8 bytes, over the bound of 4: the answer is nothing at all, not the first 4
    // bytes.
    EXPECT_EQ(twig::readFileNoLinks((dir / "plain").string(), 4), std::nullopt);
    EXPECT_EQ(twig::readFileNoLinks((dir / "missing").string(), 64), std::nullopt);
    EXPECT_TRUE(twig::isPlainFileOrAbsent((dir / "plain").string()));
    // Absent counts as fine here, while the read above gives nullopt for the same path.
    EXPECT_TRUE(twig::isPlainFileOrAbsent((dir / "missing").string()));
    EXPECT_FALSE(twig::isPlainFileOrAbsent((dir / "link").string()));
    EXPECT_FALSE(twig::isPlainFileOrAbsent((dir / "fifo").string()));
}

struct FolderCase {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;  // the folder to ask for
    bool taken;
};

class PrivateFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PrivateFolder, IsTakenOnlyWhenOnlyThisUserMayWriteIntoIt) {
    fs::path dir = scratch(GetParam().name);
    fs::path folder = GetParam().make(dir);
    std::string why;
    EXPECT_EQ(twig::ensurePrivateFolder(folder.string(), &why), GetParam().taken) << why;
    if (GetParam().taken) {
        // make may return a folder that does not exist yet, so a true answer must also mean that
        // it exists afterwards.
        EXPECT_TRUE(fs::is_directory(folder));
    } else {
        EXPECT_FALSE(why.empty());
    }
}

// Write bits for group and others decide among the folders made here: 0755 passes, 0777 and 0770
// do not. The /usr case is expected to pass only when the tests run as uid 0, the owner then being
// this user.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateFolder,
    ::testing::Values(FolderCase{"missing_made_private",
                                 [](const fs::path& d) { return d / "a" / "b" / "pebblewick"; }, true},
                      FolderCase{"own_folder",
                                 [](const fs::path& d) {
                                     fs::create_directory(d / "mine");
                                     fs::permissions(d / "mine", fs::perms(0755));
                                     return d / "mine";
                                 },
                                 true},
                      FolderCase{"others_may_write",
                                 [](const fs::path& d) {
                                     fs::create_directory(d / "shared");
                                     // Set apart from the creation, because the umask takes bits
                                     // away from a new folder's mode: with 022 it would be 0755,
                                     // and the case would expect a refusal for the wrong folder.
                                     fs::permissions(d / "shared", fs::perms(0777));
                                     return d / "shared";
                                 },
                                 false},
                      FolderCase{"group_may_write",
                                 [](const fs::path& d) {
                                     fs::create_directory(d / "group");
                                     // 0770 shuts out others altogether, so the group's write bit
                                     // alone has to cause the refusal.
                                     fs::permissions(d / "group", fs::perms(0770));
                                     return d / "group";
                                 },
                                 false},
                      FolderCase{"root_owned_folder", [](const fs::path&) { return fs::path("/usr"); },
                                 getuid() == 0},
                      FolderCase{"a_plain_file",
                                 [](const fs::path& d) {
                                     put(d / "file", "x");
                                     return d / "file";
                                 },
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// Both missing levels, x and the folder in it, have to come out as 0700, access for the owner
// alone. A parent that others may write into would let them put another folder in its place.
TEST(SafeFile, AFolderMadeFreshIsPrivate) {
    fs::path folder = scratch("fresh") / "x" / "pebblewick";
    ASSERT_TRUE(twig::ensurePrivateFolder(folder.string()));
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(folder.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
