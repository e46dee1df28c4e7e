// The pixel loop: camera rays, tracing, adaptive antialiasing, rows to the output file.
#pragma once

#include <functional>
#include <vector>

#include "base/colour.h"
#include "base/vectors.h"
#include "imagefile/output_file.h"

namespace zorvex {

// Render-time state; one instance, written by the render loop (Trace_Level also by the
// shading code around secondary rays).
struct Render_State_Record {
    std::vector<Colour> Upper_Row;  // the row above, handed on one row late
    std::vector<Colour> Lower_Row;  // the row being traced
    std::vector<unsigned char> Upper_Row_Flags;  // 1: that pixel is supersampled
    std::vector<unsigned char> Lower_Row_Flags;
    int Line_Supersamples = 0;
    int Pixel_Counter = 0;
    Ray Camera_Ray;  // the one record of every primary ray
    int Trace_Level = 0;
    // The deepest trace level followed: the frame's max_trace_level, lowered to what the
    // stack can hold; set when rendering starts.
    double Max_Trace_Level = 5.0;
};

extern Render_State_Record Render;

// Receives each finished row with its image row number, rows in order. The row holds
// the image's Image_Width pixels (and one entry more). The driver's sink writes rows to
// the output file and ends the run when one cannot be written.
using Row_Sink = std::function<void(const Colour* row, int line_number)>;

// Before the first row: prepares the two rows (Image_Width + 1 entries, black), the
// flag rows when antialiasing is on, the camera ray's initial point, every object's
// camera terms and the intersection-stack pool at the frame's Max_Intersections. Without
// a camera in the frame the frame gets a default one.
void init_render_buffers();
// Traces rows First_Row to Last_Row - 1 (one row more above with antialiasing) and hands
// each finished row to rows one row late; an empty rows writes nothing. Polls for a
// stop key before every pixel (check_stop).
void render_image(const Row_Sink& rows);
// Continue trace: reads back the whole rows of the file (opened in read mode), sets
// First_Row to the row after them and reopens the file for appending.
void read_partial_image(Output_File_Handle& file);

// The primary ray through the screen point (x, y) in pixel units, row 0 at the top.
void create_camera_ray(Ray& ray, int width, int height, double x, double y);
// Compares the pixel just traced with its left and upper neighbours and supersamples
// where they differ by the frame's threshold; colour receives a supersampled result.
void antialias_pixel(int x, int y, Colour& colour);
// Fills colour with the average of a jittered Supersample_Depth x Supersample_Depth
// grid of samples around the pixel (one sample through its centre for depth 1).
void supersample_pixel(Colour& colour, int x, int y);

}  // namespace zorvex
