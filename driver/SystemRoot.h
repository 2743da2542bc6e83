#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mmp {

// Where the driver looks at the system's files (/dev, /proc, /sys): the real root in the library, a
// private tree in the tests, so that every reason for a port that will not open can be tried out.
class SystemRoot {
public:
    SystemRoot() = default;
    explicit SystemRoot(std::filesystem::path root) : root_(std::move(root)) {}

    // absolute, e.g. "/dev/parport0", under this root.
    std::filesystem::path operator()(std::string_view absolute) const
    {
        return root_.empty() ? std::filesystem::path(absolute)
                             : root_ / absolute.substr(absolute.find_first_not_of('/'));
    }

private:
    std::filesystem::path root_;  // empty: the real root
};

}  // namespace mmp
