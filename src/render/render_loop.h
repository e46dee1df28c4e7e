// The pixel loop: camera rays, tracing, adaptive antialiasing, rows to the output file.
#pragma once

#include <functional>

#include "base/colour.h"
#include "base/vectors.h"
#include "imagefile/resume_record.h"
#include "render/render_settings.h"

namespace zorvex {

// Render-time state of the ray being traced, one record per tracing thread.
//
// Why thread_local rather than a context passed down the trace: every shape, the
// hierarchy search, lighting, shadows and the istack pool reach this record, Statistics,
// Shading, Istacks and Blob_Scratch (geometry/blob.h) from deep inside calls whose
// signatures would all have to carry a context; a thread_local keeps those signatures
// as they are, and in an executable a thread_local without a destructor is a plain load
// relative to the thread pointer (fs on x86-64), as cheap as a global. (A record with a destructor is reached
// through a guard call instead, which is why the hottest one, Istacks, is a thread_local pointer.)
// The hot ones (this record, Statistics, Istacks) are declared constinit: without it
// every other file reaches them through a test of their initialisation function first.
//
// Written by the thread that traces: Camera_Ray and Trace_Level for every sample (the
// shading code raises and lowers Trace_Level around secondary rays); Settings is set once
// on the main thread (init_shading_state) and copied into every tracing thread.
struct Render_State_Record {
    Ray Camera_Ray;  // the one record of every primary ray of the thread
    int Trace_Level = 0;
    // The settings of the render, read-only; control owns them and keeps them alive
    // until the render has returned. Null before the first render.
    const Render_Settings* Settings = nullptr;
};

extern thread_local constinit Render_State_Record Render;

// Receives each finished row with its image row number, rows in order, on the thread
// that called render_image. The row holds the image's width in pixels (and one entry
// more). The driver's sink writes rows to the output file and ends the run when one
// cannot be written.
using Row_Sink = std::function<void(const Colour* row, int line_number)>;

// Receives the resume row after each row of an antialiased render was handed to the
// row sink (the driver keeps it beside the output file). A continued render that starts
// from it below that row makes the same decisions as an uninterrupted one.
using Resume_Sink = std::function<void(const Resume_Row& row)>;

// Before the first row: every object's camera terms, the main thread's camera ray and
// intersection-stack pool at the frame's Max_Intersections. Without a camera in the
// frame the frame gets a default one. The camera terms of long object lists are shared
// out over up to `threads` threads.
void init_render_buffers(unsigned threads = 1);
// Prepares lighting's render state for the settings (init_shading_state), then traces
// the settings' rows first_row to last_row - 1 on their threads and hands each row to
// rows in order as soon as it is final (with antialiasing when the row below it has been
// scanned); an empty rows writes nothing. With antialiasing the row above first_row is
// traced too, as its upper neighbour, unless resume_from holds that row (a continued
// render). Polls for a stop key or signal while it waits (check_stop). The image does
// not depend on the thread count.
void render_image(const Render_Settings& settings, const Row_Sink& rows,
                  const Resume_Row* resume_from = nullptr, const Resume_Sink& resume_rows = Resume_Sink());

// The primary ray through the screen point (x, y) in pixel units of an image width x
// height, row 0 at the top.
void create_camera_ray(Ray& ray, int width, int height, double x, double y);
// The centre sample of pixel (x, y): its random stream seeded, one ray, clipped.
void trace_centre_sample(Colour& colour, int x, int y);
// Fills colour with the average of a jittered supersample_depth x supersample_depth
// grid of samples around the pixel (one sample through its centre for depth 1), with
// the pixel's supersample random stream and empty shadow caches.
void supersample_pixel(Colour& colour, int x, int y);

}  // namespace zorvex
