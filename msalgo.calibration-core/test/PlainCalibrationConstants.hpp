/*
 * Keeps calibration constants and a mode record in plain members behind the library interfaces, so
 * tests can pass them wherever the real ones go. An index offset takes two paths: the functional
 * class only adds it up for a test to read, while the physical one moves a0. The viewless classes
 * implement just the base interfaces, so looking for a computation view on them fails. Clones are
 * made by copy construction and carry over the modes and the offset sum. The helpers at the end
 * return base interface pointers, from which a view is reached by a cast.
 */
#pragma once

// Constants for testing the calibration template and its policies: the computation views
// answer the stored values as they are (no 1e12 / c1), so a policy sees exactly what a test
// sets.

#include <cstdint>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationCubic.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationShift.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalFTMS.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/IMeasurementModeInfo.hpp"

namespace qorv::calibration::testing {

// The zero defaults let a test give just the leading values: {1, 2} sets c0 and c1 and leaves the
// rest at 0.
struct Coefficients {
    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
    double c3 = 0.0;
    double c4 = 0.0;
};

// Virtual inheritance gives the three views one common base object, so a pointer to the base
// converts without ambiguity and can be cast to any of the views.
class PlainFunctional : public virtual ICalibrationConstantsFunctionalComputationCubic,
                        public virtual ICalibrationConstantsFunctionalComputationShift,
                        public virtual ICalibrationConstantsFunctionalFTMS {
  public:
    // The type is only what GetCalibrationType answers; it has no effect on the coefficients or on
    // the views.
    explicit PlainFunctional(Coefficients c, int type = 1) : c_(c), type_(type) {}

    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<PlainFunctional>(*this);
    }
    int GetCalibMode() const override { return calibMode_; }
    void SetCalibMode(const int& mode) override { calibMode_ = mode; }
    bool IsEqual(const ICalibrationConstantsFunctionalPtr& other) const override {
        // The cast gives null for an empty pointer as well as for another class, so both compare
        // unequal. The coefficients are compared exactly and without tolerance; type, modes and
        // offset sum are left out.
        const auto plain = boost::dynamic_pointer_cast<PlainFunctional>(other);
        return plain && plain->c_.c0 == c_.c0 && plain->c_.c1 == c_.c1 && plain->c_.c2 == c_.c2 &&
               plain->c_.c3 == c_.c3 && plain->c_.c4 == c_.c4;
    }
    int GetCalibrationType() const override { return type_; }
    // Sums the offsets and leaves the coefficients alone, so offsets 3 and -1 read back as 2
    // through assimilated().
    void AssimilateIndexOffset(double offset) override { assimilated_ += offset; }
    std::string ToString() const override { return "\tPlainFunctional[ ]\n"; }

    double GetC0() const override { return c_.c0; }
    void SetC0(const double& v) override { c_.c0 = v; }
    double GetComputationC1() const override { return c_.c1; }
    void SetComputationC1(const double& v) override { c_.c1 = v; }
    double GetC2() const override { return c_.c2; }
    void SetC2(const double& v) override { c_.c2 = v; }
    bool IsQuadraticFlagSet() const override { return false; }
    // Follows the stored c1 at the time of the call: with c1 = 3 it answers 9, and a later
    // SetComputationC1 changes it.
    double GetQuadraticFactor() const override { return c_.c1 * c_.c1; }
    double GetC3() const override { return c_.c3; }
    void SetC3(const double& v) override { c_.c3 = v; }
    double GetC4() const override { return c_.c4; }
    void SetC4(const double& v) override { c_.c4 = v; }

    int GetFtmsRawMode() const override { return ftmsRawMode_; }
    void SetFtmsRawMode(const int& mode) override { ftmsRawMode_ = mode; }
    bool IsFtmsFlagSet() const override { return false; }

    double assimilated() const { return assimilated_; }

  private:
    Coefficients c_;
    int type_;
    // Stays -1 until a mode is set, which lets a test tell an explicit mode 0 from none.
    int calibMode_ = -1;
    int ftmsRawMode_ = 0;
    double assimilated_ = 0.0;
};

// Functional constants that offer no computation view at all.
class ViewlessFunctional : public virtual ICalibrationConstantsFunctional {
  public:
    // The setters ignore their arguments and IsEqual is false even for the object itself, so no
    // state can differ between a clone and its source.
    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<ViewlessFunctional>(*this);
    }
    int GetCalibMode() const override { return 0; }
    void SetCalibMode(const int&) override {}
    bool IsEqual(const ICalibrationConstantsFunctionalPtr&) const override { return false; }
    int GetCalibrationType() const override { return 0; }
    void AssimilateIndexOffset(double) override {}
    std::string ToString() const override { return {}; }
};

// raw = index * a1 + a0; assimilating an offset moves a0 so that raw values stay put.
class PlainPhysical : public virtual ICalibrationConstantsPhysicalLinear {
  public:
    PlainPhysical(double a0, double a1) : a0_(a0), a1_(a1) {}

    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<PlainPhysical>(*this);
    }
    bool IsEqual(const ICalibrationConstantsPhysicalPtr& other) const override {
        const auto plain = boost::dynamic_pointer_cast<PlainPhysical>(other);
        // Both values must match exactly; a null or foreign pointer gives false before they are
        // read.
        return plain && plain->a0_ == a0_ && plain->a1_ == a1_;
    }
    // Takes the first value unchanged and ignores the second: there is no rounding to a grid and
    // no lower limit.
    void AdaptRawOffset(double first, double) override { a0_ = first; }
    // With a0 = 10, a1 = 2 and offset 3, a0 becomes 16. Index 5 then gives 5 * 2 + 16 = 26, the
    // same as (5 + 3) * 2 + 10 before.
    void AssimilateIndexOffset(double offset) override { a0_ += offset * a1_; }
    std::string ToString() const override { return "\tPlainPhysical[ ]\n"; }
    double GetA0() const override { return a0_; }
    double GetA1() const override { return a1_; }

  private:
    double a0_;
    double a1_;
};

// Offers no A0 or A1, so a caller that needs the linear view finds none after a cast.
class ViewlessPhysical : public virtual ICalibrationConstantsPhysical {
  public:
    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<ViewlessPhysical>(*this);
    }
    bool IsEqual(const ICalibrationConstantsPhysicalPtr&) const override { return false; }
    void AdaptRawOffset(double, double) override {}
    void AssimilateIndexOffset(double) override {}
    std::string ToString() const override { return {}; }
};

// A spectrum of `size` points with raw = index * a1 + a0 (the icr modes do not matter here).
class PlainPhysicalFTMS : public PlainPhysical, public virtual ICalibrationConstantsPhysicalFTMS {
  public:
    // IsEqual is inherited and compares a0 and a1 only, so two spectra of different size can count
    // as equal.
    PlainPhysicalFTMS(double a0, double a1, int size) : PlainPhysical(a0, a1), size_(size) {}

    // Needs its own override: the inherited one would copy only the PlainPhysical part and lose
    // the size and the modes.
    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<PlainPhysicalFTMS>(*this);
    }
    int GetCalibMode() const override { return calibMode_; }
    void SetCalibMode(const int& mode) override { calibMode_ = mode; }
    int GetFtmsRawMode() const override { return ftmsRawMode_; }
    void SetFtmsRawMode(const int& mode) override { ftmsRawMode_ = mode; }
    // Frequency low and width always read as 0 and their setters do nothing. The mapping rests on
    // a0 and a1 alone, which is also where an index offset goes.
    double GetFreqLow() const override { return 0.0; }
    void SetFreqLow(const double&) override {}
    double GetFreqWidth() const override { return 0.0; }
    void SetFreqWidth(const double&) override {}
    int GetSize() const override { return size_; }
    void SetSize(const int& size) override { size_ = size; }

  private:
    int size_;
    int calibMode_ = 0;
    int ftmsRawMode_ = 0;
};

// Only the polarity is stored. The other fields are fixed, their setters have no effect, and
// IsValid is true for any polarity, even 255.
class PlainModeInfo : public virtual IMeasurementModeInfo {
  public:
    explicit PlainModeInfo(std::uint8_t polarity) : polarity_(polarity) {}

    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<PlainModeInfo>(*this);
    }
    std::uint8_t GetPolarity() const override { return polarity_; }
    void SetPolarity(const std::uint8_t& v) override { polarity_ = v; }
    std::uint8_t GetAcquisitionMode() const override { return 2; }
    void SetAcquisitionMode(const std::uint8_t&) override {}
    std::uint8_t GetScanMode() const override { return 0; }
    void SetScanMode(const std::uint8_t&) override {}
    std::uint8_t GetMSMSLevel() const override { return 0; }
    void SetMSMSLevel(const std::uint8_t&) override {}
    bool IsValid() const override { return true; }
    std::string ToString() const override { return "\tPlainModeInfo[ ]\n"; }

  private:
    std::uint8_t polarity_;
};

// Returns the base interface, so a test that wants to read assimilated() has to cast back to
// PlainFunctional.
inline ICalibrationConstantsFunctionalPtr plainFunctional(Coefficients c, int type = 1) {
    return boost::make_shared<PlainFunctional>(c, type);
}

inline ICalibrationConstantsPhysicalPtr plainPhysical(double a0, double a1) {
    return boost::make_shared<PlainPhysical>(a0, a1);
}

}  // namespace qorv::calibration::testing
