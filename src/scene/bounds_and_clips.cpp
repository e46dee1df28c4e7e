/*
 * Reads the lists of bounding and clipping objects that follow their keywords and stores them in
 * the object being built. Both public functions run the same reader, given a constant role record
 * that names the list to fill and its counterpart. The reader either shares the counterpart's list
 * or collects new objects, transforms them and adds them. Linking is recorded only by both
 * pointers holding the same list, so that equality is tested before anything is added.
 */
#include "scene/bounds_and_clips.h"

#include <iterator>
#include <memory>

#include "scene/expressions.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/tokenizer.h"
#include "scene/transform_statement.h"

namespace zorvex {

namespace {

// Which of the two lists a modifier adds to, and its messages.
struct List_Roles {
    int keyword;
    // Pointers to members, so one reader can work on either list of whichever object it is given.
    std::shared_ptr<Object_List> Bounds_And_Clips::*own;
    int other_keyword;
    std::shared_ptr<Object_List> Bounds_And_Clips::*other;
    const char* after_linking;
    const char* link_with_previous;
};

constexpr List_Roles BOUNDS_ROLES{BOUNDED_BY_TOKEN,
                                  &Bounds_And_Clips::bounded_by,
                                  CLIPPED_BY_TOKEN,
                                  &Bounds_And_Clips::clipped_by,
                                  "Cannot add bounds after linking bounds and clips",
                                  "Cannot link clips with previous bounds"};
constexpr List_Roles CLIPS_ROLES{CLIPPED_BY_TOKEN,
                                 &Bounds_And_Clips::clipped_by,
                                 BOUNDED_BY_TOKEN,
                                 &Bounds_And_Clips::bounded_by,
                                 "Cannot add clips after linking bounds and clips",
                                 "Cannot link bounds with previous clips"};

// Object statements until none, in the order read, then transformations that apply to
// every object read here.
Object_List read_bound_or_clip_list()
{
    Object_List list;
    while (std::unique_ptr<Object> object = read_object()) {
        if (object->type_flags & (PATCH_FLAG | TEXTURED_FLAG)) {
            scene_error("Illegal texture or patch in clip or bound");
        }
        list.push_back(std::move(object));
    }
    // Transformations take effect in the order read, each on the whole list. Scaling by 2 and then
    // translating by 1 takes a point at 1 to 3; the other order takes it to 4. Each continue goes
    // on with this loop, not just out of the switch.
    for (;;) {
        next_token();
        switch (Token.Kind) {
            case ROTATE_TOKEN: {
                Vector angles;
                read_vector(angles);
                for (auto& object : list) {
                    rotate_object(object.get(), angles);
                }
                continue;
            }
            case SCALE_TOKEN: {
                Vector factors;
                read_scale_vector(factors);
                for (auto& object : list) {
                    scale_object(object.get(), factors);
                }
                continue;
            }
            case TRANSLATE_TOKEN: {
                Vector offset;
                read_vector(offset);
                for (auto& object : list) {
                    translate_object(object.get(), offset);
                }
                continue;
            }
            case TRANSFORM_TOKEN: {
                const Transform& t = read_transform_identifier();
                for (auto& object : list) {
                    transform_object(object.get(), t);
                }
                continue;
            }
            default:
                push_back_token();
                return list;
        }
    }
}

// Handles one modifier for either role: refuse if already linked, then link or add objects.
void read_linked_list(Object& object, const List_Roles& roles)
{
    open_brace(roles.keyword);
    Bounds_And_Clips& lists = object.own_lists();
    // References to the object's own pointers, so assigning to own below changes the object
    // itself.
    std::shared_ptr<Object_List>& own = lists.*roles.own;
    std::shared_ptr<Object_List>& other = lists.*roles.other;
    // Two absent lists also compare equal, so the null test must come first or the very first
    // modifier would be refused.
    if (own != nullptr && own == other) {
        scene_error("%s", roles.after_linking);
    }
    next_token();
    if (Token.Kind == roles.other_keyword) {
        // Linking replaces the pointer, which would drop objects already read into this list.
        if (own != nullptr) {
            scene_error("%s", roles.link_with_previous);
        }
        own = other;
    } else {
        push_back_token();
        Object_List list = read_bound_or_clip_list();
        // An empty list is kept as no list at all, so "has bounds" always means that a
        // first bound exists.
        if (!list.empty()) {
            // With a, b stored and c, d just read, the list becomes c, d, a, b. Inserting in place
            // cannot change the counterpart's list, because a linked pair was refused above.
            if (own == nullptr) {
                own = std::make_shared<Object_List>(std::move(list));
            } else {
                // The new objects go in front of the existing ones.
                own->insert(own->begin(), std::make_move_iterator(list.begin()),
                            std::make_move_iterator(list.end()));
            }
        }
    }
    close_brace();
}

}  // namespace

void read_bounded_by(Object& object)
{
    read_linked_list(object, BOUNDS_ROLES);
}

void read_clipped_by(Object& object)
{
    read_linked_list(object, CLIPS_ROLES);
}

}  // namespace zorvex
