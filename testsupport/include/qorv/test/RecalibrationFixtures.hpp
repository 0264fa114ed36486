#pragma once

// Acquisitions with a "calibration.sqlite" beside them whose calibrations tell apart which one
// answered a request: the acquisition's own MzCalibration row (c1 157000), a state's per-frame
// calibrations (c1 150000 + frame id) and its positive reference calibration (c1 161000, with
// correction factors), all TOF1 rows with C2 = 0 over the writers' digitizer constants.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/CalibrationDatabaseWriter.hpp"

namespace qorv::test::recalibration {

constexpr double kTimebase = 0.2;
constexpr double kDelay = 24864.0;
constexpr double kC0 = 313.5;
constexpr double kAcquisitionC1 = 157000.0;
constexpr double kReferenceC1 = 161000.0;
constexpr double kReferenceT1 = 25.0;
constexpr double kReferenceT2 = 27.0;
constexpr double kReferenceDC1 = 1.5;
constexpr double kReferenceDC2 = -0.5;
constexpr double kStateMobilityC1 = 120.0;

inline double frameC1(std::int64_t frame) {
    return 150000.0 + static_cast<double>(frame);
}

struct FrameTemperatures {
    double t1;
    double t2;
};

// Frames (or spectra) 1 and 2, positive, at temperatures other than the calibrations'.
inline const std::map<std::int64_t, FrameTemperatures>& frames() {
    static const std::map<std::int64_t, FrameTemperatures> instance = {{1, {31.0, 20.0}},
                                                                       {2, {18.0, 36.0}}};
    return instance;
}

// The mass of a TOF1 row with C2 = 0 at a fractional index, scaled by the compensation factor
// k = 1 + sum((T_reference - T_frame) * dC) / 1e6.
inline double tofMass(double index, double c1, double k = 1.0) {
    const double flight = index * kTimebase + kDelay - kC0;
    return flight * flight * c1 / 1e12 * k;
}

// k of the state's reference calibration for a frame.
inline double referenceFactor(std::int64_t frame) {
    const FrameTemperatures t = frames().at(frame);
    return 1.0 +
           ((kReferenceT1 - t.t1) * kReferenceDC1 + (kReferenceT2 - t.t2) * kReferenceDC2) / 1e6;
}

// Which calibration answered a request.
enum class Answer { Acquisition, FrameOwn, CompensatedReference };

// The mass that calibration gives at a fractional index of a frame of frames().
inline double expectedMass(Answer answer, std::int64_t frame, double index) {
    switch (answer) {
        case Answer::FrameOwn:
            return tofMass(index, frameC1(frame));
        case Answer::CompensatedReference:
            return tofMass(index, kReferenceC1, referenceFactor(frame));
        case Answer::Acquisition:
            break;
    }
    return tofMass(index, kAcquisitionC1);
}

// A state complete for frames(): reference calibrator 10 of the positive polarity, mobility
// row 1 (c1 kStateMobilityC1) for every frame and, with `frameCalibrators`, row 20 + id per frame.
inline TestCalibrationState state(std::int64_t id, const std::string& key, bool frameCalibrators) {
    TestCalibrationState s;
    s.id = id;
    s.key = key;
    s.hasFrameCalibrators = frameCalibrators;
    s.positiveReferenceId = 10;
    ReferenceCalibrationRow reference;
    reference.id = 10;
    reference.t1 = kReferenceT1;
    reference.t2 = kReferenceT2;
    reference.dC1 = kReferenceDC1;
    reference.dC2 = kReferenceDC2;
    reference.coefficients = tofCoefficients(kC0, kReferenceC1);
    s.referenceCalibrations = {reference};
    s.mobilityCalibrations = {{1, 2, mobilityCoefficients(kStateMobilityC1)}};
    for (const auto& entry : frames()) {
        const std::int64_t frame = entry.first;
        s.mobilityMappings.emplace_back(frame, 1);
        if (frameCalibrators) {
            s.frameCalibrations.push_back({20 + frame, 1, tofCoefficients(kC0, frameC1(frame))});
            s.frameMappings.emplace_back(frame, 20 + frame);
        }
    }
    return s;
}

inline void writeStates(const boost::filesystem::path& folder,
                        std::vector<TestCalibrationState> states,
                        const Metadata& metadataChanges = {}) {
    CalibrationDatabase database;
    database.states = std::move(states);
    for (const auto& [key, value] : metadataChanges) {
        database.globalMetadata[key] = value;
    }
    writeCalibrationDatabase(folder, database);
}

// The frame acquisition (or, with `frameAcquisition` false, the spectrum acquisition) of
// frames(), without "calibration.sqlite".
inline void writeAcquisition(const boost::filesystem::path& folder, bool frameAcquisition) {
    if (frameAcquisition) {
        FrameAcquisition acq;
        for (const auto& [id, t] : frames()) {
            TestFrame frame;
            frame.id = id;
            frame.scans = {{}};
            frame.calibration.t1 = t.t1;
            frame.calibration.t2 = t.t2;
            acq.frames.push_back(frame);
        }
        writeFrameAcquisition(folder, acq);
    } else {
        SpectrumAcquisition acq;
        for (const auto& [id, t] : frames()) {
            TestSpectrum spectrum;
            spectrum.id = id;
            spectrum.calibration.t1 = t.t1;
            spectrum.calibration.t2 = t.t2;
            acq.spectra.push_back(spectrum);
        }
        writeSpectrumAcquisition(folder, acq);
    }
}

}  // namespace qorv::test::recalibration
