// The detector with its inference runtime missing or unusable: an empty result and one message
// on the log, never a crash; and back to finding faces once the runtime is there again.
#include "DetectorPictures.h"
#include "face/detector/DetectorRuntime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include <unistd.h>

using namespace detector_test;

namespace {

std::mutex g_logMutex;
std::vector<std::string> g_logged;

void keepMessage(const char* message) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logged.emplace_back(message ? message : "");
}

std::vector<std::string> logged() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_logged;
}

struct RuntimeCase {
    const char* name;
    std::string library;
};

void PrintTo(const RuntimeCase& c, std::ostream* os) { *os << c.name; }

class UnusableRuntime : public ::testing::TestWithParam<RuntimeCase> {
protected:
    void SetUp() override {
        g_logged.clear();
        detector::setLogFunction(&keepMessage);
        detector::setRuntimeLibrary(GetParam().library);
    }
    void TearDown() override {
        detector::setRuntimeLibrary("");
        detector::setLogFunction(nullptr);
    }
};

TEST_P(UnusableRuntime, GivesNoFacesAndSaysSoOnce) {
    const Picture hopper = loadPicture(graceHopperPath());
    ASSERT_FALSE(hopper.empty());
    for (int run = 0; run < 3; ++run) {
        const Detection d = detect(hopper);
        EXPECT_TRUE(d.ok) << "run " << run;
        EXPECT_TRUE(d.faces.empty()) << "run " << run;
    }
    const auto messages = logged();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(GetParam().library), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("faces are not detected"), std::string::npos) << messages[0];

    // The runtime beside the test program finds the face again.
    detector::setRuntimeLibrary("");
    EXPECT_EQ(detect(hopper).faces.size(), 1u);
    EXPECT_EQ(logged().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableRuntime,
    ::testing::Values(RuntimeCase{"Missing", "/nonexistent/folder/libonnxruntime.so"},
                      RuntimeCase{"NotALibrary", ORV_SOURCE_DIR "/bench/data/faces.csv"},
                      RuntimeCase{"Folder", ORV_SOURCE_DIR "/bench/data"}),
    [](const ::testing::TestParamInfo<RuntimeCase>& info) { return info.param.name; });

TEST(DetectorRuntime, DefaultRuntimeLiesBesideTheProgram) {
    const std::string path = detector::defaultRuntimeLibrary();
    const std::string expected =
        std::filesystem::canonical(ORV_BINARY_DIR "/tests/detector").string() + "/libonnxruntime.so";
    EXPECT_EQ(path, expected);
    EXPECT_TRUE(detector::sharedNetwork());
}

TEST(DetectorRuntime, AFailedLoadIsTriedAgainOnlyWhenAskedAndThenFindsTheRuntimePutInPlace) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("orv-runtime-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path copy = folder / "libonnxruntime.so";
    const Picture hopper = loadPicture(graceHopperPath());
    ASSERT_FALSE(hopper.empty());
    detector::setLogFunction(&keepMessage);
    detector::setRuntimeLibrary(copy.string());
    EXPECT_EQ(detector::networkState(), detector::NetworkState::NotTried);
    EXPECT_TRUE(detect(hopper).faces.empty());
    EXPECT_EQ(detector::networkState(), detector::NetworkState::Failed);
    // A runtime that cannot be loaded ahead of a detection fails the same way, said once.
    detector::retryFailedNetwork();
    const size_t said = logged().size();
    detector::prepareRuntime();
    detector::prepareRuntime();
    EXPECT_EQ(detector::networkState(), detector::NetworkState::Failed);
    EXPECT_EQ(logged().size(), said + 1);

    // Put in place later: nothing changes until a retry is asked for.
    fs::copy_file(detector::defaultRuntimeLibrary(), copy);
    EXPECT_TRUE(detect(hopper).faces.empty());
    detector::retryFailedNetwork();
    EXPECT_EQ(detector::networkState(), detector::NetworkState::NotTried);
    // Loading the runtime ahead of the first detection leaves the network to that detection.
    detector::prepareRuntime();
    EXPECT_EQ(detector::networkState(), detector::NetworkState::NotTried);
    EXPECT_EQ(detect(hopper).faces.size(), 1u);
    EXPECT_EQ(detector::networkState(), detector::NetworkState::Ready);
    detector::retryFailedNetwork();  // a working network stays
    EXPECT_EQ(detector::networkState(), detector::NetworkState::Ready);

    detector::setRuntimeLibrary("");
    detector::setLogFunction(nullptr);
    fs::remove_all(folder);
}

}  // namespace
