/*
 * Gathers one pointer per object that rays can meet and hands the list to build_bounding_slabs,
 * which fills Frame.Slabs; frame_uses_slabs then tells whether that tree is to be searched.
 */
#include "render/frame_slabs.h"

#include <new>
#include <utility>
#include <vector>

#include "render/frame.h"
#include "render/light_source.h"
#include "render/render_loop.h"

namespace zorvex {

Slab_Build_Result build_frame_slabs(unsigned threads)
{
    std::vector<const Object*> references;
    try {
        // Room for the whole object list is taken up front, so no push_back below has to
        // reallocate and this is the one step of the gathering that can run out of memory.
        references.reserve(Frame.Objects.size());
    } catch (const std::bad_alloc&) {
        return Slab_Build_Result::NO_REFERENCE_MEMORY;
    }
    // Frame.Objects holds the object list back to front: walk it in list order.
    for (auto object = Frame.Objects.rbegin(); object != Frame.Objects.rend(); ++object) {
        const Object* reference = object->get();
        if (reference->type_flags & LIGHT_SOURCE_FLAG)
            reference = static_cast<const Light_Source*>(reference)->looks_like_object.get();
        if (reference != nullptr) references.push_back(reference);
    }
    return build_bounding_slabs(std::move(references), Frame.Slabs, threads);
}

bool frame_uses_slabs()
{
    return Render.Settings->bounding_slabs && !Frame.Slabs.nodes.empty();
}

}  // namespace zorvex
