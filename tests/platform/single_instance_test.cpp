/*
 * Tests how a second start of the program finds the running one and hands its text over. The
 * private folder below XDG_RUNTIME_DIR holds the sockets, InstanceLock decides who is first, and
 * SendHandOver delivers text to a HandOverServer and waits for its answer. As the sender blocks,
 * the receiving side runs on a thread of its own, started before the send.
 */
#include "platform/single_instance.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Every test has a user runtime folder of its own.
class SingleInstanceTest : public ::testing::Test {
protected:
    // The variable has to be set before any instance object exists, since the instance folder is
    // derived from it.
    void SetUp() override {
        runtime_ = dir_.path() + "/run";
        fs::create_directory(runtime_);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    // Waits for one sender and acts as the running instance: the text is
    // recorded, then answered unless told not to.
    std::future<std::string> ReceiveOne(HandOverServer& server, bool answer = true) {
        // The lambda keeps a reference to the server. The tests declare the future after the
        // server, so it is destroyed first and its destructor waits for this thread.
        return std::async(std::launch::async, [&server, answer] {
            // Accept is polled 500 times at 10 ms, about 5 seconds, so a sender that never comes
            // ends in "(nothing)" and not in a hang.
            for (int i = 0; i < 500; ++i) {
                if (auto connection = server.Accept()) {
                    std::string text = connection->Text();
                    if (answer) {
                        connection->Acknowledge();
                    } else {
                        // Holding the connection open for 700 ms outlasts the sender's 200 ms, so
                        // the sender meets its time limit and not a closed connection.
                        std::this_thread::sleep_for(700ms);
                    }
                    return text;
                }
                std::this_thread::sleep_for(10ms);
            }
            return std::string("(nothing)");
        });
    }

    test::TempDir dir_;
    std::string runtime_;
};

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    // lstat describes a symbolic link itself and not its target; the mask drops the file type and
    // keeps the permissions.
    return info.st_mode & 0777;
}

TEST_F(SingleInstanceTest, TheFolderIsPrivateAndAnOpenOneIsRefused) {
    const std::string folder = InstanceFolder();
    EXPECT_EQ(folder, runtime_ + "/zora-mail");
    EXPECT_EQ(ModeOf(folder), 0700u);
    ::chmod(folder.c_str(), 0770);
    EXPECT_THROW(InstanceFolder(), std::runtime_error);
    EXPECT_THROW(InstanceLock(), std::runtime_error);
    fs::remove(folder);
    // A link in the folder's place is refused even though it leads to an existing folder.
    fs::create_directory_symlink(dir_.path(), folder);
    EXPECT_THROW(InstanceFolder(), std::runtime_error);
}

TEST_F(SingleInstanceTest, OnlyOneHolderAtATime) {
    auto first = std::make_unique<InstanceLock>();
    EXPECT_TRUE(first->Held());
    EXPECT_FALSE(InstanceLock().Held());
    // Destroying the holder releases the lock, so the next one gets it.
    first.reset();
    EXPECT_TRUE(InstanceLock().Held());
}

TEST_F(SingleInstanceTest, TheTextArrivesWholeAndTheSenderWaitsForTheAnswer) {
    HandOverServer server;
    EXPECT_EQ(ModeOf(server.Path()), 0600u);
    EXPECT_TRUE(IsHandOverPath(server.Path()));
    std::string text = "/usr/bin/zora-mail|/home/u/a \xC3\xA4.eml|mailto:x@y|";
    text += std::string(200000, 'z'); // more than one read
    auto received = ReceiveOne(server);
    EXPECT_EQ(SendHandOver(server.Path(), text, 5s), HandOverResult::Done);
    EXPECT_EQ(received.get(), text);
}

TEST_F(SingleInstanceTest, NoAnswerInTimeIsAFailedHandOver) {
    HandOverServer server;
    auto received = ReceiveOne(server, false);
    EXPECT_EQ(SendHandOver(server.Path(), "prog|", 200ms), HandOverResult::NoAnswer);
    EXPECT_EQ(received.get(), "prog|");
}

TEST_F(SingleInstanceTest, OnlySocketsOfTheInstanceFolderAreSentTo) {
    std::string path;
    {
        // The inner scope ends the server while its path is kept for the checks below.
        HandOverServer server;
        path = server.Path();
    }
    EXPECT_FALSE(fs::exists(path)); // an ended instance leaves no socket
    EXPECT_EQ(SendHandOver(path, "prog|", 1s), HandOverResult::NoListener);
    // Refused are a path elsewhere, one that climbs out through "..", the folder without a file
    // name, and text that is no path.
    for (const std::string& other : {std::string("/tmp/elsewhere.sock"), InstanceFolder() + "/../x.sock",
                                     InstanceFolder() + "/", std::string("12345")}) {
        EXPECT_FALSE(IsHandOverPath(other)) << other;
        EXPECT_EQ(SendHandOver(other, "prog|", 1s), HandOverResult::NoListener) << other;
    }
}

// A killed instance leaves its socket file; nobody listens on it any more.
TEST_F(SingleInstanceTest, ASocketLeftByAnEndedInstanceHasNoListener) {
    const std::string path = InstanceFolder() + "/hand-over-1.sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind creates the socket file, and closing the descriptor does not remove it. As listen was
    // never called, a connection finds nobody.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(SendHandOver(path, "prog|", 1s), HandOverResult::NoListener);
}

} // namespace
} // namespace zora
