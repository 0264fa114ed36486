/*
 * Tests the exported conversions between index and m/z, between scan number and voltage or 1/K0,
 * and between 1/K0 and collision cross section. The acquisition tests write a small acquisition to
 * a temporary folder, open it through the library and compare the results with formulas computed
 * here or by TofReference. Failing calls are judged by their return value 0 and the exact text of
 * the last error. The handle fixtures close what they open, and the worker count, which is not
 * tied to a handle, is set back by LibraryWorkers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "HostLibrary.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/TempFolder.hpp"
#include "qorv/test/TofReference.hpp"

namespace {

using qorv::test::TestFrame;
using qorv::test::TestMzCalibration;
using qorv::test::TestRavoCalibration;
using qorv::test::TofReference;
using ravotest::library;

// These differ from the t1 and t2 of the calibration rows, 25.5 and 30.0, by 5.5 and -7.5. With
// equal values the correction factors would have nothing to act on.
constexpr double kFrameT1 = 31.0;
constexpr double kFrameT2 = 22.5;

// Without factors, dC1 and dC2 keep the defaults of the row type, which the first test expects to
// mean no correction.
TestMzCalibration tofRow(std::int64_t id, std::vector<double> coefficients, bool factors) {
    TestMzCalibration row;
    row.id = id;
    row.t1 = 25.5;
    row.t2 = 30.0;
    if (factors) {
        row.dC1 = 40.0;
        row.dC2 = -25.0;
    }
    row.coefficients = std::move(coefficients);
    return row;
}

// Every model type with and without correction factors: TOF1 (rows 1, 2), TOF2 (3, 4), QPX over
// TOF1 (5, 6); the QPX rows have more coefficient columns than the others.
std::vector<TestMzCalibration> modelRows() {
    // The first two models have five columns each and differ in the last two, which are zero here.
    // The third repeats these five and adds six more.
    const std::vector<double> tof1{313.5, 157000.0, 0.01, 0.0, 0.0};
    const std::vector<double> tof2{313.5, 157000.0, 0.01, 2e-6, 0.004};
    const std::vector<double> qpx{313.5,  157000.0, 0.01,  0.0,  0.0,   50.0,
                                  3000.0, 3,        0.002, 1e-6, -2e-10};
    std::vector<TestMzCalibration> rows;
    // The rows come out with ids 1, 3, 5, 2, 4, 6, so a position is not the id minus one: rows[4]
    // has id 4, but rows[1] has id 3.
    for (const bool factors : {false, true}) {
        rows.push_back(tofRow(factors ? 2 : 1, tof1, factors));
        rows.push_back(tofRow(factors ? 4 : 3, tof2, factors));
        TestMzCalibration row = tofRow(factors ? 6 : 5, qpx, factors);
        row.modelType = 2;
        rows.push_back(row);
    }
    return rows;
}

// The frame carries no peaks, because the conversions depend on its calibration alone.
TestFrame frame(std::int64_t id, std::int64_t mzCalibration, char polarity = '+') {
    TestFrame f;
    f.id = id;
    f.scans = {{}};
    f.polarity = polarity;
    f.calibration.mzCalibration = mzCalibration;
    f.calibration.t1 = kFrameT1;
    f.calibration.t2 = kFrameT2;
    return f;
}

// The folder has to be written before it is opened. The destructor's body closes the handle before
// the member temp is destroyed, so the library lets go of the files first. Do not copy a fixture:
// both copies would close the same handle.
struct FrameHandle {
    qorv::test::TempFolder temp;
    uint64_t handle = 0;
    explicit FrameHandle(const qorv::test::FrameAcquisition& acq) {
        qorv::test::writeFrameAcquisition(temp.path(), acq);
        handle = library().ravo_open(temp.path().string().c_str(), 0);
        // An ASSERT cannot be used in a constructor, so after a failed open the test goes on with
        // handle 0 and its later calls fail as well.
        EXPECT_NE(handle, 0u) << library().ravoError();
    }
    ~FrameHandle() { library().ravo_close(handle); }
};

// The same order of writing, opening and closing as in FrameHandle, for the spectrum family with
// its own open, close and error functions.
struct SpectrumHandle {
    qorv::test::TempFolder temp;
    uint64_t handle = 0;
    explicit SpectrumHandle(const qorv::test::SpectrumAcquisition& acq) {
        qorv::test::writeSpectrumAcquisition(temp.path(), acq);
        handle = library().ovs_open(temp.path().string().c_str(), 0);
        EXPECT_NE(handle, 0u) << library().ovsError();
    }
    ~SpectrumHandle() { library().ovs_close(handle); }
};

using Conversion = uint32_t (*)(uint64_t, int64_t, const double*, double*, uint32_t);

// Masses spread over the calibrated range, `count` of them.
std::vector<double> massesOfRange(std::size_t count) {
    std::vector<double> masses;
    for (std::size_t i = 0; i < count; ++i) {
        // Starts at 120 and stays below 1650, as i never reaches count. For 7 values the step is
        // about 218.6 and the last mass about 1431.4.
        masses.push_back(120.0 + 1530.0 * static_cast<double>(i) / static_cast<double>(count));
    }
    return masses;
}

// Index to m/z and back for `id` against the closed forms, in separate arrays and in place.
void expectClosedForms(uint64_t handle, std::int64_t id, Conversion toMz, Conversion toIndex,
                       const TofReference& reference, std::size_t count, const std::string& what,
                       const std::string& (*error)()) {
    // Both directions start from reference values: the indices come from the closed form, and the
    // way back is fed these masses, not the library's own results. Errors of the two directions
    // therefore cannot cancel out.
    const std::vector<double> masses = massesOfRange(count);
    std::vector<double> indices(count);
    for (std::size_t i = 0; i < count; ++i) {
        indices[i] = static_cast<double>(reference.index(masses[i]));
    }
    // Filled with -1, which no expected mass comes near, so a value the library did not write
    // shows up in the comparison.
    std::vector<double> mz(count, -1.0);
    ASSERT_EQ(toMz(handle, id, indices.data(), mz.data(), static_cast<uint32_t>(count)), 1u)
        << what << error();
    std::vector<double> back(count, -1.0);
    ASSERT_EQ(toIndex(handle, id, masses.data(), back.data(), static_cast<uint32_t>(count)), 1u)
        << what << error();
    for (std::size_t i = 0; i < count; ++i) {
        // The QPX correction is inverted within its one-step bound of 1e-5 Da.
        EXPECT_NEAR(mz[i], masses[i], 2e-5) << what << " index " << indices[i];
        EXPECT_NEAR(back[i], indices[i], 1e-6) << what << " mass " << masses[i];
    }
    // The results must equal those of separate arrays exactly, not just within a tolerance, since
    // overwriting the input must not change the calculation.
    std::vector<double> inPlace = indices;
    ASSERT_EQ(toMz(handle, id, inPlace.data(), inPlace.data(), static_cast<uint32_t>(count)), 1u);
    EXPECT_EQ(inPlace, mz) << what;
}

// Returns a reference to a static string because expectClosedForms takes a plain function pointer
// of this type. The text is fetched anew at each call, and the assertions make that call only
// after a failure, when the error belongs to the failed conversion.
const std::string& ravoError() {
    static std::string text;
    text = library().ravoError();
    return text;
}
const std::string& ovsError() {
    static std::string text;
    text = library().ovsError();
    return text;
}

TEST(Conversions, IndexToMzAndBackForEveryModelCompensatedForTheFrame) {
    qorv::test::FrameAcquisition frames;
    qorv::test::SpectrumAcquisition spectra;
    // Both families get the same rows, so one set of reference values serves for frames and
    // spectra.
    frames.calibrations.mz = spectra.calibrations.mz = modelRows();
    for (const TestMzCalibration& row : modelRows()) {
        // The frame and the spectrum for a row have the row's own id, which lets row.id stand for
        // all three below.
        frames.frames.push_back(frame(row.id, row.id));
        qorv::test::TestSpectrum spectrum;
        spectrum.id = row.id;
        spectrum.calibration = frames.frames.back().calibration;
        spectra.spectra.push_back(spectrum);
    }
    const FrameHandle ravo(frames);
    const SpectrumHandle ovs(spectra);
    for (const TestMzCalibration& row : modelRows()) {
        const TofReference reference(row, kFrameT1, kFrameT2);
        // Makes sure that the rows with factors really lead to a correction other than 1 and the
        // rest do not. Otherwise half of the rows would repeat the other half unnoticed.
        EXPECT_EQ(reference.k() != 1.0L, row.dC1 != 0.0);
        // Serial (short) and parallel (long) vectors.
        for (const std::size_t count : {7u, 1500u}) {
            const std::string what =
                "row " + std::to_string(row.id) + ", " + std::to_string(count) + " values: ";
            expectClosedForms(ravo.handle, row.id, library().ravo_index_to_mz,
                              library().ravo_mz_to_index, reference, count, "ravo " + what,
                              &ravoError);
            expectClosedForms(ovs.handle, row.id, library().ovs_index_to_mz,
                              library().ovs_mz_to_index, reference, count, "ovs " + what,
                              &ovsError);
        }
    }
}

TEST(Conversions, CachedCalibrationFollowsTheFrameAskedFor) {
    qorv::test::FrameAcquisition acq;
    std::vector<TestMzCalibration> rows = modelRows();
    const TestMzCalibration first = rows[0];   // row 1: TOF1
    const TestMzCalibration second = rows[4];  // row 4: TOF2 with correction factors
    acq.calibrations.mz = {first, second};
    // Frames 1 and 2 have the same frame values but different rows, so a difference between their
    // masses comes from the calibration used.
    acq.frames = {frame(1, 1), frame(2, 4), frame(3, 9)};  // frame 3: no row 9
    const FrameHandle fixture(acq);
    const TofReference one(first, kFrameT1, kFrameT2);
    const TofReference two(second, kFrameT1, kFrameT2);
    const double index = 200000.0;
    const auto massOf = [&](std::int64_t id, double& mass) {
        return library().ravo_index_to_mz(fixture.handle, id, &index, &mass, 1);
    };
    // The order matters. It covers a repeated frame (1, 1), a change and return (1, 2, 1), a good
    // frame after a failed one (3, 1 and 99, 1), and a failure asked for twice (3, 3). A failed
    // lookup must neither answer with the previous frame's calibration nor spoil the next call.
    for (const std::int64_t id : {1, 1, 2, 1, 3, 1, 99, 1, 2, 3, 3, 2}) {
        double mass = -1.0;
        const uint32_t ok = massOf(id, mass);
        if (id == 3) {
            EXPECT_EQ(ok, 0u);
            EXPECT_EQ(library().ravoError(), "No m/z trafo available.");
        } else if (id == 99) {
            EXPECT_EQ(ok, 0u);
            EXPECT_EQ(library().ravoError(),
                      "Frame 99 does not exists or is missing MzCalibration/Polarity");
        } else {
            ASSERT_EQ(ok, 1u) << library().ravoError();
            const TofReference& expected = id == 1 ? one : two;
            EXPECT_NEAR(mass, static_cast<double>(expected.mass(index)), 1e-7) << "frame " << id;
        }
    }
    // The two calibrations must give masses further apart than the 1e-7 allowed above; if they
    // agreed, using the wrong one would go unnoticed.
    EXPECT_GT(std::fabs(static_cast<double>(one.mass(index) - two.mass(index))), 1e-3);
}

TEST(Conversions, CountZeroTouchesNothingAndNullArraysAreRefused) {
    qorv::test::FrameAcquisition acq;
    acq.frames = {frame(1, 1)};
    const FrameHandle fixture(acq);
    double value = 7.0;
    // The six functions share one signature, so the same checks run for the m/z and the mobility
    // conversions.
    for (const Conversion conversion :
         {library().ravo_index_to_mz, library().ravo_mz_to_index,
          library().ravo_scannum_to_oneoverk0, library().ravo_oneoverk0_to_scannum,
          library().ravo_scannum_to_voltage, library().ravo_voltage_to_scannum}) {
        // Frame 12345 does not exist, so success here shows that nothing is looked up for count 0.
        // Null pointers are accepted in this case too.
        EXPECT_EQ(conversion(fixture.handle, 12345, nullptr, nullptr, 0), 1u);
        EXPECT_EQ(conversion(fixture.handle, 12345, &value, &value, 0), 1u);
        EXPECT_EQ(value, 7.0);
        EXPECT_EQ(conversion(fixture.handle, 1, nullptr, &value, 1), 0u);
        EXPECT_EQ(library().ravoError(), "input array is a null pointer but its length is not 0.");
        EXPECT_EQ(conversion(fixture.handle, 1, &value, nullptr, 1), 0u);
        EXPECT_EQ(library().ravoError(), "output array is a null pointer but its length is not 0.");
        // A successful open gives a handle other than 0, so 0 stands for an instance that is not
        // open.
        EXPECT_EQ(conversion(0, 1, &value, &value, 1), 0u);
        EXPECT_EQ(library().ravoError(), "Invalid handle: not an open instance.");
    }
}

TEST(Conversions, FramesThatHaveNoUsableMzCalibration) {
    qorv::test::FrameAcquisition acq;
    TestMzCalibration unknown = modelRows()[0];
    unknown.id = 7;
    unknown.modelType = 3;
    TestMzCalibration noTimebase = modelRows()[0];
    noTimebase.id = 8;
    noTimebase.timebase = std::numeric_limits<double>::quiet_NaN();
    acq.calibrations.mz = {modelRows()[0], unknown, noTimebase};
    // Frame 4 points to the good row 1, which leaves its polarity text, set in the next line, as
    // the only cause of its error. That frame is at position 3 of the list.
    acq.frames = {frame(1, 1), frame(2, 7), frame(3, 8), frame(4, 1)};
    acq.frames[3].calibration.polarityText = "x";
    const FrameHandle fixture(acq);
    struct Case {
        std::int64_t frame;
        const char* error;
    };
    for (const Case& c :
         {Case{2, "Unknown m/z calibration model 3"},
          Case{3, "Digitizer time base is 0 or not finite."},
          Case{4, "Polarity has wrong format in OVD."},
          Case{-1, "Frame -1 does not exists or is missing MzCalibration/Polarity"}}) {
        double value = 1000.0;
        EXPECT_EQ(library().ravo_mz_to_index(fixture.handle, c.frame, &value, &value, 1), 0u);
        EXPECT_EQ(library().ravoError(), c.error) << c.frame;
    }
}

// The writer's default ramp: ndelay 1, ncycles 917, vstart 213 V, vend 75 V, transit time 33,
// c0 0.009, c1 135, window [70, 220] V.
TestRavoCalibration ramp(std::int64_t id, double vstart, double vend) {
    TestRavoCalibration row;
    row.id = id;
    // Positions 2 and 3 of the row are the start and end voltage in the order listed above; the
    // other values keep the writer's defaults.
    row.values[2] = vstart;
    row.values[3] = vend;
    return row;
}

// Inside the window the curve is x / (0.009 x + 135). Outside, it goes on as a straight line with
// the slope at the nearer edge, so there is no jump in value or slope. For 240 V that is 1.6061 at
// 220 V plus 20 times 0.007195, about 1.7500.
double expectedOneOverK0(double voltage) {
    const double v = voltage;
    const auto f = [](double x) { return 1.0 / (0.009 + 135.0 / x); };
    // The derivative of f, written out so that the straight parts do not depend on a numerical
    // difference.
    const auto slope = [](double x) { return 135.0 / ((x * 0.009 + 135.0) * (x * 0.009 + 135.0)); };
    if (v <= 70.0) {
        return f(70.0) + (v - 70.0) * slope(70.0);
    }
    if (v >= 220.0) {
        return f(220.0) + (v - 220.0) * slope(220.0);
    }
    return f(v);
}

TEST(Conversions, ScanNumbersToVoltageAndOneOverK0AndBack) {
    qorv::test::FrameAcquisition acq;
    // A positive ramp reaching beyond the window at both ends, and its negative mirror.
    acq.calibrations.ravo = {ramp(1, 240.0, 50.0), ramp(2, -240.0, -50.0)};
    // The second argument is the m/z row. Frame 2 gets its mobility row in the next line, while
    // frame 1 keeps the default of the frame type.
    acq.frames = {frame(1, 1), frame(2, 1)};
    acq.frames[1].calibration.ravoCalibration = 2;
    const FrameHandle fixture(acq);
    // Scans before the ramp, at its start (1 + 33), inside, at its end (918 + 33), beyond it.
    const std::vector<double> scans{0.0, 34.0, 100.5, 480.0, 951.0, 1200.0};
    for (const std::int64_t id : {1, 2}) {
        const double sign = id == 1 ? 1.0 : -1.0;
        std::vector<double> voltages(scans.size());
        std::vector<double> mobilities(scans.size());
        ASSERT_EQ(
            library().ravo_scannum_to_voltage(fixture.handle, id, scans.data(), voltages.data(), 6),
            1u)
            << library().ravoError();
        ASSERT_EQ(library().ravo_scannum_to_oneoverk0(fixture.handle, id, scans.data(),
                                                      mobilities.data(), 6),
                  1u);
        for (std::size_t i = 0; i < scans.size(); ++i) {
            // The ramp starts at scan 34 and falls by 190 V over 917 cycles. Scan 480 gives 240 -
            // 446 * 190 / 917, about 147.59 V. Before and after the ramp the same line is
            // continued, so scan 0 lies near 247.04 V and scan 1200 near -1.59 V, below zero on a
            // positive ramp.
            const double expectedVoltage =
                sign * (240.0 + (scans[i] - 34.0) * (50.0 - 240.0) / 917.0);
            EXPECT_NEAR(voltages[i], expectedVoltage, 1e-9) << scans[i];
            // Multiplying by the sign again makes the voltage positive for both ramps, so the
            // mirrored ramp has to give the same 1/K0 as the positive one.
            EXPECT_NEAR(mobilities[i], expectedOneOverK0(expectedVoltage * sign), 1e-12)
                << scans[i];
        }
        EXPECT_NEAR(voltages[1], sign * 240.0, 1e-12);
        EXPECT_NEAR(voltages[4], sign * 50.0, 1e-12);
        std::vector<double> back(scans.size());
        ASSERT_EQ(
            library().ravo_voltage_to_scannum(fixture.handle, id, voltages.data(), back.data(), 6),
            1u);
        // Scans outside the ramp and voltages outside the window must come back as well, which
        // works because both relations continue as straight lines there.
        for (std::size_t i = 0; i < scans.size(); ++i) {
            EXPECT_NEAR(back[i], scans[i], 1e-9);
        }
        // In place.
        ASSERT_EQ(library().ravo_oneoverk0_to_scannum(fixture.handle, id, mobilities.data(),
                                                      mobilities.data(), 6),
                  1u);
        for (std::size_t i = 0; i < scans.size(); ++i) {
            EXPECT_NEAR(mobilities[i], scans[i], 1e-8);
        }
    }
}

TEST(Conversions, BadMobilityRowsReportTheirCheck) {
    struct Case {
        std::vector<double> values;
        const char* error;
    };
    // NaN also counts as a degree other than 1, since a comparison of NaN for inequality is true.
    const double kNull = std::numeric_limits<double>::quiet_NaN();
    // The values follow the order given above ramp. In the row with c0 -1 and c1 100, the
    // denominator term c0 * vmax + c1 is 0 at vmax 100, hence "too large". In the last row the
    // squared denominator overflows to infinity, so the slope becomes 0 and is not strictly
    // positive.
    const Case cases[] = {
        {{1, 917, 213, 213, 33, 1, 0.009, 135, 70, 220}, "Vend must be != Vstart."},
        {{1, 0, 213, 75, 33, 1, 0.009, 135, 70, 220}, "ncycles must be > 0."},
        {{1, 917, 75, 213, 33, 1, 0.009, 135, 70, 220},
         "Ramp in positive mode must be decreasing."},
        {{1, 917, -75, -213, 33, 1, 0.009, 135, 70, 220},
         "Ramp in negative mode must be increasing."},
        {{1, 917, -75, 213, 33, 1, 0.009, 135, 70, 220},
         "Voltage ramp has zero crossing (not allowed)."},
        {{-1, 917, 213, 75, 33, 1, 0.009, 135, 70, 220},
         "bad numeric conversion: negative overflow"},
        {{1, 70000, 213, 75, 33, 1, 0.009, 135, 70, 220},
         "bad numeric conversion: positive overflow"},
        {{1, 917, 213, 75, 33, 2, 0.009, 135, 70, 220}, "LVR: unsupported degree != 1."},
        {{1, 917, 213, 75, 33, kNull, 0.009, 135, 70, 220}, "LVR: unsupported degree != 1."},
        {{1, 917, 213, 75, 33, 1, 0.009, 0, 70, 220},
         "c1, vmin and vmax must be strictly positive."},
        {{1, 917, 213, 75, 33, 1, 0.009, 135, 220, 70}, "vmax must be larger than vmin."},
        {{1, 917, 213, 75, 33, 1, -1, 100, 10, 100}, "vmax is too large."},
        {{1, 917, 213, 75, 33, 1, 1e200, 1e-300, 1, 2},
         "Slopes at vmin and vmax must be strictly positive."},
    };
    qorv::test::FrameAcquisition acq;
    // Starts from an empty list, so that the ids from 1 on belong to the cases alone.
    acq.calibrations.ravo.clear();
    std::int64_t id = 0;
    for (const Case& c : cases) {
        TestRavoCalibration row;
        row.id = ++id;
        row.values = c.values;
        acq.calibrations.ravo.push_back(row);
        acq.frames.push_back(frame(id, 1));
        acq.frames.back().calibration.ravoCalibration = id;
    }
    // The 13 cases use frames 1 to 13, and this is frame 14, whose mobility row is missing
    // altogether.
    acq.frames.push_back(frame(++id, 1));
    acq.frames.back().calibration.ravoCalibration = 999;  // no such row
    const FrameHandle fixture(acq);
    double value = 100.0;
    // Counts through the frames again in the order in which they were written; after the loop the
    // next increment gives 14.
    id = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(library().ravo_scannum_to_oneoverk0(fixture.handle, ++id, &value, &value, 1), 0u);
        EXPECT_EQ(library().ravoError(), c.error) << id;
    }
    EXPECT_EQ(library().ravo_voltage_to_scannum(fixture.handle, ++id, &value, &value, 1), 0u);
    EXPECT_EQ(library().ravoError(), "No mobility trafo available.");
    EXPECT_EQ(library().ravo_scannum_to_voltage(fixture.handle, 99, &value, &value, 1), 0u);
    EXPECT_EQ(library().ravoError(), "Frame [99] does not exist or is missing RavoCalibration");
    // The same variable was input and output of each failed call, so its old value shows that none
    // of them wrote a result. It also means that each case was given the same input.
    EXPECT_EQ(value, 100.0);
}

// Mason-Schamp with CODATA 2018 constants: CCS = 3 q / (16 N0) sqrt(2 pi / (mu kB T)) / K0, with
// N0 the gas number density at 273.15 K and 101325 Pa, 1/K0 in V s/cm^2 and CCS in A^2.
double masonSchampCcs(double oneOverK0, int charge, double mz) {
    // A second calculation in SI units, with T as the gas temperature in kelvin, against which the
    // library's shortened formula is checked.
    const double e = 1.602176634e-19, kB = 1.380649e-23, u = 1.66053906660e-27;
    const double electron = 5.48579909065e-4, nitrogen = 28.0134, T = 305.0;
    const double n0 = 101325.0 / (kB * 273.15);
    // Adds the electrons a positive ion has lost and takes off those a negative ion has gained.
    // For charge -2 and m/z 500 this is 1000 - 2 * 0.00054858, about 999.9989.
    const double ion = std::abs(charge) * mz + charge * electron;
    const double mu = ion * nitrogen / (ion + nitrogen) * u;
    // The factor 1e-4 turns cm^2 into m^2, and 1e20 below turns the cross section from m^2 into
    // A^2.
    const double k0 = 1e-4 / oneOverK0;  // m^2 / (V s)
    return 3.0 * e * std::abs(charge) / (16.0 * n0) * std::sqrt(2.0 * M_PI / (mu * kB * T)) / k0 *
           1e20;
}

TEST(Conversions, CollisionCrossSectionsByMasonSchamp) {
    for (const int charge : {1, 2, 3, -1, -2}) {
        for (const double mz : {150.0, 622.0287, 1521.97}) {
            for (const double k : {0.55, 1.0, 1.6}) {
                const double ccs = library().ravo_oneoverk0_to_ccs_for_mz(k, charge, mz);
                // Compares the ratio with 1, so the tolerance is relative and suits small and
                // large cross sections alike.
                EXPECT_NEAR(ccs / masonSchampCcs(k, charge, mz), 1.0, 1e-6)
                    << charge << " " << mz << " " << k;
                EXPECT_NEAR(library().ravo_ccs_to_oneoverk0_for_mz(ccs, charge, mz), k, 1e-14);
            }
        }
    }
    // Charge -2: two electron masses fewer than twice the m/z, |z| = 2.
    EXPECT_EQ(library().ravo_oneoverk0_to_ccs_for_mz(1.0, -2, 500.0),
              2 * 18509.863216340458 /
                  (std::sqrt((1000.0 - 2 * 0.00054857990946) * 28.0134 /
                             (1000.0 - 2 * 0.00054857990946 + 28.0134) * 305.0) *
                   (1.0 / 1.0)));
    // Charge 0 is answered with a limiting value in both directions, infinity here and 0 below, as
    // these functions have no way to report an error.
    EXPECT_EQ(library().ravo_ccs_to_oneoverk0_for_mz(400.0, 0, 500.0),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(library().ravo_oneoverk0_to_ccs_for_mz(1.0, 0, 500.0), 0.0);
    // The magnitude of the smallest 32-bit integer does not fit into 32 bits, so negating the
    // charge as an integer would overflow. The result has to be finite even then.
    EXPECT_TRUE(std::isfinite(
        library().ravo_oneoverk0_to_ccs_for_mz(1.0, std::numeric_limits<int32_t>::min(), 500.0)));
}

// Sets the library's worker count for one test.
class LibraryWorkers {
  public:
    // The destructor sets 0 again even when an ASSERT leaves the test early, so the count of one
    // test does not carry over into the next.
    explicit LibraryWorkers(uint32_t count) { library().ravo_set_num_threads(count); }
    ~LibraryWorkers() { library().ravo_set_num_threads(0); }
};

TEST(Conversions, LongArraysOnSeveralWorkersGiveTheSingleValueResults) {
    // Declared before the fixture, so the handle is closed while this worker count is still in
    // force.
    const LibraryWorkers workers(4);
    qorv::test::FrameAcquisition acq;
    acq.calibrations.mz = modelRows();
    for (const TestMzCalibration& row : modelRows()) {
        acq.frames.push_back(frame(row.id, row.id));
    }
    const FrameHandle fixture(acq);
    // Not divisible by 4, so the values cannot be shared out evenly among the four workers.
    constexpr std::size_t kCount = 150001;
    // One element more than is converted: the shifted call below writes one place further on and
    // needs the room at the end.
    std::vector<double> indices(kCount + 1);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = 1000.0 + 2.5 * static_cast<double>(i);
    }
    for (const TestMzCalibration& row : modelRows()) {
        // Converts one value in a call of its own, which gives the result the long array is
        // measured against.
        const auto single = [&](std::size_t i) {
            double mass = 0.0;
            EXPECT_EQ(library().ravo_index_to_mz(fixture.handle, row.id, &indices[i], &mass, 1),
                      1u);
            return mass;
        };
        std::vector<double> masses(kCount);
        ASSERT_EQ(library().ravo_index_to_mz(fixture.handle, row.id, indices.data(), masses.data(),
                                             kCount),
                  1u)
            << library().ravoError();
        // In place, and shifted by one value within one array (the arrays overlap).
        std::vector<double> inPlace(indices.begin(), indices.end() - 1);
        ASSERT_EQ(library().ravo_index_to_mz(fixture.handle, row.id, inPlace.data(), inPlace.data(),
                                             kCount),
                  1u);
        // Output i lands on input i + 1. Writing straight from front to back would replace the
        // second index by the first mass before it is read, so equal results show that inputs are
        // not lost to earlier outputs, within one worker's share or between two.
        std::vector<double> shifted = indices;
        ASSERT_EQ(library().ravo_index_to_mz(fixture.handle, row.id, shifted.data(),
                                             shifted.data() + 1, kCount),
                  1u);
        // Takes the first and last value, two neighbours, and points near a quarter and half of
        // the array. Equality is exact, because a result must not depend on the array's length or
        // on the worker that computed it.
        for (const std::size_t i : {std::size_t{0}, std::size_t{4095}, std::size_t{4096},
                                    kCount / 4, kCount / 2 + 1, kCount - 1}) {
            EXPECT_EQ(masses[i], single(i)) << "row " << row.id << ", value " << i;
        }
        EXPECT_EQ(inPlace, masses) << "row " << row.id;
        EXPECT_EQ(std::vector<double>(shifted.begin() + 1, shifted.end()), masses)
            << "row " << row.id;
        std::vector<double> back(kCount);
        ASSERT_EQ(
            library().ravo_mz_to_index(fixture.handle, row.id, masses.data(), back.data(), kCount),
            1u);
        // Checking every 997th value gives 151 comparisons spread over the whole array.
        for (std::size_t i = 0; i < kCount; i += 997) {
            // The QPX rows: masses within the correction's one-step bound.
            EXPECT_NEAR(back[i], indices[i], 1e-5) << "row " << row.id;
        }
    }
}

TEST(Conversions, AValueThatFailsInALongArrayFailsTheArrayAsTheCalibrationDoes) {
    const LibraryWorkers workers(4);
    qorv::test::FrameAcquisition acq;
    // A negative c2: late flight times have no real mass.
    acq.calibrations.mz = {tofRow(1, {313.5, 157000.0, -20.0, 0.0, 0.0}, false)};
    acq.frames = {frame(1, 1)};
    const FrameHandle fixture(acq);
    for (const std::size_t count : {std::size_t{50}, std::size_t{100000}}) {
        std::vector<double> indices(count, 1000.0);
        // A single bad value, ten places from the end. In the long array it is number 99990, so
        // most of the array can be converted without trouble and the call must still fail as a
        // whole.
        indices[count - 10] = 390000.0;
        std::vector<double> masses(count);
        EXPECT_EQ(library().ravo_index_to_mz(fixture.handle, 1, indices.data(), masses.data(),
                                             static_cast<uint32_t>(count)),
                  0u);
        // The short array reports the calibration's own error, the long one a general message. The
        // limit of 100 merely tells the two lengths of this test apart and is not the length at
        // which the library changes over.
        EXPECT_EQ(library().ravoError(),
                  count < 100 ? "complex valued solution in computation due to invalid "
                                "calibration constants/value range"
                              : "Transformation failed, most likely due to bad calibration "
                                "constants.")
            << count;
    }
}

}  // namespace
