// The pixel loop: camera rays, tracing, adaptive antialiasing, rows to the output file.
#pragma once

#include <vector>

#include "base/vectors.h"
#include "base/colour.h"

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

// Prepares the two rows (Image_Width + 1 entries, black), the flag rows when
// antialiasing is on, and the camera ray's initial point. Without a camera in the frame
// the frame gets a default one.
void init_render_buffers();
// Traces rows First_Row to Last_Row - 1 (one row more above with antialiasing) and hands
// each finished row to the output file one row late.
void render_image();
// Continue trace: reads back the whole rows of the output file opened in read mode, sets
// First_Row to the row after them and reopens the file for appending.
void read_partial_image();

// The primary ray through the screen point (x, y) in pixel units, row 0 at the top.
void create_camera_ray(Ray& ray, int width, int height, double x, double y);
// Compares the pixel just traced with its left and upper neighbours and supersamples
// where they differ by the frame's threshold; colour receives a supersampled result.
void antialias_pixel(int x, int y, Colour& colour);
// Fills colour with the average of a jittered Supersample_Depth x Supersample_Depth
// grid of samples around the pixel (one sample through its centre for depth 1).
void supersample_pixel(Colour& colour, int x, int y);
// Early exit: a waiting key (with +X) stops the run with status 2 after closing the
// output file, and after the statistics when print_statistics is not 0.
void check_stop(int print_statistics);

}  // namespace zorvex
