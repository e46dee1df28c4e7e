// The state of the scene language while a scene is read.
#pragma once

namespace zorvex {

// Started from the options (+T, +MV) when the scene file is opened; the scene's case
// directives (case_sensitive_yes, _no, _opt) and version statements change it as they
// are read, so that it says how the text from there on is read. Read-only once the scene
// is parsed (the band file's settings name what it ended as).
struct Scene_Language_Record {
    int Case_Sensitivity;  // CASE_SENSITIVE_YES, _NO or _OPT
    double Version;
};

extern Scene_Language_Record Language;

}  // namespace zorvex
