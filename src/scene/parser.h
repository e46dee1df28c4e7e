// The parse driver, the brace discipline and the parser's own state.
#pragma once

#include <memory>

#include "render/camera.h"
#include "scene/declared_values.h"

namespace zorvex {

struct Texture;

// Index 0 of the brace stack is not used, so at most 199 braces are open at once.
constexpr int BRACE_STACK_SIZE = 200;

struct Parser_State_Record {
    // Starts every declared camera; changed by a camera inside the default statement.
    std::unique_ptr<Camera> Default_Camera;
    // One plain layer; every object that ends without a texture gets a copy.
    std::shared_ptr<Texture> Default_Texture;
    // The copy of Default_Texture that objects ending without a texture share, made and
    // post-processed for the first of them; null until then, and emptied whenever a
    // default statement starts (finish_object.cpp says when it is shared).
    std::shared_ptr<Texture> Shared_Default_Texture;
    // 0 while the body of a default statement is read, 1 otherwise.
    int Not_In_Default = 1;
    // Token numbers of the statements whose braces are open; Brace_Depth is the top.
    int Brace_Stack[BRACE_STACK_SIZE] = {};
    int Brace_Depth = 0;
};

extern Parser_State_Record Parser;

// A plain layer with a new pigment, no normal pattern and a new finish: the default
// texture as every parse starts with it.
std::shared_ptr<Texture> create_default_texture();

// Parses the whole scene from the open scene file into the Frame; stops with
// "No objects in scene" when the scene holds no object.
void parse_scene();

// Pushes the statement keyword and reads the "{" that must follow it.
void open_brace(int statement_token);
// Reads the "}" that closes the statement on top of the brace stack.
void close_brace();
// Reads the next token, which must be the given one.
void read_required_token(int token_kind);

}  // namespace zorvex
