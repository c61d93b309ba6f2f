/*
 * Gathers CPU and GPU times per frame and appends their means and peaks to a log file. frameStart
 * consults the switch, collects finished GPU samples and stamps the start; frameEnd stamps the
 * end, adds the CPU time and writes a line when one is due. The on/off answer and folder are
 * shared by the instances through PerfLogSwitch, while figures and queries belong to each
 * instance. Both calls must come in pairs on the same context.
 */
#include "framework/PerfLog.h"

#include "ffgl/PluginRegistry.h"
#include "framework/UserFolders.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace fx {

namespace {

constexpr double kCheckInterval = 3.0;
constexpr double kLineInterval = 5.0;

// The name field of the plugin identity: at most 16 characters, up to the first zero.
std::string pluginName() {
    const std::string& name = ffgl::registeredPlugin().name;
    // Without a zero, find gives npos and the minimum is 16; substr stops by itself at the end of
    // a shorter name.
    return name.substr(0, std::min(name.find('\0'), std::size_t{16}));
}

}  // namespace

PerfLogSources systemPerfLogSources() {
    PerfLogSources s;
    s.seconds = [] { return static_cast<double>(platform::monotonicNanoseconds()) * 1e-9; };
    s.variableSet = [] { return platform::environment("FX_PERF").has_value(); };
    s.candidateFolders = [] { return userFolders(); };
    s.exists = [](const std::string& path) { return platform::fileStatus(path).has_value(); };
    s.stamp = [] {
        std::tm local{};
        char text[32] = "";
        // If the local time cannot be had, the text stays empty and the line is written without a
        // stamp.
        if (platform::localTime(std::time(nullptr), local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        return std::string(text);
    };
    return s;
}

PerfLogSwitch& processPerfLogSwitch() {
    static PerfLogSwitch shared;
    return shared;
}

PerfLog::PerfLog(PerfLogSources sources, PerfLogSwitch* shared) : sources_(std::move(sources)), shared_(shared) {}

void PerfLog::checkSwitch(double now) {
    // Each instance has its own due time, so between checks a frame costs one comparison. The
    // first instance to arrive after the shared time runs out searches the folders; the others
    // copy its answer.
    nextCheck_ = now + kCheckInterval;
    PerfLogSwitch& s = *shared_;
    // Due, or due so far ahead that the clock must have jumped.
    if (now >= s.nextCheck || s.nextCheck - now > 10.0) {
        s.nextCheck = now + kCheckInterval;
        s.on = false;
        s.folder.clear();
        const std::vector<std::string> folders = sources_.candidateFolders();
        for (const std::string& folder : folders) {
            if (sources_.exists(folder + "perf_on")) {
                s.on = true;
                s.folder = folder;
                break;
            }
        }
        // A "perf_on" file wins over the variable, because it also decides the folder.
        if (!s.on && sources_.variableSet()) {
            // The first candidate folder that exists; else the current directory. (A folder that
            // does not exist would lose every line.)
            s.on = true;
            for (const std::string& folder : folders) {
                // The trailing separator is cut off to test the folder itself. An empty name is
                // passed over first, since its size minus one would wrap.
                if (!folder.empty() && sources_.exists(folder.substr(0, folder.size() - 1))) {
                    s.folder = folder;
                    break;
                }
            }
        }
    }
    folder_ = s.folder;
    if (!s.on) {
        on_ = false;
        return;
    }
    // Only the change from off to on restarts the figures; doing so at every check, 3 seconds
    // apart, would keep pushing the 5-second line away.
    if (!on_) {
        resetFigures(now);
        on_ = true;
    }
}

void PerfLog::resetFigures(double now) {
    cpuSum_ = cpuMax_ = gpuSum_ = gpuMax_ = 0.0;
    cpuCount_ = gpuCount_ = 0;
    nextLine_ = now + kLineInterval;
    lastLine_ = now;
}

void PerfLog::frameStart() {
    const double now = sources_.seconds();
    if (now >= nextCheck_) checkSwitch(now);
    if (!on_) return;
    frameStart_ = now;
    if (!queriesCreated()) {
        glGenQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
        pending_.fill(false);
        ring_ = 0;
    }
    // Reading back comes before the slot test, so a slot whose result has just arrived can be used
    // again in this same frame.
    readBack();
    // A slot still pending after a full turn of the ring is left alone, and this frame gets no GPU
    // sample. The flag does not change before frameEnd, which tests it again, so start and end
    // stamps stay paired.
    if (!pending_[ring_]) glQueryCounter(queries_[2 * ring_], GL_TIMESTAMP);
}

void PerfLog::readBack() {
    for (int slot = 0; slot < 4; ++slot) {
        if (!pending_[slot]) continue;
        GLint available = 0;
        // Asking about the end stamp is enough: the start stamp was issued before it and is ready
        // by then.
        glGetQueryObjectiv(queries_[2 * slot + 1], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) continue;  // read in a later frame; nothing here waits for the GPU
        GLuint64 start = 0, end = 0;
        glGetQueryObjectui64v(queries_[2 * slot], GL_QUERY_RESULT, &start);
        glGetQueryObjectui64v(queries_[2 * slot + 1], GL_QUERY_RESULT, &end);
        pending_[slot] = false;
        // Such a sample is dropped without being counted, so it does not pull the mean down.
        if (end <= start) continue;
        const double ms = static_cast<double>(end - start) / 1e6;
        gpuSum_ += ms;
        gpuMax_ = std::max(gpuMax_, ms);
        ++gpuCount_;
    }
}

void PerfLog::frameEnd(int width, int height, double scale) {
    if (!on_ || !queriesCreated()) return;
    const double now = sources_.seconds();
    if (!pending_[ring_]) {
        glQueryCounter(queries_[2 * ring_ + 1], GL_TIMESTAMP);
        pending_[ring_] = true;
        ring_ = (ring_ + 1) % 4;
    }
    // Wall time on the calling thread from frameStart to here, which includes any waiting done in
    // between.
    const double cpu = (now - frameStart_) * 1000.0;
    cpuSum_ += cpu;
    cpuMax_ = std::max(cpuMax_, cpu);
    ++cpuCount_;
    // The first frame past the due time writes the line, so the span is measured, not assumed: 300
    // frames in 5.02 seconds give 59.8 fps.
    if (now >= nextLine_) {
        writeLine(width, height, scale, now);
        resetFigures(now);  // also when the file could not be opened
    }
}

std::string PerfLog::formatLine(const std::string& stamp, const std::string& pluginName, int width, int height,
                                double scale, int frames, double span, int gpuCount, double gpuSum, double gpuMax,
                                double cpuSum, double cpuMax) {
    char line[256];
    // A GPU mean of -1.00 says that no sample arrived. The floors on span and frames prevent a
    // division by zero, and an overlong line is cut to fit the buffer.
    std::snprintf(line, sizeof line,
                  "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n",
                  stamp.c_str(), pluginName.c_str(), width, height, scale * 100.0, frames / std::max(span, 0.001),
                  gpuCount > 0 ? gpuSum / gpuCount : -1.0, gpuMax, cpuSum / std::max(frames, 1), cpuMax);
    return line;
}

void PerfLog::writeLine(int width, int height, double scale, double now) {
    const std::string line = formatLine(sources_.stamp(), pluginName(), width, height, scale, cpuCount_,
                                        now - lastLine_, gpuCount_, gpuSum_, gpuMax_, cpuSum_, cpuMax_);
    // Opened for appending and closed again for each line, so no file is held between lines.
    // unique_ptr does not call fclose on a null file.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::openFile(folder_ + "perf.log", "ab"), std::fclose);
    if (file) std::fputs(line.c_str(), file.get());
}

void PerfLog::release() {
    if (queriesCreated()) glDeleteQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
    queries_.fill(0);
    pending_.fill(false);
    ring_ = 0;
    on_ = false;
    // A due time of zero makes the next frame check the switch at once, and with the log off that
    // check also restarts the figures.
    nextCheck_ = 0.0;
}

}  // namespace fx
