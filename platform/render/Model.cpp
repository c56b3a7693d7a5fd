/*
 * Loads a binary glTF model into the game's own meshes, materials, textures and nodes, and finds
 * nodes by path. LoadAsset reads the file and hands its bytes to FromGlb, which checks the
 * container and JSON, lets tinygltf parse them behind file and image callbacks, then gives the
 * result to Converter. Converter runs in a fixed order, textures, materials, meshes, nodes, roots,
 * because the later stages use the lists filled by the earlier ones. Checks report through
 * strings, where empty means success, and the first reason given ends the load with a null model
 * and a filled error.
 */
#include "platform/render/Model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/render/ModelGltf.h"
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"

namespace cd {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kGlbMagic = 0x46546C67; // "glTF"
// The chunk types "JSON" and "BIN" followed by a zero byte, as ReadU32 sees them in little-endian
// order.
constexpr uint32_t kJsonChunk = 0x4E4F534A;
constexpr uint32_t kBinChunk = 0x004E4942;
constexpr size_t kGlbHeader = 12;
constexpr size_t kChunkHeader = 8;
// Deeper JSON than this is not a model anyone exported; it only risks the parser's stack.
constexpr int kMaxJsonDepth = 64;
// Counts levels with a root as level 1, so a chain of 64 nodes is accepted and the 65th level is
// refused in CheckTree.
constexpr int kMaxNodeDepth = 64;
// 16,777,216 elements per accessor. Vertex numbers therefore fit an int, even after AddBackFaces
// doubles the vertices.
constexpr size_t kMaxElements = size_t{1} << 24;

// Builds the value byte by byte, so it depends on neither the host's byte order nor alignment: 67
// 6C 54 46 gives 0x46546C67. It does no range check; the caller must know that four bytes exist at
// the offset.
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The file's layout checked before any parser sees it: header, JSON chunk, optional BIN chunk,
// every length inside the file.
std::string CheckContainer(std::span<const uint8_t> bytes, std::string_view& json) {
    // The smallest size that holds the file header and the first chunk header, which makes the
    // fixed reads at offsets 0 to 16 below valid.
    if (bytes.size() < kGlbHeader + kChunkHeader) {
        return "not a glTF binary file (" + std::to_string(bytes.size()) + " bytes)";
    }
    if (ReadU32(bytes, 0) != kGlbMagic) {
        return "not a glTF binary file (no \"glTF\" header)";
    }
    if (uint32_t version = ReadU32(bytes, 4); version != 2) {
        return "glTF version " + std::to_string(version) + "; only version 2 is read";
    }
    // Lengths are 32-bit in the file but held in 64 bits here, so the sums below cannot wrap round
    // and pass the comparisons.
    uint64_t length = ReadU32(bytes, 8);
    if (length != bytes.size()) {
        return "truncated or padded: the header says " + std::to_string(length) +
               " bytes, the file has " + std::to_string(bytes.size());
    }
    uint64_t jsonLength = ReadU32(bytes, 12);
    uint64_t jsonEnd = kGlbHeader + kChunkHeader + jsonLength;
    if (ReadU32(bytes, 16) != kJsonChunk || jsonLength == 0 || jsonEnd > length) {
        return "the first chunk is not JSON inside the file";
    }
    // A file may end right after its JSON. If anything follows, a whole 8-byte chunk header must
    // fit before it is read: with the JSON ending at 100, a length of 104 is refused and 108 is
    // enough for an empty BIN chunk.
    if (jsonEnd < length) {
        if (jsonEnd + kChunkHeader > length) {
            return "the binary chunk's header is cut off";
        }
        uint64_t binLength = ReadU32(bytes, jsonEnd);
        if (ReadU32(bytes, jsonEnd + 4) != kBinChunk ||
            jsonEnd + kChunkHeader + binLength > length) {
            return "the binary chunk runs past the end of the file";
        }
    }
    // The text starts at 20, after the 12-byte header and the 8-byte chunk header. The view
    // borrows from bytes, so it is valid only as long as the caller's buffer is.
    json = std::string_view(reinterpret_cast<const char*>(bytes.data()) + 20, jsonLength);
    return "";
}

// Counts open brackets in one pass without recursion, so it can run before the recursive parsing
// it guards. With limit 64, 64 open levels pass and the 65th fails. It does not judge whether the
// brackets match; the parser does that.
bool DepthWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string. Otherwise brackets in
            // the rest of the text would be counted wrongly.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool IsDataUri(const std::string& uri) {
    return uri.rfind("data:", 0) == 0;
}

// A URI the model may name: a relative path below the model's folder, no way up or out.
std::string CheckRelativeUri(const std::string& uri) {
    if (uri.empty()) {
        return "an empty file name";
    }
    // A backslash or a colon is refused anywhere in the name, which rules out Windows separators,
    // drive letters and URL schemes on every platform.
    if (uri.front() == '/' || uri.find('\\') != std::string::npos ||
        uri.find(':') != std::string::npos) {
        return "\"" + uri + "\" is not a relative path";
    }
    // Walks the parts between slashes. Only a part that is exactly ".." is refused, so "a..b.png"
    // passes while "tex/../a.png" does not. A percent sign is refused as well, since "%2e%2e"
    // could be decoded to ".." later.
    size_t start = 0;
    while (start <= uri.size()) {
        size_t end = uri.find('/', start);
        std::string_view part(uri.data() + start,
                              (end == std::string::npos ? uri.size() : end) - start);
        if (part == ".." || part.find('%') != std::string_view::npos) {
            return "\"" + uri + "\" leaves the model's folder";
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return "";
}

// Compares canonical paths, so links in the existing part of a path are followed before the test.
// The comparison goes by whole path components: "assets2/a.bin" is not inside "assets", though the
// text begins the same. A path that cannot be resolved counts as outside.
bool Inside(const fs::path& root, const fs::path& file) {
    std::error_code ec;
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) {
        return false;
    }
    fs::path target = fs::weakly_canonical(file, ec);
    if (ec) {
        return false;
    }
    auto [rootEnd, nothing] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    (void)nothing;
    return rootEnd == base.end();
}

// A non-negative integer member, 0 when absent; false when it is something else.
bool ReadUnsigned(const Json& object, const char* key, uint64_t& out) {
    out = 0;
    auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    // A signed value is accepted when it is not negative, but a float such as 2.0 is refused. On
    // refusal out stays 0.
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<int64_t>() >= 0)) {
        return false;
    }
    out = it->get<uint64_t>();
    return true;
}

// What the parser takes on trust: byte ranges of buffer views, and file names.
std::string CheckJson(const Json& doc) {
    if (!doc.is_object()) {
        return "the JSON chunk is not an object";
    }
    std::vector<uint64_t> bufferLengths;
    // The loops below take these members as arrays, so their type is settled first.
    for (const char* list : {"buffers", "bufferViews", "images"}) {
        if (doc.contains(list) && !doc[list].is_array()) {
            return std::string("\"") + list + "\" is not a list";
        }
    }
    for (const Json& buffer : doc.value("buffers", Json::array())) {
        uint64_t length = 0;
        if (!buffer.is_object() || !buffer.contains("byteLength") ||
            !ReadUnsigned(buffer, "byteLength", length)) {
            return "a buffer without a byte length";
        }
        // Data URIs carry their bytes inside the JSON and name no file, so the path rules do not
        // apply to them.
        if (buffer.contains("uri") && buffer["uri"].is_string() &&
            !IsDataUri(buffer["uri"].get<std::string>())) {
            if (std::string why = CheckRelativeUri(buffer["uri"]); !why.empty()) {
                return "buffer file " + why;
            }
        }
        // Every buffer adds one entry or ends the check, so positions here match the buffer
        // numbers that the views use.
        bufferLengths.push_back(length);
    }
    const Json views = doc.value("bufferViews", Json::array());
    for (size_t i = 0; i < views.size(); ++i) {
        const Json& view = views[i];
        uint64_t buffer = 0, offset = 0, length = 0;
        // The order of these tests matters: the buffer number is checked before it is used as an
        // index, and the offset before it is subtracted. Comparing with the remainder avoids an
        // overflowing sum. For a buffer of 100 bytes, offset 60 and length 50 fail because 50 is
        // more than the 40 left.
        if (!view.is_object() || !ReadUnsigned(view, "buffer", buffer) ||
            !ReadUnsigned(view, "byteOffset", offset) ||
            !ReadUnsigned(view, "byteLength", length) || buffer >= bufferLengths.size() ||
            offset > bufferLengths[buffer] || length > bufferLengths[buffer] - offset) {
            return "buffer view " + std::to_string(i) + " lies outside its buffer";
        }
    }
    const Json images = doc.value("images", Json::array());
    for (size_t i = 0; i < images.size(); ++i) {
        const Json& image = images[i];
        if (!image.is_object()) {
            return "image " + std::to_string(i) + " is not an object";
        }
        uint64_t view = 0;
        if (image.contains("bufferView") &&
            (!ReadUnsigned(image, "bufferView", view) || view >= views.size())) {
            return "image " + std::to_string(i) + " names a missing buffer view";
        }
        // A view without a byteLength passed the range check as length 0, so an image using it is
        // caught here, before the image decoder is handed no bytes.
        if (image.contains("bufferView") && views[view].value("byteLength", 0) == 0) {
            return "image " + std::to_string(i) + "'s buffer view is empty";
        }
        if (image.contains("uri") && image["uri"].is_string() &&
            !IsDataUri(image["uri"].get<std::string>())) {
            if (std::string why = CheckRelativeUri(image["uri"]); !why.empty()) {
                return "texture file " + why;
            }
        }
    }
    return "";
}

// The parser reads external buffers through these: only below the model's folder, inside
// the asset folder, never the working directory it also tries.
struct FileGate {
    std::string folder;
    fs::path assetsRoot;
};

// Takes the full path as the parser builds it, folder first. The slash is part of the prefix, so
// for folder "models" the path "models2/a.bin" does not match. What follows must obey the same
// rules as a URI in the JSON, and the resolved file must still be below the asset root.
bool GatePasses(const FileGate& gate, const std::string& path) {
    if (path.rfind(gate.folder + "/", 0) != 0) {
        return false;
    }
    return CheckRelativeUri(path.substr(gate.folder.size() + 1)).empty() &&
           Inside(gate.assetsRoot, path);
}

// Answers false for a path outside the gate just as for a missing file. The error_code overload
// keeps a file system failure from throwing into the parser.
bool GateFileExists(const std::string& path, void* user) {
    std::error_code ec;
    return GatePasses(*static_cast<FileGate*>(user), path) && fs::is_regular_file(path, ec);
}

// Returns the path unchanged, so a home folder sign or an environment variable in a name is never
// expanded into another place.
std::string GateExpand(const std::string& path, void*) {
    return path;
}

// No value means the file could not be opened. An existing empty file gives an empty vector
// instead, which the later checks must refuse.
std::optional<std::vector<uint8_t>> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Repeats the gate test itself and does not rely on GateFileExists having been called first.
bool GateRead(std::vector<unsigned char>* out, std::string* err, const std::string& path,
              void* user) {
    if (!GatePasses(*static_cast<FileGate*>(user), path)) {
        *err = "outside the asset folder";
        return false;
    }
    auto bytes = ReadBytes(path);
    if (!bytes) {
        *err = "cannot be read";
        return false;
    }
    *out = std::move(*bytes);
    return true;
}

bool GateWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    *err = "models are never written";
    return false;
}

// Embedded pictures are decoded by the game's own decoder as the parser meets them.
struct DecodedImages {
    // Indexed by glTF image number. An entry may be null or lie beyond the end when the parser
    // decoded nothing for that image; Textures then reads the file itself.
    std::vector<std::shared_ptr<Texture>> byIndex;
};

// Called by tinygltf for the pictures it meets. The pixels stay in the shared Texture kept in the
// store; the tinygltf image gets only size and format, four components of 8 bits. Returning false
// reports the failure to the parser through err.
bool DecodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
    auto& store = *static_cast<DecodedImages*>(user);
    std::string why;
    auto texture = Texture::Decode(std::span<const uint8_t>(bytes, static_cast<size_t>(size)), why);
    if (!texture) {
        *err += "image " + std::to_string(index) + " cannot be decoded (" + why + ")";
        return false;
    }
    image->width = texture->width();
    image->height = texture->height();
    image->component = 4;
    image->bits = 8;
    // Grows the store to reach this index, leaving skipped images null, so the images need not
    // arrive in order or without gaps.
    if (store.byIndex.size() <= static_cast<size_t>(index)) {
        store.byIndex.resize(static_cast<size_t>(index) + 1);
    }
    store.byIndex[static_cast<size_t>(index)] = std::move(texture);
    return true;
}

// glTF's right-handed axes to ours: mirror X.
Vector3 Mirrored(double x, double y, double z) {
    return {static_cast<float>(-x), static_cast<float>(y), static_cast<float>(z)};
}

// Missing components become 1. Base colours normally bring four values; an emissive colour has
// three, so {0.5, 0, 0} becomes (0.5, 0, 0, 1).
Color ColorOf(const std::vector<double>& c) {
    auto at = [&](size_t i, double fallback) {
        return static_cast<float>(i < c.size() ? c[i] : fallback);
    };
    return {at(0, 1), at(1, 1), at(2, 1), at(3, 1)};
}

// One accessor's elements, after its byte range has been checked against its buffer.
struct Elements {
    const uint8_t* data = nullptr;
    size_t stride = 0;
    size_t count = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
};

// Zero marks a type that is not read, and ElementsOf turns that into an error.
size_t ComponentSize(int type) {
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// Matrix types fall to zero and are refused, as no attribute or index here uses them.
int ComponentCount(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    default:
        return 0;
    }
}

// Follows accessor to buffer view to buffer, checking each index before using it. After success,
// Component and Index may read any element below count without further range checks, which is why
// they have none.
std::optional<Elements> ElementsOf(const tinygltf::Model& gltf, int index, std::string& why) {
    std::string name = "accessor " + std::to_string(index);
    if (index < 0 || static_cast<size_t>(index) >= gltf.accessors.size()) {
        why = name + " does not exist";
        return std::nullopt;
    }
    const tinygltf::Accessor& a = gltf.accessors[static_cast<size_t>(index)];
    if (a.sparse.isSparse || a.bufferView < 0 ||
        static_cast<size_t>(a.bufferView) >= gltf.bufferViews.size()) {
        why = name + " has no buffer view (sparse accessors are not read)";
        return std::nullopt;
    }
    const tinygltf::BufferView& view = gltf.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= gltf.buffers.size()) {
        why = name + "'s buffer view names a missing buffer";
        return std::nullopt;
    }
    const auto& buffer = gltf.buffers[static_cast<size_t>(view.buffer)].data;
    size_t componentSize = ComponentSize(a.componentType);
    int components = ComponentCount(a.type);
    if (componentSize == 0 || components == 0) {
        why = name + " has an unknown element type";
        return std::nullopt;
    }
    if (a.count > kMaxElements) {
        why = name + " has " + std::to_string(a.count) + " elements, too many";
        return std::nullopt;
    }
    size_t elementSize = componentSize * static_cast<size_t>(components);
    // A stride of 0 means the elements are packed tightly, so the step is the size of one element.
    size_t stride = view.byteStride ? view.byteStride : elementSize;
    uint64_t viewEnd = uint64_t(view.byteOffset) + view.byteLength;
    uint64_t first = uint64_t(view.byteOffset) + a.byteOffset;
    // The last element needs only its own bytes, not a full stride. Three float VEC3 elements of
    // 12 bytes with stride 16 end at 2 * 16 + 12 = 44 bytes, not 48. The empty case is separate
    // because count - 1 would wrap round at zero.
    uint64_t end = a.count == 0 ? first : first + uint64_t(stride) * (a.count - 1) + elementSize;
    // A stride smaller than one element would make neighbours overlap. The view is tested against
    // the bytes actually loaded, not the length the JSON declared.
    if (stride < elementSize || viewEnd > buffer.size() || end > viewEnd) {
        why = name + " reads past the end of its buffer view";
        return std::nullopt;
    }
    return Elements{buffer.data() + first, stride,     a.count,
                    a.componentType,       components, a.normalized};
}

// Floats are returned as they are and unsigned integers are scaled to 0 to 1, so a byte of 51
// gives 0.2. Attribute has already refused the other types. The memcpy calls are needed because
// the data may not be aligned for its type.
float Component(const Elements& e, size_t element, int component) {
    const uint8_t* p = e.data + element * e.stride;
    switch (e.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float v;
        std::memcpy(&v, p + component * 4, 4);
        return v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return p[component] / 255.0f;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p + component * 2, 2);
        return v / 65535.0f;
    }
    default:
        return 0;
    }
}

// Triangles has already limited the type to unsigned byte, short or int, so the default branch
// reads a 32-bit index.
uint32_t Index(const Elements& e, size_t element) {
    const uint8_t* p = e.data + element * e.stride;
    switch (e.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return *p;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Reads one vertex attribute of `components` components; float, or for texture coordinates
// normalised unsigned bytes and shorts as well.
std::optional<Elements> Attribute(const tinygltf::Model& gltf, const tinygltf::Primitive& p,
                                  const char* name, int components, bool allowNormalized,
                                  std::string& why) {
    // No value has two meanings, told apart by why: empty means the attribute is absent, text
    // means it is present but unusable. Because why is written only on failure, a caller may reuse
    // one string for several attributes and test it once.
    auto it = p.attributes.find(name);
    if (it == p.attributes.end()) {
        return std::nullopt;
    }
    auto e = ElementsOf(gltf, it->second, why);
    if (!e) {
        return std::nullopt;
    }
    bool typeOk = e->componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                  (allowNormalized && e->normalized &&
                   (e->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                    e->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT));
    if (!typeOk || e->components != components) {
        why = std::string(name) + " has the wrong element type";
        return std::nullopt;
    }
    return e;
}

// Holds references to the parsed model and the decoded images, so both must outlive it. It is
// meant for one conversion: default_ and parents_ carry state between its stages.
class Converter {
public:
    Converter(const tinygltf::Model& gltf, const fs::path& folder, const fs::path& assetsRoot,
              DecodedImages& images)
        : gltf_(gltf), folder_(folder), assetsRoot_(assetsRoot), images_(images) {}

    std::string Convert(Model& model) {
        std::string why;
        // The chain stops at the first stage that gives a reason. Materials looks up
        // model.textures, Meshes looks up model.materials, Nodes tests against model.meshes, and
        // Roots needs the parents that Nodes recorded, so the order cannot change.
        if (!(why = Textures(model)).empty() || !(why = Materials(model)).empty() ||
            !(why = Meshes(model)).empty() || !(why = Nodes(model)).empty()) {
            return why;
        }
        return Roots(model);
    }

private:
    std::string Textures(Model& model) {
        // Pictures are gathered by image first, because several glTF textures may name the same
        // image; they then share one Texture.
        std::vector<std::shared_ptr<Texture>> byImage(gltf_.images.size());
        for (size_t i = 0; i < gltf_.images.size(); ++i) {
            const tinygltf::Image& image = gltf_.images[i];
            if (i < images_.byIndex.size() && images_.byIndex[i]) {
                byImage[i] = images_.byIndex[i];
                continue;
            }
            if (image.uri.empty() || IsDataUri(image.uri)) {
                return "image " + std::to_string(i) + " has no picture";
            }
            fs::path file = folder_ / image.uri;
            // Checked here as well as in the JSON, since this read does not go through the
            // parser's callbacks. Inside also follows links, which the check of the text cannot
            // do.
            if (!CheckRelativeUri(image.uri).empty() || !Inside(assetsRoot_, file)) {
                return "texture file \"" + image.uri + "\" lies outside the asset folder";
            }
            auto bytes = ReadBytes(file);
            if (!bytes) {
                return "texture file " + file.string() + " is missing";
            }
            std::string decodeError;
            byImage[i] = Texture::Decode(*bytes, decodeError);
            if (!byImage[i]) {
                return "texture file " + file.string() + " cannot be decoded (" + decodeError + ")";
            }
        }
        for (size_t i = 0; i < gltf_.textures.size(); ++i) {
            int source = gltf_.textures[i].source;
            if (source < 0 || static_cast<size_t>(source) >= byImage.size()) {
                return "texture " + std::to_string(i) + " names a missing image";
            }
            // One entry per glTF texture, in the same order, so a material's texture number works
            // directly as an index into model.textures.
            model.textures.push_back(byImage[static_cast<size_t>(source)]);
        }
        return "";
    }

    std::string Materials(Model& model) {
        for (size_t i = 0; i < gltf_.materials.size(); ++i) {
            const tinygltf::Material& m = gltf_.materials[i];
            std::string name = m.name.empty() ? "Material" + std::to_string(i) : m.name;
            // Only BLEND gets the transparent shader; every other alpha mode is drawn with the
            // standard one.
            auto material =
                Material::Create(name, m.alphaMode == "BLEND" ? "Transparent" : "Standard");
            const auto& pbr = m.pbrMetallicRoughness;
            material->set_color(ColorOf(pbr.baseColorFactor));
            material->SetFloat("_Metallic", static_cast<float>(pbr.metallicFactor));
            // Glossiness is the opposite of roughness: a roughness of 0.8 becomes 0.2.
            material->SetFloat("_Glossiness", static_cast<float>(1.0 - pbr.roughnessFactor));
            // The emission colour is set only if some component is above zero, so a plain material
            // keeps whatever its shader starts with.
            if (std::any_of(m.emissiveFactor.begin(), m.emissiveFactor.end(),
                            [](double v) { return v > 0; })) {
                Color e = ColorOf(m.emissiveFactor);
                material->SetColor("_EmissionColor", {e.r, e.g, e.b, 1});
            }
            int texture = pbr.baseColorTexture.index;
            if (texture >= 0) {
                if (static_cast<size_t>(texture) >= model.textures.size()) {
                    return "material \"" + name + "\" names a missing texture";
                }
                material->set_mainTexture(model.textures[static_cast<size_t>(texture)]);
            }
            model.materials.push_back(std::move(material));
        }
        return "";
    }

    // Made on first use and then shared by every primitive without a material. It is not added to
    // model.materials, so that list keeps the glTF numbering.
    std::shared_ptr<Material> DefaultMaterial() {
        if (!default_) {
            default_ = Material::Create("Default");
            default_->set_color(Color::FromBytes(200, 200, 200));
        }
        return default_;
    }

    std::string Meshes(Model& model) {
        for (size_t i = 0; i < gltf_.meshes.size(); ++i) {
            std::vector<Model::Part> parts;
            for (size_t p = 0; p < gltf_.meshes[i].primitives.size(); ++p) {
                const tinygltf::Primitive& primitive = gltf_.meshes[i].primitives[p];
                // A mode of -1 is one tinygltf left unset, and triangles are the glTF default.
                if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) {
                    continue; // lines and points: nothing the game draws
                }
                Model::Part part;
                std::string why = Primitive(model, primitive, part);
                if (!why.empty()) {
                    return "mesh " + std::to_string(i) + " primitive " + std::to_string(p) + ": " +
                           why;
                }
                parts.push_back(std::move(part));
            }
            // A mesh is added even when all its primitives were skipped; otherwise the mesh
            // numbers stored in the nodes would shift.
            model.meshes.push_back(std::move(parts));
        }
        return "";
    }

    std::string Primitive(const Model& model, const tinygltf::Primitive& p, Model::Part& part) {
        std::string why;
        auto positions = Attribute(gltf_, p, "POSITION", 3, false, why);
        if (!positions) {
            // An empty reason here means the attribute is simply missing, which is an error for
            // positions alone. Normals and texture coordinates may be absent.
            return why.empty() ? "no POSITION" : why;
        }
        auto normals = Attribute(gltf_, p, "NORMAL", 3, false, why);
        auto uvs = Attribute(gltf_, p, "TEXCOORD_0", 2, true, why);
        if (!why.empty()) {
            return why;
        }
        size_t count = positions->count;
        if ((normals && normals->count != count) || (uvs && uvs->count != count)) {
            return "its attributes differ in length";
        }
        auto mesh = std::make_shared<Mesh>();
        for (size_t v = 0; v < count; ++v) {
            mesh->vertices.push_back(Mirrored(Component(*positions, v, 0),
                                              Component(*positions, v, 1),
                                              Component(*positions, v, 2)));
            if (normals) {
                mesh->normals.push_back(Mirrored(Component(*normals, v, 0),
                                                 Component(*normals, v, 1),
                                                 Component(*normals, v, 2)));
            }
            if (uvs) {
                // glTF measures V from the top of the picture, so it is turned over here: 0.25
                // becomes 0.75.
                mesh->uv.emplace_back(Component(*uvs, v, 0), 1.0f - Component(*uvs, v, 1));
            }
        }
        // The faces must be in place before missing normals are calculated, and normals must exist
        // before AddBackFaces copies them.
        if (!(why = Triangles(p, count, mesh->triangles)).empty()) {
            return why;
        }
        if (!normals) {
            mesh->RecalculateNormals();
        }
        if (p.material >= 0 && static_cast<size_t>(p.material) < gltf_.materials.size() &&
            gltf_.materials[static_cast<size_t>(p.material)].doubleSided) {
            AddBackFaces(*mesh);
        }
        if (std::string problem = mesh->Validate(); !problem.empty()) {
            return problem;
        }
        mesh->RecalculateBounds();
        part.mesh = std::move(mesh);
        if (p.material < 0) {
            part.material = DefaultMaterial();
        } else if (static_cast<size_t>(p.material) < model.materials.size()) {
            part.material = model.materials[static_cast<size_t>(p.material)];
        } else {
            return "material " + std::to_string(p.material) + " does not exist";
        }
        return "";
    }

    // The renderer culls back faces; a two-sided surface (a leaf, a pane of glass) gets a
    // turned-round copy of itself.
    static void AddBackFaces(Mesh& mesh) {
        // Sizes are taken first because both lists grow inside the loops. The copies need vertices
        // of their own since their normals point the other way.
        size_t vertexCount = mesh.vertices.size(), triangleCount = mesh.triangles.size();
        for (size_t v = 0; v < vertexCount; ++v) {
            mesh.vertices.push_back(mesh.vertices[v]);
            mesh.normals.push_back(mesh.normals[v] * -1.0f);
            if (!mesh.uv.empty()) {
                mesh.uv.push_back(mesh.uv[v]);
            }
        }
        int offset = static_cast<int>(vertexCount);
        for (size_t i = 0; i < triangleCount; i += 3) {
            // The last two corners are swapped to reverse the winding. With 4 vertices, triangle
            // 0, 1, 2 gets the partner 4, 6, 5.
            mesh.triangles.insert(mesh.triangles.end(),
                                  {mesh.triangles[i] + offset, mesh.triangles[i + 2] + offset,
                                   mesh.triangles[i + 1] + offset});
        }
    }

    std::string Triangles(const tinygltf::Primitive& p, size_t vertexCount, std::vector<int>& out) {
        std::vector<uint32_t> indices;
        if (p.indices < 0) {
            // Without an index accessor the vertices are used in file order, each three in a row
            // making one triangle.
            for (size_t v = 0; v < vertexCount; ++v) {
                indices.push_back(static_cast<uint32_t>(v));
            }
        } else {
            std::string why;
            auto e = ElementsOf(gltf_, p.indices, why);
            if (!e) {
                return why;
            }
            if (e->components != 1 || e->componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                ComponentSize(e->componentType) == 0 ||
                e->componentType == TINYGLTF_COMPONENT_TYPE_BYTE ||
                e->componentType == TINYGLTF_COMPONENT_TYPE_SHORT) {
                return "indices are not unsigned integers";
            }
            for (size_t i = 0; i < e->count; ++i) {
                indices.push_back(Index(*e, i));
            }
        }
        if (indices.size() % 3 != 0) {
            return "the index count is not a multiple of 3";
        }
        for (size_t i = 0; i < indices.size(); i += 3) {
            for (size_t k = 0; k < 3; ++k) {
                // Tested before the cast to int, so every number stored in the mesh refers to an
                // existing vertex.
                if (indices[i + k] >= vertexCount) {
                    return "index " + std::to_string(indices[i + k]) + " is out of range (" +
                           std::to_string(vertexCount) + " vertices)";
                }
            }
            // Mirroring turned the faces round; swapping two corners turns them back.
            out.insert(out.end(), {static_cast<int>(indices[i]), static_cast<int>(indices[i + 2]),
                                   static_cast<int>(indices[i + 1])});
        }
        return "";
    }

    static void Pose(const tinygltf::Node& n, Model::Node& node) {
        // The starting values are the identity: no movement, no turn, scale 1. Parts the node
        // leaves out keep them. The quaternion constructor takes w first.
        glm::dvec3 t(0), s(1);
        glm::dquat r(1, 0, 0, 0);
        if (n.matrix.size() == 16) {
            glm::dvec3 skew;
            glm::dvec4 perspective;
            glm::dmat4 m = glm::make_mat4(n.matrix.data());
            glm::decompose(m, s, r, t, skew, perspective);
        } else {
            if (n.translation.size() == 3) {
                t = {n.translation[0], n.translation[1], n.translation[2]};
            }
            if (n.rotation.size() == 4) {
                // glTF stores x, y, z, w while this constructor wants w, x, y, z, hence the last
                // value comes first.
                r = glm::dquat(n.rotation[3], n.rotation[0], n.rotation[1], n.rotation[2]);
            }
            if (n.scale.size() == 3) {
                s = {n.scale[0], n.scale[1], n.scale[2]};
            }
        }
        // The pose is mirrored in the same way as the vertices, so parts stay in place relative to
        // their nodes. A quarter turn about Y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0,
        // 0.707). Scale has no direction and stays as it is.
        node.position = Mirrored(t.x, t.y, t.z);
        // Mirroring X keeps the rotation about X and reverses the turns about Y and Z.
        node.rotation = Quaternion(static_cast<float>(r.x), static_cast<float>(-r.y),
                                   static_cast<float>(-r.z), static_cast<float>(r.w))
                            .Normalized();
        node.scale = {static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z)};
    }

    std::string Nodes(Model& model) {
        // One entry per node, -1 meaning no parent yet. It is filled from the child lists, because
        // glTF nodes do not name their parents.
        parents_.assign(gltf_.nodes.size(), -1);
        for (size_t i = 0; i < gltf_.nodes.size(); ++i) {
            const tinygltf::Node& n = gltf_.nodes[i];
            Model::Node node;
            node.name = n.name.empty() ? "Node" + std::to_string(i) : n.name;
            if (n.mesh >= 0 && static_cast<size_t>(n.mesh) >= model.meshes.size()) {
                return "node \"" + node.name + "\" names missing mesh " + std::to_string(n.mesh);
            }
            node.mesh = n.mesh;
            if (n.extras.IsObject() && n.extras.Has("castShadows") &&
                n.extras.Get("castShadows").IsBool()) {
                node.castShadows = n.extras.Get("castShadows").Get<bool>();
            }
            for (int child : n.children) {
                if (child < 0 || static_cast<size_t>(child) >= gltf_.nodes.size()) {
                    return "node \"" + node.name + "\" names missing child node " +
                           std::to_string(child);
                }
                // Also catches a child listed twice by the same node. With at most one parent
                // each, nodes form trees or closed loops, and CheckTree deals with the loops.
                if (parents_[static_cast<size_t>(child)] != -1) {
                    return "node " + std::to_string(child) + " has two parents";
                }
                parents_[static_cast<size_t>(child)] = static_cast<int>(i);
                node.children.push_back(child);
            }
            Pose(n, node);
            model.nodes.push_back(std::move(node));
        }
        return "";
    }

    std::string Roots(Model& model) {
        if (!gltf_.scenes.empty()) {
            // If the file has scenes but names no default, the first is used. Nodes outside the
            // chosen scene stay in model.nodes but are not reachable from the roots.
            size_t scene = gltf_.defaultScene >= 0 ? static_cast<size_t>(gltf_.defaultScene) : 0;
            if (scene >= gltf_.scenes.size()) {
                return "the default scene " + std::to_string(scene) + " does not exist";
            }
            for (int root : gltf_.scenes[scene].nodes) {
                if (root < 0 || static_cast<size_t>(root) >= model.nodes.size()) {
                    return "the scene names missing node " + std::to_string(root);
                }
                // A scene root with a parent would be placed twice, once on its own and once below
                // that parent.
                if (parents_[static_cast<size_t>(root)] != -1) {
                    return "the scene's node " + std::to_string(root) + " has a parent";
                }
                model.roots.push_back(root);
            }
        } else {
            for (size_t i = 0; i < model.nodes.size(); ++i) {
                if (parents_[i] == -1) {
                    model.roots.push_back(static_cast<int>(i));
                }
            }
        }
        return CheckTree(model);
    }

    // Every node below the roots once, not too deep: a cycle among parented nodes never
    // reaches a root, so it is refused here too when the scene names one of its nodes.
    std::string CheckTree(const Model& model) {
        // Uses its own stack, so deep nesting cannot exhaust the call stack. A root named twice by
        // the scene is also refused, because its second visit finds it already seen. The walk ends
        // because a node's children are pushed only on its first visit.
        std::vector<std::pair<int, int>> stack; // node, depth
        for (int root : model.roots) {
            stack.emplace_back(root, 1);
        }
        std::vector<bool> seen(model.nodes.size(), false);
        while (!stack.empty()) {
            auto [node, depth] = stack.back();
            stack.pop_back();
            if (seen[static_cast<size_t>(node)]) {
                return "node " + std::to_string(node) + " is reached twice (a cycle)";
            }
            seen[static_cast<size_t>(node)] = true;
            if (depth > kMaxNodeDepth) {
                return "nodes are nested deeper than " + std::to_string(kMaxNodeDepth);
            }
            for (int child : model.nodes[static_cast<size_t>(node)].children) {
                stack.emplace_back(child, depth + 1);
            }
        }
        return "";
    }

    const tinygltf::Model& gltf_;
    fs::path folder_;
    fs::path assetsRoot_;
    DecodedImages& images_;
    std::shared_ptr<Material> default_;
    std::vector<int> parents_;
};

} // namespace

std::shared_ptr<Model> Model::FromGlb(std::span<const uint8_t> bytes, const std::string& source,
                                      const fs::path& folder, const fs::path& assetsRoot,
                                      std::string& error) {
    // Returns a null pointer so that each failure can be a single return statement, and puts the
    // source name before the reason.
    auto refuse = [&](const std::string& why) {
        error = source + ": " + why;
        return nullptr;
    };
    std::string_view jsonText;
    if (std::string why = CheckContainer(bytes, jsonText); !why.empty()) {
        return refuse(why);
    }
    if (!DepthWithin(jsonText, kMaxJsonDepth)) {
        return refuse("the JSON is nested deeper than " + std::to_string(kMaxJsonDepth));
    }
    try {
        // This parse serves only the checks, and tinygltf reads the same bytes again. The try
        // block also covers CheckJson, whose typed reads may throw.
        Json doc = Json::parse(jsonText);
        if (std::string why = CheckJson(doc); !why.empty()) {
            return refuse(why);
        }
    } catch (const std::exception& e) {
        return refuse(std::string("the JSON cannot be read: ") + e.what());
    }

    // The gate and the image store are handed over by address, so they must live until parsing is
    // done. The folder string is the same one passed as the base directory below, which is what
    // lets GatePasses match its prefix.
    FileGate gate{folder.string(), assetsRoot};
    DecodedImages images;
    tinygltf::TinyGLTF parser;
    parser.SetFsCallbacks({&GateFileExists, &GateExpand, &GateRead, &GateWrite, &gate});
    parser.SetImageLoader(&DecodeImage, &images);
    tinygltf::Model gltf;
    std::string parseError, warning;
    bool parsed = false;
    try {
        parsed = parser.LoadBinaryFromMemory(&gltf, &parseError, &warning, bytes.data(),
                                             static_cast<unsigned>(bytes.size()), gate.folder);
    } catch (const std::exception& e) {
        parseError = e.what();
    }
    if (!parsed) {
        // Parser messages may end in line breaks, which would split the one-line error.
        while (!parseError.empty() && parseError.back() == '\n') {
            parseError.pop_back();
        }
        return refuse(parseError.empty() ? "not a glTF model" : parseError);
    }
    if (!gltf.extensionsRequired.empty()) {
        // Compressed meshes and the like: the file says it cannot be read without them.
        return refuse("it needs the glTF extension " + gltf.extensionsRequired.front() +
                      ", which the game does not read");
    }
    auto model = std::make_shared<Model>();
    if (std::string why = Converter(gltf, folder, assetsRoot, images).Convert(*model);
        !why.empty()) {
        return refuse(why);
    }
    // The converted model holds its own meshes and shared textures, so the tinygltf model can be
    // dropped on return.
    return model;
}

std::shared_ptr<Model> Model::LoadAsset(const fs::path& root, const std::string& name,
                                        std::string& error) {
    fs::path file = root / kKind / (name + ".glb");
    // The path above is built first so the message can name it, but nothing is opened until the
    // name has passed.
    if (!CheckRelativeUri(name).empty()) {
        error = file.string() + ": a model name is a relative path inside assets/models";
        return nullptr;
    }
    auto bytes = ReadBytes(file);
    if (!bytes) {
        error = file.string() + ": no such model file";
        return nullptr;
    }
    // The folder is the one holding the file, so for "props/chair" textures are looked up in the
    // props folder, while the asset root remains the outer limit.
    return FromGlb(*bytes, file.string(), file.parent_path(), root, error);
}

// Walks one name per level, starting among the roots: "Body/Arm" finds the root Body, then its
// child Arm. The first match in list order wins, and later nodes of the same name are not tried if
// the rest of the path fails. An empty path gives null. The result points into nodes, so changing
// that list can invalidate it.
const Model::Node* Model::FindNode(std::string_view path) const {
    const std::vector<int>* among = &roots;
    const Node* found = nullptr;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        // A slash at the very end leaves an empty rest, so "Body/" finds the same node as "Body".
        // A slash at the front gives an empty first name instead.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        found = nullptr;
        for (int i : *among) {
            if (nodes[static_cast<size_t>(i)].name == name) {
                found = &nodes[static_cast<size_t>(i)];
                break;
            }
        }
        if (!found) {
            return nullptr;
        }
        among = &found->children;
    }
    return found;
}

} // namespace cd
