#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "qorv/io/ravo/detail/decompression/PositionedFile.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

using qorv::io::ravo::binary::PositionedFile;

void append(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// Seeks, reads and the size behave as on a file stream; a file that grows after opening shows
// its new bytes to the size check and to reads.
TEST(PositionedFile, SeeksReadsAndSeesTheFileGrow) {
    qorv::test::TempFolder temp;
    const std::string path = (temp.path() / "blocks").string();
    append(path, "0123456789");
    PositionedFile file(path);
    ASSERT_TRUE(file.is_open());

    char bytes[4] = {};
    file.seekg(3);
    file.read(bytes, 4);
    EXPECT_EQ(std::string(bytes, 4), "3456");
    EXPECT_EQ(file.tellg(), std::streampos(7));
    EXPECT_EQ(file.get(), '7');
    file.read(bytes, 2);
    EXPECT_EQ(std::string(bytes, 2), "89");
    file.seekg(0, std::ios::end);
    EXPECT_EQ(file.tellg(), std::streampos(10));

    file.seekg(8);
    EXPECT_TRUE(qorv::io::ravo::binary::hasBytes(file, 2));
    EXPECT_FALSE(qorv::io::ravo::binary::hasBytes(file, 3));
    file.read(bytes, 4);  // short: two bytes, then the end
    EXPECT_EQ(file.gcount(), 2);
    EXPECT_TRUE(file.eof());

    append(path, "abcd");
    file.clear();
    file.seekg(8);
    EXPECT_TRUE(qorv::io::ravo::binary::hasBytes(file, 6));
    file.read(bytes, 4);
    EXPECT_EQ(std::string(bytes, 4), "89ab");

    file.clear();
    file.seekg(-1);
    EXPECT_TRUE(file.fail());
    EXPECT_FALSE(PositionedFile((temp.path() / "missing").string()).is_open());
}

}  // namespace
