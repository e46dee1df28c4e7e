// The pixel loop: camera rays, tracing, adaptive antialiasing, rows to the output file.
#pragma once

#include <vector>

#include "geometry/vectors.h"
#include "render/colour.h"

namespace zorvex {

// Render-time state; one instance.
struct Render_State_Record {
    std::vector<Colour> Upper_Row;
    std::vector<Colour> Lower_Row;
    std::vector<unsigned char> Upper_Row_Flags;
    std::vector<unsigned char> Lower_Row_Flags;
    int Line_Supersamples = 0;
    int Pixel_Counter = 0;
    Ray Camera_Ray;              // the one record of every primary ray
    int Trace_Level = 0;
    double Max_Trace_Level = 5.0;  // set by the max_trace_level statement
    int Stop_Requested = 0;
};

extern Render_State_Record Render;

// The address every shape compares against to reuse its primary-ray terms.
inline const Ray* camera_ray() { return &Render.Camera_Ray; }

}  // namespace zorvex
