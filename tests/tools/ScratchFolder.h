#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace test {

// A fresh folder for one test, removed with everything in it when the test ends. Entered, it is
// also the working folder meanwhile: the scripts' save lines name their files relative to it.
class TScratchFolder {
public:
    enum class TEnter { No, Yes };

    explicit TScratchFolder(const std::string& prefix, TEnter enter = TEnter::No)
    {
        static std::atomic<int> counter{0};
        FDir = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
        if (enter == TEnter::Yes) {
            FOldDir = std::filesystem::current_path();
            std::filesystem::current_path(FDir);
        }
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        if (!FOldDir.empty())
            std::filesystem::current_path(FOldDir, ignored);
        std::filesystem::remove_all(FDir, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const std::filesystem::path& Dir() const { return FDir; }
    std::filesystem::path operator/(const std::string& name) const { return FDir / name; }

private:
    std::filesystem::path FDir;
    std::filesystem::path FOldDir;
};

}  // namespace test
