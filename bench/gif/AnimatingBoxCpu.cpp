// The CPU an animating picture box costs: a real box (offscreen Qt) playing a 100 x 100
// GIF at 10 frames a second, measured as the process's CPU time (all threads: the
// worker, painting, the event loop) over a span of wall time, against the same box
// showing a still picture.
//   animating_box_cpu animated|still [seconds]
#include "GifInputs.h"
#include "desk/qt/PictureBox.h"
#include "tests/gif/CountedAnimation.h"

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runEventsFor(std::chrono::milliseconds span) {
    QTimer::singleShot(span, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "animated") != 0 && std::strcmp(argv[1], "still") != 0)) {
        std::fprintf(stderr, "usage: animating_box_cpu animated|still [seconds]\n");
        return 2;
    }
    const bool animated = std::strcmp(argv[1], "animated") == 0;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    std::atomic<int> frames{0};
    PictureBox box;
    BoxDecoders decoders = defaultBoxDecoders();
    decoders.loadGif = [&frames, real = decoders.loadGif](ByteView bytes, bool animate) {
        GifLoadResult result = real(bytes, animate);
        if (result.animation)
            result.animation =
                std::make_unique<CountedAnimation>(std::move(result.animation), frames);
        return result;
    };
    box.setDecoders(decoders);
    box.setAnimateGif(animated);
    box.show();
    box.setPicture(avatarAnimation(10));           // 10 hundredths of a second: 10 frames a second
    runEventsFor(std::chrono::milliseconds(1000)); // start-up and the first frames

    const int framesBefore = frames;
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    runEventsFor(std::chrono::seconds(seconds));
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    std::printf("%s box: %.3f s CPU in %.2f s = %.2f %% of one core; %.1f frames a second\n",
                argv[1], cpu, wall, 100.0 * cpu / wall, (frames - framesBefore) / wall);
    return 0;
}
