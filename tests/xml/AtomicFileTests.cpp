/*
 * Checks hv::WriteFileAtomically against a real file system: what it writes through links, pipes
 * and devices, which mode the file ends up with, what it refuses and which temporaries it clears
 * away. Each test works in a folder of its own, made by SetUp and removed by TearDown. Put
 * prepares files, Get reads them back, Mode reads their permissions, and Names lists the folder so
 * that a leftover temporary shows up as an extra name. Two tests fork child processes, because
 * stale temporaries and killed saves need processes that have really ended.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Errors.h"
#include "xml/XmlText.h"

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests apart, even when they run in parallel. The
        // folder is cleared first, as an ended run with the same id may have left one.
        Dir = fs::temp_directory_path() /
              ("holvastrin-save-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string Path(const std::string& name) const { return (Dir / name).string(); }
    void Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const { return ::hv::ReadWholeFile(Path(name)); }
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir))
            names.insert(entry.path().filename().string());
        return names;
    }
    static mode_t Mode(const std::string& path)
    {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        // Drops the file type and keeps the permission bits along with setuid, setgid and sticky.
        return st.st_mode & 07777;
    }

    fs::path Dir;
};

}  // namespace

TEST_F(AtomicFileTest, LinksAreFollowedAndTheirTargetReplaced)
{
    struct TCase {
        const char* What;
        std::vector<std::pair<std::string, std::string>> Links;   // name -> what it points to
        const char* Saved;                                         // the name saved to
        const char* Written;                                       // the file that gets the bytes
    };
    const TCase cases[] = {
        {"one link", {{"link", "target"}}, "link", "target"},
        {"a chain, relative and absolute", {{"first", "second"}, {"second", "sub/target"}}, "first", "sub/target"},
        {"a link into a folder of its own", {{"sub/link", "../target"}}, "sub/link", "target"},
        {"a dangling link", {{"link", "missing"}}, "link", "missing"},
    };
    // The folder is rebuilt for each case, since the links and the written bytes of the last one
    // would spoil the next.
    for (const TCase& c : cases) {
        fs::remove_all(Dir);
        fs::create_directories(Dir / "sub");
        Put("target", "old");
        Put("sub/target", "old");
        // Only the link to sub/target is made absolute. The others stay relative and count from
        // the link's own folder, so ../target in sub/link means the target file in Dir.
        for (const auto& [name, to] : c.Links)
            fs::create_symlink(to == "sub/target" ? Path(to) : to, Dir / name);
        ::hv::WriteFileAtomically(Path(c.Saved), "new");
        EXPECT_EQ(Get(c.Written), "new") << c.What;
        for (const auto& [name, to] : c.Links)
            EXPECT_TRUE(fs::is_symlink(Dir / name)) << c.What << ": " << name << " is no longer a link";
    }
}

TEST_F(AtomicFileTest, ALinkLoopIsRefused)
{
    // The links point at each other, so following them never reaches a file.
    fs::create_symlink("b", Dir / "a");
    fs::create_symlink("a", Dir / "b");
    EXPECT_THROW(::hv::WriteFileAtomically(Path("a"), "x"), ESaveError);
    EXPECT_TRUE(fs::is_symlink(Dir / "a"));
}

TEST_F(AtomicFileTest, DevicesAndPipesAreWrittenInPlace)
{
    ::hv::WriteFileAtomically("/dev/null", "discarded");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    const std::string bytes(200000, 'p');   // more than a pipe holds at once
    std::string received;
    // The reader needs its own thread: opening a pipe for writing waits for a reader, and a full
    // pipe blocks the writer until someone drains it.
    std::thread reader([&] { received = ::hv::ReadWholeFile(Path("pipe")); });
    ::hv::WriteFileAtomically(Path("pipe"), bytes);
    reader.join();
    EXPECT_EQ(received, bytes);
    EXPECT_TRUE(fs::is_fifo(Dir / "pipe"));
    // No temporary may be left beside the pipe, and the pipe itself must not have been replaced by
    // a plain file.
    EXPECT_EQ(Names(), std::set<std::string>{"pipe"});
}

TEST_F(AtomicFileTest, TheReplacedFileKeepsItsModeAndANewOneFollowsTheUmask)
{
    for (const mode_t mode : {0600, 0640, 0755, 0664, 0200}) {
        Put("f", "old");
        ASSERT_EQ(::chmod(Path("f").c_str(), mode), 0);
        ::hv::WriteFileAtomically(Path("f"), "new");
        EXPECT_EQ(Mode(Path("f")), mode) << std::oct << mode;
        // Mode 0200 gives no read permission, so the file is opened up before Get reads it.
        ASSERT_EQ(::chmod(Path("f").c_str(), 0600), 0);
        EXPECT_EQ(Get("f"), "new");
    }
    // A new file starts from 0666, and the mask 0027 takes away group write and all rights of
    // others, which leaves 0640. The mask belongs to the whole process, so it is put back straight
    // after the save.
    const mode_t mask = ::umask(0027);
    ::hv::WriteFileAtomically(Path("fresh"), "x");
    ::umask(mask);
    EXPECT_EQ(Mode(Path("fresh")), 0640u);
}

TEST_F(AtomicFileTest, AFileNobodyMayWriteIsNotReplaced)
{
    // Refused even when the tests run as the superuser, whom the system would let through.
    for (const mode_t mode : {0444, 0400, 0555}) {
        Put("locked", "old");
        ASSERT_EQ(::chmod(Path("locked").c_str(), mode), 0);
        try {
            ::hv::WriteFileAtomically(Path("locked"), "new");
            ADD_FAILURE() << std::oct << mode << ": replaced";
        } catch (const ESaveError& e) {
            // The message must carry both the system's text for a denied permission and the path,
            // so the user can see which file was refused.
            EXPECT_NE(std::string(e.what()).find(std::strerror(EACCES)), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(Path("locked")), std::string::npos) << e.what();
        }
        EXPECT_EQ(Get("locked"), "old");
        EXPECT_EQ(Mode(Path("locked")), mode);
        ASSERT_EQ(::chmod(Path("locked").c_str(), 0600), 0);
    }
    // The refused saves must not leave temporaries behind either.
    EXPECT_EQ(Names(), std::set<std::string>{"locked"});
    fs::create_directories(Dir / "folder");
    EXPECT_THROW(::hv::WriteFileAtomically(Path("folder"), "x"), ESaveError);
    EXPECT_THROW(::hv::WriteFileAtomically(Path("no/such/folder/f"), "x"), ESaveError);
}

TEST_F(AtomicFileTest, StaleTemporariesOfEndedSavesAreRemovedAndOthersLeft)
{
    // A child that ends at once and is waited for gives a process id that no longer belongs to a
    // running process. It leaves through _exit so that it does not run the test program's own exit
    // work.
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const std::string deadTemp = "game.hvx.tmp-" + std::to_string(dead) + "-3";
    // The parent process is still running, so a temporary with its id may belong to a save in
    // progress and must stay.
    const std::string livingTemp = "game.hvx.tmp-" + std::to_string(::getppid()) + "-0";
    // The first name has no process id after the mark, and the second belongs to another target
    // file, so a save of game.hvx may touch neither.
    const std::set<std::string> others = {"game.hvx.tmp-notes", "other.hvx.tmp-" + std::to_string(dead) + "-0",
                                          livingTemp};
    Put(deadTemp, "half");
    for (const auto& name : others)
        Put(name, "keep");
    ::hv::WriteFileAtomically(Path("game.hvx"), "saved");
    std::set<std::string> expected = others;
    expected.insert("game.hvx");
    EXPECT_EQ(Names(), expected);
}

TEST_F(AtomicFileTest, KilledSavesLeaveTheOldOrTheNewFileWholeAndNoLitter)
{
    // Two contents of 1 MiB, each of a single letter, so a short or mixed file equals neither of
    // them.
    const std::string a(1 << 20, 'a');
    const std::string b(1 << 20, 'b');
    ::hv::WriteFileAtomically(Path("game.hvx"), a);
    // The fixed seed gives the same row of delays in each run, from 500 to 20499 microseconds, so
    // the kills fall at different points of a save.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            // The child saves without end and never returns into the test; the kill below ends it.
            for (int i = 0;; ++i)
                ::hv::WriteFileAtomically(Path("game.hvx"), i % 2 ? a : b);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 20000));
        ::kill(saver, SIGKILL);
        // Until it is waited for, a killed child stays as a zombie and its process id still
        // exists, so its temporaries could pass for those of a living save.
        ASSERT_EQ(::waitpid(saver, nullptr, 0), saver);
        const std::string now = Get("game.hvx");
        EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
    ::hv::WriteFileAtomically(Path("game.hvx"), "last");
    // The last save has to clear what the killed ones left.
    EXPECT_EQ(Names(), std::set<std::string>{"game.hvx"});
    EXPECT_EQ(Get("game.hvx"), "last");
}
