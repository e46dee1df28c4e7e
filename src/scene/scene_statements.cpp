#include "scene/scene_statements.h"

#include "base/option_record.h"
#include "geometry/istack.h"
#include "render/frame.h"
#include "scene/camera_statement.h"
#include "scene/colour_maps.h"
#include "scene/declared_values.h"
#include "scene/expressions.h"
#include "scene/finish_statement.h"
#include "scene/normal_statement.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/pigment_statement.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/scene_language.h"
#include "scene/texture_statement.h"
#include "scene/tokenizer.h"
#include "scene/transform_statement.h"

namespace zorvex {

namespace {

// Every intersection stack is allocated at this size, so a huge value from a scene would
// only fail later, while rendering.
constexpr double MAX_MAX_INTERSECTIONS = 1000000.0;

// The name being declared: its symbol, and the kind it held before (NO_VALUE when new).
struct Declared_Name {
    int symbol = 0;
    int old_kind = NO_VALUE;
};

bool is_identifier_token(int token_kind)
{
    for (int kind = COLOUR_VALUE; kind <= CAMERA_VALUE; kind++) {
        if (declared_kind_token(kind) == token_kind) {
            return true;
        }
    }
    return false;
}

Declared_Name read_declared_name()
{
    next_token();
    Declared_Name name;
    if (is_identifier_token(Token.Kind)) {
        name.symbol = Token.Symbol;
        name.old_kind = declared_kind(Token.Symbol);
    } else if (Token.Kind == IDENTIFIER_TOKEN) {
        // The name stays undeclared until its value is stored, so the value cannot use it.
        if (Token.Symbol >= MAX_DECLARED || declared_count() + 1 >= MAX_DECLARED) {
            scene_error("Too many constants \"DECLARED\"");
        }
        name.symbol = Token.Symbol;
    } else {
        expected_token(IDENTIFIER_TOKEN);
    }
    return name;
}

// A name may be declared again only with a value of its old kind.
void check_redefinition(const Declared_Name& name, int new_kind)
{
    if (name.old_kind != NO_VALUE && name.old_kind != new_kind) {
        scene_error("Attempted to redefine %s as %s", token_name(declared_kind_token(name.old_kind)),
                    token_name(declared_kind_token(new_kind)));
    }
}

// A pigment, normal or finish value: a copy of the default texture's part (of the given
// kind), read by the part's statement.
template <typename T>
void declare_layer_part(const Declared_Name& name, int kind, const T* default_part,
                        std::unique_ptr<T> (*copy)(const T*), void (*parse)(std::unique_ptr<T>&))
{
    check_redefinition(name, kind);
    std::unique_ptr<T> value = copy(default_part);
    parse(value);
    store_declared_value(name.symbol, std::move(value));
}

// A texture statement, then every texture statement that follows directly, each put on
// top of the list.
std::shared_ptr<Texture> read_texture_statements()
{
    std::shared_ptr<Texture> list = parse_texture();
    next_token();
    while (Token.Kind == TEXTURE_TOKEN) {
        put_texture_on_top(list, parse_texture());
        next_token();
    }
    push_back_token();
    return list;
}

// The value of a declare statement, by its first token. Each new value is complete
// before the old one (which the value may use) is destroyed by storing it.
void read_declared_value(const Declared_Name& name)
{
    next_token();
    switch (Token.Kind) {
        case CAMERA_TOKEN: {
            check_redefinition(name, CAMERA_VALUE);
            std::unique_ptr<Camera> camera = duplicate_camera(Parser.Default_Camera.get());
            read_camera_statement(camera);
            store_declared_value(name.symbol, std::move(camera));
            return;
        }
        case CLOCK_TOKEN:
        case DASH_TOKEN:
        case FLOAT_ID_TOKEN:
        case FLOAT_TOKEN:
        case LEFT_ANGLE_TOKEN:
        case LEFT_PAREN_TOKEN:
        case PLUS_TOKEN:
        case VECTOR_ID_TOKEN:
        case VERSION_TOKEN:
        case X_TOKEN:
        case Y_TOKEN:
        case Z_TOKEN: {
            push_back_token();
            Vector value;
            // Only the expression tells a float from a vector, so it is checked afterwards.
            if (read_float_or_vector(value)) {
                check_redefinition(name, VECTOR_VALUE);
                store_declared_value(name.symbol, value);
            } else {
                check_redefinition(name, FLOAT_VALUE);
                store_declared_value(name.symbol, value.x);
            }
            return;
        }
        case COLOUR_MAP_TOKEN:
            check_redefinition(name, COLOUR_MAP_VALUE);
            store_declared_value(name.symbol, read_colour_map());
            return;
        case COLOUR_TOKEN: {
            check_redefinition(name, COLOUR_VALUE);
            Colour colour;
            read_colour(colour);
            store_declared_value(name.symbol, colour);
            return;
        }
        case TRANSFORM_TOKEN:
            check_redefinition(name, TRANSFORM_VALUE);
            store_declared_value(name.symbol, read_transform_statement());
            return;
        case PIGMENT_TOKEN:
            declare_layer_part(name, PIGMENT_VALUE, Parser.Default_Texture->pigment.get(), copy_pigment,
                               parse_pigment);
            return;
        case NORMAL_TOKEN:
            declare_layer_part(name, NORMAL_VALUE, Parser.Default_Texture->normal_pattern.get(),
                               copy_normal_pattern, parse_normal);
            return;
        case FINISH_TOKEN:
            declare_layer_part(name, FINISH_VALUE, Parser.Default_Texture->finish.get(), copy_finish,
                               parse_finish);
            return;
        case TEXTURE_TOKEN:
            check_redefinition(name, TEXTURE_VALUE);
            store_declared_value(name.symbol, read_texture_statements());
            return;
        default: {
            push_back_token();
            check_redefinition(name, OBJECT_VALUE);
            std::unique_ptr<Object> object = read_object();
            if (object == nullptr) {
                expected("object");
            }
            store_declared_value(name.symbol, std::move(object));
            return;
        }
    }
}

}  // namespace

void read_declare_statement()
{
    Declared_Name name = read_declared_name();
    read_required_token(EQUALS_TOKEN);
    read_declared_value(name);
}

namespace {

// texture { ... } in a default statement: the whole default texture, which must stay a
// single plain layer.
void read_default_texture()
{
    Parser.Default_Texture = parse_texture();
    if (Parser.Default_Texture->texture_type != PLAIN_TEXTURE) {
        scene_error("Default texture cannot be material map or tiles");
    }
    if (Parser.Default_Texture->next_layer != nullptr) {
        scene_error("Default texture cannot be layered");
    }
}

// One item of a default statement, by the current token; false for a token that is none.
// A pigment, normal or finish statement starts from the default texture's own.
bool read_default_item()
{
    switch (Token.Kind) {
        case CAMERA_TOKEN:
            read_camera_statement(Parser.Default_Camera);
            return true;
        case TEXTURE_TOKEN:
            read_default_texture();
            return true;
        default:
            return read_layer_part(*Parser.Default_Texture);
    }
}

}  // namespace

void read_default_statement()
{
    Parser.Not_In_Default = 0;
    Parser.Shared_Default_Texture.reset();  // the statement may change the default texture
    open_brace(DEFAULT_TOKEN);
    next_token();
    while (read_default_item()) {
        next_token();
    }
    push_back_token();
    close_brace();
    Parser.Not_In_Default = 1;
}

void read_fog_statement()
{
    open_brace(FOG_TOKEN);
    for (;;) {
        next_token();
        if (Token.Kind == DISTANCE_TOKEN) {
            Frame.Fog_Distance = read_float();
        } else if (begins_float_expression(Token.Kind)) {
            scene_warning(1.5, "Should use distance keyword.");
            push_back_token();
            Frame.Fog_Distance = read_float();
        } else if (Token.Kind == COLOUR_TOKEN) {
            read_colour(Frame.Fog_Colour);
        } else {
            push_back_token();
            break;
        }
    }
    close_brace();
}

void read_background_statement()
{
    open_brace(BACKGROUND_TOKEN);
    read_required_token(COLOUR_TOKEN);
    read_colour(Frame.Backdrop_Colour);
    close_brace();
}

void read_max_intersections_statement()
{
    double value = read_float();
    if (!(value <= MAX_MAX_INTERSECTIONS)) {
        scene_error("max_intersections value out of range");
    }
    // Fewer than two entries leave no room for a hit: raised silently.
    Frame.Max_Intersections = value < MIN_MAX_INTERSECTIONS ? MIN_MAX_INTERSECTIONS : static_cast<int>(value);
}

void read_max_trace_level_statement()
{
    Frame.Max_Trace_Level = read_float();
}

void read_version_statement()
{
    Language.Version = read_float();
}

}  // namespace zorvex
