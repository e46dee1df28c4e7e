/*
 * Carries out the operations that concern an object together with its bounding and clipping lists,
 * around the virtual methods that deal with the kind's own shape. Hit and inside tests consult
 * those lists first or let them reject a point, while copying, moving and camera preparation walk
 * them recursively. Two list pointers may name one list, so the walks compare the pointers to
 * avoid handling its objects twice. Callers should therefore move an object through
 * translate_object and its siblings, not through the bare virtual methods.
 */
#include "geometry/object_model.h"

#include "base/constants.h"
#include "base/statistics.h"
#include "geometry/direct_hits.h"
#include "geometry/istack.h"
#include "texture/textures.h"

namespace zorvex {

Object::Object(std::uint32_t initial_flags, Direct_Kind kind) : type_flags(initial_flags), direct_kind(kind)
{
}

Object::~Object() = default;

Bounds_And_Clips& Object::own_lists()
{
    if (lists == nullptr) lists = std::make_unique<Bounds_And_Clips>();
    return *lists;
}

void Object::translate(const Vector& offset)
{
    transform(translation(offset));
}

void Object::rotate(const Vector& angles)
{
    transform(rotation(angles));
}

void Object::scale(const Vector& factors)
{
    transform(scaling(factors));
}

int intersect_object(Intersection& result, const Object* object, const Ray& ray)
{
    Nearest_Search search(ray, result);
    if (!search.test(object)) return 0;
    search.keep();
    search.finish();
    return 1;
}

// Writes result only when a hit is found. The stack is closed on the single way out, which keeps
// opens and closes paired even when nested searches run inside all_intersections.
int stack_nearest_hit(Intersection& result, const Object* object, const Ray& ray)
{
    Istack& stack = open_istack();
    const Intersection* nearest = nullptr;
    if (object->all_intersections(ray, stack)) {
        // Entries are taken last pushed first, and only a strictly nearer one replaces the
        // best, so among equal depths the one pushed last wins.
        double nearest_depth = NO_HIT_DEPTH;
        // The test reads i before decrementing it, so the unsigned index never wraps inside the
        // body: top 3 visits entries 2, 1, 0, and top 0 visits none.
        for (unsigned i = stack.top; i-- > 0;) {
            if (stack.entries[i].depth < nearest_depth) {
                nearest = &stack.entries[i];
                nearest_depth = nearest->depth;
            }
        }
        // Copied before the stack is closed, because nearest points into entries that the next
        // open_istack may overwrite.
        if (nearest) result = *nearest;
    }
    close_istack(stack);
    return nearest ? 1 : 0;
}

// The bounds act as an intersection: the first one that fails rejects the ray, and a null or empty
// list accepts it. The inside test runs only for a ray that misses the bound's surface.
int ray_in_bounds(const Ray& ray, const Object_List* bounds)
{
    if (bounds == nullptr) return 1;
    Intersection hit;
    for (const auto& bound : *bounds) {
        Statistics.Bounds_Tests++;
        // A ray that starts inside the bound may still meet the object without leaving it.
        if (!intersect_object(hit, bound.get(), ray) && !inside_object(ray.initial, *bound)) return 0;
        Statistics.Bounds_Tests_Succeeded++;
    }
    return 1;
}

int point_in_clips(const Vector& point, const Object_List* clips)
{
    if (clips == nullptr) return 1;
    for (const auto& clip : *clips) {
        Statistics.Clips_Tests++;
        if (!inside_object(point, *clip)) return 0;
        Statistics.Clips_Tests_Succeeded++;
    }
    return 1;
}

// Each clip is tested through this function again, so a clip's own clipped_by list restricts it
// too. The point must pass every clip before the object's own shape is asked.
int inside_object(const Vector& point, const Object& object)
{
    if (const Object_List* clips = object.clipped_by())
        for (const auto& clip : *clips)
            if (!inside_object(point, *clip)) return 0;
    return object.inside(point);
}

void prepare_camera_terms(Object* object, const Vector& camera_location)
{
    if (object == nullptr) return;
    const Object_List* bounds = object->bounded_by();
    const Object_List* clips = object->clipped_by();
    if (bounds != nullptr)
        for (const auto& bound : *bounds) prepare_camera_terms(bound.get(), camera_location);
    // When the scene links both lists, the pointers are equal and the objects were already
    // prepared through bounds.
    if (clips != nullptr && clips != bounds)
        for (const auto& clip : *clips) prepare_camera_terms(clip.get(), camera_location);
    if (Object_List* children = object->children())
        for (const auto& child : *children) prepare_camera_terms(child.get(), camera_location);
    object->cache_camera_terms(camera_location);
}

// The kind's copy method supplies its own data, and the header fields are filled in here.
// direct_kind is const and so is set by the constructor of the new object, not assigned.
std::unique_ptr<Object> copy_object(const Object* object)
{
    if (object == nullptr) return nullptr;
    std::unique_ptr<Object> result = object->copy();
    result->type_flags = object->type_flags;
    result->extent_low = object->extent_low;
    result->extent_size = object->extent_size;
    result->no_shadow = object->no_shadow;
    result->texture = copy_texture(object->texture.get());
    if (object->lists == nullptr) return result;
    const Bounds_And_Clips& lists = *object->lists;
    Bounds_And_Clips& copied = result->own_lists();
    copied.bounded_by = copy_object_list(lists.bounded_by.get());
    // Keeps a linked pair linked. Two separate copies would no longer compare equal, and the walks
    // over the lists would then process both.
    if (lists.clipped_by != nullptr && lists.clipped_by == lists.bounded_by)
        copied.clipped_by = copied.bounded_by;
    else
        copied.clipped_by = copy_object_list(lists.clipped_by.get());
    return result;
}

// An empty list comes back as null, which ray_in_bounds and point_in_clips accept just as they
// accept an empty one.
std::shared_ptr<Object_List> copy_object_list(const Object_List* list)
{
    if (list == nullptr || list->empty()) return nullptr;
    auto result = std::make_shared<Object_List>();
    result->reserve(list->size());
    for (const auto& object : *list) result->push_back(copy_object(object.get()));
    return result;
}

namespace {

// Applies one change to the object's bounding list, its clipping list (unless it is
// the same list), its texture list and last the object itself.
template <typename Object_Change, typename Texture_Change>
void change_object(Object* object, const Object_Change& change_one, const Texture_Change& change_texture)
{
    // The recursion reaches the lists and textures of the bounds and clips themselves. Children of
    // a compound object are not visited here, so passing a change on to them is left to that
    // object's own method.
    if (object == nullptr) return;
    const Object_List* bounds = object->bounded_by();
    const Object_List* clips = object->clipped_by();
    if (bounds != nullptr)
        for (const auto& bound : *bounds) change_object(bound.get(), change_one, change_texture);
    if (clips != nullptr && clips != bounds)
        for (const auto& clip : *clips) change_object(clip.get(), change_one, change_texture);
    change_texture(object->texture.get());
    change_one(*object);
}

}  // namespace

void translate_object(Object* object, const Vector& offset)
{
    change_object(
        object, [&](Object& o) { o.translate(offset); }, [&](Texture* t) { translate_texture(t, offset); });
}

void rotate_object(Object* object, const Vector& angles)
{
    change_object(
        object, [&](Object& o) { o.rotate(angles); }, [&](Texture* t) { rotate_texture(t, angles); });
}

void scale_object(Object* object, const Vector& factors)
{
    change_object(
        object, [&](Object& o) { o.scale(factors); }, [&](Texture* t) { scale_texture(t, factors); });
}

void transform_object(Object* object, const Transform& t)
{
    change_object(
        object, [&](Object& o) { o.transform(t); }, [&](Texture* texture) { transform_texture(texture, t); });
}

// Bypasses change_object on purpose of scope: only the solid is turned inside out, while its
// bounds, clips and texture stay as they are.
void invert_object(Object* object)
{
    if (object != nullptr) object->invert();
}

// The result encloses the moved box but can be larger than the shape needs: a unit cube turned 45
// degrees about z gets an x size of about 1.414. Repeated turns can therefore make an extent grow.
void transform_extent(Vector& extent_low, Vector& extent_size, const Transform& t)
{
    Vector minimum{HUGE_EXTENT, HUGE_EXTENT, HUGE_EXTENT};
    Vector maximum{-HUGE_EXTENT, -HUGE_EXTENT, -HUGE_EXTENT};
    for (int corner = 0; corner < 8; corner++) {
        // The three bits of corner choose low or high per axis: corner 5 (binary 101) takes high
        // x, low y and high z.
        const Vector point{extent_low.x + ((corner & 1) ? extent_size.x : 0.0),
                           extent_low.y + ((corner & 2) ? extent_size.y : 0.0),
                           extent_low.z + ((corner & 4) ? extent_size.z : 0.0)};
        Vector moved;
        transform_point(moved, point, t);
        if (minimum.x > moved.x) minimum.x = moved.x;
        if (minimum.y > moved.y) minimum.y = moved.y;
        if (minimum.z > moved.z) minimum.z = moved.z;
        if (maximum.x < moved.x) maximum.x = moved.x;
        if (maximum.y < moved.y) maximum.y = moved.y;
        if (maximum.z < moved.z) maximum.z = moved.z;
    }
    // Written only after the loop, since every corner is computed from the old extent_low and
    // extent_size.
    extent_low = minimum;
    extent_size = maximum - minimum;
}

}  // namespace zorvex
