/*
 * Checks the step and linear interpolation elements, strategies 1 and 2: values and derivatives
 * inside and outside the knots, and independence from earlier evaluations. A function remembers
 * where its last search ended, so the same points are run in several orders and through the vector
 * form. Refusal of short value vectors is checked for strategy 7 as well.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.hpp"
#include "cfunction/CFunctionImp.hpp"
#include "qorv/test/ErrorText.hpp"

namespace qorv::math {
namespace {

using qorv::test::errorText;
using test::makeFunction;

struct PointCase {
    double x;
    double value;
    double derivative;
};

TEST(IntervalElements, StepAndLinearValues) {
    const std::vector<double> knots{0.0, 1.0, 2.0};
    const std::vector<double> values{5.0, 6.0, 7.0};
    const CFunction step = makeFunction(1, knots, values);
    // A step takes the value of the knot at or left of x, so 1.0 already gives 6. Before the first
    // knot it holds 5, from the last one on 7.
    for (const auto& c :
         {PointCase{0.0, 5.0, 0.0}, PointCase{0.5, 5.0, 0.0}, PointCase{1.0, 6.0, 0.0},
          PointCase{2.0, 7.0, 0.0}, PointCase{3.0, 7.0, 0.0}, PointCase{-1.0, 5.0, 0.0}}) {
        EXPECT_EQ(step(c.x, 1), c.value) << c.x;
        EXPECT_EQ(step.GetImplementation()->Derivative(c.x, 1), c.derivative) << c.x;
    }
    const CFunction line = makeFunction(2, knots, values);
    // Outside the knots the line is held at the end value with derivative 0, not extended: 2.5
    // gives 7, not 7.5.
    for (const auto& c : {PointCase{0.5, 5.5, 1.0}, PointCase{2.5, 7.0, 0.0},
                          PointCase{-1.0, 5.0, 0.0}, PointCase{1.25, 6.25, 1.0}}) {
        EXPECT_EQ(line(c.x, 1), c.value) << c.x;
        EXPECT_EQ(line.GetImplementation()->Derivative(c.x, 1), c.derivative) << c.x;
    }
    std::vector<double> xs;
    line.GetImplementation()->GetXValues(xs);
    EXPECT_EQ(xs, knots);

    // A single point makes a constant over the whole axis.
    const CFunction single = makeFunction(2, {3.0}, {4.0});
    EXPECT_EQ(single(-10.0, 1), 4.0);
    EXPECT_EQ(single.GetImplementation()->Derivative(10.0, 1), 0.0);
}

// Hints only shorten the search: any order of evaluation, scalar or vector, gives one answer.
TEST(IntervalElements, ResultsDoNotDependOnTheSearchStart) {
    const std::vector<double> knots{0.0, 0.5, 1.5, 2.0, 4.0, 4.5};
    const std::vector<double> values{1.0, -2.0, 3.0, 0.5, 8.0, 2.0};
    const std::vector<double> xs{5.0, 4.2, 4.5, 0.0, -1.0, 1.7, 0.5, 3.9, 2.0, 1.5, 0.25};
    for (std::uint32_t strategy : {1u, 2u}) {
        const CFunction fresh = makeFunction(strategy, knots, values);
        const CFunction used = makeFunction(strategy, knots, values);
        std::vector<double> expected;
        for (double x : xs) {
            expected.push_back(fresh(x, 1));
            // A new probe for each x has no earlier search behind it, while fresh carries its
            // position from one x to the next.
            CFunction probe = makeFunction(strategy, knots, values);
            EXPECT_EQ(probe(x, 1), expected.back()) << "fresh hint, x " << x;
        }
        // Walking backwards gives used a different search history from fresh. Testing i before the
        // decrement keeps the unsigned index from wrapping below 0.
        for (std::size_t i = xs.size(); i-- > 0;) {
            EXPECT_EQ(used(xs[i], 1), expected[i]) << "x " << xs[i];
        }
        std::vector<double> vector;
        // The vector form runs on the same object, after the scalar calls have moved its search
        // start.
        used.GetImplementation()->operator()(xs, vector);
        EXPECT_EQ(vector, expected) << "strategy " << strategy;
    }
}

TEST(IntervalElements, ShortValueVectorsAreRefused) {
    for (std::uint32_t strategy : {1u, 2u, 7u}) {
        int status = 0;
        EXPECT_EQ(errorText([&] {
                      CFunction f(strategy, {0.0, 1.0, 2.0}, {1.0, 2.0}, status);
                  }),
                  "not initialized correctly, yValues.size() < xValues.size()")
            << strategy;
        EXPECT_EQ(status, 2101);
    }
}

}  // namespace
}  // namespace qorv::math
