#include "scene/texture_shares.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "geometry/object_model.h"
#include "scene/declared_values.h"
#include "texture/textures.h"

namespace zorvex {

namespace {

// One declared list that objects took unchanged.
struct Texture_Share {
    // The declared list, held so that its address cannot be taken by another list.
    std::shared_ptr<const Texture> source;
    std::shared_ptr<Texture> shared;  // null until made, and for a list not shared
    bool tried = false;               // whether the shared copy has been tried
    std::shared_ptr<Texture> spare;   // an unchanged copy an object gave up, or null
};

struct Texture_Shares_Record {
    std::vector<Texture_Share> Shares;  // mark n is entry n - 1
    std::unordered_map<const Texture*, std::uint32_t> Marks;
    // The list marked last and its mark: the objects of a mesh name one list in a row.
    // Its share holds the list, so no other list can take its address meanwhile.
    const Texture* Last_Source = nullptr;
    std::uint32_t Last_Mark = 0;
};

Texture_Shares_Record Texture_Shares;

// Whether any layer of the list, tile list or material has a refracting finish.
bool refracts(const Texture* texture)
{
    for (const Texture* layer = texture; layer != nullptr; layer = layer->next_layer.get()) {
        if (layer->finish != nullptr && layer->finish->refraction > 0.0) return true;
        if (refracts(layer->tile1.get()) || refracts(layer->tile2.get())) return true;
        for (const auto& material : layer->materials)
            if (refracts(material.get())) return true;
    }
    return false;
}

std::shared_ptr<Texture> make_shared_copy(const Texture& source)
{
    if (refracts(&source)) return nullptr;
    std::shared_ptr<Texture> copy = copy_texture(&source);
    const Post_Process_Report report = post_process_texture(copy.get());
    return report.untyped_pigments == 0 && report.error == nullptr ? copy : nullptr;
}

}  // namespace

std::uint32_t unchanged_texture_number(int symbol)
{
    if (declared_texture(symbol) == Texture_Shares.Last_Source && Texture_Shares.Last_Mark != 0) {
        return Texture_Shares.Last_Mark;
    }
    std::shared_ptr<const Texture> source = declared_texture_list(symbol);
    const auto [mark, added] = Texture_Shares.Marks.try_emplace(
        source.get(), static_cast<std::uint32_t>(Texture_Shares.Shares.size() + 1));
    Texture_Shares.Last_Source = source.get();
    Texture_Shares.Last_Mark = mark->second;
    if (added) Texture_Shares.Shares.push_back({std::move(source), nullptr, false, nullptr});
    return mark->second;
}

void share_unchanged_texture(Object& object)
{
    if (object.texture == nullptr || object.texture->unchanged_copy_of == 0) return;
    Texture_Share& share = Texture_Shares.Shares[object.texture->unchanged_copy_of - 1];
    if (!share.tried) {
        share.tried = true;
        share.shared = make_shared_copy(*share.source);
    }
    if (share.shared == nullptr) return;
    if (share.spare == nullptr && object.texture.use_count() == 1) share.spare = std::move(object.texture);
    object.texture = share.shared;
}

std::shared_ptr<Texture> take_unchanged_copy(std::uint32_t mark)
{
    return std::move(Texture_Shares.Shares[mark - 1].spare);
}

void release_texture_shares()
{
    Texture_Shares = Texture_Shares_Record{};
}

}  // namespace zorvex
