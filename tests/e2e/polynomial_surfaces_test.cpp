// Polynomial surfaces rendered by the program: the report's line, a sphere written as a
// poly that looks like the sphere, and the picture of a torus, a quartic, a poly of
// order 6 and a blob kept in tests/fixtures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/kept_pictures.h"
#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

TEST(PolynomialSurfaces, EveryCameraRayCountsAPolyTest)
{
    // A sphere of radius 20 around the default camera: 4 x 3 camera rays, each a hit.
    Scratch_Dir dir;
    dir.write("inside.zorv", "poly { 2, <1, 0, 0, 0, 1, 0, 0, 1, 0, -400> }\n");
    const Run_Result result = run_zorvex(dir, {"+Iinside.zorv", "+W4", "+H3", "-F"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "  Quartic\\Poly         12          12      100.00")) << result.out;
}

TEST(PolynomialSurfaces, ASphereWrittenAsAPolyLooksLikeTheSphere)
{
    const std::string setting =
        "camera { location <0, 1.5, -5> look_at <0, 0, 0> }\n"
        "background { colour rgb <0.3, 0.4, 0.6> }\n"
        "light_source { <-4, 6, -5> colour rgb <1, 1, 1> }\n"
        "plane { y, -1 pigment { checker colour rgb <1, 1, 1> colour rgb <0.2, 0.2, 0.2> } }\n";
    const std::string looks =
        " pigment { colour rgb <0.9, 0.5, 0.2> } finish { phong 0.8 } translate <0.3, 0, 0.5> }\n";
    const std::vector<std::string> polys = {
        // x^2 + y^2 + z^2 - 1
        "poly { 2, <1, 0, 0, 0, 1, 0, 0, 1, 0, -1>",
        // (x^2 + y^2 + z^2)^2 - 1, by the closed form and by Sturm
        "quartic { <1, 0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
        "1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, -1>",
        "quartic { <1, 0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
        "1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, -1> sturm",
    };
    const std::vector<std::string> size = {"+W80", "+H60", "+Oimage.tga"};
    Scratch_Dir sphere_dir;
    sphere_dir.write("sphere.zorv", setting + "sphere { <0, 0, 0>, 1" + looks);
    std::vector<std::string> args = {"+Isphere.zorv"};
    args.insert(args.end(), size.begin(), size.end());
    ASSERT_EQ(run_zorvex(sphere_dir, args).status, 0);
    const std::string sphere = sphere_dir.read("image.tga");

    for (const std::string& poly : polys) {
        SCOPED_TRACE(poly);
        Scratch_Dir dir;
        dir.write("poly.zorv", setting + poly + looks);
        args[0] = "+Ipoly.zorv";
        const Run_Result result = run_zorvex(dir, args);
        ASSERT_EQ(result.status, 0) << result.err;
        expect_within_one_level(dir.read("image.tga"), sphere);
    }
}

TEST(PolynomialSurfaces, TorusQuarticSexticAndBlobMatchTheirPicture)
{
    Scratch_Dir dir;
    const Run_Result result =
        run_zorvex(dir, {"+I" + fixture("polynomial/surfaces.zorv"), "+W96", "+H72", "+Oimage.tga"});
    ASSERT_EQ(result.status, 0) << result.err;
    expect_within_one_level(dir.read("image.tga"), read_file(fixture("polynomial/surfaces.tga")));
}

}  // namespace
}  // namespace zorvex_e2e
