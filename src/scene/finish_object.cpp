#include "scene/finish_object.h"

#include "base/option_record.h"
#include "geometry/height_field.h"
#include "render/frame.h"
#include "render/light_source.h"
#include "scene/parser.h"
#include "scene/scene_errors.h"
#include "scene/texture_shares.h"
#include "texture/textures.h"

namespace zorvex {

namespace {

bool has_list(const Object_List* list)
{
    return list != nullptr && !list->empty();
}

// A refracting texture is told apart by identity (the containing stack of refraction),
// so every object needs its own copy; any other default texture is only read once the
// object is finished, and one post-processed copy serves them all. A copy whose
// post-processing reports something is not shared: each object reports it again.
bool default_texture_is_shareable(const Texture& texture)
{
    return !(texture.finish != nullptr && texture.finish->refraction > 0.0);
}

void give_default_texture(Object& object)
{
    if (Parser.Shared_Default_Texture == nullptr && default_texture_is_shareable(*Parser.Default_Texture)) {
        std::shared_ptr<Texture> texture = copy_texture(Parser.Default_Texture.get());
        const Post_Process_Report report = post_process_texture(texture.get());
        if (report.untyped_pigments == 0 && report.error == nullptr) Parser.Shared_Default_Texture = texture;
    }
    object.texture = Parser.Shared_Default_Texture != nullptr ? Parser.Shared_Default_Texture
                                                              : copy_texture(Parser.Default_Texture.get());
}

// Post-processing finds faults but leaves telling them to the scene reader, which knows
// the statement's file and line.
void report_post_processing(const Post_Process_Report& report)
{
    for (int i = 0; i < report.untyped_pigments; i++) {
        scene_warning(1.5, "No pigment type given");
    }
    if (report.error != nullptr) {
        scene_error("%s", report.error);
    }
}

}  // namespace

void finish_object(Object& object, Object* parent)
{
    share_unchanged_texture(object);
    if (parent != nullptr) {
        // A child without a texture of its own uses its parent's very list.
        if (object.texture == nullptr) {
            object.texture = parent->texture;
        }
        object.no_shadow |= parent->no_shadow;
    }
    if (object.texture == nullptr && !(object.type_flags & (TEXTURED_FLAG | LIGHT_SOURCE_FLAG))) {
        give_default_texture(object);
    }
    if (object.type_flags & COMPOUND_FLAG) {
        if (object.type_flags & LIGHT_SOURCE_FLAG) {
            auto& light = static_cast<Light_Source&>(object);
            // Lights are few next to objects, so putting each in front costs little.
            Frame.Light_Sources.insert(Frame.Light_Sources.begin(), &light);
            if (light.looks_like_object != nullptr) {
                finish_object(*light.looks_like_object, &object);
            }
        } else if (Object_List* children = object.children()) {
            for (auto& child : *children) {
                finish_object(*child, &object);
            }
        }
    } else {
        if (object.texture == nullptr) {
            give_default_texture(object);
        }
        const Texture* top = object.texture.get();
        if (top != nullptr && top->texture_type == PLAIN_TEXTURE && top->normal_pattern != nullptr) {
            object.type_flags |= BOTH_SIDES_LIT_FLAG;
        }
    }
    report_post_processing(post_process_texture(object.texture.get()));
    // Inside a CSG object a height field pushes every hit along the ray, not only the
    // nearest cell's: the CSG rules need them all.
    if ((object.type_flags & WATER_LEVEL_OK_FLAG) && (object.type_flags & CHILD_FLAG)) {
        static_cast<Height_Field&>(object).in_csg = true;
    }
}

void add_to_frame(std::unique_ptr<Object> object)
{
    Object_List* union_children = object->is_union() ? object->children() : nullptr;
    if (union_children != nullptr && !has_list(object->bounded_by()) && !has_list(object->clipped_by()) &&
        Options.Use_Bounding_Slabs) {
        // The union record goes; its children join the frame one by one, in their list
        // order, so nested unions dissolve as well. Children that took the union's
        // texture hold that very list, which lives on after the union record: the
        // containing stack of refraction tells textures apart by identity.
        Object_List children = std::move(*union_children);
        object.reset();
        for (auto& child : children) {
            add_to_frame(std::move(child));
        }
        return;
    }
    // The frame's object list is built by putting each new object in front, so it runs
    // in reverse order of the scene text. Frame.Objects holds that list back to front:
    // appending keeps adding 200,000 objects linear, and the list's first object is
    // Frame.Objects.back(). Walk the list in order from the last index down to 0.
    Frame.Objects.push_back(std::move(object));
}

}  // namespace zorvex
