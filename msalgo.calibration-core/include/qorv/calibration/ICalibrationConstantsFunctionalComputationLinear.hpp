#pragma once

#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// The coefficients c0 and c1 in the form the raw-mass policies of the m/z calibrations use.
//
// C1 of this view is not always the stored c1: the time-of-flight families (TOF1, TOF2) give
// a1 = 1e12 / c1 here and store c1 = 1e12 / a1 on SetC1, while their family interfaces
// (ICalibrationConstantsFunctionalTOF1/TOF2) read and write the stored c1 under the same names.
// One virtual function cannot mean both, so this view's GetC1/SetC1 are non-virtual and call the
// virtual GetComputationC1/SetComputationC1; the family interfaces declare GetC1/SetC1 as their
// own virtuals, which hide these. So `view->GetC1()` gives a1 and `tof1->GetC1()` the stored c1.
// Classes implement GetComputationC1/SetComputationC1 for the view.
class ICalibrationConstantsFunctionalComputationLinear : public virtual ICloneable {
  public:
    virtual double GetC0() const = 0;
    virtual void SetC0(const double& c0) = 0;
    double GetC1() const { return GetComputationC1(); }
    void SetC1(const double& c1) { SetComputationC1(c1); }

    // The view's C1 (a1 for the time-of-flight families).
    virtual double GetComputationC1() const = 0;
    virtual void SetComputationC1(const double& c1) = 0;
};

}  // namespace qorv::calibration
