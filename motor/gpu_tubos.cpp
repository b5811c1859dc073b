// Shaders, bind group layouts with their descriptor pools, bind groups, pipeline layouts and
// pipelines.
#include "motor/gpu_nucleo.hpp"

#include <algorithm>
#include <cstring>
#include <shaderc/shaderc.h>
#include <stdexcept>

namespace motor::gpu {

namespace {

// --- conversions ---------------------------------------------------------------------------------

VkFormat vk_formato(FormatoVertice f) {
    switch (f) {
    case FormatoVertice::Float32:
        return VK_FORMAT_R32_SFLOAT;
    case FormatoVertice::Float32x2:
        return VK_FORMAT_R32G32_SFLOAT;
    case FormatoVertice::Float32x3:
        return VK_FORMAT_R32G32B32_SFLOAT;
    case FormatoVertice::Float32x4:
        return VK_FORMAT_R32G32B32A32_SFLOAT;
    case FormatoVertice::Uint32:
        return VK_FORMAT_R32_UINT;
    case FormatoVertice::Uint32x2:
        return VK_FORMAT_R32G32_UINT;
    case FormatoVertice::Uint32x3:
        return VK_FORMAT_R32G32B32_UINT;
    case FormatoVertice::Uint32x4:
        return VK_FORMAT_R32G32B32A32_UINT;
    case FormatoVertice::Sint32:
        return VK_FORMAT_R32_SINT;
    case FormatoVertice::Unorm8x4:
        return VK_FORMAT_R8G8B8A8_UNORM;
    case FormatoVertice::Uint8x4:
        return VK_FORMAT_R8G8B8A8_UINT;
    }
    return VK_FORMAT_UNDEFINED;
}

VkBlendFactor vk_factor(Factor f) {
    switch (f) {
    case Factor::Cero:
        return VK_BLEND_FACTOR_ZERO;
    case Factor::Uno:
        return VK_BLEND_FACTOR_ONE;
    case Factor::Origen:
        return VK_BLEND_FACTOR_SRC_COLOR;
    case Factor::UnoMenosOrigen:
        return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case Factor::OrigenAlfa:
        return VK_BLEND_FACTOR_SRC_ALPHA;
    case Factor::UnoMenosOrigenAlfa:
        return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case Factor::Destino:
        return VK_BLEND_FACTOR_DST_COLOR;
    case Factor::UnoMenosDestino:
        return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case Factor::DestinoAlfa:
        return VK_BLEND_FACTOR_DST_ALPHA;
    case Factor::UnoMenosDestinoAlfa:
        return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    }
    return VK_BLEND_FACTOR_ZERO;
}

VkBlendOp vk_operacion(Operacion o) {
    switch (o) {
    case Operacion::Sumar:
        return VK_BLEND_OP_ADD;
    case Operacion::Restar:
        return VK_BLEND_OP_SUBTRACT;
    case Operacion::RestarInversa:
        return VK_BLEND_OP_REVERSE_SUBTRACT;
    case Operacion::Minimo:
        return VK_BLEND_OP_MIN;
    case Operacion::Maximo:
        return VK_BLEND_OP_MAX;
    }
    return VK_BLEND_OP_ADD;
}

VkShaderStageFlags vk_etapas(Bits<Etapa> e) {
    VkShaderStageFlags f = 0;
    if (e.tiene(Etapa::Vertice)) f |= VK_SHADER_STAGE_VERTEX_BIT;
    if (e.tiene(Etapa::Fragmento)) f |= VK_SHADER_STAGE_FRAGMENT_BIT;
    if (e.tiene(Etapa::Calculo)) f |= VK_SHADER_STAGE_COMPUTE_BIT;
    return f;
}

VkDescriptorType vk_descriptor(Recurso r) {
    switch (r) {
    case Recurso::Uniforme:
        return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    case Recurso::Almacen:
    case Recurso::AlmacenLectura:
        return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    case Recurso::Muestreador:
    case Recurso::MuestreadorSinFiltro:
    case Recurso::MuestreadorComparacion:
        return VK_DESCRIPTOR_TYPE_SAMPLER;
    case Recurso::Textura:
        return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case Recurso::TexturaAlmacen:
        return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
    }
    return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
}

// --- shaderc -------------------------------------------------------------------------------------

// One compiler for the process: creating one is costly, and compiling through it is thread-safe.
class Compilador {
public:
    // Sets up the one shaderc compiler handle that every compilar call shares; the destructor
    // releases it, and copying is deleted so the handle is released only once.
    Compilador() : c_(shaderc_compiler_initialize()) {}
    ~Compilador() { shaderc_compiler_release(c_); }
    Compilador(const Compilador&) = delete;
    Compilador& operator=(const Compilador&) = delete;

    // Compiles one GLSL stage to SPIR-V words. The options are built and released on every call,
    // so calls share nothing but the compiler handle.
    std::vector<std::uint32_t> compilar(const DescripcionModulo& d) const {
        shaderc_compile_options_t o = shaderc_compile_options_initialize();
        shaderc_compile_options_set_source_language(o, shaderc_source_language_glsl);
        shaderc_compile_options_set_target_env(o, shaderc_target_env_vulkan,
                                               shaderc_env_version_vulkan_1_3);
        // Defines ENTRADA_<entrada> as 1, so one source can hold several entry points chosen with
        // #ifdef, while the compiled function is always named "main".
        const std::string macro = "ENTRADA_" + d.entrada;
        shaderc_compile_options_add_macro_definition(o, macro.data(), macro.size(), "1", 1);
        const std::string texto =
            "#version 450\n#extension GL_EXT_samplerless_texture_functions : require\n#line 1\n" +
            d.codigo;
        shaderc_shader_kind tipo = shaderc_vertex_shader;
        if (d.etapa == Etapa::Fragmento) tipo = shaderc_fragment_shader;
        if (d.etapa == Etapa::Calculo) tipo = shaderc_compute_shader;
        // The label is only used for error messages; an empty label is reported as "modulo".
        const std::string nombre = d.etiqueta.empty() ? "modulo" : d.etiqueta;
        shaderc_compilation_result_t r = shaderc_compile_into_spv(c_, texto.data(), texto.size(),
                                                                  tipo, nombre.c_str(), "main", o);
        shaderc_compile_options_release(o);
        // The message is copied into a std::string before the result is released, because the
        // pointer shaderc returns belongs to the result object.
        if (shaderc_result_get_compilation_status(r) != shaderc_compilation_status_success) {
            const std::string error = shaderc_result_get_error_message(r);
            shaderc_result_release(r);
            fallo("el módulo «" + nombre + "» (" + d.entrada + ") no compila:\n" + error);
        }
        // shaderc reports a byte count and SPIR-V is made of 32-bit words, so the length is
        // divided by 4: a 1024-byte result becomes 256 words, and memcpy copies those same 1024
        // bytes.
        std::vector<std::uint32_t> spirv(shaderc_result_get_length(r) / 4);
        std::memcpy(spirv.data(), shaderc_result_get_bytes(r), spirv.size() * 4);
        shaderc_result_release(r);
        return spirv;
    }

private:
    shaderc_compiler_t c_;
};

// A function-local static, so the compiler is created on first use and C++ guarantees that
// creation happens once, even with concurrent first calls.
const Compilador& compilador() {
    static const Compilador c;
    return c;
}

using Refs = std::vector<std::shared_ptr<const void>>;

} // namespace

// --- descriptor sets -----------------------------------------------------------------------------

namespace nucleo {

// Returns a descriptor set for this layout. Sets in libres are reused first, taking the most
// recently returned one. Otherwise the set comes from the newest pool, and a new pool is made
// whenever quedan, the sets still free in that pool, reaches zero.
VkDescriptorSet FormaGrupo::tomar_conjunto() {
    VkDescriptorSet s = VK_NULL_HANDLE;
    if (!libres.empty()) {
        s = libres.back();
        libres.pop_back();
        return s;
    }
    if (quedan == 0) {
        // Each pool holds twice the sets of the one before, up to a limit.
        const std::uint32_t n =
            std::min(MAYOR_RESERVA, PRIMERA_RESERVA << std::min<std::size_t>(reservas.size(), 6));
        std::vector<VkDescriptorPoolSize> tamanos = por_conjunto;
        // por_conjunto holds the descriptor counts one set needs, per type, so multiplying each by
        // n gives a pool that fits exactly n sets of this layout and no other mix.
        for (VkDescriptorPoolSize& t : tamanos) t.descriptorCount *= n;
        VkDescriptorPoolCreateInfo pi{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
        pi.maxSets = n;
        pi.poolSizeCount = static_cast<std::uint32_t>(tamanos.size());
        pi.pPoolSizes = tamanos.data();
        VkDescriptorPool p = VK_NULL_HANDLE;
        comprobar(vkCreateDescriptorPool(d->vk, &pi, nullptr, &p), "vkCreateDescriptorPool");
        reservas.push_back(p);
        quedan = n;
        // reservas_grupos and conjuntos are device-wide counters of pools made and sets allocated;
        // they are only incremented here.
        ++d->reservas_grupos;
    }
    VkDescriptorSetAllocateInfo ai{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    ai.descriptorPool = reservas.back();
    ai.descriptorSetCount = 1;
    ai.pSetLayouts = &vk;
    // Allocation always uses reservas.back(), the pool that quedan counts for; older pools are
    // full and stay alive only so their sets remain valid.
    comprobar(vkAllocateDescriptorSets(d->vk, &ai, &s), "vkAllocateDescriptorSets");
    --quedan;
    ++d->conjuntos;
    return s;
}

// Destroying a pool frees every set allocated from it, so the sets are never freed one by one. The
// layout handle is destroyed only if it was created.
FormaGrupo::~FormaGrupo() {
    // Every group of this layout is gone, and the GPU is done with their sets.
    for (VkDescriptorPool p : reservas) vkDestroyDescriptorPool(d->vk, p, nullptr);
    if (vk) vkDestroyDescriptorSetLayout(d->vk, vk, nullptr);
}

} // namespace nucleo

// --- layouts, groups and pipelines ---------------------------------------------------------------

FormaGrupo Dispositivo::crear_forma_grupo(const DescripcionFormaGrupo& df) const {
    // Builds the Vulkan set layout together with the data tomar_conjunto and crear_grupo need
    // later: a copy of the entries and the per-set descriptor counts.
    const auto& d = n_->d;
    std::vector<VkDescriptorSetLayoutBinding> enlaces;
    for (const EntradaForma& e : df.entradas) {
        VkDescriptorSetLayoutBinding b{};
        b.binding = e.enlace;
        b.descriptorType = vk_descriptor(e.recurso);
        // Every binding holds exactly one descriptor; arrays of descriptors are not expressed
        // here.
        b.descriptorCount = 1;
        b.stageFlags = vk_etapas(e.visible);
        enlaces.push_back(b);
    }
    VkDescriptorSetLayoutCreateInfo ci{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    ci.bindingCount = static_cast<std::uint32_t>(enlaces.size());
    ci.pBindings = enlaces.data();
    auto f = std::make_shared<nucleo::FormaGrupo>();
    f->d = d;
    // The entries are kept so that crear_grupo can find each binding's resource kind, and from it
    // the descriptor type, by binding number.
    f->entradas = df.entradas;
    for (const VkDescriptorSetLayoutBinding& b : enlaces) {
        // Adds up descriptors by Vulkan type. For two Uniforme entries and one Textura entry the
        // result is {UNIFORM_BUFFER, 2} and {SAMPLED_IMAGE, 1}. Almacen and AlmacenLectura share a
        // type, so they share a count.
        auto mismo =
            std::find_if(f->por_conjunto.begin(), f->por_conjunto.end(),
                         [&](const VkDescriptorPoolSize& s) { return s.type == b.descriptorType; });
        if (mismo == f->por_conjunto.end())
            f->por_conjunto.push_back({b.descriptorType, 1});
        else
            ++mismo->descriptorCount;
    }
    comprobar(vkCreateDescriptorSetLayout(d->vk, &ci, nullptr, &f->vk),
              "vkCreateDescriptorSetLayout");
    d->nombrar(VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT, f->vk, df.etiqueta);
    return FormaGrupo(std::move(f));
}

// Takes a set from the layout's pools, then writes one descriptor per entry in a single
// vkUpdateDescriptorSets call. g->forma keeps the layout, and so its pools, alive for as long as
// the group exists.
Grupo Dispositivo::crear_grupo(const DescripcionGrupo& dg) const {
    const auto& d = n_->d;
    const auto& forma = dg.forma.nucleo();
    auto g = std::make_shared<nucleo::Grupo>();
    g->forma = forma;
    g->vk = forma->tomar_conjunto();
    d->nombrar(VK_OBJECT_TYPE_DESCRIPTOR_SET, g->vk, dg.etiqueta);

    const std::size_t n = dg.entradas.size();
    // Both info arrays are sized to n before the loop and indexed by i, so they never reallocate;
    // each write stores a pointer into them, and those pointers must stay valid until the update
    // call.
    std::vector<VkDescriptorBufferInfo> buferes(n);
    std::vector<VkDescriptorImageInfo> imagenes(n);
    std::vector<VkWriteDescriptorSet> escrituras;
    for (std::size_t i = 0; i < n; ++i) {
        const EntradaGrupo& e = dg.entradas[i];
        auto entrada = std::find_if(forma->entradas.begin(), forma->entradas.end(),
                                    [&](const EntradaForma& f) { return f.enlace == e.enlace; });
        // Each entry's binding number must exist in the layout; an unknown binding is reported
        // through fallo together with the group's label.
        if (entrada == forma->entradas.end())
            fallo("el grupo «" + dg.etiqueta + "» usa el enlace " + std::to_string(e.enlace) +
                  ", que su forma no tiene");
        VkWriteDescriptorSet w{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        w.dstSet = g->vk;
        w.dstBinding = e.enlace;
        w.descriptorCount = 1;
        // The descriptor type is taken from the layout entry, not from the kind of resource
        // supplied, so the write matches what the set was allocated for.
        w.descriptorType = vk_descriptor(entrada->recurso);
        if (const auto* t = std::get_if<TramoBufer>(&e.recurso)) {
            const auto& b = t->bufer.nucleo();
            buferes[i] = {b->vk, t->desplazamiento,
                          t->tamano == HASTA_EL_FINAL ? b->tamano - t->desplazamiento : t->tamano};
            w.pBufferInfo = &buferes[i];
            // refs holds shared owners of every buffer, view and sampler the set points to, so
            // none of them is destroyed while the group lives.
            g->refs.push_back(b);
        } else if (const auto* v = std::get_if<Vista>(&e.recurso)) {
            const auto& vn = v->nucleo();
            // The image is described in the layout the texture records as its reposo layout, and
            // no sampler is attached.
            imagenes[i] = {VK_NULL_HANDLE, vn->vk, vn->textura->reposo};
            w.pImageInfo = &imagenes[i];
            g->refs.push_back(vn);
        } else {
            // Any entry that is neither a buffer range nor a view is read as a Muestreador. A
            // sampler descriptor uses no image, so the view is null and the layout is UNDEFINED.
            const auto& m = std::get<Muestreador>(e.recurso).nucleo();
            imagenes[i] = {m->vk, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
            w.pImageInfo = &imagenes[i];
            g->refs.push_back(m);
        }
        escrituras.push_back(w);
    }
    vkUpdateDescriptorSets(d->vk, static_cast<std::uint32_t>(escrituras.size()), escrituras.data(),
                           0, nullptr);
    return Grupo(std::move(g));
}

FormaTubo Dispositivo::crear_forma_tubo(const DescripcionFormaTubo& df) const {
    const auto& d = n_->d;
    // The number of group layouts is checked against the device limit limites.grupos before
    // anything is created.
    if (df.grupos.size() > d->limites.grupos)
        fallo("«" + df.etiqueta + "» tiene más grupos que el límite");
    auto f = std::make_shared<nucleo::FormaTubo>();
    f->d = d;
    std::vector<VkDescriptorSetLayout> formas;
    // The position of a layout in df.grupos becomes its set number. The shared owners stored in
    // f->grupos keep each set layout alive for as long as the pipeline layout lives.
    for (const FormaGrupo& g : df.grupos) {
        f->grupos.push_back(g.nucleo());
        formas.push_back(g.nucleo()->vk);
    }
    VkPipelineLayoutCreateInfo ci{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    ci.setLayoutCount = static_cast<std::uint32_t>(formas.size());
    ci.pSetLayouts = formas.data();
    comprobar(vkCreatePipelineLayout(d->vk, &ci, nullptr, &f->vk), "vkCreatePipelineLayout");
    d->nombrar(VK_OBJECT_TYPE_PIPELINE_LAYOUT, f->vk, df.etiqueta);
    return FormaTubo(std::move(f));
}

std::vector<std::uint32_t> compilar_glsl(const DescripcionModulo& d) {
    return compilador().compilar(d);
}

Modulo Dispositivo::crear_modulo(const DescripcionModulo& dm) const {
    const auto& d = n_->d;
    const std::vector<std::uint32_t> compilado =
        dm.spirv.empty() ? compilador().compilar(dm) : std::vector<std::uint32_t>{};
    const std::span<const std::uint32_t> spirv = dm.spirv.empty() ? compilado : dm.spirv;
    VkShaderModuleCreateInfo ci{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    // codeSize is measured in bytes and the span in 32-bit words, hence the factor of 4.
    ci.codeSize = spirv.size() * 4;
    ci.pCode = spirv.data();
    auto m = std::make_shared<nucleo::Modulo>();
    m->d = d;
    m->etapa = dm.etapa;
    comprobar(vkCreateShaderModule(d->vk, &ci, nullptr, &m->vk), "vkCreateShaderModule");
    // The debug name is "etiqueta:entrada", or just the entry name when there is no label.
    d->nombrar(VK_OBJECT_TYPE_SHADER_MODULE, m->vk,
               dm.etiqueta.empty() ? dm.entrada : dm.etiqueta + ":" + dm.entrada);
    return Modulo(std::move(m));
}

TuboRender Dispositivo::crear_tubo_render(const DescripcionTuboRender& dt) const {
    const auto& d = n_->d;
    std::vector<VkPipelineShaderStageCreateInfo> etapas;
    // Every stage uses the entry point "main", the name compilar_glsl always gives the compiled
    // function.
    const auto etapa = [&](const Modulo& m, VkShaderStageFlagBits e) {
        VkPipelineShaderStageCreateInfo s{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
        s.stage = e;
        s.module = m.nucleo()->vk;
        s.pName = "main";
        etapas.push_back(s);
    };
    etapa(dt.vertice, VK_SHADER_STAGE_VERTEX_BIT);
    // The vertex stage is always present; the fragment stage is added only when a module was
    // given, so a depth-only pipeline can have no fragment stage.
    if (dt.fragmento) etapa(dt.fragmento, VK_SHADER_STAGE_FRAGMENT_BIT);

    std::vector<VkVertexInputBindingDescription> enlaces;
    std::vector<VkVertexInputAttributeDescription> atributos;
    // The index of a buffer layout in dt.buferes is its binding number, and each attribute names
    // that same index, so attributes are tied to the buffer they are listed under.
    for (std::uint32_t i = 0; i < dt.buferes.size(); ++i) {
        const DisposicionVertices& b = dt.buferes[i];
        enlaces.push_back({i, b.paso,
                           b.por == PasoVertices::Instancia ? VK_VERTEX_INPUT_RATE_INSTANCE
                                                            : VK_VERTEX_INPUT_RATE_VERTEX});
        for (const Atributo& a : b.atributos)
            atributos.push_back({a.ubicacion, i, vk_formato(a.formato), a.desplazamiento});
    }
    VkPipelineVertexInputStateCreateInfo entrada{
        VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    entrada.vertexBindingDescriptionCount = static_cast<std::uint32_t>(enlaces.size());
    entrada.pVertexBindingDescriptions = enlaces.data();
    entrada.vertexAttributeDescriptionCount = static_cast<std::uint32_t>(atributos.size());
    entrada.pVertexAttributeDescriptions = atributos.data();

    VkPipelineInputAssemblyStateCreateInfo montaje{
        VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    // The switch has no default, so montaje.topology keeps its zero value for any value not
    // listed.
    switch (dt.topologia) {
    case Topologia::Triangulos:
        montaje.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
        break;
    case Topologia::TiraTriangulos:
        montaje.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
        break;
    case Topologia::Lineas:
        montaje.topology = VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
        break;
    case Topologia::TiraLineas:
        montaje.topology = VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
        break;
    case Topologia::Puntos:
        montaje.topology = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
        break;
    }

    VkPipelineViewportStateCreateInfo vista{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    // One viewport and one scissor are declared, but their values are dynamic state (below) and
    // must be set while commands are recorded.
    vista.viewportCount = 1;
    vista.scissorCount = 1;

    // The viewport is flipped (negative height), so counter-clockwise in y-up clip space stays
    // counter-clockwise for Vulkan.
    VkPipelineRasterizationStateCreateInfo raster{
        VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = dt.recortar == Cara::Delantera ? VK_CULL_MODE_FRONT_BIT
                      : dt.recortar == Cara::Trasera ? VK_CULL_MODE_BACK_BIT
                                                     : VK_CULL_MODE_NONE;
    raster.frontFace =
        dt.frente == Giro::Antihorario ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
    raster.lineWidth = 1.0f;
    // Depth bias is enabled only when a depth state exists and its constant or slope factor is
    // nonzero; the clamp is applied only in that case too.
    if (dt.profundidad && (dt.profundidad->sesgo != 0 || dt.profundidad->sesgo_pendiente != 0)) {
        raster.depthBiasEnable = VK_TRUE;
        raster.depthBiasConstantFactor = float(dt.profundidad->sesgo);
        raster.depthBiasSlopeFactor = dt.profundidad->sesgo_pendiente;
        raster.depthBiasClamp = dt.profundidad->sesgo_tope;
    }

    VkPipelineMultisampleStateCreateInfo muestras{
        VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    // Only 4 samples maps to 4; any other value of dt.muestras, 2 or 8 included, yields single
    // sampling.
    muestras.rasterizationSamples =
        dt.muestras == 4 ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
    const VkSampleMask mascara = dt.mascara_muestras;
    // pSampleMask points at a local that stays alive until vkCreateGraphicsPipelines returns,
    // which is as long as Vulkan reads it.
    muestras.pSampleMask = &mascara;
    muestras.alphaToCoverageEnable = dt.alfa_a_cobertura;

    VkPipelineDepthStencilStateCreateInfo prof{
        VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    // Without a depth state, prof stays zeroed, so depth testing and writing are both off.
    if (dt.profundidad) {
        prof.depthTestEnable = VK_TRUE;
        prof.depthWriteEnable = dt.profundidad->escribir;
        prof.depthCompareOp = vk_comparacion(dt.profundidad->comparar);
    }

    std::vector<VkPipelineColorBlendAttachmentState> mezclas;
    std::vector<VkFormat> formatos;
    // Each color target yields one blend state and one format, at the same index, so the two
    // arrays stay in step with the attachment order used at draw time.
    for (const DestinoColor& c : dt.destinos) {
        VkPipelineColorBlendAttachmentState m{};
        m.colorWriteMask = c.mascara;
        if (c.mezcla) {
            m.blendEnable = VK_TRUE;
            m.srcColorBlendFactor = vk_factor(c.mezcla->color.origen);
            m.dstColorBlendFactor = vk_factor(c.mezcla->color.destino);
            m.colorBlendOp = vk_operacion(c.mezcla->color.operacion);
            m.srcAlphaBlendFactor = vk_factor(c.mezcla->alfa.origen);
            m.dstAlphaBlendFactor = vk_factor(c.mezcla->alfa.destino);
            m.alphaBlendOp = vk_operacion(c.mezcla->alfa.operacion);
        }
        mezclas.push_back(m);
        formatos.push_back(vk_formato(c.formato));
    }
    VkPipelineColorBlendStateCreateInfo mezcla{
        VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    mezcla.attachmentCount = static_cast<std::uint32_t>(mezclas.size());
    mezcla.pAttachments = mezclas.data();

    const VkDynamicState dinamicos[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dinamico{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dinamico.dynamicStateCount = 2;
    dinamico.pDynamicStates = dinamicos;

    // Chained through pNext, this gives the attachment formats for dynamic rendering, so the
    // pipeline is created without a render pass object.
    VkPipelineRenderingCreateInfo render{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    render.colorAttachmentCount = static_cast<std::uint32_t>(formatos.size());
    render.pColorAttachmentFormats = formatos.data();
    if (dt.profundidad) render.depthAttachmentFormat = vk_formato(dt.profundidad->formato);

    VkGraphicsPipelineCreateInfo ci{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    ci.pNext = &render;
    ci.stageCount = static_cast<std::uint32_t>(etapas.size());
    ci.pStages = etapas.data();
    ci.pVertexInputState = &entrada;
    ci.pInputAssemblyState = &montaje;
    ci.pViewportState = &vista;
    ci.pRasterizationState = &raster;
    ci.pMultisampleState = &muestras;
    ci.pDepthStencilState = &prof;
    ci.pColorBlendState = &mezcla;
    ci.pDynamicState = &dinamico;
    ci.layout = dt.forma.nucleo()->vk;

    auto t = std::make_shared<nucleo::TuboRender>();
    t->d = d;
    t->forma = dt.forma.nucleo();
    // Creation goes through the device's pipeline cache cache_tubos; t->forma keeps the pipeline
    // layout alive while the pipeline exists.
    comprobar(vkCreateGraphicsPipelines(d->vk, d->cache_tubos, 1, &ci, nullptr, &t->vk),
              "vkCreateGraphicsPipelines");
    d->nombrar(VK_OBJECT_TYPE_PIPELINE, t->vk, dt.etiqueta);
    return TuboRender(std::move(t));
}

// Builds a compute pipeline from a single module and a pipeline layout; this function does not
// look at the module's recorded etapa.
TuboCalculo Dispositivo::crear_tubo_calculo(const DescripcionTuboCalculo& dt) const {
    const auto& d = n_->d;
    VkComputePipelineCreateInfo ci{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
    ci.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    ci.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    ci.stage.module = dt.modulo.nucleo()->vk;
    ci.stage.pName = "main";
    ci.layout = dt.forma.nucleo()->vk;
    auto t = std::make_shared<nucleo::TuboCalculo>();
    t->d = d;
    t->forma = dt.forma.nucleo();
    comprobar(vkCreateComputePipelines(d->vk, d->cache_tubos, 1, &ci, nullptr, &t->vk),
              "vkCreateComputePipelines");
    d->nombrar(VK_OBJECT_TYPE_PIPELINE, t->vk, dt.etiqueta);
    return TuboCalculo(std::move(t));
}

} // namespace motor::gpu
