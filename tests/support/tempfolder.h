// Folders of a test's own under the test run's temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The folder `relative` under the temporary folder, emptied and made again.
inline std::filesystem::path FreshFolder(const std::string& relative) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / relative;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}
