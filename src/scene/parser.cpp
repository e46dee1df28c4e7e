#include "scene/parser.h"

#include "base/error_location.h"
#include "base/option_record.h"
#include "geometry/bicubic_patch.h"
#include "geometry/object_model.h"
#include "render/frame.h"
#include "render/light_source.h"
#include "scene/camera_statement.h"
#include "scene/expressions.h"
#include "scene/finish_object.h"
#include "scene/object_statements.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/scene_statements.h"
#include "scene/texture_shares.h"
#include "scene/tokenizer.h"
#include "texture/textures.h"

namespace zorvex {

Parser_State_Record Parser;

std::shared_ptr<Texture> create_default_texture()
{
    std::shared_ptr<Texture> texture = create_plain_texture();
    texture->pigment = create_pigment();
    texture->finish = create_finish();
    return texture;
}

namespace {

void start_parse()
{
    Error_Location.Print_Header = print_error_header;
    Parser.Brace_Depth = 0;
    Expressions = Expression_State_Record{};
    release_declared_values();
    Parser.Default_Camera = new_camera();
    Parser.Default_Texture = create_default_texture();
    Parser.Shared_Default_Texture.reset();
    release_texture_shares();
    Parser.Not_In_Default = 1;

    Frame.Camera = duplicate_camera(Parser.Default_Camera.get());
    Frame.Light_Sources.clear();  // borrowed pointers into the objects: cleared first
    Frame.Objects.clear();
    Frame.Outside_IOR = 1.0;
    Frame.Fog_Distance = 0.0;
    Frame.Fog_Colour = Colour{};
}

// Nothing in the frame points into these: objects hold copies.
void end_parse()
{
    release_texture_shares();
    release_declared_values();
    Parser.Default_Texture.reset();
    Parser.Shared_Default_Texture.reset();
    Parser.Default_Camera.reset();
}

// Any statement that is not a directive is an object statement.
void read_scene_object()
{
    push_back_token();
    std::unique_ptr<Object> object = read_object();
    if (object == nullptr) {
        expected("object or directive");
    }
    finish_object(*object, nullptr);
    add_to_frame(std::move(object));
}

}  // namespace

void open_brace(int statement_token)
{
    // The stack's top entry is the last one usable; one brace more is refused before it
    // could be written past the end.
    if (Parser.Brace_Depth >= BRACE_STACK_SIZE - 1) {
        scene_error("Too many nested braces");
    }
    Parser.Brace_Stack[++Parser.Brace_Depth] = statement_token;
    next_token();
    if (Token.Kind != LEFT_CURLY_TOKEN) {
        missing_open_brace(statement_token);
    }
}

void close_brace()
{
    next_token();
    if (Token.Kind != RIGHT_CURLY_TOKEN) {
        no_matching_close_brace(Parser.Brace_Stack[Parser.Brace_Depth]);
    }
    Parser.Brace_Depth--;
}

void read_required_token(int token_kind)
{
    next_token();
    if (Token.Kind != token_kind) {
        expected_token(token_kind);
    }
}

namespace {

// The statements up to the end of the file.
void read_scene_statements()
{
    for (;;) {
        next_token();
        switch (Token.Kind) {
            case CAMERA_TOKEN:
                read_camera_statement(Frame.Camera);
                break;
            case DECLARE_TOKEN:
                read_declare_statement();
                break;
            case DEFAULT_TOKEN:
                read_default_statement();
                break;
            case FOG_TOKEN:
                read_fog_statement();
                break;
            case MAX_INTERSECTIONS_TOKEN:
                read_max_intersections_statement();
                break;
            case MAX_TRACE_LEVEL_TOKEN:
                read_max_trace_level_statement();
                break;
            case VERSION_TOKEN:
                read_version_statement();
                break;
            case BACKGROUND_TOKEN:
                read_background_statement();
                break;
            case END_OF_FILE_TOKEN:
                if (Frame.Objects.empty()) {
                    scene_error("No objects in scene");
                }
                end_parse();
                return;
            default:
                read_scene_object();
                break;
        }
    }
}

}  // namespace

void parse_scene()
{
    start_parse();
    // A patch's node tree is built inside object statements and their transforms; when
    // it runs out of memory the token still names the statement being read.
    try {
        read_scene_statements();
    } catch (const Bezier_Allocation_Failure& failure) {
        out_of_memory(failure.record);
    }
}

}  // namespace zorvex
