#include "geometry/polynomial_solvers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace zorvex {
namespace {

// The coefficients of the product of (t - root) over the roots, times `scale`,
// highest power first.
std::vector<double> from_roots(const std::vector<double>& roots, double scale = 1.0)
{
    std::vector<double> c{scale};
    for (double root : roots) {
        c.push_back(0.0);
        for (std::size_t i = c.size() - 1; i > 0; i--) c[i] -= root * c[i - 1];
    }
    return c;
}

struct Solver_Case {
    const char* name;
    std::function<int(double*, double*)> solve;  // coefficients, roots
    std::vector<double> coefficients;
    std::vector<double> roots;  // in the order the solver gives them
    double tolerance;
};

std::function<int(double*, double*)> quadratic()
{
    return [](double* c, double* roots) { return solve_quadratic(c, roots); };
}

std::function<int(double*, double*)> cubic()
{
    return [](double* c, double* roots) { return solve_cubic(c, roots); };
}

std::function<int(double*, double*)> quartic()
{
    return [](double* c, double* roots) { return solve_quartic(c, roots); };
}

std::function<int(double*, double*)> sturm(int order)
{
    return [order](double* c, double* roots) { return sturm_solve(order, c, roots); };
}

TEST(PolynomialSolversTest, RootsOfKnownPolynomialsInTheSolversOrder)
{
    const Solver_Case cases[] = {
        {"quadratic, the + root first", quadratic(), {1, -3, 2}, {2, 1}, 1e-12},
        {"quadratic without square term", quadratic(), {0, 2, -4}, {2}, 1e-12},
        {"quadratic with nothing but a constant", quadratic(), {0, 0, 5}, {}, 0},
        {"quadratic with complex roots", quadratic(), {1, 0, 1}, {}, 0},
        // d = 4e-22 lies below 1e-20: the one root -b/2a.
        {"quadratic with a vanishing discriminant", quadratic(), {1, 2e-11, 0}, {-1e-11}, 1e-24},
        // Q = 1/3, R = 0: theta = pi/6 gives 1, then 3, then 2.
        {"cubic, trigonometric branch", cubic(), {1, -6, 11, -6}, {1, 3, 2}, 1e-12},
        {"cubic, normalised by its leading coefficient", cubic(), {2, -12, 22, -12}, {1, 3, 2}, 1e-12},
        // (t - 2)^3: Q = R = 0.
        {"cubic, triple root", cubic(), {1, -6, 12, -8}, {2, 2, 2}, 0},
        // Q = 0, R = -1/2: A = 1, the root A - a.
        {"cubic, one real root", cubic(), {1, 0, 0, -1}, {1}, 1e-12},
        {"cubic without cube term", cubic(), {0, 1, -3, 2}, {2, 1}, 1e-12},
        // p = -5, q = 0, r = 4, resolvent root z = -2.5, d1 = 0, d2 = 1.5.
        {"quartic, two factors", quartic(), {1, 0, -5, 0, 4}, {-2, 2, 1, -1}, 1e-9},
        {"quartic, scaled", quartic(), {3, 0, -15, 0, 12}, {-2, 2, 1, -1}, 1e-9},
        {"quartic without constant leaves out 0", quartic(), {1, -6, 11, -6, 0}, {1, 3, 2}, 1e-12},
        {"quartic without fourth power", quartic(), {0, 1, -6, 11, -6}, {1, 3, 2}, 1e-12},
        // A constant term that is rounding (a ray starting on the surface): its root next
        // to 0, -1e-15 / -6, is divided out and comes last, after the cubic's.
        {"quartic with a root next to 0", quartic(), {1, -6, 11, -6, 1e-15}, {1, 3, 2, 1e-15 / 6}, 1e-12},
        {"quartic with complex roots", quartic(), {1, 0, 2, 0, 1}, {}, 0},
        // The 1 is 5e14 times smaller than -5e14 and stays so after rescaling, but it
        // moves no root: the closed form finds all four roots of about 1e14 (t^4 - 5 t^2 + 4).
        {"quartic with a coefficient far below the rest",
         quartic(),
         {1e14, 0, -5e14, 1, 4e14},
         {-2, 2, 1, -1},
         1e-9},
        // The leading 1 is kept: roots 1 and 2 beside a complex pair near +-3.2e6 i.
        {"quartic with roots of two sizes", quartic(), {1, 0, 1e13, -3e13, 2e13}, {1, 2}, 1e-9},
        // (t - 6000)(t - 6500)(t - 7000)(t - 7500) expanded: the constant term is 2e15
        // times the leading 1, which the closed form keeps after rescaling the unknown.
        {"quartic of roots far away",
         quartic(),
         from_roots({6000, 6500, 7000, 7500}),
         {6000, 7500, 7000, 6500},
         1e-6},
        // The same far roots, found by Sturm below and in (0, 1e7).
        {"Sturm, roots far away",
         sturm(4),
         from_roots({6000, 6500, 7000, 7500}),
         {6000, 6500, 7000, 7500},
         1e-6},
        {"Sturm, order 1", sturm(1), {1, -2}, {2}, 1e-9},
        {"Sturm, order 6", sturm(6), from_roots({-1, 0.5, 1.5, 2.5, 4, 7}), {0.5, 1.5, 2.5, 4, 7}, 1e-8},
        {"Sturm, order 10",
         sturm(10),
         from_roots({-3, -1, 1, 2, 3, 4, 5, 6, 7, 8}, 0.5),
         {1, 2, 3, 4, 5, 6, 7, 8},
         1e-7},
        // 50 halvings of (0, 1e7) leave intervals of 8.9e-9: roots 1e-10 apart are one.
        {"Sturm, roots too close to separate", sturm(3), from_roots({0.5, 0.5 + 1e-10, 3}), {0.5, 3}, 1e-8},
        {"Sturm, roots below 0", sturm(3), from_roots({-1, -2, -3}), {}, 0},
        {"Sturm, roots beyond 1e7", sturm(2), from_roots({-1, 2e7}), {}, 0},
        {"Sturm, complex roots", sturm(4), {1, 0, 2, 0, 1}, {}, 0},
        {"Sturm, zero leading coefficient", sturm(3), {0, 1, -3, 2}, {}, 0},
        {"Sturm, order 0", sturm(0), {1}, {}, 0},
    };
    for (const Solver_Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> coefficients = c.coefficients;
        double roots[ROOT_ARRAY_SIZE];
        const int count = c.solve(coefficients.data(), roots);
        ASSERT_EQ(count, static_cast<int>(c.roots.size()));
        for (int i = 0; i < count; i++) EXPECT_NEAR(roots[i], c.roots[i], c.tolerance) << "root " << i;
    }
}

// Sturm over an interval: roots on both sides of 0, and only those inside.
TEST(PolynomialSolversTest, SturmBetweenFindsTheRootsOfTheInterval)
{
    const std::vector<double> c = from_roots({-3, -1, 0.5, 2});
    double roots[ROOT_ARRAY_SIZE];
    ASSERT_EQ(sturm_solve_between(4, c.data(), -2.0, 1e7, roots), 3);
    EXPECT_NEAR(roots[0], -1, 1e-9);
    EXPECT_NEAR(roots[1], 0.5, 1e-9);
    EXPECT_NEAR(roots[2], 2, 1e-9);
    EXPECT_EQ(sturm_solve_between(4, c.data(), 2.5, 1e7, roots), 0);
    EXPECT_EQ(sturm_solve_between(4, c.data(), 1.0, -1.0, roots), 0);
}

// A ray that starts on a surface: the constant term is rounding (2.75e-14), the nearest
// root lies just below 0, and the first root in (0, 1e7) is 0.02746. The Sturm solver
// finds that one, not a point next to 0 where the polynomial is merely small.
TEST(PolynomialSolversTest, SturmFindsTheFirstRootOfARayLeavingTheSurface)
{
    const double c[5] = {0.0625, -0.0034319601774822212, -0.3535062771906442, 0.0097070492570397304,
                         2.7533531010703882e-14};
    double quartic[5] = {c[0], c[1], c[2], c[3], c[4]};
    double closed[ROOT_ARRAY_SIZE];
    const int closed_count = solve_quartic(quartic, closed);
    std::vector<double> positive;
    for (int i = 0; i < closed_count; i++)
        if (closed[i] > 1e-6) positive.push_back(closed[i]);
    std::sort(positive.begin(), positive.end());
    ASSERT_EQ(positive.size(), 2u);

    double roots[ROOT_ARRAY_SIZE];
    ASSERT_EQ(sturm_solve(4, c, roots), 2);
    EXPECT_NEAR(roots[0], positive[0], 1e-9);
    EXPECT_NEAR(roots[0], 0.02746, 1e-5);
    EXPECT_NEAR(roots[1], positive[1], 1e-9);
}

TEST(PolynomialSolversTest, EvaluatesLowestPowerFirst)
{
    const double c[4] = {-6, 11, -6, 1};  // t^3 - 6t^2 + 11t - 6
    EXPECT_EQ(evaluate_polynomial(0, 3, c), -6);
    EXPECT_EQ(evaluate_polynomial(4, 3, c), 6);
}

// Tiny and huge coefficients of every order: the roots are finite, the Sturm solver's
// lie in (0, 1e7) and are never more than 15, and nothing hangs.
TEST(PolynomialSolversTest, WildCoefficientsGiveFiniteRootsOnly)
{
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    for (int trial = 0; trial < 2000; trial++) {
        SCOPED_TRACE(trial);
        const int order = 1 + trial % MAX_POLYNOMIAL_ORDER;
        double c[MAX_POLYNOMIAL_ORDER + 1];
        for (int i = 0; i <= order; i++) {
            const double magnitude = std::pow(10.0, -300.0 + 600.0 * next());
            c[i] = next() < 0.2 ? 0.0 : (next() < 0.5 ? -magnitude : magnitude);
        }
        double roots[ROOT_ARRAY_SIZE];
        const int count = sturm_solve(order, c, roots);
        ASSERT_LE(count, MAX_POLYNOMIAL_ORDER);
        for (int i = 0; i < count; i++) {
            EXPECT_TRUE(roots[i] >= 0.0 && roots[i] <= STURM_MAX_ROOT) << roots[i];
        }
        int closed = 0;
        if (order == 2) closed = solve_quadratic(c, roots);
        if (order == 3) closed = solve_cubic(c, roots);
        if (order == 4) closed = solve_quartic(c, roots);
        for (int i = 0; i < closed; i++) EXPECT_TRUE(std::isfinite(roots[i])) << roots[i];
    }
}

}  // namespace
}  // namespace zorvex
