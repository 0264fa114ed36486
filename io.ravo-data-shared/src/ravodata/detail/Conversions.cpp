#include "Conversions.hpp"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "OpenSupport.hpp"
#include "qorv/calibration/Functors/BatchTransformation.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::ravodata::detail {

namespace {

constexpr double kElectronMass = 0.00054857990946;
constexpr double kNitrogenMass = 28.0134;
constexpr double kTemperature = 305.0;
constexpr double kMasonSchampFactor = 18509.863216340458;

// |z| mz + z m_e (mz itself for z = 0), reduced with the drift gas, as sqrt(mu T), and the
// charge's factor; evaluated in exactly this order.
struct MasonSchamp {
    MasonSchamp(std::int32_t charge, double mz) {
        // The integer absolute value in 64 bits: -2^31 has no 32-bit one.
        const auto magnitude = static_cast<double>(std::llabs(std::int64_t{charge}));
        const double z = static_cast<double>(charge);
        const double m = charge == 0 ? mz : std::fabs(z) * mz + z * kElectronMass;
        const double mu = (m * kNitrogenMass) / (m + kNitrogenMass);
        s = std::sqrt(mu * kTemperature);
        a = magnitude * kMasonSchampFactor;
    }
    double s;
    double a;
};

}  // namespace

bool hasValuesToConvert(const double* in, const double* out, std::uint32_t count) {
    if (count == 0) {
        return false;
    }
    checkBuffer(in, count, "input array");
    checkBuffer(out, count, "output array");
    return true;
}

namespace {

void apply(const qorv::calibration::ICalibrationTransformator& trafo, MzConversion conversion,
           const std::vector<double>& in, std::vector<double>& out) {
    if (conversion == MzConversion::IndexToMz) {
        trafo.DIndexToMass(in, out);
    } else {
        trafo.MassToDIndex(in, out);
    }
}

// Values a worker converts at a time: small enough for its copies to stay in the cache.
constexpr std::uint64_t kPieceLength = 4096;

bool overlap(const double* a, const double* b, std::uint64_t count) {
    const auto first = reinterpret_cast<std::uintptr_t>(a);
    const auto second = reinterpret_cast<std::uintptr_t>(b);
    const std::uint64_t bytes = count * sizeof(double);
    return first < second + bytes && second < first + bytes;
}

// Each worker converts its own slice, piece by piece, through the calibration's vector form
// (serially: it runs inside this parallel region), from and into the host's arrays, so that
// the copies are made on the workers as well and stay in their caches. When the arrays overlap,
// the results are held back until every worker is done, so that no worker overwrites values
// another one has still to read. The input is intact after a failure. False after a failure.
bool convertOnWorkers(const qorv::calibration::ICalibrationTransformator& trafo,
                      MzConversion conversion, const double* in, double* out, std::uint32_t count,
                      int workers, std::vector<WorkerBuffers>& buffers) {
    if (buffers.size() < static_cast<std::size_t>(workers)) {
        buffers.resize(static_cast<std::size_t>(workers));
    }
    const bool heldBack = overlap(in, out, count);
    std::atomic<bool> failed{false};
#pragma omp parallel num_threads(workers)
    {
        const auto worker = static_cast<std::uint64_t>(omp_get_thread_num());
        const auto team = static_cast<std::uint64_t>(omp_get_num_threads());
        const std::uint64_t begin = count * worker / team;
        const std::uint64_t end = count * (worker + 1) / team;
        WorkerBuffers& own = buffers[worker];
        try {
            own.held.resize(heldBack ? end - begin : 0);
            for (std::uint64_t piece = begin; piece < end && !failed; piece += kPieceLength) {
                const std::uint64_t pieceEnd = std::min(end, piece + kPieceLength);
                own.input.assign(in + piece, in + pieceEnd);
                apply(trafo, conversion, own.input, own.output);
                double* target = heldBack ? own.held.data() + (piece - begin) : out + piece;
                std::memcpy(target, own.output.data(), (pieceEnd - piece) * sizeof(double));
            }
        } catch (...) {
            failed = true;
        }
        if (heldBack) {
#pragma omp barrier
            if (!failed) {
                std::memcpy(out + begin, own.held.data(), (end - begin) * sizeof(double));
            }
        }
    }
    return !failed;
}

}  // namespace

void MzConverter::convert(const qorv::calibration::ICalibrationTransformator& trafo,
                          MzConversion conversion, const double* in, double* out,
                          std::uint32_t count) {
    namespace batch = qorv::calibration::Functors;
    // Long arrays (as long as the calibration's batches that may fork) are split over the
    // workers here instead, so that the copies to and from the host's arrays are made piece by
    // piece on the workers (on the calling thread alone for one worker).
    if (count >= 2 * batch::kBatchGrain &&
        batch::detail::catchesFailures(count, batch::kModelBatch.catchFrom)) {
        const int workers = batch::detail::workerCount(count, batch::kBatchGrain);
        if (convertOnWorkers(trafo, conversion, in, out, count, workers, workerBuffers_)) {
            return;
        }
    }
    // One vector through the calibration: short arrays, and arrays a worker failed on, so that
    // the error is the one the calibration itself reports.
    input_.assign(in, in + count);
    apply(trafo, conversion, input_, output_);
    std::memcpy(out, output_.data(), count * sizeof(double));
}

const qorv::calibration::ICalibrationTransformator& MzCalibrationCache::require(
    const qorv::calibration::ICalibrationTransformator* trafo) {
    if (trafo == nullptr) {
        QORV_RAISE_LOCATED(std::runtime_error("No m/z trafo available."));
    }
    return *trafo;
}

void convertMobility(const qorv::calibration::ravo::ITransformator* trafo,
                     MobilityConversion conversion, const double* in, double* out,
                     std::uint32_t count) {
    if (trafo == nullptr) {
        QORV_RAISE_LOCATED(std::runtime_error("No mobility trafo available."));
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const double value = in[i];
        switch (conversion) {
            case MobilityConversion::ScanNumToOneOverK0:
                out[i] = trafo->scanNumToOneOverK0(value);
                break;
            case MobilityConversion::OneOverK0ToScanNum:
                out[i] = trafo->oneOverK0ToScanNum(value);
                break;
            case MobilityConversion::ScanNumToVoltage:
                out[i] = trafo->scanNumToVoltage(value);
                break;
            case MobilityConversion::VoltageToScanNum:
                out[i] = trafo->voltageToScanNum(value);
                break;
        }
    }
}

double ccsToOneOverK0(double ccs, std::int32_t charge, double mz) {
    const MasonSchamp relation(charge, mz);
    return 1.0 / (relation.a / (relation.s * ccs));
}

double oneOverK0ToCcs(double oneOverK0, std::int32_t charge, double mz) {
    const MasonSchamp relation(charge, mz);
    return relation.a / (relation.s * (1.0 / oneOverK0));
}

}  // namespace qorv::ravodata::detail
