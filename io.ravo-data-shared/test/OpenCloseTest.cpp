/*
 * Checks how acquisition folders are opened and closed through the library's exported functions,
 * and what the last error says after a refusal. The tests write a tiny acquisition into a
 * temporary folder, often with one detail spoilt, call the library and compare the returned value
 * and the exact error text. The ravo functions for frames and the ovs functions for spectra each
 * keep their own error text for each thread, so a text has to be asked for in the family and on
 * the thread of the failed call. A success does not clear it, which is why the texts are compared
 * directly after a call that returned 0.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "HostLibrary.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

using ravotest::library;
namespace fs = boost::filesystem;

// One frame with two scans, the first holding a single peak and the second empty. The id keeps its
// default, and the handle test reads the frame as number 1.
qorv::test::FrameAcquisition frameAcquisition() {
    qorv::test::FrameAcquisition acq;
    qorv::test::TestFrame frame;
    frame.scans = {{{3, 4}}, {}};
    acq.frames.push_back(frame);
    return acq;
}

// One spectrum with a single peak and two profile points, so a read of its line spectrum returns
// 1.
qorv::test::SpectrumAcquisition spectrumAcquisition() {
    qorv::test::SpectrumAcquisition acq;
    qorv::test::TestSpectrum spectrum;
    spectrum.positions = {1.5};
    spectrum.intensities = {2.0f};
    spectrum.widths = {0.5f};
    spectrum.profile = {1, 2};
    acq.spectra.push_back(spectrum);
    return acq;
}

// One way to spoil an acquisition and the error it must give. The spectra flag selects the family,
// and only that family's change function is called; the other one is a placeholder. The expected
// text is a function because some messages contain the path of the folder, which is not known
// until the case runs.
struct OpenCase {
    const char* name;
    bool spectra;
    std::function<void(qorv::test::FrameAcquisition&)> changeFrames;
    std::function<void(qorv::test::SpectrumAcquisition&)> changeSpectra;
    std::function<std::string(const fs::path&)> expected;  // of the acquisition folder
};

std::string text(const char* t) {
    return t;
}

TEST(Open, FailuresReturnZeroWithTheirExactText) {
    // Wraps a constant message as a function that ignores the folder. Only the pointer is kept, so
    // the argument must outlive the table, as string literals do.
    const auto fixed = [](const char* t) { return [t](const fs::path&) { return text(t); }; };
    // Generic, so that it fits the change functions of both families.
    const auto none = [](auto&) {};
    // The changes are applied to the acquisition before it is written, so the library meets them
    // only as files on disk or as missing ones.
    const std::vector<OpenCase> cases = {
        {"no database", false, [](auto& a) { a.writeDatabase = false; }, none,
         [](const fs::path& f) { return (f / "analysis.ovd").string() + " doesn't exist."; }},
        {"no block file", false, [](auto& a) { a.writeBinFile = false; }, none,
         [](const fs::path& f) { return (f / "analysis.ovd_bin").string() + " doesn't exist."; }},
        {"no spectrum block file", true, none, [](auto& a) { a.writeBinFile = false; },
         [](const fs::path& f) { return (f / "analysis.ovs_bin").string() + " doesn't exist."; }},
        {"schema 4", false, [](auto& a) { a.globalMetadata["SchemaVersionMajor"] = "4"; }, none,
         fixed("OVD schema version 4.0 not supported.")},
        {"schema 0", false, [](auto& a) { a.globalMetadata["SchemaVersionMajor"] = "0"; }, none,
         fixed("Schema version not implemented in OvdReaderImpl::prepareFrameInfoStatement()")},
        {"schema missing", false, [](auto& a) { a.globalMetadata.erase("SchemaVersionMajor"); },
         none,
         fixed("Query result unexpectedly empty: SELECT Value FROM GlobalMetadata WHERE "
               "Key='SchemaVersionMajor'")},
        {"compression 5", false, [](auto& a) { a.globalMetadata["RavoCompressionType"] = "5"; },
         none, fixed("RavoCompressionType 5 not supported.")},
        {"frames with spectrum compression", false,
         [](auto& a) {
             // Stored as 3, going by the expected text. The frame family refuses the type although
             // the three Has... keys are present too.
             a.setCompressionType(qorv::io::ravo::CompressionType::SpectrumZstd);
             a.globalMetadata["HasLineSpectra"] = "1";
             a.globalMetadata["HasLineSpectraPeakWidth"] = "0";
             a.globalMetadata["HasProfileSpectra"] = "0";
         },
         none, fixed("RavoCompressionType 3 not supported.")},
        {"spectra with frame compression", true, none,
         [](auto& a) {
             // Here the stored text is replaced directly. ScanLzf is stored as 1, a type that the
             // frame family opens and the spectrum family must refuse.
             a.globalMetadata["RavoCompressionType"] =
                 qorv::test::storedCompressionType(qorv::io::ravo::CompressionType::ScanLzf);
         },
         fixed("RavoCompressionType 1 not supported.")},
        {"zero samples", false, [](auto& a) { a.globalMetadata["DigitizerNumSamples"] = "0"; },
         none, fixed("Unreasonable digitizer timing settings in global metadata.")},
        {"negative scale", false,
         [](auto& a) { a.globalMetadata["PeakListIndexScaleFactor"] = "-1"; }, none,
         fixed("Unreasonable digitizer timing settings in global metadata.")},
        {"bins beyond 32 bits", false,
         [](auto& a) {
             // 3000000000 samples still fit in 32 bits, but times 2 they make 6000000000 bins,
             // more than the 4294967295 that fit. So the product has to be checked, not just the
             // two factors.
             a.globalMetadata["PeakListIndexScaleFactor"] = "2";
             a.globalMetadata["DigitizerNumSamples"] = "3000000000";
         },
         none, fixed("Unreasonable digitizer timing settings in global metadata.")},
        {"zero spectrum samples", true, none,
         [](auto& a) { a.globalMetadata["DigitizerNumSamples"] = "0"; },
         fixed("Unreasonable digitizer timing settings in global metadata.")},
        {"samples with a blank", false,
         [](auto& a) { a.globalMetadata["DigitizerNumSamples"] = " 1"; }, none,
         fixed("Global metadatum DigitizerNumSamples not interpretable as desired type.")},
        {"scale missing", false,
         [](auto& a) { a.globalMetadata.erase("PeakListIndexScaleFactor"); }, none,
         fixed("Global metadatum PeakListIndexScaleFactor not set but required.")},
    };
    // Each case has a fresh folder and a fresh acquisition, so no change reaches the next one. The
    // checks are EXPECT, so one failing case does not hide those after it, and the case name is
    // printed with a failure.
    for (const OpenCase& c : cases) {
        qorv::test::TempFolder temp;
        const fs::path folder = temp.path() / "acq";
        if (c.spectra) {
            auto acq = spectrumAcquisition();
            c.changeSpectra(acq);
            qorv::test::writeSpectrumAcquisition(folder, acq);
            EXPECT_EQ(library().ovs_open(folder.string().c_str(), 0), 0u) << c.name;
            EXPECT_EQ(library().ovsError(), c.expected(folder)) << c.name;
        } else {
            auto acq = frameAcquisition();
            c.changeFrames(acq);
            qorv::test::writeFrameAcquisition(folder, acq);
            EXPECT_EQ(library().ravo_open(folder.string().c_str(), 0), 0u) << c.name;
            EXPECT_EQ(library().ravoError(), c.expected(folder)) << c.name;
        }
    }
}

// The index in the message counts bytes from 0 and names the first byte of the bad sequence, not
// the byte where decoding broke off. The paths with bad encoding exist nowhere, yet the encoding
// error is the one reported, so that check comes before the look at the disk.
TEST(Open, PathChecks) {
    qorv::test::TempFolder temp;
    // 0xc3 announces a two-byte character, but 0x28 is no continuation byte.
    EXPECT_EQ(library().ravo_open("\xC3\x28/acq", 0), 0u);
    EXPECT_EQ(library().ravoError(), "Invalid UTF-8 code unit at index 0: 0xc3");
    EXPECT_EQ(library().ravo_open("ab\xED\xA0\x80", 0), 0u);  // a surrogate
    EXPECT_EQ(library().ravoError(), "Invalid UTF-8 code unit at index 2: 0xed");
    // 0xe2 needs two more bytes and gets one; the error points at 0xe2 at index 1, not at the end
    // of the text.
    EXPECT_EQ(library().ravo_open("x\xE2\x82", 0), 0u);  // cut short
    EXPECT_EQ(library().ravoError(), "Invalid UTF-8 code unit at index 1: 0xe2");
    EXPECT_EQ(library().ovs_open("\xC0\xAF", 0), 0u);  // overlong
    EXPECT_EQ(library().ovsError(), "Invalid UTF-8 code unit at index 0: 0xc0");
    EXPECT_EQ(library().ovs_open("\xF4\x90\x80\x80", 0), 0u);  // beyond U+10FFFF
    EXPECT_EQ(library().ovsError(), "Invalid UTF-8 code unit at index 0: 0xf4");
    // The first two bytes form a whole character, so the fault is at index 2.
    EXPECT_EQ(library().ravo_open("\xC3\xA9\x80", 0), 0u);  // a stray continuation byte
    EXPECT_EQ(library().ravoError(), "Invalid UTF-8 code unit at index 2: 0x80");
    EXPECT_EQ(library().ravo_open("\xF0\x9F\x98\x80\xFF", 0), 0u);  // no lead byte
    EXPECT_EQ(library().ravoError(), "Invalid UTF-8 code unit at index 4: 0xff");
    EXPECT_EQ(library().ravo_open(nullptr, 0), 0u);
    EXPECT_EQ(library().ravoError(), "Path must not be a null pointer.");
    EXPECT_EQ(library().ravo_open((temp.path() / "missing").string().c_str(), 0), 0u);
    EXPECT_EQ(library().ravoError(), "Specified analysis directory does not exist.");
    const fs::path file = temp.path() / "file";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the library looks at it.
    std::ofstream(file.string()) << "x";
    EXPECT_EQ(library().ravo_open(file.string().c_str(), 0), 0u);
    EXPECT_EQ(library().ravoError(), "Specified path is not a directory.");

    // A valid non-ASCII path opens.
    const fs::path folder = temp.path() / "Messung \xC3\xA4\xE2\x82\xAC";
    // The folder name holds a two-byte and a three-byte character, so valid sequences of both
    // lengths have to pass.
    qorv::test::writeFrameAcquisition(folder, frameAcquisition());
    const uint64_t handle = library().ravo_open(folder.string().c_str(), 0);
    EXPECT_NE(handle, 0u) << library().ravoError();
    library().ravo_close(handle);
}

// A leading sign is accepted, unlike the leading blank in the table of failures above, and a
// negative sample count wraps round to a large unsigned one.
TEST(Open, MetadataTextsConvertLikeNumbers) {
    qorv::test::TempFolder temp;
    auto acq = frameAcquisition();
    acq.globalMetadata["PeakListIndexScaleFactor"] = "+2";
    acq.globalMetadata["DigitizerNumSamples"] = "-1";  // 4294967295, times 2 is too many bins
    qorv::test::writeFrameAcquisition(temp.path(), acq);
    EXPECT_EQ(library().ravo_open(temp.path().string().c_str(), 0), 0u);
    EXPECT_EQ(library().ravoError(), "Unreasonable digitizer timing settings in global metadata.");
    // The sample count is still 4294967295, but times 1 it just fits in 32 bits, so the same
    // folder now opens.
    acq.globalMetadata["PeakListIndexScaleFactor"] = "+1";
    qorv::test::writeFrameAcquisition(temp.path(), acq);
    const uint64_t handle = library().ravo_open(temp.path().string().c_str(), 0);
    EXPECT_NE(handle, 0u) << library().ravoError();
    library().ravo_close(handle);
}

TEST(LastError, LengthProtocolAndNoErrorText) {
    // A new thread has had no failure yet, whatever earlier tests did on the main thread, so its
    // last error is the text for no error.
    std::thread([] {
        char buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        // "<no error>" has 10 characters, and the terminating zero makes 11. The return value is
        // the size needed, however much room is given; with a length of 0 the buffer stays
        // untouched, as the 'x' shows.
        EXPECT_EQ(library().ravo_get_last_error_string(buffer, 0), 11u);
        EXPECT_EQ(buffer[0], 'x');
        // Room for 5 means four characters and the terminating zero: the text is cut but still
        // terminated.
        EXPECT_EQ(library().ravo_get_last_error_string(buffer, 5), 11u);
        EXPECT_STREQ(buffer, "<no ");
        EXPECT_EQ(library().ravo_get_last_error_string(buffer, 11), 11u);
        EXPECT_STREQ(buffer, "<no error>");
        // A null buffer only asks for the size, even with a length other than 0.
        EXPECT_EQ(library().ovs_get_last_error_string(nullptr, 40), 11u);
    }).join();
}

TEST(LastError, PerThreadAndPerFamilyAndNotClearedBySuccess) {
    qorv::test::TempFolder temp;
    qorv::test::writeFrameAcquisition(temp.path(), frameAcquisition());
    // The steps build on each other: the failure must come first, so that the inner thread, the
    // other family and the later success each have a text they could wrongly show or clear.
    std::thread([&] {
        EXPECT_EQ(library().ravo_open((temp.path() / "missing").string().c_str(), 0), 0u);
        std::thread([] { EXPECT_EQ(library().ravoError(), "<no error>"); }).join();
        EXPECT_EQ(library().ovsError(), "<no error>");
        const uint64_t handle = library().ravo_open(temp.path().string().c_str(), 0);
        EXPECT_NE(handle, 0u);
        EXPECT_EQ(library().ravoError(), "Specified analysis directory does not exist.");
        library().ravo_close(handle);
    }).join();
}

TEST(Handles, ZeroStaleAndForeignHandlesAreRefused) {
    qorv::test::TempFolder temp;
    qorv::test::writeFrameAcquisition(temp.path() / "frames", frameAcquisition());
    qorv::test::writeSpectrumAcquisition(temp.path() / "spectra", spectrumAcquisition());
    // Both flags ask for recalibration, but the folders have no calibration file, so the opens
    // succeed and the state is reported as 0 below.
    const uint64_t frames = library().ravo_open((temp.path() / "frames").string().c_str(), 2);
    const uint64_t spectra = library().ovs_open((temp.path() / "spectra").string().c_str(), 1);
    ASSERT_NE(frames, 0u) << library().ravoError();
    ASSERT_NE(spectra, 0u) << library().ovsError();
    EXPECT_EQ(library().ravo_has_recalibrated_state(frames), 0u);
    EXPECT_EQ(library().ovs_has_recalibrated_state(spectra), 0u);

    uint32_t buffer[8];
    // The spectrum handle is open and valid in its own family; the frame functions must still
    // refuse it.
    EXPECT_EQ(library().ravo_read_scans_internal(spectra, 1, 0, 1, buffer, sizeof buffer), 0u);
    EXPECT_EQ(library().ravoError(), "Invalid handle: not an open instance.");
    EXPECT_EQ(library().ravo_read_scans_v2(0, 1, 0, 1, buffer, sizeof buffer), 0u);
    EXPECT_EQ(library().ravoError(), "Invalid handle: not an open instance.");
    // Scan 0 holds one peak and gives 12 bytes, that is three 32-bit values. It also shows that
    // the refused calls left this handle usable.
    EXPECT_EQ(library().ravo_read_scans_internal(frames, 1, 0, 1, buffer, sizeof buffer), 12u);

    library().ravo_close(frames);
    library().ravo_close(frames);  // double close: ignored
    library().ravo_close(0);
    library().ovs_close(frames);  // foreign
    // The closes return nothing to check, so their effect is seen from this read of the closed
    // handle and from the spectrum read below.
    EXPECT_EQ(library().ravo_read_scans_internal(frames, 1, 0, 1, buffer, sizeof buffer), 0u);
    EXPECT_EQ(library().ravoError(), "Invalid handle: not an open instance.");
    // A closed handle gives the same 0 as an open one without a state, so this value alone does
    // not tell the two apart.
    EXPECT_EQ(library().ravo_has_recalibrated_state(frames), 0u);
    double positions[2];
    float intensities[2];
    // The spectrum handle has outlived all the closes above. There is room for two peaks and the
    // count is the one that exists.
    EXPECT_EQ(library().ovs_read_line_spectrum(spectra, 1, positions, intensities, 2), 1u);
    library().ovs_close(spectra);
    EXPECT_EQ(library().ovs_read_line_spectrum(spectra, 1, positions, intensities, 2), 0u);
    EXPECT_EQ(library().ovsError(), "Invalid handle: not an open instance.");
}

// Both names must lead to the same address, so a value set through one holds for the other. The
// test ends by setting 0, so its 2 does not stay in force for later tests.
TEST(Threads, OneFunctionUnderTwoNames) {
    EXPECT_EQ(reinterpret_cast<void*>(library().ravo_set_num_threads),
              reinterpret_cast<void*>(library().ovs_set_num_threads));
    library().ravo_set_num_threads(2);
    library().ovs_set_num_threads(0);
}

}  // namespace
