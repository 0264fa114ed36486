/*
 * Builds one folder with a file, a fifo and several symbolic links, then compares the kind
 * reported for each path with a table.
 */
#include "qorv/platform/FileKind.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "qorv/test/TempFolder.hpp"

namespace {

using qorv::platform::FileKind;
using qorv::platform::fileKindOf;

TEST(FileKind, LinksAreFollowedAndSpecialFilesAreNotRegular) {
    qorv::test::TempFolder temp;
    const auto at = [&](const char* name) { return (temp.path() / name).string(); };
    std::ofstream(at("file")) << "x";
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("file", at("link").c_str()), 0);
    // Two links that point at each other never resolve, so following them fails with ELOOP.
    ASSERT_EQ(::symlink("loop-b", at("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", at("loop-b").c_str()), 0);
    ASSERT_EQ(::symlink("absent", at("dangling").c_str()), 0);
    // A loop counts as Other, since something is there. A dangling link and a path below a regular
    // file (ENOTDIR) count as Missing.
    const struct {
        std::string path;
        FileKind kind;
    } cases[] = {
        {at("file"), FileKind::Regular},
        {at("link"), FileKind::Regular},
        {at("fifo"), FileKind::Other},
        {at("loop-a"), FileKind::Other},
        {at("dangling"), FileKind::Missing},
        {at("absent"), FileKind::Missing},
        {at("file") + "/below", FileKind::Missing},
        {temp.path().string(), FileKind::Folder},
        {"/dev/null", FileKind::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileKindOf(c.path), c.kind) << c.path;
    }
}

}  // namespace
