// The output format and name a run writes: chosen by +F, or by the name's extension, and
// named after the scene when it came as a plain argument.
#pragma once

namespace zorvex {

// Without a +F word, an output name ending in .tga, .png, .dis or .raw (in any case)
// chooses Targa, PNG, dump or raw; a +F word wins, and one warning line says so when it
// contradicts the extension. With the scene given as a plain argument and no name, the
// output is the scene's name without directory and .zorv, in PNG unless +F chose, with
// the format's extension (raw: none, its three files add theirs).
void settle_output_format();

}  // namespace zorvex
