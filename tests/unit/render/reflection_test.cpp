/*
 * Traces rays through small scenes holding an object that records each ray passing it, and
 * compares the recorded rays, the resulting colour and the ray counters with values worked out by
 * hand. The recorder is never hit, so it watches without changing the picture, and the colour can
 * be checked as a known share of the backdrop. One test calls transmit_ray directly with a
 * prepared containing stack, others trace camera rays through a sphere or between mirrors, and the
 * last provokes stack faults that must end in a Program_Exit. Counters and settings live in global
 * records and the fixture, so the table-driven tracing tests renew them before each case.
 */
#include "render/reflection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "render/containing_stack.h"
#include "unit/control/stream_capture.h"
#include "unit/render/shading_test_support.h"

namespace zorvex {
namespace {

constexpr double PI = 3.14159265358979323846;
// The three channels differ, so a swapped channel or a wrong tint shows up in the colour checks.
const Colour BACKDROP{0.2, 0.4, 0.8, 0};
const Colour CLEAR{1, 0.5, 0.25, 1};

// Never hit; keeps a copy of every ray traced past it.
class Ray_Recorder final : public Object {
   public:
    Ray_Recorder() : Object(0) {}
    int all_intersections(const Ray& ray, Istack&) const override
    {
        rays.push_back(ray);
        return 0;
    }
    int inside(const Vector&) const override { return 0; }
    void normal(Vector& result, const Vector&) const override { result = {0, 0, -1}; }
    std::unique_ptr<Object> copy() const override { return std::make_unique<Ray_Recorder>(); }
    void translate(const Vector&) override {}
    void rotate(const Vector&) override {}
    void scale(const Vector&) override {}
    void transform(const Transform&) override {}
    void invert() override {}

    // Mutable because all_intersections is const and still has to append here.
    mutable std::vector<Ray> rays;
};

class Secondary_Rays : public Shading_Test {
   protected:
    // Tests with a table of scenes call this again for each case. The recorder pointer is then
    // replaced by one with an empty record, so counts of recorded rays start from zero.
    void SetUp() override
    {
        Shading_Test::SetUp();
        Frame.Backdrop_Colour = BACKDROP;
        recorder = &add_object(std::make_unique<Ray_Recorder>(), nullptr);
        // The two glasses have different indices, 1.5 and 1.2, so a ray that takes its index from
        // the wrong stack entry bends by a visibly wrong amount. The reflection of 0.25 matters
        // for total internal reflection, where it leaves a share of 0.75.
        glass = solid_texture(CLEAR, Finish{.reflection = 0.25, .ior = 1.5, .refraction = 1});
        inner_glass = solid_texture(CLEAR, Finish{.ior = 1.2, .refraction = 1});
    }
    // Does not own the object: ownership went to add_object, and this only points at what it
    // returned.
    Ray_Recorder* recorder = nullptr;
    std::shared_ptr<Texture> glass;
    std::shared_ptr<Texture> inner_glass;
};

void expect_vector(const Vector& got, const Vector& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-12) << what;
    EXPECT_NEAR(got.y, want.y, 1e-12) << what;
    EXPECT_NEAR(got.z, want.z, 1e-12) << what;
}

// A ray through the origin at `degrees` from +z, in the xz plane, inside the textures
// given (outermost first).
Ray incoming(double degrees, const std::vector<const Texture*>& inside)
{
    Ray ray = make_ray({0, 0, -1}, {std::sin(degrees * PI / 180), 0, std::cos(degrees * PI / 180)});
    // The last texture pushed ends on top, so {a, b} gives containing_index 1 with b there, and an
    // empty list leaves the index at -1.
    for (const Texture* texture : inside) push_containing(ray, *texture);
    return ray;
}

TEST_F(Secondary_Rays, TheContainingStackAcrossRefractingSurfaces)
{
    const Texture* a = glass.get();
    const Texture* b = inner_glass.get();
    const Vector facing{0, 0, -1};  // the surface normal at the origin, towards the ray
    struct Case {
        const char* what;
        std::vector<const Texture*> inside;
        const Texture* texture;
        double degrees;
        bool refracts;
        // What the traced ray should carry.
        int index;
        // Null when the ray should end up outside everything; the index is then -1 and there is no
        // entry to compare.
        const Texture* top;
        double top_ior;
        // Example: leaving glass at 20 degrees, sin(in) is 0.342 and the ratio 1.5, so sin(out) is
        // 0.513. Going from the inner glass to the outer, the ratio is 1.2 / 1.5 = 0.8, and 45
        // degrees gives 0.566.
        double ratio;   // sin(out) = ratio x sin(in) for a refracted ray; 0 for a mirrored one
        double amount;  // of the backdrop added
        long refracted, reflected, transmitted;
    };
    const Case cases[] = {
        {"entering glass from outside", {}, a, 45, true, 0, a, 1.5, 1 / 1.5, 1.0, 1, 0, 0},
        {"leaving glass into the outside", {a}, a, 20, true, -1, nullptr, 0, 1.5, 1.0, 1, 0, 0},
        {"entering glass inside other glass", {a}, b, 45, true, 1, b, 1.2, 1.5 / 1.2, 1.0, 1, 0, 0},
        {"leaving the inner glass for the outer", {a, b}, b, 45, true, 0, a, 1.5, 1.2 / 1.5, 1.0, 1, 0, 0},
        // sin 45 x 1.5 > 1: mirrored with 1 - reflection, keeping the incoming stack.
        {"total internal reflection", {a}, a, 45, true, 0, a, 1.5, 0, 0.75, 1, 1, 0},
        {"straight through a surface that does not refract", {a}, b, 45, false, 0, a, 1.5, 1, 1.0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is not set up again between these cases, so the record and the counters are
        // cleared by hand.
        recorder->rays.clear();
        Statistics = Statistics_Record{};
        const Ray ray = incoming(c.degrees, c.inside);
        Colour colour;
        // A null normal asks for the ray to go straight on: direction and stack stay as they were,
        // and the ray counts as transmitted instead of refracted.
        transmit_ray(*c.texture, {0, 0, 0}, ray, c.refracts ? &facing : nullptr, colour);

        ASSERT_EQ(recorder->rays.size(), 1u);
        const Ray& traced = recorder->rays[0];
        // Fatal on a mismatch, because the index is used to read the stack arrays just below.
        ASSERT_EQ(traced.containing_index, c.index);
        if (c.top != nullptr) {
            EXPECT_EQ(traced.containing_textures[c.index], c.top);
            EXPECT_EQ(traced.containing_iors[c.index], c.top_ior);
        }
        const double sine_in = std::sin(c.degrees * PI / 180);
        if (c.ratio != 0) {
            const double sine_out = c.ratio * sine_in;
            // The incoming direction has unit length and no y part, so the refracted one stays in
            // the xz plane and its z follows from its sine.
            expect_vector(traced.direction, {sine_out, 0, std::sqrt(1 - sine_out * sine_out)}, "refracted");
            expect_vector(traced.initial, {0, 0, 0}, "starts at the point");
        } else {
            // A mirror in the xy plane keeps x and turns z around.
            const Vector mirrored{sine_in, 0, -std::cos(c.degrees * PI / 180)};
            expect_vector(traced.direction, mirrored, "mirrored");
            expect_vector(traced.initial, mirrored * 0.002, "starts off the point");
        }
        expect_rgb(colour, BACKDROP.red * c.amount, BACKDROP.green * c.amount, BACKDROP.blue * c.amount);
        EXPECT_EQ(Statistics.Refracted_Rays_Traced, c.refracted);
        EXPECT_EQ(Statistics.Reflected_Rays_Traced, c.reflected);
        EXPECT_EQ(Statistics.Transmitted_Rays_Traced, c.transmitted);
    }
}

// The sphere spans z = 4 to z = 6 on the ray's line. Hitting it head on makes the sine of the
// angle zero, so the index of refraction cannot bend the ray at either surface.
TEST_F(Secondary_Rays, ThroughAGlassSphereAndOutAgain)
{
    // The camera ray, the ray inside the sphere and the ray leaving it, all along +z
    // (no reflected rays: the glass here has no reflection).
    glass->finish->reflection = 0;
    const Sphere& ball = add_sphere({0, 0, 5}, 1, glass);
    const Colour colour = trace(make_ray({0, 0, 0}, {0, 0, 1}));
    ASSERT_EQ(recorder->rays.size(), 3u);
    EXPECT_EQ(recorder->rays[0].containing_index, -1);
    EXPECT_EQ(recorder->rays[1].containing_index, 0);
    EXPECT_EQ(recorder->rays[1].containing_textures[0], ball.texture.get());
    expect_vector(recorder->rays[1].initial, {0, 0, 4}, "enters at the near side");
    EXPECT_EQ(recorder->rays[2].containing_index, -1);
    expect_vector(recorder->rays[2].initial, {0, 0, 6}, "leaves at the far side");
    expect_vector(recorder->rays[2].direction, {0, 0, 1}, "unbent at normal incidence");
    // The backdrop tinted by the pigment at both surfaces.
    expect_rgb(colour, 0.2, 0.1, 0.05);
}

TEST_F(Secondary_Rays, MirrorReflection)
{
    struct Case {
        const char* what;
        double reflection;
        int flags;
        long reflected;
        double amount;
    };
    const int all = Options_Record{}.Quality_Flags;
    const Case cases[] = {
        {"half of the mirror image", 0.5, all, 1, 0.5},
        {"reflection 0 traces nothing", 0.0, all, 0, 0.0},
        {"no reflected rays without the quality bit", 0.5, all & ~QUALITY_REFLECT, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        settings.quality_flags = c.flags;
        // The plane lies at z = 10, facing the camera. Black pigment and no ambient light leave
        // the mirror image as the one source of colour, so the result is the backdrop times the
        // reflection.
        add_plane({0, 0, -1}, 10,
                  solid_texture({0, 0, 0, 0}, Finish{.reflection = c.reflection, .ambient = 0}));
        const Colour colour = trace(make_ray({0, 0, 0}, {0, 0, 1}));
        expect_rgb(colour, BACKDROP.red * c.amount, BACKDROP.green * c.amount, BACKDROP.blue * c.amount);
        EXPECT_EQ(Statistics.Reflected_Rays_Traced, c.reflected);
        // The recorder is also asked about the camera ray, hence the extra one. The size must hold
        // before rays[1] is read.
        ASSERT_EQ(recorder->rays.size(), 1u + c.reflected);
        if (c.reflected) {
            expect_vector(recorder->rays[1].initial, {0, 0, 9.998}, "0.002 off the mirror");
            expect_vector(recorder->rays[1].direction, {0, 0, -1}, "back towards the camera");
        }
    }
}

// The planes at z = 10 and z = -10 send the ray back and forth along one line, so it can never
// reach the backdrop and nothing but the level limit ends it.
TEST_F(Secondary_Rays, MirrorsFacingEachOtherStopAtTheTraceLevel)
{
    struct Case {
        // NaN compares false with every number, so a plain "greater than 1000" test would let it
        // through; it must come down to 1000 levels like infinity.
        double max_trace_level;
        long reflected;
        const char* warning;
    };
    // Level 0 is the camera ray; each level up to the limit is traced and reflects once
    // more, and the ray one level beyond the limit is black. Deeper limits are lowered to
    // 1000 levels.
    const Case cases[] = {
        {0, 1, ""},
        {1, 2, ""},
        {1000, 1001, ""},
        {1e9, 1001, "\nWarning: max_trace_level 1e+09 is too deep, 1000 levels are traced.\n"},
        {HUGE_VAL, 1001, "\nWarning: max_trace_level inf is too deep, 1000 levels are traced.\n"},
        {std::nan(""), 1001, "\nWarning: max_trace_level nan is too deep, 1000 levels are traced.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max_trace_level);
        SetUp();
        Frame.Max_Trace_Level = c.max_trace_level;
        // Resolved after the frame's level is set, since settings taken earlier would still hold
        // the old limit.
        settings = resolve_render_settings();  // the trace level the scene states, limited
        const Finish mirror{.reflection = 1, .ambient = 0};
        add_plane({0, 0, -1}, 10, solid_texture({0, 0, 0, 0}, mirror));
        add_plane({0, 0, 1}, 10, solid_texture({0, 0, 0, 0}, mirror));
        Stream_Capture out(Streams.Output);
        const Colour colour = trace(make_ray({0, 0, 0}, {0, 0, 1}));
        EXPECT_EQ(out.text(), c.warning);
        EXPECT_EQ(Statistics.Reflected_Rays_Traced, c.reflected);
        // The camera ray adds one to the reflected rays. With limit 1, levels 0 and 1 each
        // reflect, giving 2 reflected rays and 3 in total; the last, at level 2, is counted
        // although it comes back black.
        EXPECT_EQ(Statistics.Rays_Calculated, c.reflected + 1);
        // Each nested trace has to undo its own step in the level, or the next camera ray would
        // start part way to the limit.
        EXPECT_EQ(Render.Trace_Level, 0);
        expect_rgb(colour, 0, 0, 0);
    }
}

TEST_F(Secondary_Rays, ContainingStackFaultsEndTheRun)
{
    const Texture& a = *glass;
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* message;
    };
    const Case cases[] = {
        {"an eleventh push",
         [&] {
             Ray ray;
             for (int i = 0; i < MAX_CONTAINING; ++i) push_containing(ray, a);
             push_containing(ray, a);
         },
         "Too many nested refracting objects\n"},
        {"an eleventh nested glass met by a ray",
         [&] {
             // The stack is filled with the inner glass while the surface belongs to the other
             // one, so the ray counts as entering and needs one more place than there is.
             Ray ray = incoming(0, std::vector<const Texture*>(MAX_CONTAINING, inner_glass.get()));
             const Vector facing{0, 0, -1};
             Colour colour;
             transmit_ray(a, {0, 0, 0}, ray, &facing, colour);
         },
         "Too many nested refracting objects\n"},
        {"a pop from an empty stack",
         [] {
             Ray ray;
             pop_containing(ray);
         },
         "Too many exits from refractions\n"},
        {"copying from an index past the end",
         [] {
             Ray from;
             // One past the last usable index, which is MAX_CONTAINING - 1.
             from.containing_index = MAX_CONTAINING;
             Ray to;
             copy_containing_stack(to, from);
         },
         "ERROR - Containing Index too high\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream_Capture err(Streams.Error);
        // Stays 0 if the action returns normally, so a fault that goes unnoticed fails the status
        // check.
        int status = 0;
        try {
            c.act();
        } catch (const Program_Exit& exit) {
            status = exit.status;
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err.text(), c.message);
    }
}

}  // namespace
}  // namespace zorvex
