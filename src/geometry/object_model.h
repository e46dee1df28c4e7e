// The common header of every shape, CSG object, bounding node and light source, and
// the ten operations each kind supplies.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "base/pooled_memory.h"
#include "base/vectors.h"

namespace zorvex {

struct Texture;
struct Istack;
struct Intersection;
class Object;

// A bounded_by or clipped_by list, in the order the scene text gives. An object's two
// lists may be the very same list (the scene can link them); every operation then
// treats the shared list once.
using Object_List = std::vector<std::unique_ptr<Object>>;

// The bounded_by and clipped_by lists of an object that has at least one of them. Few
// objects have either, so the header keeps one pointer to this record (null for none)
// instead of both lists.
struct Bounds_And_Clips {
    std::shared_ptr<Object_List> bounded_by;
    std::shared_ptr<Object_List> clipped_by;  // may be the same list as bounded_by
};

constexpr double HUGE_EXTENT = 1e30;

// The most hits Object::direct_hits gives.
constexpr int MAX_DIRECT_HITS = 2;

// The final kinds whose direct_hits the searches call without a virtual call (see
// geometry/direct_hits.h); every other kind is OTHER.
enum class Direct_Kind : std::uint8_t { OTHER, SPHERE, PLANE, TRIANGLE, SMOOTH_TRIANGLE };

// type_flags bits
constexpr std::uint32_t PATCH_FLAG = 0x001;
constexpr std::uint32_t TEXTURED_FLAG = 0x002;
constexpr std::uint32_t COMPOUND_FLAG = 0x004;
constexpr std::uint32_t STURM_OK_FLAG = 0x008;
constexpr std::uint32_t WATER_LEVEL_OK_FLAG = 0x010;
constexpr std::uint32_t LIGHT_SOURCE_FLAG = 0x020;
constexpr std::uint32_t COMPOSITE_FLAG = 0x040;
constexpr std::uint32_t SMOOTH_OK_FLAG = 0x080;
constexpr std::uint32_t CHILD_FLAG = 0x100;
constexpr std::uint32_t BOTH_SIDES_LIT_FLAG = 0x200;

class Object {
   public:
    explicit Object(std::uint32_t initial_flags, Direct_Kind kind = Direct_Kind::OTHER);
    virtual ~Object();  // releases the kind's own data and the header's lists
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    // Every kind's objects come from the pools of their size (base/pooled_memory.h); the
    // virtual destructor hands delete the size of the kind being freed.
    static void* operator new(std::size_t size) { return allocate_pooled_memory(size); }
    static void operator delete(void* memory, std::size_t size) { free_pooled_memory(memory, size); }
    // The pools align to 16 bytes at most: a kind that needs more does not compile.
    static void* operator new(std::size_t, std::align_val_t) = delete;

    // Pushes onto the stack every hit of the ray whose depth lies in the kind's accepted
    // range and whose point passes the clipped_by list; answers non-zero when at least
    // one hit was pushed (some kinds answer the count). Hits are in world space.
    virtual int all_intersections(const Ray& ray, Istack& stack) const = 0;
    // Non-zero when the world-space point lies inside the solid, honouring inversion;
    // kinds with no inside answer 0.
    virtual int inside(const Vector& point) const = 0;
    // Unit world-space surface normal at a point that lies on the surface.
    virtual void normal(Vector& result, const Vector& point) const = 0;
    // A new object of the same kind with its own data (and trans) copied; the header is
    // completed by copy_object.
    virtual std::unique_ptr<Object> copy() const = 0;
    // Move, turn (degrees about x, then y, then z) or scale the object; each keeps the
    // extent up to date. By default each hands the matching transform to transform;
    // kinds with a cheaper or more exact way of their own override them.
    virtual void translate(const Vector& offset);
    virtual void rotate(const Vector& angles);
    virtual void scale(const Vector& factors);
    // Applies a general affine transform.
    virtual void transform(const Transform& t) = 0;
    // Exchanges inside and outside.
    virtual void invert() = 0;

    // The hits of the ray for an object without bounded_by and clipped_by lists, nearest
    // first, without an intersection stack: the very depths all_intersections would push,
    // in the order a search takes them off the stack (last pushed first), with the very
    // counts; each hit's point lies at its depth along the ray and its normal is not
    // known. Answers their number (at most MAX_DIRECT_HITS), or -1 when the kind has no
    // such path (then the stack is used).
    virtual int direct_hits(const Ray&, double (&)[MAX_DIRECT_HITS]) const { return -1; }

    // Before the first row: kinds that intersect camera rays faster with terms of the
    // ray origin alone compute them here for the camera location (and use them for rays
    // marked primary from then on); the object is not written while rays are traced.
    virtual void cache_camera_terms(const Vector&) {}

    // The sturm modifier, which only kinds with STURM_OK_FLAG accept: from now on their
    // roots along a ray are found with the Sturm solver.
    virtual void set_sturm() {}

    // Questions type_flags cannot answer: add_to_frame dissolves unions.
    virtual bool is_union() const { return false; }
    // The child list of a CSG object, index 0 first in list order; null for every other
    // kind (a light source's looks_like object is its own field). finish_object walks it;
    // add_to_frame takes a dissolved union's children out of it.
    virtual Object_List* children() { return nullptr; }

    // The bounded_by and clipped_by lists; null for none.
    const Object_List* bounded_by() const { return lists ? lists->bounded_by.get() : nullptr; }
    const Object_List* clipped_by() const { return lists ? lists->clipped_by.get() : nullptr; }
    // The record of the lists, made (with neither list) when the object has none yet.
    Bounds_And_Clips& own_lists();

    // The small fields first, packed behind the table pointer: every object of a big
    // scene carries this header.
    std::uint32_t type_flags;
    std::int16_t no_shadow = 0;
    const Direct_Kind direct_kind;  // set by the kind's constructor
    // Top layer of the texture list; null for none. Shared: the children of a compound
    // object without a texture of their own use the parent's very list.
    std::shared_ptr<Texture> texture;
    std::unique_ptr<Bounds_And_Clips> lists;  // null when the object has neither list
    Vector extent_low{-HUGE_EXTENT / 2, -HUGE_EXTENT / 2, -HUGE_EXTENT / 2};
    Vector extent_size{HUGE_EXTENT, HUGE_EXTENT, HUGE_EXTENT};
};

// One hit; the entry type of the intersection stack.
struct Intersection {
    double depth = 0.0;
    Vector point;
    Vector normal;  // meaningful only when normal_valid is set
    int normal_valid = 0;
    const Object* object = nullptr;  // the primitive hit, never a CSG or composite node
};

// Whether the ray passes every bound of the list (or the ray starts inside it); counts the
// bounds tests.
int ray_in_bounds(const Ray& ray, const Object_List* bounds);
// Closest hit of the ray with one object, through its bounding list; answers 1 or 0.
int intersect_object(Intersection& result, const Object* object, const Ray& ray);
// The same through the intersection stack alone (the kinds without a direct path, and
// every object with a bounded_by or clipped_by list; the bounds are passed already).
int stack_nearest_hit(Intersection& result, const Object* object, const Ray& ray);

int point_in_clips(const Vector& point, const Object_List* clips);
int inside_object(const Vector& point, const Object& object);
// Calls cache_camera_terms of the object, of every object in its bounding and clipping
// lists and of its children, for the camera location.
void prepare_camera_terms(Object* object, const Vector& camera_location);

std::unique_ptr<Object> copy_object(const Object* object);
// Copies every object of a list in order.
std::shared_ptr<Object_List> copy_object_list(const Object_List* list);

void translate_object(Object* object, const Vector& offset);
void rotate_object(Object* object, const Vector& angles);
void scale_object(Object* object, const Vector& factors);
void transform_object(Object* object, const Transform& t);
void invert_object(Object* object);

// Replaces a box by the axis-aligned box of its transformed corners.
void transform_extent(Vector& extent_low, Vector& extent_size, const Transform& t);

}  // namespace zorvex
