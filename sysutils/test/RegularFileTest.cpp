/*
 * Runs requireRegularFile on a file, a missing path, a FIFO and a folder, and compares the error
 * texts, which differ between a missing path and one of the wrong kind.
 */
#include "qorv/sys/RegularFile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "qorv/test/ErrorText.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

TEST(RegularFile, OnlyRegularFilesPassWithTextsNamingThePath) {
    qorv::test::TempFolder temp;
    const auto at = [&](const char* name) { return temp.path() / name; };
    std::ofstream(at("file").string()) << "x";
    // Opening a FIFO for reading blocks while it has no writer, so a check that simply opened the
    // path would hang here.
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    const struct {
        boost::filesystem::path path;
        std::string text;
    } cases[] = {
        {at("file"), qorv::test::kNoError},
        {at("absent"), at("absent").string() + " doesn't exist."},
        {at("fifo"), "Can't open file: " + at("fifo").string() + " for reading."},
        {temp.path(), "Can't open file: " + temp.path().string() + " for reading."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qorv::test::errorText([&] { qorv::sys::requireRegularFile(c.path); }), c.text);
    }
}

}  // namespace
