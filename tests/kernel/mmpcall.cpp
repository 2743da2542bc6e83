// The caller of the driver inside the test machine: runs the operations named on its command line in
// order and prints one line per result, each starting with the tag given first, e.g.
//     mmpcall A open out:0x378:0xA5 in:0x378 pause:/tmp/go close
// prints "A: open = 0", "A: in 0x378 = 0xA5", "A: close"; pause waits until the file /tmp/go exists. Root may also time
// the driver's calls beside the raw port instructions (bench:N).

#include "port/mmp.h"
#include "port/mmpOptional.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/io.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* tag = "?";

void say(const std::string& text)
{
    std::printf("%s: %s\n", tag, text.c_str());
    std::fflush(stdout);
}

std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

std::string reason()
{
    char buffer[1024] = {};
    MMPGetLastError(buffer, sizeof buffer);
    return buffer;
}

// Every data value written and read back through the driver.
int dataMismatches()
{
    int mismatches = 0;
    for (int value = 0; value < 256; ++value) {
        MMPOutp(0x378, value);
        if ((MMPInp(0x378) & 0xFF) != static_cast<unsigned>(value))
            ++mismatches;
    }
    return mismatches;
}

template <typename Call>
double nanosecondsPerCall(int count, Call call)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        call(i);
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / count;
}

// MMPOutp and MMPInp through the open port beside outb and inb on the same register, in turns, so that
// a busy moment of the host weighs on both sides alike; the median of the rounds' ratios.
void bench(int count)
{
    if (ioperm(0x378, 3, 1) != 0) {
        say("bench needs root");
        return;
    }
    constexpr int Rounds = 7;
    volatile unsigned sink = 0;
    std::vector<double> outRatios;
    std::vector<double> inRatios;
    for (int round = 0; round < Rounds; ++round) {
        const double outp = nanosecondsPerCall(count, [](int i) { MMPOutp(0x378, i & 0xFF); });
        const double outb = nanosecondsPerCall(count, [](int i) { ::outb(static_cast<unsigned char>(i), 0x378); });
        const double inp = nanosecondsPerCall(count, [&](int) { sink = sink + MMPInp(0x378); });
        const double inb = nanosecondsPerCall(count, [&](int) { sink = sink + ::inb(0x378); });
        outRatios.push_back(outp / outb);
        inRatios.push_back(inp / inb);
    }
    ioperm(0x378, 3, 0);
    std::sort(outRatios.begin(), outRatios.end());
    std::sort(inRatios.begin(), inRatios.end());
    char text[200];
    std::snprintf(text, sizeof text, "bench MMPOutp/outb = %.1f, MMPInp/inb = %.1f (median of %d rounds of %d calls)",
                  outRatios[Rounds / 2], inRatios[Rounds / 2], Rounds, count);
    say(text);
}

void run(const std::string& operation)
{
    const auto field = [&](int n) {
        std::size_t start = 0;
        for (int i = 0; i < n; ++i)
            start = operation.find(':', start) + 1;
        return operation.substr(start, operation.find(':', start) - start);
    };
    const auto number = [&](int n) { return static_cast<int>(std::strtol(field(n).c_str(), nullptr, 0)); };
    const std::string name = field(0);
    if (name == "open") {
        const int result = MMPOpen();
        say("open = " + std::to_string(result));
        if (result != 0)
            say("reason = " + reason());
    } else if (name == "pid") {
        say("pid = " + std::to_string(::getpid()));
    } else if (name == "close") {
        MMPClose();
        say("close");
    } else if (name == "id") {
        char id[256] = {};
        MMPGetID(id);
        say(std::string("id = ") + id);
    } else if (name == "select") {
        say("select " + field(1) + " = " + std::to_string(MMPSelectPort(field(1).c_str())));
    } else if (name == "out") {
        MMPOutp(number(1), number(2));
    } else if (name == "in") {
        say("in " + hex(number(1)) + " = " + hex(MMPInp(number(1))));
    } else if (name == "alldata") {
        say("alldata mismatches = " + std::to_string(dataMismatches()));
    } else if (name == "pause") {
        // FILE.waiting tells the machine's script that this process waits; FILE lets it go on.
        const std::string go = field(1);
        const std::string waiting = go + ".waiting";
        if (std::FILE* file = std::fopen(waiting.c_str(), "w"))
            std::fclose(file);
        while (::access(go.c_str(), F_OK) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::unlink(go.c_str());
        ::unlink(waiting.c_str());
    } else if (name == "bench") {
        bench(number(1));
    } else {
        say("unknown operation " + operation);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    tag = argv[1];
    for (int i = 2; i < argc; ++i)
        run(argv[i]);
    return 0;
}
