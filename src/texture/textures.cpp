#include "texture/textures.h"

#include <cmath>

#include "base/pooled_memory.h"
#include "texture/image_mapping.h"

namespace zorvex {

Texture::~Texture()
{
    // Take the layers below this one apart one at a time: each is released only after
    // its own link has been moved out, so no destructor recurses down the chain. A layer
    // that is still held elsewhere (a list shared by a compound object's children) is
    // left to its other holders.
    std::shared_ptr<Texture> below = std::move(next_layer);
    while (below && below.use_count() == 1) {
        std::shared_ptr<Texture> after = std::move(below->next_layer);
        below = std::move(after);
    }
}

namespace {

// A layer and its reference counts in one slot of the pools (base/pooled_memory.h).
std::shared_ptr<Texture> make_layer(int type)
{
    return std::allocate_shared<Texture>(Pool_Allocator<Texture>(), type);
}

}  // namespace

std::shared_ptr<Texture> create_plain_texture()
{
    return make_layer(PLAIN_TEXTURE);
}
std::shared_ptr<Texture> create_tiles_texture()
{
    return make_layer(TILES_TEXTURE);
}
std::shared_ptr<Texture> create_material_texture()
{
    return make_layer(MATERIAL_TEXTURE);
}

namespace {

// One layer on its own (next_layer left null). The members a kind does not use are null
// or empty, so copying all of them copies exactly what the kind holds.
std::shared_ptr<Texture> copy_layer(const Texture& layer)
{
    auto copy = make_layer(layer.texture_type);
    copy->pigment = copy_pigment(layer.pigment.get());
    copy->normal_pattern = copy_normal_pattern(layer.normal_pattern.get());
    copy->finish = copy_finish(layer.finish.get());
    copy->transform = copy_transform(layer.transform.get());
    copy->tile1 = copy_texture(layer.tile1.get());
    copy->tile2 = copy_texture(layer.tile2.get());
    copy->materials.reserve(layer.materials.size());
    for (const auto& material : layer.materials) {
        copy->materials.push_back(copy_texture(material.get()));
    }
    copy->picture = layer.picture;
    return copy;
}

// Appends t to the layer's own transform, creating an identity transform first.
void append_layer_transform(Texture& layer, const Transform& t)
{
    if (!layer.transform) {
        layer.transform = create_transform();
    }
    compose_transforms(*layer.transform, t);
}

// The index the picture gives at the point: the palette index of a palette picture,
// else its red x 255, truncated; 0 where the picture gives the point no position.
int material_index_at(const Picture& picture, const Vector& p)
{
    const std::optional<Picture_Position> at = map_to_picture(p, picture);
    if (!at) {
        return 0;
    }
    Surface_Colour colour;
    const int index = sample_picture(picture, at->u, at->v, colour);
    return has_palette(picture) ? index : truncate_to_int(colour.red * 255.0);
}

}  // namespace

std::shared_ptr<Texture> copy_texture(const Texture* texture)
{
    std::shared_ptr<Texture> first;
    std::shared_ptr<Texture>* link = &first;
    for (const Texture* layer = texture; layer != nullptr; layer = layer->next_layer.get()) {
        *link = copy_layer(*layer);
        link = &(*link)->next_layer;
    }
    return first;
}

void put_texture_on_top(std::shared_ptr<Texture>& texture, std::shared_ptr<Texture> layers)
{
    if (!layers) {
        return;
    }
    if (texture) {
        layers->unchanged_copy_of = 0;
    }
    Texture* bottom = layers.get();
    while (bottom->next_layer) {
        bottom = bottom->next_layer.get();
    }
    bottom->next_layer = std::move(texture);
    texture = std::move(layers);
}

void translate_texture(Texture* texture, const Vector& offset)
{
    transform_texture(texture, translation(offset));
}

void rotate_texture(Texture* texture, const Vector& angles)
{
    transform_texture(texture, rotation(angles));
}

void scale_texture(Texture* texture, const Vector& factors)
{
    transform_texture(texture, scaling(factors));
}

void transform_texture(Texture* texture, const Transform& t)
{
    for (Texture* layer = texture; layer != nullptr; layer = layer->next_layer.get()) {
        layer->unchanged_copy_of = 0;
        switch (layer->texture_type) {
            case PLAIN_TEXTURE:
                transform_pigment(layer->pigment.get(), t);
                transform_normal_pattern(layer->normal_pattern.get(), t);
                break;
            case TILES_TEXTURE:
                append_layer_transform(*layer, t);
                transform_texture(layer->tile1.get(), t);
                transform_texture(layer->tile2.get(), t);
                break;
            case MATERIAL_TEXTURE:
                append_layer_transform(*layer, t);
                for (const auto& material : layer->materials) {
                    transform_texture(material.get(), t);
                }
                break;
        }
    }
}

namespace {

// Adds what one record's post-processing found; false once there is an error.
bool gather(Post_Process_Report& report, const Post_Process_Report& found)
{
    report.untyped_pigments += found.untyped_pigments;
    report.error = found.error;
    return found.error == nullptr;
}

bool post_process_layers(Texture* texture, Post_Process_Report& report)
{
    for (Texture* layer = texture; layer != nullptr; layer = layer->next_layer.get()) {
        switch (layer->texture_type) {
            case PLAIN_TEXTURE:
                if (!gather(report, post_process_pigment(layer->pigment.get())) ||
                    !gather(report, post_process_normal_pattern(layer->normal_pattern.get()))) {
                    return false;
                }
                break;
            case TILES_TEXTURE:
                if (!post_process_layers(layer->tile1.get(), report) ||
                    !post_process_layers(layer->tile2.get(), report)) {
                    return false;
                }
                break;
            case MATERIAL_TEXTURE:
                for (const auto& material : layer->materials) {
                    if (!post_process_layers(material.get(), report)) return false;
                }
                break;
        }
    }
    return true;
}

}  // namespace

Post_Process_Report post_process_texture(Texture* texture)
{
    Post_Process_Report report;
    post_process_layers(texture, report);
    return report;
}

const Texture* select_tile(const Vector& point, const Texture& tiles)
{
    Vector p = point;
    if (tiles.transform) {
        inverse_transform_point(p, point, *tiles.transform);
    }
    double sum = signed_floor(p.x + 0.001) + signed_floor(p.y + 0.001) + signed_floor(p.z + 0.001);
    // The parity of the whole-numbered sum, found without converting it to an integer
    // type (points far from the origin would overflow one).
    return std::fmod(sum, 2.0) != 0.0 ? tiles.tile1.get() : tiles.tile2.get();
}

const Texture* select_material(const Vector& point, const Texture& material)
{
    Vector p = point;
    if (material.transform) {
        inverse_transform_point(p, point, *material.transform);
    }
    return select_material_by_index(material, material_index_at(*material.picture, p));
}

const Texture* select_material_by_index(const Texture& material, int index)
{
    int count = material.material_count();
    if (count == 0) {
        return nullptr;
    }
    if (index > count) {
        index %= count;
    }
    if (index < 0) {
        index = 0;
    }
    if (index >= count) {
        index = count - 1;
    }
    return material.materials[static_cast<std::size_t>(index)].get();
}

}  // namespace zorvex
