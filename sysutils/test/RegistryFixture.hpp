#pragma once

#include <gtest/gtest.h>

#include <string>

#include <boost/filesystem/fstream.hpp>

#include "qorv/platform/Registry.hpp"
#include "qorv/test/TempFolder.hpp"

namespace qorv::test {

// Points the registry at a store file of the test's own for the test's duration.
class RegistryFixture : public ::testing::Test {
  protected:
    void SetUp() override { platform::registry::setStorePath(storeFile().string()); }
    void TearDown() override { platform::registry::setStorePath(""); }

    boost::filesystem::path storeFile() const { return folder.path() / "registry.reg"; }

    void writeStore(const std::string& text) const {
        boost::filesystem::ofstream(storeFile(), std::ios::binary) << text;
    }

    // A store holding one value of the system-data key in the given notation.
    void writeSystemDataValue(const std::string& data) const {
        writeStore("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Halcor Pelvane\\KWPSAll]\n\"LogFiles\"=" + data +
                   "\n");
    }

    // "hex(1):" bytes of UTF-16 text of `characters` copies of "a", with a final zero character
    // when asked, and `extraBytes` more bytes.
    static std::string hexString(std::size_t characters, bool terminated, std::size_t extraBytes) {
        std::string data = "hex(1):";
        const std::size_t units = characters + (terminated ? 1 : 0);
        for (std::size_t i = 0; i < units; ++i) {
            data += i < characters ? "61,00," : "00,00,";
        }
        for (std::size_t i = 0; i < extraBytes; ++i) {
            data += "62,";
        }
        data.pop_back();
        return data;
    }

    TempFolder folder;
};

}  // namespace qorv::test
