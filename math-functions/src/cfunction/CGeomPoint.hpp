/*
 * Holds the coordinates that mark out a function's domain, behind a base class that the owning
 * function can store and clone without knowing the concrete point type.
 */
#pragma once

#include <cstdint>
#include <memory>

namespace qorv::math {

// A point of a function's domain.
class CGeomBasePoint {
  public:
    explicit CGeomBasePoint(std::uint32_t dimension) : dimension_(dimension) {}
    virtual ~CGeomBasePoint() = default;

    virtual void Assign(const CGeomBasePoint& other) { dimension_ = other.dimension_; }
    virtual std::unique_ptr<CGeomBasePoint> Clone() const = 0;
    virtual double Coordinate() const = 0;

    std::uint32_t Dimension() const { return dimension_; }

  protected:
    // Protected so that a point cannot be sliced by copying through the base; Clone keeps the
    // concrete type.
    CGeomBasePoint(const CGeomBasePoint&) = default;
    CGeomBasePoint& operator=(const CGeomBasePoint&) = default;

  private:
    std::uint32_t dimension_;
};

class CGeomPoint1d final : public CGeomBasePoint {
  public:
    explicit CGeomPoint1d(double coordinate) : CGeomBasePoint(1), coordinate_(coordinate) {}

    void Assign(const CGeomBasePoint& other) override {
        CGeomBasePoint::Assign(other);
        // Reads through the virtual accessor, so no downcast or type check is needed for the
        // source point.
        coordinate_ = other.Coordinate();
    }
    std::unique_ptr<CGeomBasePoint> Clone() const override {
        return std::make_unique<CGeomPoint1d>(coordinate_);
    }
    double Coordinate() const override { return coordinate_; }

  private:
    double coordinate_;
};

}  // namespace qorv::math
