// The performance log and the pass timing on the headless context, driven by a fake clock and
// fake switches, writing into temporary folders.
#include "FifoWatchdog.h"
#include "GLTest.h"
#include "framework/PassTiming.h"
#include "framework/PerfLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Everything the log looks at, under the test's control.
struct World {
    double now = 100.0;
    bool variable = false;
    std::vector<std::string> folders;
    std::set<std::string> markers;  // folders holding "perf_on"
    std::set<std::string> existing;  // folders that exist (without the trailing separator)

    // The closures hold a pointer to this World and read its fields at each call. A test can
    // therefore change the clock or the markers after the log is built, but the World must stay in
    // place for as long as the log uses it.
    fx::PerfLogSources sources() {
        fx::PerfLogSources s;
        s.seconds = [this] { return now; };
        s.variableSet = [this] { return variable; };
        s.candidateFolders = [this] { return folders; };
        // The two sets are keyed differently. A marker folder keeps its trailing separator, so
        // "/t/second/" answers for "/t/second/perf_on", while the folder itself is found as
        // "/t/second". Mixing up the two forms makes the answer false.
        s.exists = [this](const std::string& path) {
            for (const std::string& f : markers)
                if (path == f + "perf_on") return true;
            return existing.count(path) > 0;
        };
        // A constant stamp lets the expected line contain the date literally.
        s.stamp = [] { return std::string("2026-12-13 18:00:00"); };
        return s;
    }
};

// Logs are locals of the test bodies, so they are destroyed before the world and the switch they
// point to.
class PerfLogTest : public orvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // The process id keeps test programs running at the same time out of each other's folders.
        // The removal that follows clears what an earlier process with the same id may have left
        // behind.
        root_ = fs::temp_directory_path() / ("orv-perf-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        for (const char* name : {"first", "second"}) fs::create_directories(root_ / name);
        // The separator at the end is part of the candidate's form: file names are appended to it
        // directly. No folder is entered in `existing` here, so a test that needs one to exist
        // adds it itself.
        world_.folders = {(root_ / "first").string() + "/", (root_ / "second").string() + "/"};
    }
    void TearDown() override {
        fs::remove_all(root_);
        GLTest::TearDown();
    }
    // Frames at a steady rate for `seconds` of fake time.
    void run(fx::PerfLog& log, double seconds, double fps = 60.0) {
        // Adding 0.5 before the cast rounds to the nearest frame, so a product that lands just
        // under a whole number does not lose one: 5.1 s at 60 fps is 306 frames, not 305.
        const int frames = static_cast<int>(seconds * fps + 0.5);
        for (int i = 0; i < frames; ++i) {
            log.frameStart();
            // A quarter of the frame passes between start and end and the rest after it. At 60 fps
            // that is 16.67 / 4 = 4.17 ms, the CPU figure the line test expects, while the whole
            // frame still advances the clock by 1/60 s.
            world_.now += 0.25 / fps;
            log.frameEnd(1920, 1080, 1.0);
            world_.now += 0.75 / fps;
        }
    }
    // A missing or unreadable file gives no lines, so a caller's check on the count fails instead
    // of an exception ending the test.
    static std::vector<std::string> lines(const fs::path& file) {
        std::vector<std::string> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    fs::path root_;
    World world_;
    fx::PerfLogSwitch switch_;
};

TEST_F(PerfLogTest, SwitchesAndTheFolderTheLinesGoTo) {
    struct Case {
        const char* what;
        bool variable;
        int markerIn;   // -1 none, else the candidate folder holding "perf_on"
        bool foldersExist;
        bool on;
        int folder;     // -1: the current directory
    } cases[] = {
        {"neither switch", false, -1, true, false, -1},
        {"marker in the second folder", false, 1, true, true, 1},
        {"marker wins over the variable", true, 1, true, true, 1},
        {"variable: the first folder", true, -1, true, true, 0},
        {"variable, no folder exists: current directory", true, -1, false, true, -1},
    };
    for (const Case& c : cases) {
        // Each case works on a copy, so markers and existing folders do not carry over to the next
        // one. The closures taken below point at this copy, not at the fixture's world.
        World world = world_;
        world.variable = c.variable;
        if (c.markerIn >= 0) world.markers.insert(world.folders[c.markerIn]);
        // The last character, the separator, is cut off because `existing` holds folders without
        // it.
        if (c.foldersExist)
            for (const auto& f : world.folders) world.existing.insert(f.substr(0, f.size() - 1));
        fx::PerfLogSwitch shared;
        fx::PerfLog log(world.sources(), &shared);
        // One frame is enough for the log to look at its switches and, when on, to create its
        // queries.
        log.frameStart();
        log.frameEnd(64, 36, 1.0);
        EXPECT_EQ(log.on(), c.on) << c.what;
        EXPECT_EQ(log.queriesCreated(), c.on) << c.what;
        // An empty folder string stands for the current directory and is also what a log that is
        // off reports.
        EXPECT_EQ(log.folder(), c.folder < 0 ? std::string() : world.folders[c.folder]) << c.what;
        log.release();
        EXPECT_FALSE(log.queriesCreated()) << c.what;
    }
}

TEST_F(PerfLogTest, NeitherSwitchTouchesNoFileAndMakesNoQuery) {
    fx::PerfLog log(world_.sources(), &switch_);
    // Twelve seconds would be enough for two lines if the log were on, so the empty folders show
    // that nothing was due or opened.
    run(log, 12.0);
    EXPECT_FALSE(log.queriesCreated());
    for (const char* name : {"first", "second"}) EXPECT_TRUE(fs::is_empty(root_ / name)) << name;
}

TEST_F(PerfLogTest, SixtyFramesASecondGiveALineOfAboutThreeHundredFramesEveryFiveSeconds) {
    world_.markers.insert(world_.folders[1]);
    fx::PerfLog log(world_.sources(), &switch_);
    // The two short runs put the five-second mark between them: 294 frames end before it, and the
    // 12 frames of the next run cross it.
    run(log, 4.9);
    const fs::path file = root_ / "second" / "perf.log";
    EXPECT_FALSE(fs::exists(file)) << "a line before 5 s";
    run(log, 0.2);
    ASSERT_EQ(lines(file).size(), 1u);
    run(log, 5.0);
    const std::vector<std::string> written = lines(file);
    ASSERT_EQ(written.size(), 2u);
    // Date, name, size, scale, rate, GPU and CPU figures in their columns.
    const std::regex line(
        R"(2026-12-13 18:00:00  .{16}   1920x1080  scale 100%   (\d\d\.\d) fps  gpu +(-1\.00|\d+\.\d\d) ms \(max +\d+\.\d\d\)  cpu  4\.17 ms \(max  4\.17\))");
    // The first span counts the frame that switched the log on as well.
    const char* rates[] = {"60.1", "60.0"};
    // The expected rates fit a first span that runs from the first frame's start to the 301st
    // frame's end: 301 frames in 5.004 s is 60.1. The next span runs from end to end, 300 frames
    // in 5 s, which is 60.0.
    for (size_t i = 0; i < written.size(); ++i) {
        std::smatch m;
        // The GPU figures come from the real context, so just their form is checked, with -1.00
        // for a span without a result. The CPU figures come from the fake clock and must match
        // exactly.
        ASSERT_TRUE(std::regex_match(written[i], m, line)) << written[i];
        EXPECT_EQ(m[1].str(), rates[i]) << written[i];
    }
    EXPECT_FALSE(fs::exists(root_ / "first" / "perf.log"));
    log.release();
}

TEST_F(PerfLogTest, TheVariableWithoutAFolderWritesToTheCurrentDirectory) {
    world_.variable = true;
    // With no candidates left, the variable has no folder to choose and the log falls back to a
    // relative path.
    world_.folders.clear();
    const fs::path before = fs::current_path();
    // The current directory belongs to the whole process. It is put back before the checks, so
    // that later tests are not affected and TearDown does not remove the folder the process stands
    // in.
    fs::current_path(root_ / "first");
    fx::PerfLog log(world_.sources(), &switch_);
    run(log, 5.1);
    fs::current_path(before);
    EXPECT_EQ(lines(root_ / "first" / "perf.log").size(), 1u);
    log.release();
}

TEST_F(PerfLogTest, RemovingTheMarkerSwitchesTheLogOffWithinThreeSeconds) {
    world_.markers.insert(world_.folders[0]);
    fx::PerfLog log(world_.sources(), &switch_);
    run(log, 1.0);
    EXPECT_TRUE(log.on());
    world_.markers.clear();
    // Together the runs last 4.1 s, less than the five a line needs, so the log goes off without
    // having written a file.
    run(log, 3.1);
    EXPECT_FALSE(log.on());
    EXPECT_FALSE(fs::exists(root_ / "first" / "perf.log"));
    log.release();
}

TEST_F(PerfLogTest, ALogFileThatIsNotARegularFileLosesItsLinesWithoutBlocking) {
    // A FIFO with no reader would block an ordinary open for appending for ever; a folder cannot
    // take lines either. Once a regular file replaces it, lines arrive again.
    world_.variable = true;
    // Marking the folders as existing makes the variable choose the first one. Otherwise the log
    // would write to the current directory and never meet the obstacle made below.
    for (const auto& f : world_.folders) world_.existing.insert(f.substr(0, f.size() - 1));
    const fs::path file = root_ / "first" / "perf.log";
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, and the void return is
        // what lets ASSERT_EQ be used inside them.
        void (*make)(const fs::path&);
    } cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directories(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(file);
        fx::PerfLog log(world_.sources(), &switch_);
        {
            // The watchdog lives in its own block, so it is gone before the path it watches is
            // removed and used again.
            orvtest::FifoWatchdog watchdog(file.string());
            // 5.1 s makes one line due, and with it one attempt to open the obstacle.
            run(log, 5.1);
            EXPECT_FALSE(watchdog.finish()) << "a frame blocked on opening the log";
        }
        // A line that could not be written does not switch the log off.
        EXPECT_TRUE(log.on());
        fs::remove_all(file);
        // The second span makes one more line due. Finding exactly one shows that the lost line is
        // dropped, not kept back and written later.
        run(log, 5.1);
        EXPECT_EQ(lines(file).size(), 1u) << "lines again into a regular file";
        log.release();
        // The path must be free for the next case, as mkfifo and create_directories both fail on a
        // regular file.
        fs::remove_all(file);
    }
}

TEST(PerfLogLine, HasTheFixedFormat) {
    struct Case {
        int frames, gpuCount;
        double span, gpuSum, gpuMax, cpuSum, cpuMax, scale;
        const char* expected;
    } cases[] = {
        {300, 4, 5.0, 10.0, 3.5, 150.0, 0.9, 1.0,
         "2026-01-02 03:04:05  Orv Sablorne       1920x1080  scale 100%   60.0 fps  gpu   2.50 ms (max   3.50)  cpu  0.50 ms (max  0.90)\n"},
        {0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.5,
         "2026-01-02 03:04:05  Orv Sablorne       1920x1080  scale  50%    0.0 fps  gpu  -1.00 ms (max   0.00)  cpu  0.00 ms (max  0.00)\n"},
    };
    // The first case gives 300 / 5.0 = 60.0 fps, 10.0 / 4 = 2.50 ms GPU and 150.0 / 300 = 0.50 ms
    // CPU, with the maxima printed as given. In the second the zero span and counts must not be
    // divided by: rate and CPU become 0 and the GPU mean becomes -1.00, for no figure. The name is
    // padded to 16 columns.
    for (const Case& c : cases)
        EXPECT_EQ(fx::PerfLog::formatLine("2026-01-02 03:04:05", "Orv Sablorne", 1920, 1080, c.scale, c.frames, c.span,
                                          c.gpuCount, c.gpuSum, c.gpuMax, c.cpuSum, c.cpuMax),
                  c.expected);
}

class PassTimingTest : public orvtest::GLTest {};

TEST_F(PassTimingTest, PrintsAllEightStagesEveryThirtyFramesAndDeletesItsQueries) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    fx::PassTiming timing(fx::stageLine(), true, out);
    // The stream is used for writing and reading in turn, so it is flushed and repositioned before
    // the read. Reading to the end leaves the position there, and what the timing prints next is
    // appended.
    auto textOf = [](std::FILE* file) {
        std::fflush(file);
        std::rewind(file);
        std::string all;
        char buffer[1024];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) all.append(buffer, n);
        return all;
    };
    auto text = [&] { return textOf(out); };
    // The first line averages the first 30 frames' own figures.
    std::vector<double> sums(fx::kStageCount, 0.0);
    for (int frame = 1; frame <= 60; ++frame) {
        for (int k = 0; k < fx::kStageCount; ++k) {
            timing.mark(static_cast<fx::Stage>(k));
            // Something to time in one stage, so that the figures are not all zero.
            if (k == static_cast<int>(fx::Stage::Main)) {
                // The wait follows the mark for Main, so its time falls to that stage.
                glFinish();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        timing.end();
        for (int k = 0; k < fx::kStageCount; ++k) {
            const double ms = timing.lastFrameMs(static_cast<fx::Stage>(k));
            EXPECT_GE(ms, 0.0);
            // These sums cover the frames of the first printed line, 1 to 30. Later frames belong
            // to the second line and would shift the averages.
            if (frame <= 30) sums[k] += ms;
        }
        if (frame == 29) {
            EXPECT_EQ(text(), "") << "a line before the 30th frame";
        }
    }
    std::FILE* expected = std::tmpfile();
    ASSERT_NE(expected, nullptr);
    // The expected text comes from the same print function, so this comparison tests the averaged
    // figures alone. The pattern below tests the format.
    fx::PassTiming::print(expected, fx::stageLine(), sums, 30);
    const std::string first = textOf(expected);
    std::fclose(expected);
    EXPECT_EQ(text().substr(0, first.size()), first);
    const std::regex line(
        R"(passes ms: stab \d+\.\d{3} fields \d+\.\d{3} hist \d+\.\d{3} pre \d+\.\d{3} state \d+\.\d{3} main \d+\.\d{3} blit \d+\.\d{3} debris \d+\.\d{3}\n)");
    const std::string all = text();
    std::istringstream printed(all);
    int count = 0;
    for (std::string l; std::getline(printed, l);) {
        // getline removes the newline that the pattern asks for, so it is added again.
        EXPECT_TRUE(std::regex_match(l + "\n", line)) << l;
        ++count;
    }
    // Sixty frames at one line per thirty make two lines.
    EXPECT_EQ(count, 2);
    // A stage not marked in a frame has no figure for it.
    timing.mark(fx::Stage::Main);
    timing.end();
    // The frame before had marked these stages, so a zero shows that old figures are not carried
    // over.
    EXPECT_EQ(timing.lastFrameMs(fx::Stage::Stab), 0.0);
    EXPECT_EQ(timing.lastFrameMs(fx::Stage::Blit), 0.0);
    ASSERT_TRUE(timing.queriesCreated());
    timing.release();
    EXPECT_FALSE(timing.queriesCreated());
    std::fclose(out);
}

TEST_F(PassTimingTest, AHostsOwnElapsedTimeQueryAroundEachFrameSurvives) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    fx::PassTiming timing(fx::stageLine(), true, out);
    GLuint host = 0;
    glGenQueries(1, &host);
    for (int frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE(frame);
        // OpenGL allows one active query per target, so a second GL_TIME_ELAPSED query begun
        // inside this one would raise GL_INVALID_OPERATION. The marks have to measure by other
        // means and leave the host's query running.
        glBeginQuery(GL_TIME_ELAPSED, host);
        for (int k = 0; k < fx::kStageCount; ++k) timing.mark(static_cast<fx::Stage>(k));
        timing.end();
        GLint active = 0;
        glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &active);
        EXPECT_EQ(static_cast<GLuint>(active), host) << "the host's query still runs";
        glEndQuery(GL_TIME_ELAPSED);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GLuint64 ns = 0;
        // Asking for the result waits until the GPU has finished, so the query object is free to
        // be begun again in the next frame.
        glGetQueryObjectui64v(host, GL_QUERY_RESULT, &ns);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    std::fflush(out);
    // Thirty frames are just enough for one line. A position past zero shows that timing went on
    // as usual inside the host's query.
    EXPECT_GT(std::ftell(out), 0) << "the line was printed";
    glDeleteQueries(1, &host);
    timing.release();
    std::fclose(out);
}

TEST_F(PassTimingTest, OffMakesNoQuery) {
    fx::PassTiming timing(fx::stageLine(), false, stderr);
    for (int k = 0; k < fx::kStageCount; ++k) timing.mark(static_cast<fx::Stage>(k));
    timing.end();
    EXPECT_FALSE(timing.queriesCreated());
}

}  // namespace
