// The parsed scene: one global record that the parser fills and the renderer reads.
// Reset at the start of a run; read-only from the first row on.
#pragma once

#include <memory>
#include <vector>

#include "base/colour.h"
#include "geometry/bounding_slabs.h"
#include "geometry/istack.h"
#include "render/camera.h"
#include "render/frame_list.h"

namespace zorvex {

class Object;
class Light_Source;

struct Frame_Record {
    std::unique_ptr<zorvex::Camera> Camera;
    // Non-owning: each light also sits in Objects (or inside a compound object there).
    // In light-list order: a finished light is put in front, so the first entry is the
    // last light finished.
    std::vector<Light_Source*> Light_Sources;
    // The scene's object list, held back to front: add_to_frame appends, and the list
    // (which runs in reverse order of the scene text) starts at Objects.back(). Walk it
    // from the last index down to 0.
    std::vector<std::unique_ptr<Object>> Objects;
    // The bounding hierarchy over Objects, built after parsing (build_frame_slabs) unless
    // -MB; kept even when rays do not use it (frame_uses_slabs). It borrows the objects.
    Bounding_Slabs Slabs;
    // The object list as the searches walk it without the hierarchy, made before the
    // first row (prepare_frame_list). It borrows the objects.
    Frame_List List;
    double Outside_IOR = 1.0;
    double Fog_Distance = 0.0;
    Colour Fog_Colour;
    Colour Backdrop_Colour;  // not reset by the parser
    // Rays deeper than this (its whole part) are black: the max_trace_level statement.
    double Max_Trace_Level = 5.0;
    // Entries of each intersection stack: the max_intersections statement.
    int Max_Intersections = DEFAULT_MAX_INTERSECTIONS;
};

extern Frame_Record Frame;

}  // namespace zorvex
