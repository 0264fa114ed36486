/*
 * Describes intervals of a function's domain through indices into the owning function's points.
 * Callers work through the abstract base and pass the owner wherever coordinates are needed, so an
 * element can be cloned along with its owner without holding a pointer back to it. One kind is
 * fixed to the first two points, the other carries its own index list.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qorv::math {

// A forward declaration is enough for the references below, and CFunctionImp.hpp includes this
// header, so including it back would form a cycle.
class CFunctionImp;

// An interval of a function's domain, between points of the owning function.
class CGeomBaseElem {
  public:
    static constexpr std::uint32_t kKindBar = 1;
    static constexpr std::uint32_t kKindSpec = 2;

    CGeomBaseElem() = default;
    virtual ~CGeomBaseElem() = default;

    virtual std::unique_ptr<CGeomBaseElem> Clone() const = 0;
    // 1 when x lies on the element, else 0.
    virtual int Contains(const CFunctionImp& owner, double x) const = 0;
    virtual double Length(const CFunctionImp& owner) const = 0;
    // Distance between the end points counted in indices, not in x: a bar from point 3 to point 7
    // gives 4.
    virtual double IndexSpan() const = 0;
    virtual std::uint32_t PointIndex(std::uint32_t i) const = 0;
    virtual std::uint32_t NumPoints() const = 0;
    virtual std::uint32_t Kind() const = 0;
    virtual void Assign(const CGeomBaseElem& other) = 0;

  protected:
    // Copying is protected so that an element cannot be sliced through the base; Clone is the way
    // to copy one.
    CGeomBaseElem(const CGeomBaseElem&) = default;
    CGeomBaseElem& operator=(const CGeomBaseElem&) = default;
};

// The whole data range: always the owner's points 0 and 1.
class CSpec1dElem final : public CGeomBaseElem {
  public:
    CSpec1dElem() = default;

    std::unique_ptr<CGeomBaseElem> Clone() const override;
    int Contains(const CFunctionImp& owner, double x) const override;
    double Length(const CFunctionImp& owner) const override;
    double IndexSpan() const override { return 1.0; }
    std::uint32_t PointIndex(std::uint32_t i) const override { return i < 2 ? i : 0; }
    std::uint32_t NumPoints() const override { return 2; }
    std::uint32_t Kind() const override { return kKindSpec; }
    // There is no state to take over, as the indices are fixed.
    void Assign(const CGeomBaseElem&) override {}
};

// A bar between two points (start, end), optionally with a middle point as third index.
class CBar1dElem final : public CGeomBaseElem {
  public:
    static constexpr double kTolerance = 1e-8;

    explicit CBar1dElem(std::vector<std::uint32_t> pointIndices)
        : pointIndices_(std::move(pointIndices)) {}

    std::unique_ptr<CGeomBaseElem> Clone() const override;
    int Contains(const CFunctionImp& owner, double x) const override;
    double Length(const CFunctionImp& owner) const override;
    double IndexSpan() const override;
    std::uint32_t PointIndex(std::uint32_t i) const override {
        // An index past the list falls back to point 0 instead of reading out of bounds.
        return i < pointIndices_.size() ? pointIndices_[i] : 0;
    }
    // Counts only the end points; a third index is still reachable through PointIndex(2).
    std::uint32_t NumPoints() const override { return 2; }
    std::uint32_t Kind() const override { return kKindBar; }
    void Assign(const CGeomBaseElem& other) override;

    const std::vector<std::uint32_t>& PointIndices() const { return pointIndices_; }

  private:
    std::vector<std::uint32_t> pointIndices_;
};

}  // namespace qorv::math
