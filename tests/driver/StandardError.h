#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

// What a call writes to standard error (the driver's only output), read back from a file that stands
// in for it while the call runs.
inline std::string standardErrorOf(const std::function<void()>& call)
{
    std::fflush(stderr);
    FILE* const capture = std::tmpfile();
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(capture), STDERR_FILENO);
    call();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text;
    std::rewind(capture);
    for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture))
        text.push_back(static_cast<char>(c));
    std::fclose(capture);
    return text;
}
