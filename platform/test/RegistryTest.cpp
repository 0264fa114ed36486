/*
 * Runs the registry reader against store files written by the tests themselves. The fixture points
 * the process-wide store path at a file in a temporary folder; a test writes the text, opens a key
 * and queries its values. Covered are the value notations, the size protocol of queries, the
 * result codes of opening, and the rejection of malformed text.
 */
#include "qorv/platform/Registry.hpp"

#include <gtest/gtest.h>

#include <boost/filesystem/fstream.hpp>

#include "qorv/test/TempFolder.hpp"

namespace {

using namespace qorv::platform::registry;

class Registry : public ::testing::Test {
  protected:
    void SetUp() override { setStorePath((folder.path() / "registry.reg").string()); }
    // The path outlives the test, and RegistryCategory expects kDefaultStorePath even when it runs
    // after these tests.
    void TearDown() override { setStorePath(""); }

    void writeStore(const std::string& text) {
        // Replaces earlier content. The temporary stream closes at the end of the statement, so
        // the text is on disk before a key is opened; binary mode keeps the bytes as given.
        boost::filesystem::ofstream((folder.path() / "registry.reg"), std::ios::binary) << text;
    }

    // The value's bytes, or the result code as a failure message.
    std::vector<unsigned char> read(const std::string& subKey, const std::string& name,
                                    std::uint32_t& valueType) {
        Key key;
        const long opened =
            openKey(Root::LocalMachine, subKey, access::kRead | access::kView32, key);
        EXPECT_EQ(opened, result::kSuccess);
        // Two steps: a null buffer yields the type and size, then a buffer of exactly that size
        // receives the bytes.
        std::uint32_t size = 0;
        EXPECT_EQ(key.queryValue(name, &valueType, nullptr, &size), result::kSuccess);
        std::vector<unsigned char> bytes(size);
        EXPECT_EQ(key.queryValue(name, nullptr, bytes.data(), &size), result::kSuccess);
        return bytes;
    }

    qorv::test::TempFolder folder;
};

TEST_F(Registry, ValuesOfEveryNotationKeepTheirTypeAndBytes) {
    // Behind the C++ escapes, LogFiles holds /srv/"q"\x with its quotes and backslash escaped.
    // Blob continues on an indented second line, and @ names the unnamed value.
    writeStore(
        "; system-wide settings\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor Name\\Product]\n"
        "\"LogFiles\"=\"/srv/\\\"q\\\"\\\\x\"\n"
        "\"Count\"=dword:0000002A\n"
        "\"Cut\"=hex(1):44,00,3a,00,00,00,41,00\n"
        "\"Blob\"=hex:01,02,\\\n"
        "   03\n"
        "@=\"\xC3\xA9\"\n");
    // Quoted text comes back as UTF-16LE with a two-byte terminator: the 10 characters of LogFiles
    // make 22 bytes, and the UTF-8 pair C3 A9 becomes E9 00 00 00. Hex data keeps its bytes, so
    // Cut stays at 8 bytes with its inner zero and gains no terminator. Names and paths match in
    // any case.
    struct Case {
        std::string name;
        std::uint32_t type;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"LogFiles", type::kString, {'/', 0,   's', 0,   'r', 0,    'v', 0,   '/', 0, '"',
                                     0,   'q', 0,   '"', 0,   '\\', 0,   'x', 0,   0, 0}},
        {"count", type::kDword, {0x2A, 0, 0, 0}},
        {"Cut", type::kString, {0x44, 0, 0x3a, 0, 0, 0, 0x41, 0}},
        {"BLOB", type::kBinary, {1, 2, 3}},
        {"", type::kString, {0xE9, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::uint32_t valueType = 0;
        EXPECT_EQ(read("software\\vendor name\\PRODUCT", c.name, valueType), c.bytes) << c.name;
        EXPECT_EQ(valueType, c.type) << c.name;
    }
}

TEST_F(Registry, QueryReportsTheSizeAndRefusesSmallBuffers) {
    writeStore("[HKLM\\K]\n\"V\"=hex(2):41,00,42,00,00,00\n");
    Key key;
    ASSERT_EQ(openKey(Root::LocalMachine, "K", access::kRead, key), result::kSuccess);
    std::uint32_t size = 0;
    std::uint32_t valueType = 0;
    EXPECT_EQ(key.queryValue("V", &valueType, nullptr, &size), result::kSuccess);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(valueType, type::kExpandString);
    // Four bytes cannot take the six of the value; the size is still set to 6, so a caller can
    // allocate and retry.
    unsigned char small[4] = {};
    size = sizeof small;
    EXPECT_EQ(key.queryValue("V", nullptr, small, &size), result::kMoreData);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(key.queryValue("Missing", nullptr, nullptr, &size), result::kNotFound);
}

TEST_F(Registry, OpeningGivesTheResultCodesOfTheStore) {
    Key key;
    EXPECT_EQ(openKey(Root::LocalMachine, "A", access::kRead, key), result::kNotFound)
        << "missing store";
    // The store appears after a failed open, so the absence of the file must not be remembered.
    writeStore("[HKEY_LOCAL_MACHINE\\A\\B]\n\"V\"=\"x\"\n[HKEY_CURRENT_USER\\C]\n");
    // "A" has no section of its own and exists because "A\B" does; the empty path is the root
    // itself. A trailing backslash is not trimmed, so "A\" is not found.
    struct Case {
        Root root;
        std::string subKey;
        std::uint32_t access;
        long expected;
    } cases[] = {
        {Root::LocalMachine, "A\\B", access::kRead, result::kSuccess},
        {Root::LocalMachine, "A", access::kRead, result::kSuccess},  // parent of a key
        {Root::LocalMachine, "", access::kRead, result::kSuccess},
        {Root::LocalMachine, "A\\", access::kRead, result::kNotFound},
        {Root::LocalMachine, "A\\B\\C", access::kRead, result::kNotFound},
        {Root::LocalMachine, "C", access::kRead, result::kNotFound},  // other root
        {Root::CurrentUser, "C", access::kRead, result::kSuccess},
        {Root::LocalMachine, "A\\B", access::kRead | 0x0002, result::kAccessDenied},  // set value
    };
    for (const auto& c : cases) {
        EXPECT_EQ(openKey(c.root, c.subKey, c.access, key), c.expected) << c.subKey;
    }
}

TEST_F(Registry, MalformedStoresAreReportedAsCorrupt) {
    // One broken rule per store, among them nine digits in a dword, a continuation with no next
    // line, an unknown escape and the overlong UTF-8 form C0 80.
    const char* stores[] = {
        "\"V\"=\"value before any key\"\n",
        "[HKEY_ELSEWHERE\\A]\n",
        "[HKLM\\A\n",
        "[HKLM\\A]\n\"V\"=dword:123456789\n",
        "[HKLM\\A]\n\"V\"=hex:1,2,zz\n",
        "[HKLM\\A]\n\"V\"=hex:01,\\\n",
        "[HKLM\\A]\n\"V\"=\"bad \\n escape\"\n",
        "[HKLM\\A]\n\"V\"=\"\xC0\x80\"\n",
        "[HKLM\\A]\n\"V\" \"no equals\"\n",
        "[HKLM\\A]\n\"V\"=sz:text\n",
    };
    for (const char* store : stores) {
        writeStore(store);
        Key key;
        // Opening already reports the damage, even where the broken part is a value and key A
        // itself is well formed.
        EXPECT_EQ(openKey(Root::LocalMachine, "A", access::kRead, key), result::kCorruptStore)
            << store;
    }
}

TEST(RegistryCategory, NamesRegistryConditionsNotErrnoTexts) {
    EXPECT_STREQ(category().name(), "registry");
    EXPECT_EQ(category().message(result::kInvalidData), "invalid registry data");
    EXPECT_EQ(category().message(result::kNotFound), "registry key or value not found");
    EXPECT_EQ(storePath(), kDefaultStorePath);
}

}  // namespace
