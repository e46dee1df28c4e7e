#include "scene/finish_statement.h"

#include <limits>

#include "scene/declared_values.h"
#include "scene/expressions.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/tokenizer.h"

namespace zorvex {

namespace {

// roughness r is kept as 1/r. A roughness of 0 has no reciprocal: it is stored as +inf,
// for which the specular highlight's power of a cosine below 1 is 0.
double inverse_of_roughness(double roughness)
{
    return roughness == 0.0 ? std::numeric_limits<double>::infinity() : 1.0 / roughness;
}

// The finish keywords that are followed by a float, and the field each one sets.
struct Float_Item {
    int token;
    double Finish::*field;
};

constexpr Float_Item FLOAT_ITEMS[] = {
    {AMBIENT_TOKEN, &Finish::ambient},
    {BRILLIANCE_TOKEN, &Finish::brilliance},
    {CRAND_TOKEN, &Finish::crand},
    {DIFFUSE_TOKEN, &Finish::diffuse},
    {IOR_TOKEN, &Finish::ior},
    {PHONG_TOKEN, &Finish::phong},
    {PHONG_SIZE_TOKEN, &Finish::phong_size},
    {REFLECTION_TOKEN, &Finish::reflection},
    {REFRACTION_TOKEN, &Finish::refraction},
    {SPECULAR_TOKEN, &Finish::specular},
};

const Float_Item* float_item(int token_kind)
{
    for (const Float_Item& item : FLOAT_ITEMS) {
        if (item.token == token_kind) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

bool is_finish_token(int token_kind)
{
    return float_item(token_kind) != nullptr || token_kind == ROUGHNESS_TOKEN || token_kind == METALLIC_TOKEN;
}

bool read_finish_item(Finish& finish)
{
    if (const Float_Item* item = float_item(Token.Kind)) {
        finish.*item->field = read_float();
        return true;
    }
    switch (Token.Kind) {
        case ROUGHNESS_TOKEN:
            finish.inverse_roughness = inverse_of_roughness(read_float());
            return true;
        case METALLIC_TOKEN:
            finish.metallic = 1;
            return true;
        default:
            return false;
    }
}

void parse_finish(std::unique_ptr<Finish>& finish)
{
    open_brace(FINISH_TOKEN);
    next_token();
    if (copy_declared_into(finish, FINISH_ID_TOKEN, declared_finish, copy_finish)) {
        next_token();
    }
    while (read_finish_item(*finish)) {
        next_token();
    }
    push_back_token();
    close_brace();
}

}  // namespace zorvex
