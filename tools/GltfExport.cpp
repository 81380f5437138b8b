// GltfExport: BuiltModel -> tinygltf::Model -> a .glb file. Each attribute and each index list gets a
// tightly packed view of the one buffer, four-byte aligned; images are PNG encoded with stb_image_write.
// Debian's libtinygltf carries the library's implementation, so this file only uses its declarations.
// The engine's axes are glTF's (+Y up, +Z the front, right-handed), so positions go as they are; its unit
// is 10 cm (docs/model-language.md), so the scene's root nodes scale by 0.1 to glTF's metres.
#include "tools/GltfExport.h"

#include <stb/stb_image_write.h>  // PNG encoding of the colour images
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "tools/BuiltModel.h"

// One model unit in metres: the shipped models are drawn in 10 cm units.
static const double metresPerModelUnit = 0.1;
// Lines have no surface to shade: they keep the colour the engine draws them in.
static const char* const unlitExtension = "KHR_materials_unlit";

// ---- helpers ----

// The linear value of an sRGB-encoded colour channel 0..1: glTF's colour factors are linear.
static double linearFromSrgb(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Appends the bytes to the buffer as a new view, starting four-byte aligned. Returns the view number.
static int addView(tinygltf::Model* pOut, const void* pData, size_t byteCount, int target) {
    std::vector<unsigned char>& bytes = pOut->buffers[0].data;
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = bytes.size();
    view.byteLength = byteCount;
    view.target = target;
    const unsigned char* pBytes = static_cast<const unsigned char*>(pData);
    bytes.insert(bytes.end(), pBytes, pBytes + byteCount);
    pOut->bufferViews.push_back(view);
    return static_cast<int>(pOut->bufferViews.size()) - 1;
}

// Adds float vertex attributes of componentsN values a vertex as a view and an accessor. Returns the accessor.
static int addFloatAccessor(tinygltf::Model* pOut, const std::vector<float>& values, int componentsN, int type) {
    tinygltf::Accessor accessor;
    accessor.bufferView = addView(pOut, values.data(), values.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    accessor.count = values.size() / componentsN;
    accessor.type = type;
    pOut->accessors.push_back(accessor);
    return static_cast<int>(pOut->accessors.size()) - 1;
}

// Adds the indices as 16-bit values when the primitive allows, else 32-bit. Returns the accessor.
static int addIndexAccessor(tinygltf::Model* pOut, const BuiltPrimitive& primitive) {
    tinygltf::Accessor accessor;
    if (primitive.shortIndices) {
        std::vector<uint16_t> shortIndices(primitive.indices.begin(), primitive.indices.end());
        accessor.bufferView =
            addView(pOut, shortIndices.data(), shortIndices.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    } else {
        accessor.bufferView =
            addView(pOut, primitive.indices.data(), primitive.indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    }
    accessor.count = primitive.indices.size();
    accessor.type = TINYGLTF_TYPE_SCALAR;
    pOut->accessors.push_back(accessor);
    return static_cast<int>(pOut->accessors.size()) - 1;
}

// One primitive, triangles or lines as the job drew them (BuiltPrimitive's mode is glTF's number):
// positions with their bounds (glTF requires them), the attributes it has, indices.
static tinygltf::Primitive gltfPrimitive(tinygltf::Model* pOut, const BuiltPrimitive& primitive) {
    tinygltf::Primitive out;
    out.mode = primitive.mode;
    out.material = primitive.materialN;
    int positionsN = addFloatAccessor(pOut, primitive.positions, 3, TINYGLTF_TYPE_VEC3);
    pOut->accessors[positionsN].minValues.assign(primitive.positionMin, primitive.positionMin + 3);
    pOut->accessors[positionsN].maxValues.assign(primitive.positionMax, primitive.positionMax + 3);
    out.attributes["POSITION"] = positionsN;
    if (!primitive.normals.empty())
        out.attributes["NORMAL"] = addFloatAccessor(pOut, primitive.normals, 3, TINYGLTF_TYPE_VEC3);
    if (!primitive.texCoords.empty())
        out.attributes["TEXCOORD_0"] = addFloatAccessor(pOut, primitive.texCoords, 2, TINYGLTF_TYPE_VEC2);
    if (!primitive.tangents.empty())
        out.attributes["TANGENT"] = addFloatAccessor(pOut, primitive.tangents, 4, TINYGLTF_TYPE_VEC4);
    out.indices = addIndexAccessor(pOut, primitive);
    return out;
}

// stb_image_write's sink: appends the encoded bytes to the vector.
static void appendBytes(void* pContext, void* pData, int size) {
    auto* pBytes = static_cast<std::vector<unsigned char>*>(pContext);
    const unsigned char* pFrom = static_cast<const unsigned char*>(pData);
    pBytes->insert(pBytes->end(), pFrom, pFrom + size);
}

// The image as an embedded PNG, with its texture (every texture uses sampler 0). -1 when encoding fails.
// NOTE: the pixels are sRGB-encoded colours as the engine samples them; gltfMaterial uses the texture as
// the base colour texture and nowhere else, the one slot glTF reads as sRGB.
static int addImage(tinygltf::Model* pOut, const BuiltImage& image) {
    std::vector<unsigned char> png;
    int rowBytes = image.width * 4;
    if (stbi_write_png_to_func(appendBytes, &png, image.width, image.height, 4, image.rgba.data(), rowBytes) == 0)
        return -1;
    tinygltf::Image out;
    out.name = image.fileName;
    out.mimeType = "image/png";
    out.bufferView = addView(pOut, png.data(), png.size(), 0);
    pOut->images.push_back(out);
    tinygltf::Texture texture;
    texture.source = static_cast<int>(pOut->images.size()) - 1;
    texture.sampler = 0;
    pOut->textures.push_back(texture);
    return static_cast<int>(pOut->textures.size()) - 1;
}

// The material: linear colour, how it covers (blended, cut out or opaque), its colour texture as the base
// colour texture (sRGB, as the engine's); plastic unless chrome, unlit for lines (rough where unread).
static tinygltf::Material gltfMaterial(const BuiltMaterial& material, const std::vector<int>& textureOfImage) {
    tinygltf::Material out;
    out.name = material.name;
    std::vector<double>& factor = out.pbrMetallicRoughness.baseColorFactor;
    for (int i = 0; i < 3; i++)
        factor[i] = linearFromSrgb(material.baseColor[i]);
    factor[3] = material.baseColor[3];
    out.pbrMetallicRoughness.metallicFactor = material.metallic ? 1.0 : 0.0;
    out.pbrMetallicRoughness.roughnessFactor = material.metallic ? 0.15 : material.unlit ? 1.0 : 0.5;
    out.alphaMode = material.blended ? "BLEND" : material.cutOut ? "MASK" : "OPAQUE";
    if (material.imageN >= 0 && material.imageN < static_cast<int>(textureOfImage.size()))
        out.pbrMetallicRoughness.baseColorTexture.index = textureOfImage[material.imageN];
    if (material.unlit)
        out.extensions[unlitExtension] = tinygltf::Value(tinygltf::Value::Object());
    return out;
}

// The node: name, mesh, children and placement (left out where it is the identity). A root of the scene
// also turns model units into metres: its scale applies to its mesh and children, and its own place (in
// the units of the world it stands in) is scaled alike, as a uniform scale commutes with its turn.
static tinygltf::Node gltfNode(const BuiltNode& node) {
    tinygltf::Node out;
    out.name = node.name;
    out.mesh = node.meshN;
    double unit = node.parentN < 0 ? metresPerModelUnit : 1.0;
    const float* t = node.translation;
    const float* r = node.rotation;
    if (t[0] != 0 || t[1] != 0 || t[2] != 0)
        out.translation = {t[0] * unit, t[1] * unit, t[2] * unit};
    if (r[0] != 0 || r[1] != 0 || r[2] != 0 || r[3] != 1)
        out.rotation.assign(r, r + 4);
    if (unit != 1.0)
        out.scale = {unit, unit, unit};
    return out;
}

// The asset record: version, generator and, in its extras, the unit the root nodes scaled from.
static void setAsset(tinygltf::Model* pOut) {
    pOut->asset.version = "2.0";
    pOut->asset.generator = "Kestrova modelcheck";
    tinygltf::Value::Object extras;
    extras["modelUnitInMetres"] = tinygltf::Value(metresPerModelUnit);
    pOut->asset.extras = tinygltf::Value(extras);
}

// ---- operations ----

int writeGltfBinary(const BuiltModel& model, const std::string& filePath, std::string* pFault) {
    tinygltf::Model out;
    setAsset(&out);
    out.buffers.resize(1);
    tinygltf::Sampler sampler;
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST;
    out.samplers.push_back(sampler);
    std::vector<int> textureOfImage;
    for (const BuiltImage& image : model.images)
        textureOfImage.push_back(addImage(&out, image));
    for (const BuiltMaterial& material : model.materials) {
        out.materials.push_back(gltfMaterial(material, textureOfImage));
        if (material.unlit && out.extensionsUsed.empty())
            out.extensionsUsed.push_back(unlitExtension);
    }
    for (const BuiltMesh& mesh : model.meshes) {
        tinygltf::Mesh outMesh;
        for (const BuiltPrimitive& primitive : mesh.primitives)
            outMesh.primitives.push_back(gltfPrimitive(&out, primitive));
        out.meshes.push_back(outMesh);
    }
    tinygltf::Scene scene;
    for (size_t nodeN = 0; nodeN < model.nodes.size(); nodeN++) {
        out.nodes.push_back(gltfNode(model.nodes[nodeN]));
        int meshN = model.nodes[nodeN].meshN;
        // a shared mesh is named after the first subject that shows it
        if (meshN >= 0 && meshN < static_cast<int>(out.meshes.size()) && out.meshes[meshN].name.empty())
            out.meshes[meshN].name = model.nodes[nodeN].name;
        int parentN = model.nodes[nodeN].parentN;
        if (parentN >= 0)
            out.nodes[parentN].children.push_back(static_cast<int>(nodeN));
        else
            scene.nodes.push_back(static_cast<int>(nodeN));
    }
    out.scenes.push_back(scene);
    out.defaultScene = 0;
    // An empty buffer is not allowed, and a model without textures needs no sampler.
    if (out.buffers[0].data.empty())
        out.buffers.clear();
    if (out.textures.empty())
        out.samplers.clear();
    std::ofstream file(filePath, std::ios::binary | std::ios::trunc);
    if (!file) {
        *pFault = "cannot open " + filePath + " to write";
        return -1;
    }
    tinygltf::TinyGLTF saver;
    if (!saver.WriteGltfSceneToStream(&out, file, false, true) || !file.flush()) {
        *pFault = "could not write " + filePath;
        return -1;
    }
    return 1;
}
