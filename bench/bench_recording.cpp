// The cost of the port's announcement and the recording of one access: a status read through the port with
// the recording listening, against the same read with no listener, on the simulated port; and the
// recording's own bookkeeping for one access given to it.
#include "bench/BenchStats.h"
#include "port/Port.h"
#include "port/PortRecording.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int Batches = 2000;
constexpr int PerBatch = 500;

// The time of one call of access, in nanoseconds, per batch.
template <typename Access>
std::vector<double> nanosPerCall(Access&& access)
{
    std::vector<double> samples;
    for (int batch = 0; batch < Batches; ++batch) {
        QElapsedTimer clock;
        clock.start();
        for (int call = 0; call < PerBatch; ++call)
            access(call);
        samples.push_back(static_cast<double>(clock.nsecsElapsed()) / PerBatch);
    }
    return samples;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("MMP_PORT", "sim");
    QCoreApplication application(argc, argv);
    Port port;
    PortRecording recording;
    QElapsedTimer making;
    making.start();
    recording.portAccessed({DataPort, 0, PortAccess::Kind::Write, std::chrono::steady_clock::now()});
    const double makingMs = static_cast<double>(making.nsecsElapsed()) / 1e6;
    std::printf(
        "recording of port accesses, simulated port; ring of %zu changes in %.1f MiB, allocated and "
        "touched with the first change in %.1f ms\n",
        recording.capacity(), static_cast<double>(recording.memoryBytes()) / (1 << 20), makingMs);

    const auto bare = nanosPerCall([&](int call) { port.WriteDataByte(static_cast<std::uint8_t>(call)); });
    port.join(recording);
    const auto recorded = nanosPerCall([&](int call) { port.WriteDataByte(static_cast<std::uint8_t>(call)); });
    port.leave(recording);
    PortAccess access{DataPort, 0, PortAccess::Kind::Write, std::chrono::steady_clock::now()};
    const auto alone = nanosPerCall([&](int call) {
        access.value = static_cast<std::uint32_t>(call & 0xFF);
        recording.portAccessed(access);
    });

    std::printf("  data write, no listener:           median %6.0f ns, p99 %6.0f ns\n", median(bare),
                percentile(bare, 0.99));
    std::printf("  data write, recorded:              median %6.0f ns, p99 %6.0f ns\n", median(recorded),
                percentile(recorded, 0.99));
    std::printf("  recording one access (difference): median %6.0f ns (goal <= 1000 ns)\n",
                median(recorded) - median(bare));
    std::printf("  the recording's own bookkeeping:   median %6.0f ns, p99 %6.0f ns\n", median(alone),
                percentile(alone, 0.99));
    std::printf("  changes kept: %zu of %zu\n", recording.size(), recording.capacity());
    return 0;
}
