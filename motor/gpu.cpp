// The GPU layer over Vulkan 1.3.
//
// Lifetimes. Every public handle shares a `nucleo::` object that owns its Vulkan handle and keeps
// its parents alive. Whatever a command buffer uses (buffers, views, groups, pipelines, staging
// memory) is referenced from it until the GPU has finished it, so dropping the last handle of an
// object in use only defers its destruction. The device proper (`nucleo::Dispositivo`) is owned
// by every object made from it; the public Dispositivo and Cola share a `Propietario` whose end
// waits for the GPU and lets go of everything still in flight.
//
// Ordering. Submissions signal one timeline semaphore with increasing serials. Queue writes and
// the zero-fill of new resources are recorded into a preparation command buffer that goes in
// front of the next submission. Every copy, clear or pass starts with a full memory barrier from
// everything before it, so no caller ever orders work by hand; on a CPU adapter the cost of those
// barriers is nil.
//
// Layouts. Each texture rests in one layout chosen from its usage (sampled: read-only, storage:
// general, attachment only: attachment) and every command that needs another layout moves it
// there and back within the command. Bind groups can therefore refer to images in their resting
// layout, and command buffers recorded in any order need no fix-ups at submission.
#include "motor/gpu.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <shaderc/shaderc.h>
#include <stdexcept>
#include <unordered_map>
#include <vulkan/vulkan.h>

namespace motor::gpu {

namespace {

// Every fatal error of this layer is thrown as std::runtime_error prefixed with "gpu: ". Calls a
// caller can recover from return Resultado failures instead.
[[noreturn]] void fallo(const std::string& texto) {
    throw std::runtime_error("gpu: " + texto);
}

// Used for calls whose failure is not recovered from: any result other than VK_SUCCESS throws,
// naming the call and the numeric VkResult.
void comprobar(VkResult r, const char* que) {
    if (r != VK_SUCCESS) fallo(std::string(que) + " (VkResult " + std::to_string(r) + ")");
}

// Readable texts exist only for the errors that instance and device creation and waiting commonly
// return; any other code falls back to its number.
std::string texto_resultado(VkResult r) {
    switch (r) {
    case VK_ERROR_OUT_OF_HOST_MEMORY:
        return "sin memoria en el procesador";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY:
        return "sin memoria en la GPU";
    case VK_ERROR_INITIALIZATION_FAILED:
        return "la inicialización ha fallado";
    case VK_ERROR_DEVICE_LOST:
        return "se ha perdido el dispositivo";
    case VK_ERROR_LAYER_NOT_PRESENT:
        return "falta una capa";
    case VK_ERROR_EXTENSION_NOT_PRESENT:
        return "falta una extensión";
    case VK_ERROR_FEATURE_NOT_PRESENT:
        return "falta una característica";
    case VK_ERROR_INCOMPATIBLE_DRIVER:
        return "ningún controlador Vulkan compatible";
    default:
        return "VkResult " + std::to_string(r);
    }
}

// --- formats -------------------------------------------------------------------------------------

struct DatosFormato {
    Formato formato;
    VkFormat vk;
    // Bytes of one texel, used to check row pitches in queue writes and copies; 0 for Indefinido.
    std::uint32_t bytes;
    std::string_view nombre;
    // For integer formats, render clears pass uint32 values and multisample resolves take sample
    // zero instead of averaging.
    bool entero;
};

// `datos` indexes this table by the Formato value, so the rows must stay in the enum's order, one
// per enumerator.
constexpr DatosFormato FORMATOS[] = {
    {Formato::Indefinido, VK_FORMAT_UNDEFINED, 0, "Indefinido", false},
    {Formato::R8Unorm, VK_FORMAT_R8_UNORM, 1, "R8Unorm", false},
    {Formato::Rg8Unorm, VK_FORMAT_R8G8_UNORM, 2, "Rg8Unorm", false},
    {Formato::Rgba8Unorm, VK_FORMAT_R8G8B8A8_UNORM, 4, "Rgba8Unorm", false},
    {Formato::Rgba8UnormSrgb, VK_FORMAT_R8G8B8A8_SRGB, 4, "Rgba8UnormSrgb", false},
    {Formato::Bgra8Unorm, VK_FORMAT_B8G8R8A8_UNORM, 4, "Bgra8Unorm", false},
    {Formato::Bgra8UnormSrgb, VK_FORMAT_B8G8R8A8_SRGB, 4, "Bgra8UnormSrgb", false},
    {Formato::R16Float, VK_FORMAT_R16_SFLOAT, 2, "R16Float", false},
    {Formato::Rg16Float, VK_FORMAT_R16G16_SFLOAT, 4, "Rg16Float", false},
    {Formato::Rgba16Float, VK_FORMAT_R16G16B16A16_SFLOAT, 8, "Rgba16Float", false},
    {Formato::R32Float, VK_FORMAT_R32_SFLOAT, 4, "R32Float", false},
    {Formato::Rg32Float, VK_FORMAT_R32G32_SFLOAT, 8, "Rg32Float", false},
    {Formato::Rgba32Float, VK_FORMAT_R32G32B32A32_SFLOAT, 16, "Rgba32Float", false},
    {Formato::R32Uint, VK_FORMAT_R32_UINT, 4, "R32Uint", true},
    {Formato::Rgba32Uint, VK_FORMAT_R32G32B32A32_UINT, 16, "Rgba32Uint", true},
    {Formato::Depth16Unorm, VK_FORMAT_D16_UNORM, 2, "Depth16Unorm", false},
    {Formato::Depth32Float, VK_FORMAT_D32_SFLOAT, 4, "Depth32Float", false},
};

const DatosFormato& datos(Formato f) {
    return FORMATOS[static_cast<std::size_t>(f)];
}

VkFormat vk_formato(Formato f) {
    return datos(f).vk;
}

// Each vertex attribute format maps to one Vulkan format; an unlisted value gives
// VK_FORMAT_UNDEFINED.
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

VkCompareOp vk_comparacion(Comparacion c) {
    return static_cast<VkCompareOp>(c); // the same order as VkCompareOp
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

// Builds the Vulkan stage mask bit by bit, so an entry can be visible to several stages at once;
// an empty set gives 0.
VkShaderStageFlags vk_etapas(Bits<Etapa> e) {
    VkShaderStageFlags f = 0;
    if (e.tiene(Etapa::Vertice)) f |= VK_SHADER_STAGE_VERTEX_BIT;
    if (e.tiene(Etapa::Fragmento)) f |= VK_SHADER_STAGE_FRAGMENT_BIT;
    if (e.tiene(Etapa::Calculo)) f |= VK_SHADER_STAGE_COMPUTE_BIT;
    return f;
}

// Read-only storage shares the storage-buffer type, and all three sampler kinds become plain
// samplers. Filtering and comparison live in the sampler object, not in the descriptor type.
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

// --- validation messages -------------------------------------------------------------------------

std::atomic<std::uint64_t>& contador_avisos() {
    // A single counter for every device, read by `avisos_de_validacion`. It is atomic because the
    // callback runs on whatever thread made the Vulkan call.
    static std::atomic<std::uint64_t> n{0};
    return n;
}

VKAPI_ATTR VkBool32 VKAPI_CALL al_avisar(VkDebugUtilsMessageSeverityFlagBitsEXT gravedad,
                                         VkDebugUtilsMessageTypeFlagsEXT tipo,
                                         const VkDebugUtilsMessengerCallbackDataEXT* datos, void*) {
    // Performance messages are treated like validation messages, both here and in the count.
    const bool validacion = tipo & (VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                    VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT);
    // The loader's own notes (which layers the environment turned on) are warnings too.
    if (!validacion && gravedad < VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) return VK_FALSE;
    // Only validation and performance messages raise the count; general errors are printed but not
    // counted.
    if (validacion) contador_avisos().fetch_add(1);
    std::fprintf(stderr, "gpu: %s\n", datos && datos->pMessage ? datos->pMessage : "?");
    // Returning VK_FALSE lets the Vulkan call that triggered the message carry on.
    return VK_FALSE;
}

// Warnings and errors of all three message types reach `al_avisar`, which then decides what to
// print and what to count.
VkDebugUtilsMessengerCreateInfoEXT info_mensajero() {
    VkDebugUtilsMessengerCreateInfoEXT i{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    i.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                        VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    i.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                    VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                    VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    i.pfnUserCallback = al_avisar;
    return i;
}

// --- shaderc -------------------------------------------------------------------------------------

// One compiler for the process: creating one is costly, and compiling through it is thread-safe.
class Compilador {
public:
    Compilador() : c_(shaderc_compiler_initialize()) {}
    ~Compilador() { shaderc_compiler_release(c_); }
    Compilador(const Compilador&) = delete;
    Compilador& operator=(const Compilador&) = delete;

    std::vector<std::uint32_t> compilar(const DescripcionModulo& d) const {
        // The options are made per call and released before the result is checked, so a failed
        // compile holds on to neither.
        shaderc_compile_options_t o = shaderc_compile_options_initialize();
        shaderc_compile_options_set_source_language(o, shaderc_source_language_glsl);
        shaderc_compile_options_set_target_env(o, shaderc_target_env_vulkan,
                                               shaderc_env_version_vulkan_1_3);
        // Defines ENTRADA_<entrada> as 1, so one GLSL source can hold several entry points chosen
        // by the preprocessor: entry x compiles with ENTRADA_x defined.
        const std::string macro = "ENTRADA_" + d.entrada;
        shaderc_compile_options_add_macro_definition(o, macro.data(), macro.size(), "1", 1);
        const std::string texto =
            "#version 450\n#extension GL_EXT_samplerless_texture_functions : require\n#line 1\n" +
            d.codigo;
        // Any stage other than fragment or compute compiles as a vertex shader.
        shaderc_shader_kind tipo = shaderc_vertex_shader;
        if (d.etapa == Etapa::Fragmento) tipo = shaderc_fragment_shader;
        if (d.etapa == Etapa::Calculo) tipo = shaderc_compute_shader;
        // The label names the source in compiler messages; unlabelled modules show up as "modulo".
        const std::string nombre = d.etiqueta.empty() ? "modulo" : d.etiqueta;
        shaderc_compilation_result_t r = shaderc_compile_into_spv(c_, texto.data(), texto.size(),
                                                                  tipo, nombre.c_str(), "main", o);
        shaderc_compile_options_release(o);
        // The error text is copied before the result is released, because the message belongs to
        // the result.
        if (shaderc_result_get_compilation_status(r) != shaderc_compilation_status_success) {
            const std::string error = shaderc_result_get_error_message(r);
            shaderc_result_release(r);
            fallo("el módulo «" + nombre + "» (" + d.entrada + ") no compila:\n" + error);
        }
        // The length is in bytes and SPIR-V is made of 32-bit words, hence the division by 4.
        std::vector<std::uint32_t> spirv(shaderc_result_get_length(r) / 4);
        std::memcpy(spirv.data(), shaderc_result_get_bytes(r), spirv.size() * 4);
        shaderc_result_release(r);
        return spirv;
    }

private:
    shaderc_compiler_t c_;
};

// A function-local static: made on first use and shared by every compilation in the process.
const Compilador& compilador() {
    static const Compilador c;
    return c;
}

using Refs = std::vector<std::shared_ptr<const void>>;

} // namespace

// --- the objects behind the handles
// ----------------------------------------------------------------

namespace nucleo {

// Owns the VkInstance and its debug messenger. The debug function pointers stay null when
// VK_EXT_debug_utils is off, which makes object names and labels no-ops.
struct Instancia {
    VkInstance vk = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT mensajero = VK_NULL_HANDLE;
    PFN_vkSetDebugUtilsObjectNameEXT nombrar = nullptr;
    PFN_vkCmdBeginDebugUtilsLabelEXT empezar_etiqueta = nullptr;
    PFN_vkCmdEndDebugUtilsLabelEXT terminar_etiqueta = nullptr;
    bool superficies = false; // VK_KHR_surface is on: devices may present

    // The messenger is destroyed through a looked-up pointer, before the instance it belongs to.
    ~Instancia() {
        if (mensajero) {
            auto destruir = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
                vkGetInstanceProcAddr(vk, "vkDestroyDebugUtilsMessengerEXT"));
            if (destruir) destruir(vk, mensajero, nullptr);
        }
        if (vk) vkDestroyInstance(vk, nullptr);
    }
};

// Holds its instance, so the instance cannot be destroyed before the surface is.
struct Superficie {
    std::shared_ptr<Instancia> instancia;
    VkSurfaceKHR vk = VK_NULL_HANDLE;
    ~Superficie() {
        if (vk) vkDestroySurfaceKHR(instancia->vk, vk, nullptr);
    }
};

// What `examinar` found on one physical device: its queue family, limits, optional features and
// timestamp period. Every device opened from it shares it.
struct Adaptador {
    std::shared_ptr<Instancia> instancia;
    VkPhysicalDevice vk = VK_NULL_HANDLE;
    // The one queue family that does graphics and compute, and presents when a surface was given.
    // Queue 0 of this family is the device's only queue.
    std::uint32_t familia = 0;
    InfoAdaptador info;
    Limites limites;
    Bits<Caracteristica> caracteristicas;
    // Nanoseconds per timestamp tick, handed out by `Cola::periodo_marcas`.
    float periodo = 1.0f;
    float max_anisotropia = 1.0f;
    bool maintenance4 = false;
    bool anisotropia = false;
    bool mezcla_independiente = false;
    bool primera_instancia_indirecta = false;
    bool cadena = false; // can present (VK_KHR_swapchain)
};

struct Bufer;

// The device proper, with its single queue, the timeline semaphore, the command buffer pool and
// the bookkeeping of work in flight. Every nucleo object holds it, so it outlives them all.
struct Dispositivo {
    std::shared_ptr<Adaptador> adaptador;
    VkDevice vk = VK_NULL_HANDLE;
    VkQueue cola = VK_NULL_HANDLE;
    VkSemaphore linea = VK_NULL_HANDLE; // timeline: the serial of the last finished submission
    std::uint64_t enviado = 0;          // serial of the last submission
    VkCommandPool pool = VK_NULL_HANDLE;
    // Command buffers already reset and ready for `tomar_cb` to reuse.
    std::vector<VkCommandBuffer> libres;
    // The limits asked for when the device was opened, not the adapter's maxima; resource creation
    // checks against these.
    Limites limites;
    Bits<Caracteristica> caracteristicas;
    VkPhysicalDeviceMemoryProperties memoria{};

    // One submission: its serial, its command buffers (returned to `libres` when done) and the
    // references that keep its resources alive until then.
    struct EnVuelo {
        std::uint64_t serie;
        std::vector<VkCommandBuffer> cbs;
        Refs refs;
    };
    // Ordered by serial, oldest first, which lets `retirar` stop at the first unfinished entry.
    std::deque<EnVuelo> en_vuelo;

    // Queue writes and zero-fills waiting for the next submission.
    VkCommandBuffer prep = VK_NULL_HANDLE;
    // What the preparation commands use; `enviar` moves these references into the next submission.
    Refs prep_refs;

    // A mapping request waits for serial `serie`, the last submission made when it was asked for.
    // The shared buffer reference keeps the buffer alive until the completion runs.
    struct MapaPendiente {
        std::uint64_t serie;
        std::shared_ptr<Bufer> bufer;
        std::function<void(bool, const std::string&)> fin;
    };
    std::vector<MapaPendiente> mapas;

    // Reached only after every object holding the device is gone; it waits for the GPU first so
    // nothing is destroyed while in use.
    ~Dispositivo() {
        if (!vk) return;
        vkDeviceWaitIdle(vk);
        // Destroying the pool frees every command buffer still allocated from it.
        if (pool) vkDestroyCommandPool(vk, pool, nullptr);
        if (linea) vkDestroySemaphore(vk, linea, nullptr);
        vkDestroyDevice(vk, nullptr);
    }

    template <typename H>
    void nombrar(VkObjectType tipo, H objeto, const std::string& etiqueta) const {
        if (etiqueta.empty() || !adaptador->instancia->nombrar) return;
        VkDebugUtilsObjectNameInfoEXT n{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT};
        n.objectType = tipo;
        n.objectHandle = reinterpret_cast<std::uint64_t>(objeto);
        n.pObjectName = etiqueta.c_str();
        adaptador->instancia->nombrar(vk, &n);
    }

    void empezar_etiqueta(VkCommandBuffer cb, const std::string& etiqueta) const {
        if (etiqueta.empty() || !adaptador->instancia->empezar_etiqueta) return;
        VkDebugUtilsLabelEXT l{VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT};
        l.pLabelName = etiqueta.c_str();
        adaptador->instancia->empezar_etiqueta(cb, &l);
    }
    // The same check as in `empezar_etiqueta` on the same label string, so begins and ends stay
    // paired.
    void terminar_etiqueta(VkCommandBuffer cb, const std::string& etiqueta) const {
        if (etiqueta.empty() || !adaptador->instancia->terminar_etiqueta) return;
        adaptador->instancia->terminar_etiqueta(cb);
    }

    // `bits` holds the memory types the resource allows. The first type with all required and all
    // preferred flags wins at once; failing that, the first with just the required flags; with
    // neither, it throws.
    std::uint32_t tipo_memoria(std::uint32_t bits, VkMemoryPropertyFlags requeridas,
                               VkMemoryPropertyFlags preferidas) const {
        int elegido = -1;
        for (std::uint32_t i = 0; i < memoria.memoryTypeCount; ++i) {
            if (!(bits & (1u << i))) continue;
            const VkMemoryPropertyFlags f = memoria.memoryTypes[i].propertyFlags;
            if ((f & requeridas) != requeridas) continue;
            // Example: required 0 and preferred DEVICE_LOCAL, with types 0 and 1 allowed and only
            // type 1 device-local, picks 1. If neither type were device-local it would pick 0.
            if ((f & preferidas) == preferidas) return i;
            if (elegido < 0) elegido = static_cast<int>(i);
        }
        if (elegido < 0) fallo("no hay memoria del tipo pedido");
        return static_cast<std::uint32_t>(elegido);
    }

    // Returns a command buffer already begun for one-time submission, reused from `libres` when
    // one is there, else newly allocated as primary from the pool.
    VkCommandBuffer tomar_cb() {
        VkCommandBuffer cb;
        if (!libres.empty()) {
            cb = libres.back();
            libres.pop_back();
        } else {
            VkCommandBufferAllocateInfo a{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
            a.commandPool = pool;
            a.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
            a.commandBufferCount = 1;
            comprobar(vkAllocateCommandBuffers(vk, &a, &cb), "vkAllocateCommandBuffers");
        }
        VkCommandBufferBeginInfo b{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        // One-time submit: each buffer is recorded once and submitted once, then reset by
        // `devolver_cb` before it is recorded again.
        b.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        comprobar(vkBeginCommandBuffer(cb, &b), "vkBeginCommandBuffer");
        return cb;
    }

    // Resetting one buffer alone is allowed because the pool was created with
    // RESET_COMMAND_BUFFER. Callers must only return buffers the GPU no longer uses.
    void devolver_cb(VkCommandBuffer cb) {
        vkResetCommandBuffer(cb, 0);
        libres.push_back(cb);
    }

    // The preparation command buffer, begun if needed.
    VkCommandBuffer preparacion() {
        // Made lazily, so frames without queue writes or new resources add no extra command
        // buffer.
        if (!prep) prep = tomar_cb();
        return prep;
    }

    // Sends the command buffers (after any preparation work) as one submission.
    void enviar(std::vector<VkCommandBuffer> cbs, Refs refs) {
        // The preparation buffer goes first in the submission, so writes and zero-fills are done
        // before the commands that use them.
        if (prep) {
            comprobar(vkEndCommandBuffer(prep), "vkEndCommandBuffer");
            cbs.insert(cbs.begin(), prep);
            prep = VK_NULL_HANDLE;
            // Preparation references join this submission, keeping staging buffers and written
            // resources alive until it finishes.
            refs.insert(refs.end(), prep_refs.begin(), prep_refs.end());
            prep_refs.clear();
        }
        // With nothing recorded and nothing pending there is no submission, and the serial does
        // not move.
        if (cbs.empty()) return;
        std::vector<VkCommandBufferSubmitInfo> infos;
        for (VkCommandBuffer cb : cbs) {
            VkCommandBufferSubmitInfo i{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
            i.commandBuffer = cb;
            infos.push_back(i);
        }
        VkSemaphoreSubmitInfo senal{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO};
        senal.semaphore = linea;
        // Submission N signals N. `enviado` is raised only after vkQueueSubmit2 succeeds, because
        // `comprobar` throws before the increment otherwise.
        senal.value = enviado + 1;
        senal.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
        VkSubmitInfo2 s{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
        s.commandBufferInfoCount = static_cast<std::uint32_t>(infos.size());
        s.pCommandBufferInfos = infos.data();
        s.signalSemaphoreInfoCount = 1;
        s.pSignalSemaphoreInfos = &senal;
        // No fence is used: completion is tracked only through the timeline semaphore.
        comprobar(vkQueueSubmit2(cola, 1, &s, VK_NULL_HANDLE), "vkQueueSubmit2");
        ++enviado;
        en_vuelo.push_back({enviado, std::move(cbs), std::move(refs)});
        // Finished work is released on every submission, but mapping completions wait for
        // `sondear`, so callbacks only run when the caller polls.
        retirar(false);
    }

    // Lets go of finished work; with `avisar`, runs the completions of finished mappings.
    void retirar(bool avisar);

    Sondeo sondear(bool esperar) {
        Sondeo s;
        if (esperar) {
            // Pending preparation work is submitted first, so the wait also covers queue writes
            // nobody has submitted yet.
            if (prep) enviar({}, {});
            VkSemaphoreWaitInfo w{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
            w.semaphoreCount = 1;
            w.pSemaphores = &linea;
            // Waits for the last serial with no timeout; any result other than success becomes the
            // Sondeo's error text.
            w.pValues = &enviado;
            const VkResult r = vkWaitSemaphores(vk, &w, UINT64_MAX);
            if (r != VK_SUCCESS) s.error = texto_resultado(r);
        }
        // Finished submissions are released and finished mappings completed, whether it waited or
        // not.
        retirar(true);
        // True only when nothing is in flight and the wait, if any, did not fail.
        s.terminado = en_vuelo.empty() && s.error.empty();
        return s;
    }

    // Waits for everything and drops what was kept for work in flight.
    void cerrar() {
        // Unsubmitted preparation work is ended and returned unsent, so those writes and
        // zero-fills are dropped.
        if (prep) {
            vkEndCommandBuffer(prep);
            devolver_cb(prep);
            prep = VK_NULL_HANDLE;
        }
        vkDeviceWaitIdle(vk);
        for (EnVuelo& e : en_vuelo)
            for (VkCommandBuffer cb : e.cbs) devolver_cb(cb);
        en_vuelo.clear();
        prep_refs.clear();
        // Pending mappings are dropped without their completions being called.
        mapas.clear();
    }

    // A full barrier (everything written before, against everything after) with the given image
    // layout changes.
    static void barrera(VkCommandBuffer cb, std::span<const VkImageMemoryBarrier2> imagenes) {
        // The writes of every earlier stage against the reads and writes of every later stage. It
        // is coarse, but it means no command needs to know what came before it.
        VkMemoryBarrier2 m{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
        m.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
        m.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
        m.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
        m.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
        VkDependencyInfo d{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
        d.memoryBarrierCount = 1;
        d.pMemoryBarriers = &m;
        d.imageMemoryBarrierCount = static_cast<std::uint32_t>(imagenes.size());
        d.pImageMemoryBarriers = imagenes.data();
        vkCmdPipelineBarrier2(cb, &d);
    }
};

// Shared by the public Dispositivo and Cola. When the last of them goes, `cerrar` waits for the
// GPU and drops work in flight, while the device itself stays until its last object is gone.
struct Propietario {
    std::shared_ptr<Dispositivo> d;
    ~Propietario() {
        if (d) d->cerrar();
    }
};

struct Bufer {
    std::shared_ptr<Dispositivo> d;
    VkBuffer vk = VK_NULL_HANDLE;
    VkDeviceMemory memoria = VK_NULL_HANDLE;
    // The requested size rounded up to a multiple of 4; `leido` hands out all of it.
    std::uint64_t tamano = 0;
    Bits<UsoBufer> uso;
    std::uint8_t* mapa = nullptr; // host-visible memory stays mapped
    // Libre becomes Pedido in `pedir_lectura`, Mapeado in `retirar`, then Libre again in
    // `desmapear`. The memory itself stays mapped throughout.
    EstadoMapa estado = EstadoMapa::Libre;

    ~Bufer() {
        // Host-visible memory is unmapped only here, when the buffer is destroyed.
        if (mapa) vkUnmapMemory(d->vk, memoria);
        if (vk) vkDestroyBuffer(d->vk, vk, nullptr);
        if (memoria) vkFreeMemory(d->vk, memoria, nullptr);
    }
};

struct Textura {
    std::shared_ptr<Dispositivo> d;
    VkImage vk = VK_NULL_HANDLE;
    VkDeviceMemory memoria = VK_NULL_HANDLE;
    DescripcionTextura desc;
    // The layout the texture rests in between commands, fixed by `crear_textura`.
    VkImageLayout reposo = VK_IMAGE_LAYOUT_GENERAL;
    VkImageAspectFlags aspecto = VK_IMAGE_ASPECT_COLOR_BIT;

    ~Textura() {
        if (vk) vkDestroyImage(d->vk, vk, nullptr);
        if (memoria) vkFreeMemory(d->vk, memoria, nullptr);
    }

    // Every mip level and array layer, used for the zero-clear at creation.
    VkImageSubresourceRange todo() const { return {aspecto, 0, desc.mips, 0, desc.tamano.capas}; }

    // A full barrier like `barrera` that also moves the given subresources from layout `de` to
    // `a`. Moving from UNDEFINED discards the old contents.
    VkImageMemoryBarrier2 cambio(VkImageSubresourceRange rango, VkImageLayout de,
                                 VkImageLayout a) const {
        VkImageMemoryBarrier2 b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
        b.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
        b.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
        b.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
        b.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
        b.oldLayout = de;
        b.newLayout = a;
        b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.image = vk;
        b.subresourceRange = rango;
        return b;
    }
};

struct Vista {
    std::shared_ptr<Textura> textura;
    VkImageView vk = VK_NULL_HANDLE;
    Formato formato = Formato::Indefinido;
    VkImageSubresourceRange rango{};
    // Taken from the view's first mip and clamped to 1; used as the render area of passes that
    // draw into it.
    std::uint32_t ancho = 0, alto = 0; // of its first mip

    ~Vista() {
        if (vk) vkDestroyImageView(textura->d->vk, vk, nullptr);
    }
};

struct Muestreador {
    std::shared_ptr<Dispositivo> d;
    VkSampler vk = VK_NULL_HANDLE;
    ~Muestreador() {
        if (vk) vkDestroySampler(d->vk, vk, nullptr);
    }
};

struct FormaGrupo {
    std::shared_ptr<Dispositivo> d;
    VkDescriptorSetLayout vk = VK_NULL_HANDLE;
    // Kept so `crear_grupo` can size its pool and find each binding's descriptor type.
    std::vector<EntradaForma> entradas;
    ~FormaGrupo() {
        if (vk) vkDestroyDescriptorSetLayout(d->vk, vk, nullptr);
    }
};

struct Grupo {
    std::shared_ptr<Dispositivo> d;
    std::shared_ptr<FormaGrupo> forma;
    // Each group has its own pool, sized for exactly its one set and destroyed with it.
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkDescriptorSet vk = VK_NULL_HANDLE;
    // The buffers, views and samplers written into the set, kept alive as long as the group is.
    Refs refs;
    ~Grupo() {
        if (pool) vkDestroyDescriptorPool(d->vk, pool, nullptr);
    }
};

struct FormaTubo {
    std::shared_ptr<Dispositivo> d;
    VkPipelineLayout vk = VK_NULL_HANDLE;
    // The group forms by set index; `fijar_grupos` binds no more slots than there are here.
    std::vector<std::shared_ptr<FormaGrupo>> grupos;
    ~FormaTubo() {
        if (vk) vkDestroyPipelineLayout(d->vk, vk, nullptr);
    }
};

struct Modulo {
    std::shared_ptr<Dispositivo> d;
    VkShaderModule vk = VK_NULL_HANDLE;
    Etapa etapa = Etapa::Vertice;
    ~Modulo() {
        if (vk) vkDestroyShaderModule(d->vk, vk, nullptr);
    }
};

struct TuboRender {
    std::shared_ptr<Dispositivo> d;
    std::shared_ptr<FormaTubo> forma;
    VkPipeline vk = VK_NULL_HANDLE;
    ~TuboRender() {
        if (vk) vkDestroyPipeline(d->vk, vk, nullptr);
    }
};

struct TuboCalculo {
    std::shared_ptr<Dispositivo> d;
    std::shared_ptr<FormaTubo> forma;
    VkPipeline vk = VK_NULL_HANDLE;
    ~TuboCalculo() {
        if (vk) vkDestroyPipeline(d->vk, vk, nullptr);
    }
};

struct Marcas {
    std::shared_ptr<Dispositivo> d;
    VkQueryPool vk = VK_NULL_HANDLE;
    // The number of queries in the pool; `marcar` refuses indices at or past it.
    std::uint32_t cuantas = 0;
    ~Marcas() {
        if (vk) vkDestroyQueryPool(d->vk, vk, nullptr);
    }
};

// One command buffer being recorded, plus the state of the pass in progress. The resources each
// command uses are added to `refs`, which move to the submission in `Cola::enviar`.
struct Codificador {
    std::shared_ptr<Dispositivo> d;
    VkCommandBuffer cb = VK_NULL_HANDLE;
    std::string etiqueta;
    Refs refs;
    // Set by `Codificador::terminar`; a finished encoder takes no more commands and can be sent
    // once.
    bool terminado = false;

    // The pass being recorded.
    enum class Pase { Ninguno, Render, Calculo } pase = Pase::Ninguno;
    std::string etiqueta_pase;
    // Barriers that take each attachment back to its resting layout at the end of the pass. The
    // texture reference keeps it alive until then.
    std::vector<std::pair<std::shared_ptr<Textura>, VkImageMemoryBarrier2>> al_terminar;
    // The query pool and index of the end timestamp, which `terminar_pase` writes; null when the
    // pass is untimed.
    std::shared_ptr<Marcas> marcas_fin;
    std::uint32_t marca_fin = 0;
    std::shared_ptr<FormaTubo> forma; // of the pipeline last set
    // Bound groups by set index (eight at most), and a bit mask of those not yet bound to the
    // command buffer.
    std::array<std::shared_ptr<Grupo>, 8> grupos{};
    std::uint32_t grupos_sucios = 0;

    // An encoder dropped without being sent still returns its command buffer to the device. For
    // one that was sent, `Cola::enviar` cleared `cb`, so this does nothing.
    ~Codificador() {
        if (cb) {
            if (!terminado) vkEndCommandBuffer(cb);
            d->devolver_cb(cb);
        }
    }

    // Type-erased ownership: holding a shared pointer here keeps a resource alive until the
    // submission is done.
    void guardar(std::shared_ptr<const void> r) { refs.push_back(std::move(r)); }

    // Guards every command recorded outside a pass: it throws once the encoder is finished or
    // while a pass is open.
    void fuera_de_pase(const char* que) const {
        if (terminado) fallo(std::string(que) + ": el codificador ya está terminado");
        if (pase != Pase::Ninguno) fallo(std::string(que) + ": hay un pase sin terminar");
    }

    // Bounds-checks the query and resets it. Vulkan needs a reset before a timestamp can be
    // written again and forbids resets inside rendering, so this runs before the pass begins.
    void marcar(const std::shared_ptr<Marcas>& m, std::uint32_t i) {
        if (i >= m->cuantas) fallo("marca fuera del conjunto");
        vkCmdResetQueryPool(cb, m->vk, i, 1);
    }

    void fijar_grupos(VkPipelineBindPoint punto) {
        // Nothing is bound until a pipeline has given the layout. Groups set earlier stay dirty
        // and are bound at the first draw or dispatch after it.
        if (!forma || !grupos_sucios) return;
        // Slots past the layout's group count keep their dirty bit and are skipped.
        for (std::uint32_t i = 0; i < forma->grupos.size() && i < grupos.size(); ++i) {
            if (!(grupos_sucios & (1u << i)) || !grupos[i]) continue;
            vkCmdBindDescriptorSets(cb, punto, forma->vk, i, 1, &grupos[i]->vk, 0, nullptr);
            grupos_sucios &= ~(1u << i);
        }
    }

    void cambiar_forma(const std::shared_ptr<FormaTubo>& nueva) {
        // A different pipeline layout may invalidate every bound set, so all eight slots are
        // marked dirty and rebound at the next draw.
        if (forma != nueva) grupos_sucios = 0xFF;
        forma = nueva;
    }

    void terminar_pase() {
        if (pase == Pase::Render) vkCmdEndRendering(cb);
        if (marcas_fin) {
            // The end timestamp goes after rendering ends but before the layout barriers, so the
            // pass's time leaves out moving its attachments back.
            vkCmdWriteTimestamp2(cb, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, marcas_fin->vk,
                                 marca_fin);
            marcas_fin.reset();
        }
        d->terminar_etiqueta(cb, etiqueta_pase);
        std::vector<VkImageMemoryBarrier2> cambios;
        for (auto& [t, b] : al_terminar) cambios.push_back(b);
        // Layout changes only, with no extra memory barrier, because the next command starts with
        // its own full barrier.
        if (!cambios.empty()) {
            VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
            dep.imageMemoryBarrierCount = static_cast<std::uint32_t>(cambios.size());
            dep.pImageMemoryBarriers = cambios.data();
            vkCmdPipelineBarrier2(cb, &dep);
        }
        al_terminar.clear();
        pase = Pase::Ninguno;
        // The pipeline layout and the groups are forgotten, so every pass must set its own
        // pipeline and groups.
        forma.reset();
        grupos = {};
        grupos_sucios = 0;
    }

    // Runs before the pass's opening barrier. Both queries are reset here because resets may not
    // happen inside rendering; only the end index is remembered for `terminar_pase`.
    void empezar_marcas(const std::optional<EscriturasMarcas>& m) {
        if (!m || !m->marcas.nucleo()) return;
        const auto& q = m->marcas.nucleo();
        // The pool is kept alive until the submission finishes, even when there is no start query.
        guardar(q);
        if (m->inicio) marcar(q, *m->inicio);
        if (m->fin) {
            marcar(q, *m->fin);
            marcas_fin = q;
            marca_fin = *m->fin;
        }
    }
    // Written after the pass's opening barrier, so the measured span starts once earlier work is
    // ordered.
    void escribir_marca_inicio(const std::optional<EscriturasMarcas>& m) {
        if (m && m->marcas.nucleo() && m->inicio)
            vkCmdWriteTimestamp2(cb, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, m->marcas.nucleo()->vk,
                                 *m->inicio);
    }
};

// Reads the timeline without waiting; if that read fails, everything is left as it is.
void Dispositivo::retirar(bool avisar) {
    std::uint64_t hecho = 0;
    if (vkGetSemaphoreCounterValue(vk, linea, &hecho) != VK_SUCCESS) return;
    // Submissions finish in serial order, so the loop stops at the first one past `hecho`. Popping
    // an entry drops its references, which may destroy resources the caller already let go.
    while (!en_vuelo.empty() && en_vuelo.front().serie <= hecho) {
        for (VkCommandBuffer cb : en_vuelo.front().cbs) devolver_cb(cb);
        en_vuelo.pop_front();
    }
    if (!avisar) return;
    // Finished mappings are moved out before any completion runs. A completion that asks for
    // another mapping then adds to `mapas` without disturbing this loop.
    std::vector<MapaPendiente> listos;
    for (auto it = mapas.begin(); it != mapas.end();) {
        if (it->serie <= hecho) {
            listos.push_back(std::move(*it));
            it = mapas.erase(it);
        } else {
            ++it;
        }
    }
    for (MapaPendiente& m : listos) {
        // Every mapping that reaches its serial is completed as a success. The memory was mapped
        // at creation, so only the state changes.
        m.bufer->estado = EstadoMapa::Mapeado;
        if (m.fin) m.fin(true, {});
    }
}

} // namespace nucleo

// --- formats
// ---------------------------------------------------------------------------------------

std::string_view nombre(Formato f) {
    return datos(f).nombre;
}

// Only these two formats get the depth aspect, depth attachments and depth clears.
bool es_profundidad(Formato f) {
    return f == Formato::Depth16Unorm || f == Formato::Depth32Float;
}

std::uint32_t bytes_por_texel(Formato f) {
    return datos(f).bytes;
}

std::uint64_t avisos_de_validacion() {
    return contador_avisos().load();
}

// --- instance and adapter
// --------------------------------------------------------------------------

Resultado<Instancia> Instancia::nueva(const DescripcionInstancia& d) {
    // The two-call pattern, first the count and then the properties, used here to see whether
    // debug utils is offered.
    std::uint32_t n = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &n, nullptr);
    std::vector<VkExtensionProperties> hay(n);
    vkEnumerateInstanceExtensionProperties(nullptr, &n, hay.data());
    const auto ofrece = [&](const char* e) {
        return std::any_of(hay.begin(), hay.end(), [&](const VkExtensionProperties& p) {
            return !std::strcmp(p.extensionName, e);
        });
    };

    std::vector<const char*> extensiones;
    for (const std::string& e : d.extensiones) extensiones.push_back(e.c_str());
    // Debug utils is added whenever the loader offers it, on top of the extensions asked for.
    // Without it there is no messenger, no object names and no labels.
    const bool depuracion = ofrece(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    if (depuracion) extensiones.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);

    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "tarvel";
    app.pEngineName = "motor";
    app.apiVersion = VK_API_VERSION_1_3;
    VkInstanceCreateInfo ci{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    ci.pApplicationInfo = &app;
    ci.enabledExtensionCount = static_cast<std::uint32_t>(extensiones.size());
    ci.ppEnabledExtensionNames = extensiones.data();
    const VkDebugUtilsMessengerCreateInfoEXT mi = info_mensajero();
    // Chaining the messenger's create info lets messages from instance creation and destruction be
    // reported too.
    if (depuracion) ci.pNext = &mi;

    auto inst = std::make_shared<nucleo::Instancia>();
    // Presentation is possible only when the caller asked for VK_KHR_surface; `examinar` checks
    // this before offering swapchains.
    inst->superficies = std::find(d.extensiones.begin(), d.extensiones.end(),
                                  VK_KHR_SURFACE_EXTENSION_NAME) != d.extensiones.end();
    const VkResult r = vkCreateInstance(&ci, nullptr, &inst->vk);
    // On failure `inst` is released with a null instance, so its destructor destroys nothing.
    if (r != VK_SUCCESS)
        return Fallo{"no se ha podido crear la instancia Vulkan: " + texto_resultado(r)};
    if (depuracion) {
        auto crear = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(inst->vk, "vkCreateDebugUtilsMessengerEXT"));
        // If the messenger cannot be made, messages are just not reported; the name and label
        // pointers are looked up anyway.
        if (crear) crear(inst->vk, &mi, nullptr, &inst->mensajero);
        inst->nombrar = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
            vkGetInstanceProcAddr(inst->vk, "vkSetDebugUtilsObjectNameEXT"));
        inst->empezar_etiqueta = reinterpret_cast<PFN_vkCmdBeginDebugUtilsLabelEXT>(
            vkGetInstanceProcAddr(inst->vk, "vkCmdBeginDebugUtilsLabelEXT"));
        inst->terminar_etiqueta = reinterpret_cast<PFN_vkCmdEndDebugUtilsLabelEXT>(
            vkGetInstanceProcAddr(inst->vk, "vkCmdEndDebugUtilsLabelEXT"));
    }
    return Instancia(std::move(inst));
}

namespace {

// Lower is better.
int rango(TipoAdaptador t, Potencia p) {
    // With high power a discrete GPU ranks 0 and an integrated one 1; with any other preference
    // the two swap. Virtual, other and CPU adapters follow, in that order.
    switch (t) {
    case TipoAdaptador::Discreta:
        return p == Potencia::Alta ? 0 : 1;
    case TipoAdaptador::Integrada:
        return p == Potencia::Alta ? 1 : 0;
    case TipoAdaptador::Virtual:
        return 2;
    case TipoAdaptador::Otra:
        return 3;
    case TipoAdaptador::Procesador:
        return 4;
    }
    return 5;
}

TipoAdaptador tipo_de(VkPhysicalDeviceType t) {
    switch (t) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
        return TipoAdaptador::Discreta;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
        return TipoAdaptador::Integrada;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
        return TipoAdaptador::Virtual;
    case VK_PHYSICAL_DEVICE_TYPE_CPU:
        return TipoAdaptador::Procesador;
    default:
        return TipoAdaptador::Otra;
    }
}

// The adapter behind a physical device, or why it will not do.
Resultado<std::shared_ptr<nucleo::Adaptador>>
examinar(const std::shared_ptr<nucleo::Instancia>& inst, VkPhysicalDevice fisico,
         const nucleo::Superficie* superficie) {
    // The driver properties are chained so the adapter's description gets the driver name and
    // info.
    VkPhysicalDeviceProperties2 props{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    VkPhysicalDeviceDriverProperties driver{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES};
    props.pNext = &driver;
    vkGetPhysicalDeviceProperties2(fisico, &props);
    const VkPhysicalDeviceProperties& p = props.properties;
    const std::string nombre = p.deviceName;
    // Devices below Vulkan 1.3 are rejected with a reason, which `pedir_adaptador` collects.
    if (p.apiVersion < VK_API_VERSION_1_3) return Fallo{nombre + " no tiene Vulkan 1.3"};

    VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    VkPhysicalDeviceVulkan12Features f12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
    f12.pNext = &f13;
    VkPhysicalDeviceFeatures2 f{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    f.pNext = &f12;
    vkGetPhysicalDeviceFeatures2(fisico, &f);
    // The layer records with dynamic rendering and synchronization2 and counts submissions on a
    // timeline semaphore, so all three are required.
    if (!f13.dynamicRendering || !f13.synchronization2 || !f12.timelineSemaphore)
        return Fallo{nombre + " no tiene renderizado dinámico, synchronization2 o semáforos de "
                              "línea de tiempo"};

    std::uint32_t n = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(fisico, &n, nullptr);
    std::vector<VkQueueFamilyProperties> familias(n);
    vkGetPhysicalDeviceQueueFamilyProperties(fisico, &n, familias.data());
    int familia = -1;
    // The first family with both graphics and compute is taken, provided it can present to the
    // surface when one was given; later families are not looked at.
    for (std::uint32_t i = 0; i < n && familia < 0; ++i) {
        const VkQueueFlags quiero = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
        if ((familias[i].queueFlags & quiero) != quiero) continue;
        if (superficie) {
            VkBool32 presenta = VK_FALSE;
            vkGetPhysicalDeviceSurfaceSupportKHR(fisico, i, superficie->vk, &presenta);
            if (!presenta) continue;
        }
        familia = static_cast<int>(i);
    }
    if (familia < 0) return Fallo{nombre + " no tiene una cola de gráficos y cálculo que sirva"};

    std::uint32_t ne = 0;
    vkEnumerateDeviceExtensionProperties(fisico, nullptr, &ne, nullptr);
    std::vector<VkExtensionProperties> ext(ne);
    vkEnumerateDeviceExtensionProperties(fisico, nullptr, &ne, ext.data());
    // Swapchains are offered only when the instance has surfaces and the device has the extension.
    const bool cadena = inst->superficies &&
                        std::any_of(ext.begin(), ext.end(), [](const VkExtensionProperties& e) {
                            return !std::strcmp(e.extensionName, VK_KHR_SWAPCHAIN_EXTENSION_NAME);
                        });
    // Without a surface, a device that cannot present is still accepted; with one, it is rejected.
    if (superficie && !cadena) return Fallo{nombre + " no puede presentar en una ventana"};

    auto a = std::make_shared<nucleo::Adaptador>();
    a->instancia = inst;
    a->vk = fisico;
    a->familia = static_cast<std::uint32_t>(familia);
    a->info.nombre = nombre;
    a->info.tipo = tipo_de(p.deviceType);
    a->info.controlador = std::string(driver.driverName) + " " + driver.driverInfo;
    a->cadena = cadena;
    a->maintenance4 = f13.maintenance4;
    a->anisotropia = f.features.samplerAnisotropy;
    a->max_anisotropia = p.limits.maxSamplerAnisotropy;
    a->mezcla_independiente = f.features.independentBlend;
    a->primera_instancia_indirecta = f.features.drawIndirectFirstInstance;
    a->periodo = p.limits.timestampPeriod;
    // Timestamps count as available only when the chosen family's timestamps have valid bits and
    // the period is positive. Otherwise `Cronos::nuevo` makes no timer.
    if (familias[familia].timestampValidBits > 0 && p.limits.timestampPeriod > 0.0f)
        a->caracteristicas = Caracteristica::MarcasDeTiempo;

    const VkPhysicalDeviceLimits& l = p.limits;
    Limites& lim = a->limites;
    lim.textura_1d = l.maxImageDimension1D;
    lim.textura_2d = l.maxImageDimension2D;
    lim.textura_3d = l.maxImageDimension3D;
    lim.capas_textura = l.maxImageArrayLayers;
    lim.grupos = l.maxBoundDescriptorSets;
    lim.tamano_uniforme = l.maxUniformBufferRange;
    lim.tamano_almacen = l.maxStorageBufferRange;
    lim.buferes_vertices = l.maxVertexInputBindings;
    lim.atributos_vertices = l.maxVertexInputAttributes;
    // One number serves all three dimensions: the smallest of the three maxima.
    lim.grupos_de_trabajo_por_dimension =
        std::min({l.maxComputeWorkGroupCount[0], l.maxComputeWorkGroupCount[1],
                  l.maxComputeWorkGroupCount[2]});
    lim.invocaciones_por_grupo = l.maxComputeWorkGroupInvocations;
    return a;
}

} // namespace

Resultado<Adaptador> Instancia::pedir_adaptador(const OpcionesAdaptador& o) const {
    std::uint32_t n = 0;
    vkEnumeratePhysicalDevices(n_->vk, &n, nullptr);
    std::vector<VkPhysicalDevice> fisicos(n);
    vkEnumeratePhysicalDevices(n_->vk, &n, fisicos.data());
    if (fisicos.empty()) return Fallo{"Vulkan no ve ningún adaptador"};

    // Passing the surface's core, rather than null, is what makes `examinar` require presentation.
    const nucleo::Superficie* sup = o.superficie ? o.superficie->nucleo().get() : nullptr;
    std::shared_ptr<nucleo::Adaptador> mejor;
    std::string motivos;
    for (VkPhysicalDevice f : fisicos) {
        auto a = examinar(n_, f, sup);
        if (!a) {
            // Each rejected device adds its reason, separated by "; ", to the final failure.
            motivos += (motivos.empty() ? "" : "; ") + a.error();
            continue;
        }
        std::shared_ptr<nucleo::Adaptador> este = a.valor();
        // Forcing the fallback keeps only CPU adapters.
        if (o.forzar_respaldo && este->info.tipo != TipoAdaptador::Procesador) continue;
        // The strict comparison keeps the first of equally ranked adapters, in Vulkan's
        // enumeration order.
        if (!mejor || rango(este->info.tipo, o.potencia) < rango(mejor->info.tipo, o.potencia))
            mejor = este;
    }
    // With a non-empty device list, empty reasons mean every device passed but none was a CPU
    // adapter while the fallback was forced.
    if (!mejor) return Fallo{motivos.empty() ? "ningún adaptador de software" : motivos};
    return Adaptador(std::move(mejor));
}

const InfoAdaptador& Adaptador::info() const {
    return n_->info;
}
Bits<Caracteristica> Adaptador::caracteristicas() const {
    return n_->caracteristicas;
}
const Limites& Adaptador::limites() const {
    return n_->limites;
}

Resultado<std::pair<Dispositivo, Cola>>
Adaptador::pedir_dispositivo(const DescripcionDispositivo& d) const {
    const nucleo::Adaptador& a = *n_;
    // Any requested feature bit the adapter lacks fails the request.
    if ((d.caracteristicas.v & ~a.caracteristicas.v) != 0)
        return Fallo{"el adaptador no ofrece todas las características pedidas"};
    const Limites& l = d.limites;
    const Limites& m = a.limites;
    // Each requested limit must be within the adapter's maximum.
    if (l.textura_1d > m.textura_1d || l.textura_2d > m.textura_2d || l.textura_3d > m.textura_3d ||
        l.capas_textura > m.capas_textura || l.grupos > m.grupos ||
        l.tamano_uniforme > m.tamano_uniforme || l.tamano_almacen > m.tamano_almacen ||
        l.buferes_vertices > m.buferes_vertices || l.atributos_vertices > m.atributos_vertices ||
        l.grupos_de_trabajo_por_dimension > m.grupos_de_trabajo_por_dimension ||
        l.invocaciones_por_grupo > m.invocaciones_por_grupo)
        return Fallo{"el adaptador no llega a los límites pedidos"};

    const float prioridad = 1.0f;
    VkDeviceQueueCreateInfo cola{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    cola.queueFamilyIndex = a.familia;
    cola.queueCount = 1;
    cola.pQueuePriorities = &prioridad;

    VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    f13.dynamicRendering = VK_TRUE;
    f13.synchronization2 = VK_TRUE;
    // Compute shaders compiled for Vulkan 1.3 declare their workgroup size with LocalSizeId.
    f13.maintenance4 = a.maintenance4;
    VkPhysicalDeviceVulkan12Features f12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
    f12.timelineSemaphore = VK_TRUE;
    f12.pNext = &f13;
    VkPhysicalDeviceFeatures2 f{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    f.pNext = &f12;
    // Optional Vulkan features are switched on exactly when the adapter has them. The request's
    // `caracteristicas` are only checked against the adapter and stored, not enabled here.
    f.features.samplerAnisotropy = a.anisotropia;
    f.features.independentBlend = a.mezcla_independiente;
    f.features.drawIndirectFirstInstance = a.primera_instancia_indirecta;

    std::vector<const char*> extensiones;
    // The swapchain extension is enabled whenever the adapter can present.
    if (a.cadena) extensiones.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    VkDeviceCreateInfo ci{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    ci.pNext = &f;
    ci.queueCreateInfoCount = 1;
    ci.pQueueCreateInfos = &cola;
    ci.enabledExtensionCount = static_cast<std::uint32_t>(extensiones.size());
    ci.ppEnabledExtensionNames = extensiones.data();

    auto dev = std::make_shared<nucleo::Dispositivo>();
    dev->adaptador = n_;
    const VkResult r = vkCreateDevice(a.vk, &ci, nullptr, &dev->vk);
    if (r != VK_SUCCESS) return Fallo{texto_resultado(r)};
    // Queue 0 of the adapter's family is the only queue used.
    vkGetDeviceQueue(dev->vk, a.familia, 0, &dev->cola);
    vkGetPhysicalDeviceMemoryProperties(a.vk, &dev->memoria);
    // The requested limits, not the adapter's, become the device's; `crear_bufer`, `crear_textura`
    // and `crear_forma_tubo` check against them.
    dev->limites = d.limites;
    // `tiene` and `crear_marcas` see only the features asked for here.
    dev->caracteristicas = d.caracteristicas;

    VkSemaphoreTypeCreateInfo tipo{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
    // A timeline semaphore starting at 0, meaning no submission has finished yet.
    tipo.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    VkSemaphoreCreateInfo si{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    si.pNext = &tipo;
    comprobar(vkCreateSemaphore(dev->vk, &si, nullptr, &dev->linea), "vkCreateSemaphore");
    VkCommandPoolCreateInfo pi{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // Lets `devolver_cb` reset single command buffers instead of the whole pool.
    pi.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pi.queueFamilyIndex = a.familia;
    comprobar(vkCreateCommandPool(dev->vk, &pi, nullptr, &dev->pool), "vkCreateCommandPool");
    dev->nombrar(VK_OBJECT_TYPE_DEVICE, dev->vk, d.etiqueta);
    dev->nombrar(VK_OBJECT_TYPE_QUEUE, dev->cola, d.etiqueta);

    auto propietario = std::make_shared<nucleo::Propietario>();
    propietario->d = std::move(dev);
    // Both public handles share one owner, whose end closes the device.
    return std::pair{Dispositivo(propietario), Cola(propietario)};
}

// --- the GPU context
// -------------------------------------------------------------------------------

Resultado<Gpu> Gpu::con_instancia(Instancia instancia, std::optional<Superficie> superficie) {
    OpcionesAdaptador o;
    // Prefers a discrete GPU, never forces the software fallback, and requires presentation only
    // when a surface is given.
    o.potencia = Potencia::Alta;
    o.forzar_respaldo = false;
    o.superficie = std::move(superficie);
    Resultado<Adaptador> adaptador = instancia.pedir_adaptador(o);
    if (!adaptador) return Fallo{"no hay ninguna GPU que sirva: " + adaptador.error()};

    const Adaptador& a = adaptador.valor();
    DescripcionDispositivo d;
    d.etiqueta = "tarvel";
    // Timestamps are asked for whenever the adapter has them, so `Cronos::nuevo` works on any such
    // adapter.
    if (a.caracteristicas().tiene(Caracteristica::MarcasDeTiempo))
        d.caracteristicas = Caracteristica::MarcasDeTiempo;
    // The default limits, except that textures may be as large as the adapter allows (captures
    // larger than 8192 pixels a side).
    d.limites = Limites::por_defecto();
    d.limites.textura_1d = a.limites().textura_1d;
    d.limites.textura_2d = a.limites().textura_2d;
    d.limites.textura_3d = a.limites().textura_3d;
    auto dispositivo = a.pedir_dispositivo(d);
    if (!dispositivo) return Fallo{"la GPU no ha abierto el dispositivo: " + dispositivo.error()};

    auto [disp, cola] = std::move(dispositivo).valor();
    return Gpu{std::move(instancia), a, std::move(disp), std::move(cola)};
}

Resultado<Gpu> Gpu::sin_ventana() {
    // An instance with no extensions has no surfaces, so no adapter is asked to present.
    Resultado<Instancia> instancia = Instancia::nueva();
    if (!instancia) return Fallo{"no hay ninguna GPU que sirva: " + instancia.error()};
    return con_instancia(std::move(instancia).valor());
}

std::string Gpu::descripcion() const {
    return adaptador.info().nombre + " (" + adaptador.info().motor + ")";
}

// --- device: resources
// -----------------------------------------------------------------------------

namespace {

// Makes a buffer with its own memory allocation. The memory is host-visible and coherent when
// `visible`, with cached preferred for reads; otherwise device-local is preferred. Any memory that
// turns out host-visible and coherent is mapped for the buffer's whole life.
std::shared_ptr<nucleo::Bufer> bufer_interno(const std::shared_ptr<nucleo::Dispositivo>& d,
                                             std::uint64_t tamano, VkBufferUsageFlags uso,
                                             bool visible, bool lectura) {
    auto b = std::make_shared<nucleo::Bufer>();
    b->d = d;
    // Sizes round up to 4 bytes (5 becomes 8), so fills and `vkCmdUpdateBuffer` can cover the
    // whole buffer.
    b->tamano = (tamano + 3) / 4 * 4;
    VkBufferCreateInfo ci{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    // Vulkan does not allow zero-size buffers, so an empty request still gets 4 bytes while
    // `tamano` stays 0.
    ci.size = std::max<std::uint64_t>(b->tamano, 4);
    ci.usage = uso;
    ci.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    comprobar(vkCreateBuffer(d->vk, &ci, nullptr, &b->vk), "vkCreateBuffer");
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(d->vk, b->vk, &req);
    VkMemoryAllocateInfo ai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    ai.allocationSize = req.size;
    const VkMemoryPropertyFlags host =
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    ai.memoryTypeIndex =
        visible ? d->tipo_memoria(req.memoryTypeBits, host,
                                  lectura ? VK_MEMORY_PROPERTY_HOST_CACHED_BIT : 0)
                : d->tipo_memoria(req.memoryTypeBits, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    comprobar(vkAllocateMemory(d->vk, &ai, nullptr, &b->memoria), "vkAllocateMemory");
    comprobar(vkBindBufferMemory(d->vk, b->vk, b->memoria, 0), "vkBindBufferMemory");
    const VkMemoryPropertyFlags f = d->memoria.memoryTypes[ai.memoryTypeIndex].propertyFlags;
    // Decided by the chosen memory type, not by `visible`: where device-local memory is
    // host-visible and coherent, device buffers are mapped too and then written directly.
    if ((f & host) == host) {
        void* p = nullptr;
        comprobar(vkMapMemory(d->vk, b->memoria, 0, VK_WHOLE_SIZE, 0, &p), "vkMapMemory");
        b->mapa = static_cast<std::uint8_t*>(p);
    }
    return b;
}

// UsoBufer flags with no Vulkan usage of their own (MapaLectura, Consultas, CopiaDestino) are
// covered by the transfer-destination bit that is always set.
VkBufferUsageFlags vk_uso(Bits<UsoBufer> u) {
    VkBufferUsageFlags f = VK_BUFFER_USAGE_TRANSFER_DST_BIT; // zero-fill and queue writes
    if (u.tiene(UsoBufer::CopiaOrigen)) f |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    if (u.tiene(UsoBufer::Indices)) f |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (u.tiene(UsoBufer::Vertices)) f |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    if (u.tiene(UsoBufer::Uniforme)) f |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    if (u.tiene(UsoBufer::Almacen)) f |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    if (u.tiene(UsoBufer::Indirecto)) f |= VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;
    return f;
}

// Copies `bytes` into a new buffer at `desplazamiento` through the preparation command buffer.
void escribir_por_preparacion(const std::shared_ptr<nucleo::Dispositivo>& d,
                              const std::shared_ptr<nucleo::Bufer>& destino,
                              std::uint64_t desplazamiento, std::span<const std::uint8_t> bytes) {
    // An empty write records nothing and keeps no reference.
    if (bytes.empty()) return;
    VkCommandBuffer cb = d->preparacion();
    // Orders this write after earlier preparation work, such as the zero-fill of the same buffer.
    nucleo::Dispositivo::barrera(cb, {});
    // vkCmdUpdateBuffer takes at most 65536 bytes, in multiples of 4 at a 4-byte offset; anything
    // else goes through a staging buffer.
    if (bytes.size() <= 65536 && bytes.size() % 4 == 0 && desplazamiento % 4 == 0) {
        vkCmdUpdateBuffer(cb, destino->vk, desplazamiento, bytes.size(), bytes.data());
    } else {
        // The staging buffer is host-visible and filled now. Its reference in `prep_refs` keeps it
        // until the submission that copies it has finished.
        auto puente = bufer_interno(d, bytes.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false);
        std::memcpy(puente->mapa, bytes.data(), bytes.size());
        VkBufferCopy c{0, desplazamiento, bytes.size()};
        vkCmdCopyBuffer(cb, puente->vk, destino->vk, 1, &c);
        d->prep_refs.push_back(puente);
    }
    // The destination is also kept alive until the preparation work is done.
    d->prep_refs.push_back(destino);
}

} // namespace

Bufer Dispositivo::crear_bufer(const DescripcionBufer& desc) const {
    const auto& d = n_->d;
    // Only buffers meant for mapped reads are placed in host-visible, preferably cached memory.
    const bool lectura = desc.uso.tiene(UsoBufer::MapaLectura);
    // Only storage buffers are held to the device's storage-range limit.
    if (desc.tamano > d->limites.tamano_almacen && desc.uso.tiene(UsoBufer::Almacen))
        fallo("«" + desc.etiqueta + "» pasa del límite de almacenamiento");
    auto b = bufer_interno(d, desc.tamano, vk_uso(desc.uso), lectura, lectura);
    b->uso = desc.uso;
    d->nombrar(VK_OBJECT_TYPE_BUFFER, b->vk, desc.etiqueta);
    // New buffers read as zeros.
    if (b->mapa) {
        std::memset(b->mapa, 0, b->tamano);
    } else {
        // Unmapped memory is zeroed on the GPU by the preparation work, which runs before any
        // submitted command can read it.
        VkCommandBuffer cb = d->preparacion();
        nucleo::Dispositivo::barrera(cb, {});
        vkCmdFillBuffer(cb, b->vk, 0, VK_WHOLE_SIZE, 0);
        d->prep_refs.push_back(b);
    }
    return Bufer(std::move(b));
}

Bufer Dispositivo::crear_bufer_con(std::string etiqueta, Bits<UsoBufer> uso,
                                   std::span<const std::uint8_t> bytes) const {
    // The size is rounded to 4 bytes, so 6 bytes ask for an 8-byte buffer.
    const Bufer b = crear_bufer({std::move(etiqueta), (bytes.size() + 3) / 4 * 4, uso});
    nucleo::Bufer& n = *b.nucleo();
    if (n.mapa) {
        std::memcpy(n.mapa, bytes.data(), bytes.size()); // new: nothing on the GPU uses it yet
    } else {
        // Padding with zeros to a multiple of 4 keeps small uploads on the `vkCmdUpdateBuffer`
        // path: 6 bytes become 8, the last two zero.
        std::vector<std::uint8_t> relleno(bytes.begin(), bytes.end());
        relleno.resize((bytes.size() + 3) / 4 * 4, 0);
        escribir_por_preparacion(n_->d, b.nucleo(), 0, relleno);
    }
    return b;
}

Textura Dispositivo::crear_textura(const DescripcionTextura& desc) const {
    const auto& d = n_->d;
    const Extension& e = desc.tamano;
    // Empty extents, no layers or no mips are refused before anything is created.
    if (e.ancho == 0 || e.alto == 0 || e.capas == 0 || desc.mips == 0)
        fallo("«" + desc.etiqueta + "»: textura vacía");
    // Width and height are checked against the 2D limit and layers against the array limit, both
    // as the device was opened with.
    if (std::max(e.ancho, e.alto) > d->limites.textura_2d || e.capas > d->limites.capas_textura)
        fallo("«" + desc.etiqueta + "» pasa del límite de tamaño de las texturas");
    // Only 1 and 4 samples are supported, the same two counts pipelines choose between.
    if (desc.muestras != 1 && desc.muestras != 4) fallo("«" + desc.etiqueta + "»: muestras 1 o 4");

    auto t = std::make_shared<nucleo::Textura>();
    t->d = d;
    t->desc = desc;
    const bool prof = es_profundidad(desc.formato);
    // Depth formats use the depth aspect in every barrier, copy and view.
    t->aspecto = prof ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;

    // Transfer source and destination are always set, because the creation clear, queue writes and
    // copies need them whatever usage was asked for.
    VkImageUsageFlags uso = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    if (desc.uso.tiene(UsoTextura::Muestreo)) uso |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if (desc.uso.tiene(UsoTextura::Almacen)) uso |= VK_IMAGE_USAGE_STORAGE_BIT;
    if (desc.uso.tiene(UsoTextura::Dibujo))
        uso |= prof ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT
                    : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    // Storage wins over sampling, and sampling over drawing. With none of the three, the texture
    // rests in GENERAL, the field's default.
    if (desc.uso.tiene(UsoTextura::Almacen))
        t->reposo = VK_IMAGE_LAYOUT_GENERAL;
    else if (desc.uso.tiene(UsoTextura::Muestreo))
        t->reposo = VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL;
    else if (desc.uso.tiene(UsoTextura::Dibujo))
        t->reposo = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;

    // The texture's own format comes first, then each distinct extra view format; only with extras
    // is the image made mutable with a format list.
    std::vector<VkFormat> formatos{vk_formato(desc.formato)};
    for (Formato f : desc.formatos_vista)
        if (f != desc.formato) formatos.push_back(vk_formato(f));
    VkImageFormatListCreateInfo lista{VK_STRUCTURE_TYPE_IMAGE_FORMAT_LIST_CREATE_INFO};
    lista.viewFormatCount = static_cast<std::uint32_t>(formatos.size());
    lista.pViewFormats = formatos.data();

    VkImageCreateInfo ci{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    if (formatos.size() > 1) {
        ci.flags = VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
        ci.pNext = &lista;
    }
    ci.imageType = VK_IMAGE_TYPE_2D;
    ci.format = formatos[0];
    ci.extent = {e.ancho, e.alto, 1};
    ci.mipLevels = desc.mips;
    ci.arrayLayers = e.capas;
    // Any other sample count was refused above, so this is 1 or 4.
    ci.samples = desc.muestras == 4 ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
    ci.tiling = VK_IMAGE_TILING_OPTIMAL;
    ci.usage = uso;
    ci.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    ci.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    comprobar(vkCreateImage(d->vk, &ci, nullptr, &t->vk), "vkCreateImage");
    VkMemoryRequirements req;
    vkGetImageMemoryRequirements(d->vk, t->vk, &req);
    VkMemoryAllocateInfo ai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    ai.allocationSize = req.size;
    ai.memoryTypeIndex =
        d->tipo_memoria(req.memoryTypeBits, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    comprobar(vkAllocateMemory(d->vk, &ai, nullptr, &t->memoria), "vkAllocateMemory");
    comprobar(vkBindImageMemory(d->vk, t->vk, t->memoria, 0), "vkBindImageMemory");
    d->nombrar(VK_OBJECT_TYPE_IMAGE, t->vk, desc.etiqueta);

    // New textures read as zeros, and rest in their layout from the start.
    VkCommandBuffer cb = d->preparacion();
    // Moving from UNDEFINED discards the new image's contents before it is cleared.
    const VkImageMemoryBarrier2 a_copia =
        t->cambio(t->todo(), VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    nucleo::Dispositivo::barrera(cb, {&a_copia, 1});
    const VkImageSubresourceRange r = t->todo();
    if (prof) {
        // Depth clears to 0.0, colour to all zeros.
        const VkClearDepthStencilValue cero{0.0f, 0};
        vkCmdClearDepthStencilImage(cb, t->vk, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &cero, 1, &r);
    } else {
        const VkClearColorValue cero{};
        vkCmdClearColorImage(cb, t->vk, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &cero, 1, &r);
    }
    // After the clear, the whole image moves to its resting layout, where every later command
    // expects to find it.
    const VkImageMemoryBarrier2 a_reposo =
        t->cambio(t->todo(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, t->reposo);
    nucleo::Dispositivo::barrera(cb, {&a_reposo, 1});
    // Kept alive until the preparation work runs.
    d->prep_refs.push_back(t);
    return Textura(std::move(t));
}

const DescripcionTextura& Textura::descripcion() const {
    return n_->desc;
}

Vista Textura::crear_vista(const DescripcionVista& dv) const {
    const nucleo::Textura& t = *n_;
    auto v = std::make_shared<nucleo::Vista>();
    v->textura = n_;
    // Indefinido means the texture's own format; any other format must be the texture's or one of
    // its declared view formats.
    v->formato = dv.formato == Formato::Indefinido ? t.desc.formato : dv.formato;
    if (v->formato != t.desc.formato &&
        std::find(t.desc.formatos_vista.begin(), t.desc.formatos_vista.end(), v->formato) ==
            t.desc.formatos_vista.end())
        fallo("«" + t.desc.etiqueta + "» no admite vistas en " + std::string(nombre(v->formato)));
    // A count of 0 means all the rest: a 10-mip texture viewed from mip 3 gets 7 mips, and layers
    // work the same way.
    const std::uint32_t mips = dv.mips ? dv.mips : t.desc.mips - dv.primer_mip;
    const std::uint32_t capas = dv.capas ? dv.capas : t.desc.tamano.capas - dv.primera_capa;
    // Ranges that reach past the texture throw instead of making the view.
    if (dv.primer_mip + mips > t.desc.mips || dv.primera_capa + capas > t.desc.tamano.capas)
        fallo("la vista «" + dv.etiqueta + "» se sale de su textura");
    v->rango = {t.aspecto, dv.primer_mip, mips, dv.primera_capa, capas};
    // The size of the view's first mip, halved per level and clamped to 1: a 100-pixel side at mip
    // 7 gives 0, so 1.
    v->ancho = std::max(t.desc.tamano.ancho >> dv.primer_mip, 1u);
    v->alto = std::max(t.desc.tamano.alto >> dv.primer_mip, 1u);
    // Without a given dimension, the choice follows the texture's layer count, not the view's: a
    // one-layer view of a layered texture defaults to a 2D array.
    const Dimension dim =
        dv.dimension.value_or(t.desc.tamano.capas > 1 ? Dimension::D2Array : Dimension::D2);

    VkImageViewUsageCreateInfo uso{VK_STRUCTURE_TYPE_IMAGE_VIEW_USAGE_CREATE_INFO};
    VkImageViewCreateInfo ci{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    if (v->formato != t.desc.formato) {
        // A twin format may not allow everything the texture does (sRGB has no storage).
        VkImageUsageFlags u = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
        if (t.desc.uso.tiene(UsoTextura::Muestreo)) u |= VK_IMAGE_USAGE_SAMPLED_BIT;
        if (t.desc.uso.tiene(UsoTextura::Dibujo))
            u |= es_profundidad(v->formato) ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT
                                            : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        uso.usage = u;
        ci.pNext = &uso;
    }
    ci.image = t.vk;
    ci.viewType = dim == Dimension::D2Array ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
    ci.format = vk_formato(v->formato);
    ci.subresourceRange = v->rango;
    comprobar(vkCreateImageView(t.d->vk, &ci, nullptr, &v->vk), "vkCreateImageView");
    // An unlabelled view takes its texture's label.
    t.d->nombrar(VK_OBJECT_TYPE_IMAGE_VIEW, v->vk,
                 dv.etiqueta.empty() ? t.desc.etiqueta : dv.etiqueta);
    return Vista(std::move(v));
}

Muestreador Dispositivo::crear_muestreador(const DescripcionMuestreador& dm) const {
    const auto& d = n_->d;
    // Repeat and mirror are mapped; every other edge mode clamps to the edge.
    const auto borde = [](Borde b) {
        switch (b) {
        case Borde::Repetir:
            return VK_SAMPLER_ADDRESS_MODE_REPEAT;
        case Borde::Espejo:
            return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
        default:
            return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
        }
    };
    const auto filtro = [](Filtro f) {
        return f == Filtro::Lineal ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    };
    VkSamplerCreateInfo ci{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    ci.magFilter = filtro(dm.ampliar);
    ci.minFilter = filtro(dm.reducir);
    ci.mipmapMode =
        dm.mip == Filtro::Lineal ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    ci.addressModeU = borde(dm.u);
    ci.addressModeV = borde(dm.v);
    ci.addressModeW = borde(dm.w);
    ci.minLod = dm.lod_min;
    ci.maxLod = dm.lod_max;
    const nucleo::Adaptador& a = *d->adaptador;
    // Anisotropy is used only when more than 1 is asked for and the adapter supports it, capped at
    // the adapter's maximum: 8 on a 16× device stays 8.
    if (dm.anisotropia > 1 && a.anisotropia) {
        ci.anisotropyEnable = VK_TRUE;
        ci.maxAnisotropy = std::min(float(dm.anisotropia), a.max_anisotropia);
    }
    // Comparison samplers differ only by this; the descriptor type is a plain sampler either way.
    if (dm.comparar) {
        ci.compareEnable = VK_TRUE;
        ci.compareOp = vk_comparacion(*dm.comparar);
    }
    auto m = std::make_shared<nucleo::Muestreador>();
    m->d = d;
    comprobar(vkCreateSampler(d->vk, &ci, nullptr, &m->vk), "vkCreateSampler");
    d->nombrar(VK_OBJECT_TYPE_SAMPLER, m->vk, dm.etiqueta);
    return Muestreador(std::move(m));
}

FormaGrupo Dispositivo::crear_forma_grupo(const DescripcionFormaGrupo& df) const {
    const auto& d = n_->d;
    std::vector<VkDescriptorSetLayoutBinding> enlaces;
    // Each entry becomes one binding of one descriptor, visible to the entry's stages.
    for (const EntradaForma& e : df.entradas) {
        VkDescriptorSetLayoutBinding b{};
        b.binding = e.enlace;
        b.descriptorType = vk_descriptor(e.recurso);
        b.descriptorCount = 1;
        b.stageFlags = vk_etapas(e.visible);
        enlaces.push_back(b);
    }
    VkDescriptorSetLayoutCreateInfo ci{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    ci.bindingCount = static_cast<std::uint32_t>(enlaces.size());
    ci.pBindings = enlaces.data();
    auto f = std::make_shared<nucleo::FormaGrupo>();
    f->d = d;
    f->entradas = df.entradas;
    comprobar(vkCreateDescriptorSetLayout(d->vk, &ci, nullptr, &f->vk),
              "vkCreateDescriptorSetLayout");
    d->nombrar(VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT, f->vk, df.etiqueta);
    return FormaGrupo(std::move(f));
}

Grupo Dispositivo::crear_grupo(const DescripcionGrupo& dg) const {
    const auto& d = n_->d;
    const auto& forma = dg.forma.nucleo();
    auto g = std::make_shared<nucleo::Grupo>();
    g->d = d;
    g->forma = forma;

    // The pool holds exactly one set, with as many descriptors of each type as the form has
    // entries of that type.
    std::unordered_map<VkDescriptorType, std::uint32_t> cuantos;
    for (const EntradaForma& e : forma->entradas) ++cuantos[vk_descriptor(e.recurso)];
    std::vector<VkDescriptorPoolSize> tamanos;
    for (auto [tipo, n] : cuantos) tamanos.push_back({tipo, n});
    VkDescriptorPoolCreateInfo pi{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    pi.maxSets = 1;
    pi.poolSizeCount = static_cast<std::uint32_t>(tamanos.size());
    pi.pPoolSizes = tamanos.data();
    comprobar(vkCreateDescriptorPool(d->vk, &pi, nullptr, &g->pool), "vkCreateDescriptorPool");
    VkDescriptorSetAllocateInfo ai{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    ai.descriptorPool = g->pool;
    ai.descriptorSetCount = 1;
    ai.pSetLayouts = &forma->vk;
    comprobar(vkAllocateDescriptorSets(d->vk, &ai, &g->vk), "vkAllocateDescriptorSets");
    d->nombrar(VK_OBJECT_TYPE_DESCRIPTOR_SET, g->vk, dg.etiqueta);

    const std::size_t n = dg.entradas.size();
    // Sized once to the entry count so the pointers written into `escrituras` stay valid; growing
    // these vectors would move their elements.
    std::vector<VkDescriptorBufferInfo> buferes(n);
    std::vector<VkDescriptorImageInfo> imagenes(n);
    std::vector<VkWriteDescriptorSet> escrituras;
    for (std::size_t i = 0; i < n; ++i) {
        const EntradaGrupo& e = dg.entradas[i];
        // The descriptor type comes from the form's entry for that binding; a binding the form
        // lacks throws.
        auto entrada = std::find_if(forma->entradas.begin(), forma->entradas.end(),
                                    [&](const EntradaForma& f) { return f.enlace == e.enlace; });
        if (entrada == forma->entradas.end())
            fallo("el grupo «" + dg.etiqueta + "» usa el enlace " + std::to_string(e.enlace) +
                  ", que su forma no tiene");
        VkWriteDescriptorSet w{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        w.dstSet = g->vk;
        w.dstBinding = e.enlace;
        w.descriptorCount = 1;
        w.descriptorType = vk_descriptor(entrada->recurso);
        if (const auto* t = std::get_if<TramoBufer>(&e.recurso)) {
            const auto& b = t->bufer.nucleo();
            // HASTA_EL_FINAL binds from the offset to the end of the buffer: offset 64 of a
            // 1024-byte buffer gives 960 bytes.
            buferes[i] = {b->vk, t->desplazamiento,
                          t->tamano == HASTA_EL_FINAL ? b->tamano - t->desplazamiento : t->tamano};
            w.pBufferInfo = &buferes[i];
            g->refs.push_back(b);
        } else if (const auto* v = std::get_if<Vista>(&e.recurso)) {
            const auto& vn = v->nucleo();
            // Images are bound in the resting layout recorded for their texture at creation.
            imagenes[i] = {VK_NULL_HANDLE, vn->vk, vn->textura->reposo};
            w.pImageInfo = &imagenes[i];
            g->refs.push_back(vn);
        } else {
            const auto& m = std::get<Muestreador>(e.recurso).nucleo();
            // Samplers carry no image and no layout.
            imagenes[i] = {m->vk, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
            w.pImageInfo = &imagenes[i];
            g->refs.push_back(m);
        }
        escrituras.push_back(w);
    }
    // All descriptors are written in one call; the group's references keep the written resources
    // alive.
    vkUpdateDescriptorSets(d->vk, static_cast<std::uint32_t>(escrituras.size()), escrituras.data(),
                           0, nullptr);
    return Grupo(std::move(g));
}

FormaTubo Dispositivo::crear_forma_tubo(const DescripcionFormaTubo& df) const {
    const auto& d = n_->d;
    // Layouts with more groups than the device's limit throw.
    if (df.grupos.size() > d->limites.grupos)
        fallo("«" + df.etiqueta + "» tiene más grupos que el límite");
    auto f = std::make_shared<nucleo::FormaTubo>();
    f->d = d;
    std::vector<VkDescriptorSetLayout> formas;
    for (const FormaGrupo& g : df.grupos) {
        // Each group form is held, so its layout outlives the pipeline layout built from it.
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
    // Given SPIR-V is used as it is; only without it is the GLSL compiled, and a failed compile
    // throws.
    const std::vector<std::uint32_t> compilado =
        dm.spirv.empty() ? compilador().compilar(dm) : std::vector<std::uint32_t>{};
    const std::span<const std::uint32_t> spirv = dm.spirv.empty() ? compilado : dm.spirv;
    VkShaderModuleCreateInfo ci{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    // codeSize is in bytes, four per SPIR-V word.
    ci.codeSize = spirv.size() * 4;
    ci.pCode = spirv.data();
    auto m = std::make_shared<nucleo::Modulo>();
    m->d = d;
    m->etapa = dm.etapa;
    comprobar(vkCreateShaderModule(d->vk, &ci, nullptr, &m->vk), "vkCreateShaderModule");
    // Names the module "etiqueta:entrada", or just the entry when there is no label.
    d->nombrar(VK_OBJECT_TYPE_SHADER_MODULE, m->vk,
               dm.etiqueta.empty() ? dm.entrada : dm.etiqueta + ":" + dm.entrada);
    return Modulo(std::move(m));
}

TuboRender Dispositivo::crear_tubo_render(const DescripcionTuboRender& dt) const {
    const auto& d = n_->d;
    std::vector<VkPipelineShaderStageCreateInfo> etapas;
    // Every stage enters at `main`; the entry point is chosen at compile time by the ENTRADA_
    // macro.
    const auto etapa = [&](const Modulo& m, VkShaderStageFlagBits e) {
        VkPipelineShaderStageCreateInfo s{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
        s.stage = e;
        s.module = m.nucleo()->vk;
        s.pName = "main";
        etapas.push_back(s);
    };
    etapa(dt.vertice, VK_SHADER_STAGE_VERTEX_BIT);
    if (dt.fragmento) etapa(dt.fragmento, VK_SHADER_STAGE_FRAGMENT_BIT);

    std::vector<VkVertexInputBindingDescription> enlaces;
    std::vector<VkVertexInputAttributeDescription> atributos;
    // Binding i is the i-th layout in `buferes`, so vertex buffers must be bound at those slot
    // numbers. `paso` is the stride and `por` chooses per-vertex or per-instance stepping.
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

    // One viewport and one scissor, both dynamic and set by each render pass to its attachments'
    // size.
    VkPipelineViewportStateCreateInfo vista{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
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
    // Depth bias applies only with a depth state that has a nonzero constant or slope factor; the
    // clamp is taken as given.
    if (dt.profundidad && (dt.profundidad->sesgo != 0 || dt.profundidad->sesgo_pendiente != 0)) {
        raster.depthBiasEnable = VK_TRUE;
        raster.depthBiasConstantFactor = float(dt.profundidad->sesgo);
        raster.depthBiasSlopeFactor = dt.profundidad->sesgo_pendiente;
        raster.depthBiasClamp = dt.profundidad->sesgo_tope;
    }

    VkPipelineMultisampleStateCreateInfo muestras{
        VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    muestras.rasterizationSamples =
        dt.muestras == 4 ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
    // The mask lives in a local because the create info keeps a pointer to it until the pipeline
    // is made.
    const VkSampleMask mascara = dt.mascara_muestras;
    muestras.pSampleMask = &mascara;
    muestras.alphaToCoverageEnable = dt.alfa_a_cobertura;

    VkPipelineDepthStencilStateCreateInfo prof{
        VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    // Without a depth state, depth testing and depth writing stay off.
    if (dt.profundidad) {
        prof.depthTestEnable = VK_TRUE;
        prof.depthWriteEnable = dt.profundidad->escribir;
        prof.depthCompareOp = vk_comparacion(dt.profundidad->comparar);
    }

    std::vector<VkPipelineColorBlendAttachmentState> mezclas;
    std::vector<VkFormat> formatos;
    for (const DestinoColor& c : dt.destinos) {
        VkPipelineColorBlendAttachmentState m{};
        // Each colour target gets its write mask, and blending only when it has a mezcla.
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

    // Viewport and scissor are dynamic, so one pipeline serves attachments of any size.
    const VkDynamicState dinamicos[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dinamico{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dinamico.dynamicStateCount = 2;
    dinamico.pDynamicStates = dinamicos;

    // With dynamic rendering the attachment formats are given here instead of through a render
    // pass; they must match the views the pass draws into.
    VkPipelineRenderingCreateInfo render{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    render.colorAttachmentCount = static_cast<std::uint32_t>(formatos.size());
    render.pColorAttachmentFormats = formatos.data();
    // The depth attachment format is set only when there is a depth state.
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
    // The pipeline layout is held so `fijar_tubo` can hand it to the encoder for binding groups.
    t->forma = dt.forma.nucleo();
    comprobar(vkCreateGraphicsPipelines(d->vk, VK_NULL_HANDLE, 1, &ci, nullptr, &t->vk),
              "vkCreateGraphicsPipelines");
    d->nombrar(VK_OBJECT_TYPE_PIPELINE, t->vk, dt.etiqueta);
    return TuboRender(std::move(t));
}

TuboCalculo Dispositivo::crear_tubo_calculo(const DescripcionTuboCalculo& dt) const {
    const auto& d = n_->d;
    VkComputePipelineCreateInfo ci{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
    ci.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    ci.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    // Compute pipelines also enter at `main` and take their layout from the description.
    ci.stage.module = dt.modulo.nucleo()->vk;
    ci.stage.pName = "main";
    ci.layout = dt.forma.nucleo()->vk;
    auto t = std::make_shared<nucleo::TuboCalculo>();
    t->d = d;
    t->forma = dt.forma.nucleo();
    comprobar(vkCreateComputePipelines(d->vk, VK_NULL_HANDLE, 1, &ci, nullptr, &t->vk),
              "vkCreateComputePipelines");
    d->nombrar(VK_OBJECT_TYPE_PIPELINE, t->vk, dt.etiqueta);
    return TuboCalculo(std::move(t));
}

Marcas Dispositivo::crear_marcas(std::string etiqueta, std::uint32_t cuantas) const {
    const auto& d = n_->d;
    // Checks the device's requested features, not the adapter's.
    if (!d->caracteristicas.tiene(Caracteristica::MarcasDeTiempo))
        fallo("el dispositivo no tiene marcas de tiempo");
    VkQueryPoolCreateInfo ci{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
    ci.queryType = VK_QUERY_TYPE_TIMESTAMP;
    // No reset here: the encoder resets each query just before the pass that writes it.
    ci.queryCount = cuantas;
    auto m = std::make_shared<nucleo::Marcas>();
    m->d = d;
    m->cuantas = cuantas;
    comprobar(vkCreateQueryPool(d->vk, &ci, nullptr, &m->vk), "vkCreateQueryPool");
    d->nombrar(VK_OBJECT_TYPE_QUERY_POOL, m->vk, etiqueta);
    return Marcas(std::move(m));
}

Codificador Dispositivo::crear_codificador(std::string etiqueta) const {
    auto c = std::make_shared<nucleo::Codificador>();
    c->d = n_->d;
    // The command buffer comes already begun, so commands can be recorded at once.
    c->cb = c->d->tomar_cb();
    c->etiqueta = std::move(etiqueta);
    c->d->nombrar(VK_OBJECT_TYPE_COMMAND_BUFFER, c->cb, c->etiqueta);
    return Codificador(std::move(c));
}

Sondeo Dispositivo::sondear(bool esperar) const {
    return n_->d->sondear(esperar);
}
bool Dispositivo::tiene(Caracteristica c) const {
    return n_->d->caracteristicas.tiene(c);
}
const Limites& Dispositivo::limites() const {
    return n_->d->limites;
}

// --- buffers
// ---------------------------------------------------------------------------------------

std::uint64_t Bufer::tamano() const {
    return n_->tamano;
}
EstadoMapa Bufer::estado() const {
    return n_->estado;
}

void Bufer::pedir_lectura(std::function<void(bool, const std::string&)> fin) const {
    nucleo::Bufer& b = *n_;
    // Refusals call the completion at once with false and a reason, without touching the state.
    if (!b.uso.tiene(UsoBufer::MapaLectura) || !b.mapa) {
        if (fin) fin(false, "el búfer no se puede mapear para leer");
        return;
    }
    // One mapping per buffer at a time: a second request before `desmapear` is refused.
    if (b.estado != EstadoMapa::Libre) {
        if (fin) fin(false, "el búfer ya tiene un mapa pedido o hecho");
        return;
    }
    nucleo::Dispositivo& d = *b.d;
    if (d.prep) d.enviar({}, {}); // queue writes come before the mapping
    b.estado = EstadoMapa::Pedido;
    // Tied to the last serial submitted so far. The copy into the buffer must be submitted before
    // asking, or the completion may run before the copy is done.
    d.mapas.push_back({d.enviado, n_, std::move(fin)});
}

std::optional<std::span<const std::uint8_t>> Bufer::leido() const {
    // Bytes come back only while Mapeado, that is after the completion has run; a free or
    // requested buffer gives none.
    if (n_->estado != EstadoMapa::Mapeado) return std::nullopt;
    return std::span<const std::uint8_t>(n_->mapa, n_->tamano);
}

void Bufer::desmapear() const {
    // Only a Mapeado buffer goes back to Libre; a pending request is not cancelled by this.
    if (n_->estado == EstadoMapa::Mapeado) n_->estado = EstadoMapa::Libre;
}

// --- queue
// -----------------------------------------------------------------------------------------

void Cola::enviar(std::vector<Comandos> comandos) const {
    nucleo::Dispositivo& d = *n_->d;
    std::vector<VkCommandBuffer> cbs;
    Refs refs;
    for (Comandos& c : comandos) {
        nucleo::Codificador& n = *c.nucleo();
        // Each encoder must have been finished and not yet sent.
        if (!n.terminado || !n.cb)
            fallo("«" + n.etiqueta + "»: comandos sin terminar o ya enviados");
        cbs.push_back(n.cb);
        n.cb = VK_NULL_HANDLE; // the device takes it back when the GPU is done with it
        refs.insert(refs.end(), std::make_move_iterator(n.refs.begin()),
                    std::make_move_iterator(n.refs.end()));
        n.refs.clear();
    }
    // All encoders go into one submission, in the order given, after any pending preparation work.
    d.enviar(std::move(cbs), std::move(refs));
}

void Cola::enviar(Comandos comandos) const {
    std::vector<Comandos> v;
    v.push_back(std::move(comandos));
    enviar(std::move(v));
}

void Cola::escribir_bufer(const Bufer& b, std::uint64_t desplazamiento,
                          std::span<const std::uint8_t> bytes) const {
    // Offset and size must be multiples of 4, and the write must fit in the buffer.
    if (desplazamiento % 4 || bytes.size() % 4) fallo("escribir_bufer: múltiplos de 4 bytes");
    if (desplazamiento + bytes.size() > b.tamano()) fallo("escribir_bufer: fuera del búfer");
    // The write is recorded into the preparation work, so it lands before the commands of the next
    // submission.
    escribir_por_preparacion(n_->d, b.nucleo(), desplazamiento, bytes);
}

void Cola::escribir_textura(const LugarTextura& lugar, std::span<const std::uint8_t> bytes,
                            DisposicionDatos disp, Extension tam) const {
    const auto& d = n_->d;
    const auto& t = lugar.textura.nucleo();
    const std::uint32_t bpt = bytes_por_texel(t->desc.formato);
    // The row pitch must be a whole number of texels and hold at least one row; unlike encoder
    // copies, it needs no 256-byte alignment.
    if (disp.bytes_por_fila % bpt || disp.bytes_por_fila < tam.ancho * bpt)
        fallo("escribir_textura: bytes_por_fila no cuadra con el formato");
    // 0 rows per image means tightly packed rows, the image height.
    const std::uint32_t filas = disp.filas_por_imagen ? disp.filas_por_imagen : tam.alto;
    // Bytes up to the last texel: full images for every layer but the last, full rows for every
    // row but its last, then one row of texels. For 2 layers of 4 × 4 RGBA8 at 16 bytes a row:
    // 16·4·1 + 16·3 + 16 = 128.
    const std::uint64_t necesarios =
        disp.desplazamiento + std::uint64_t{disp.bytes_por_fila} * filas * (tam.capas - 1) +
        std::uint64_t{disp.bytes_por_fila} * (tam.alto - 1) + tam.ancho * bpt;
    if (bytes.size() < necesarios) fallo("escribir_textura: faltan bytes");

    // All of `bytes` is staged, not just the needed span, because the copy reads from the given
    // offset.
    auto puente = bufer_interno(d, bytes.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false);
    std::memcpy(puente->mapa, bytes.data(), bytes.size());
    VkCommandBuffer cb = d->preparacion();
    // Only this mip and the written layers move to transfer destination and back, so other
    // subresources keep their layout.
    const VkImageSubresourceRange r{t->aspecto, lugar.mip, 1, lugar.capa, tam.capas};
    const VkImageMemoryBarrier2 ida = t->cambio(r, t->reposo, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    nucleo::Dispositivo::barrera(cb, {&ida, 1});
    VkBufferImageCopy c{};
    c.bufferOffset = disp.desplazamiento;
    c.bufferRowLength = disp.bytes_por_fila / bpt;
    c.bufferImageHeight = filas;
    c.imageSubresource = {t->aspecto, lugar.mip, lugar.capa, tam.capas};
    c.imageOffset = {std::int32_t(lugar.x), std::int32_t(lugar.y), 0};
    c.imageExtent = {tam.ancho, tam.alto, 1};
    vkCmdCopyBufferToImage(cb, puente->vk, t->vk, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &c);
    const VkImageMemoryBarrier2 vuelta =
        t->cambio(r, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, t->reposo);
    nucleo::Dispositivo::barrera(cb, {&vuelta, 1});
    d->prep_refs.push_back(puente);
    d->prep_refs.push_back(t);
}

float Cola::periodo_marcas() const {
    // The adapter's nanoseconds per tick; `Cronos::leer` multiplies ticks by it.
    return n_->d->adaptador->periodo;
}

// --- encoding
// --------------------------------------------------------------------------------------

PaseRender Codificador::empezar_pase_render(const DescripcionPaseRender& dp) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("empezar_pase_render");
    c.empezar_marcas(dp.marcas);

    std::vector<VkImageMemoryBarrier2> ida;
    std::uint32_t ancho = 0, alto = 0;
    // Attachments that are cleared or resolved into lose their old contents in the move.
    const auto adjuntar = [&](const Vista& v, bool conservar) {
        const auto& vn = v.nucleo();
        const auto& t = vn->textura;
        // Drawing into a texture without Dibujo throws.
        if (!t->desc.uso.tiene(UsoTextura::Dibujo))
            fallo("«" + t->desc.etiqueta + "» no se puede dibujar (falta UsoTextura::Dibujo)");
        // The render area follows the last attachment attached. Resolve targets restore it below,
        // so it ends as the depth attachment's size when there is one, else the last colour
        // target's.
        ancho = vn->ancho;
        alto = vn->alto;
        // One mip, the view's base, and all the view's layers.
        const VkImageSubresourceRange r{vn->rango.aspectMask, vn->rango.baseMipLevel, 1,
                                        vn->rango.baseArrayLayer, vn->rango.layerCount};
        ida.push_back(t->cambio(r, conservar ? t->reposo : VK_IMAGE_LAYOUT_UNDEFINED,
                                VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL));
        // The way back to rest is queued for `terminar_pase`, with the texture kept alive until
        // then.
        c.al_terminar.push_back({t, t->cambio(r, VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL, t->reposo)});
        c.guardar(vn);
    };

    std::vector<VkRenderingAttachmentInfo> colores;
    for (const AdjuntoColor& a : dp.colores) {
        // Only Cargar keeps the old contents through the layout change.
        adjuntar(a.vista, a.carga == Carga::Cargar);
        VkRenderingAttachmentInfo i{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
        i.imageView = a.vista.nucleo()->vk;
        i.imageLayout = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
        i.loadOp =
            a.carga == Carga::Limpiar ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
        i.storeOp = a.guarda == Guarda::Guardar ? VK_ATTACHMENT_STORE_OP_STORE
                                                : VK_ATTACHMENT_STORE_OP_DONT_CARE;
        const Formato f = a.vista.nucleo()->formato;
        // Integer targets take their clear colour as uint32 values, all others as floats.
        if (datos(f).entero) {
            i.clearValue.color.uint32[0] = std::uint32_t(a.limpiar.r);
            i.clearValue.color.uint32[1] = std::uint32_t(a.limpiar.g);
            i.clearValue.color.uint32[2] = std::uint32_t(a.limpiar.b);
            i.clearValue.color.uint32[3] = std::uint32_t(a.limpiar.a);
        } else {
            i.clearValue.color = {
                {float(a.limpiar.r), float(a.limpiar.g), float(a.limpiar.b), float(a.limpiar.a)}};
        }
        if (a.resolver) {
            // The resolve target's size must not become the render area, so the size is saved and
            // restored.
            const std::uint32_t w = ancho, h = alto;
            adjuntar(a.resolver, false);
            ancho = w;
            alto = h;
            i.resolveMode =
                datos(f).entero ? VK_RESOLVE_MODE_SAMPLE_ZERO_BIT : VK_RESOLVE_MODE_AVERAGE_BIT;
            i.resolveImageView = a.resolver.nucleo()->vk;
            i.resolveImageLayout = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
        }
        colores.push_back(i);
    }
    VkRenderingAttachmentInfo prof{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    if (dp.profundidad) {
        const AdjuntoProfundidad& a = *dp.profundidad;
        adjuntar(a.vista, a.carga == Carga::Cargar);
        prof.imageView = a.vista.nucleo()->vk;
        prof.imageLayout = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
        prof.loadOp =
            a.carga == Carga::Limpiar ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
        prof.storeOp = a.guarda == Guarda::Guardar ? VK_ATTACHMENT_STORE_OP_STORE
                                                   : VK_ATTACHMENT_STORE_OP_DONT_CARE;
        // Depth clears to `limpiar`, stencil to 0.
        prof.clearValue.depthStencil = {a.limpiar, 0};
    }

    // One barrier carries every attachment's layout change and also orders the pass after
    // everything recorded before it.
    nucleo::Dispositivo::barrera(c.cb, ida);
    // The start timestamp follows the barrier, so layout changes are not timed.
    c.escribir_marca_inicio(dp.marcas);
    c.etiqueta_pase = dp.etiqueta;
    c.d->empezar_etiqueta(c.cb, dp.etiqueta);

    VkRenderingInfo ri{VK_STRUCTURE_TYPE_RENDERING_INFO};
    // The render area starts at the origin and covers the last attachment seen.
    ri.renderArea = {{0, 0}, {ancho, alto}};
    ri.layerCount = 1;
    ri.colorAttachmentCount = static_cast<std::uint32_t>(colores.size());
    ri.pColorAttachments = colores.data();
    if (dp.profundidad) ri.pDepthAttachment = &prof;
    vkCmdBeginRendering(c.cb, &ri);
    c.pase = nucleo::Codificador::Pase::Render;

    // The pass handle points at the encoder's core without owning it, so the Codificador must
    // outlive the pass.
    PaseRender pase(n_.get());
    // The whole attachment is the default viewport and scissor.
    pase.fijar_vista(0.0f, 0.0f, float(ancho), float(alto));
    pase.fijar_recorte(0, 0, ancho, alto);
    return pase;
}

PaseCalculo Codificador::empezar_pase_calculo(const DescripcionPaseCalculo& dp) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("empezar_pase_calculo");
    c.empezar_marcas(dp.marcas);
    // A compute pass opens with a full barrier, so its dispatches see earlier writes.
    nucleo::Dispositivo::barrera(c.cb, {});
    c.escribir_marca_inicio(dp.marcas);
    c.etiqueta_pase = dp.etiqueta;
    c.d->empezar_etiqueta(c.cb, dp.etiqueta);
    c.pase = nucleo::Codificador::Pase::Calculo;
    // Like a render pass, the handle borrows the encoder's core.
    return PaseCalculo(n_.get());
}

void Codificador::copiar_bufer(const Bufer& origen, std::uint64_t desde, const Bufer& destino,
                               std::uint64_t hasta, std::uint64_t tamano) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("copiar_bufer");
    // Both ranges must fit in their buffers; no 4-byte rule is checked here, unlike queue writes.
    if (desde + tamano > origen.tamano() || hasta + tamano > destino.tamano())
        fallo("copiar_bufer: fuera de los búferes");
    // Orders the copy after everything recorded before it.
    nucleo::Dispositivo::barrera(c.cb, {});
    const VkBufferCopy r{desde, hasta, tamano};
    vkCmdCopyBuffer(c.cb, origen.nucleo()->vk, destino.nucleo()->vk, 1, &r);
    c.guardar(origen.nucleo());
    c.guardar(destino.nucleo());
}

namespace {

// Encoder copies need rows whose size is a multiple of 256 bytes and holds a full row of texels: a
// 16-texel R32Float row (64 bytes) goes in a 256-byte row, as the focus probe does.
VkBufferImageCopy region(const LugarTextura& t, const DisposicionDatos& d, Extension e) {
    const auto& n = t.textura.nucleo();
    const std::uint32_t bpt = bytes_por_texel(n->desc.formato);
    if (d.bytes_por_fila % 256 || d.bytes_por_fila < e.ancho * bpt)
        fallo("las copias entre texturas y búferes van en filas de múltiplos de 256 bytes");
    VkBufferImageCopy c{};
    c.bufferOffset = d.desplazamiento;
    // Vulkan counts the buffer row length in texels: 256 bytes of R32Float make 64.
    c.bufferRowLength = d.bytes_por_fila / bpt;
    // 0 rows per image means the copied height.
    c.bufferImageHeight = d.filas_por_imagen ? d.filas_por_imagen : e.alto;
    c.imageSubresource = {n->aspecto, t.mip, t.capa, e.capas};
    c.imageOffset = {std::int32_t(t.x), std::int32_t(t.y), 0};
    c.imageExtent = {e.ancho, e.alto, 1};
    return c;
}

VkImageSubresourceRange rango_de(const LugarTextura& t, Extension e) {
    // One mip and the copied layers, the subresources whose layout the copy changes.
    return {t.textura.nucleo()->aspecto, t.mip, 1, t.capa, e.capas};
}

} // namespace

void Codificador::copiar_textura_a_bufer(const LugarTextura& o, const LugarBufer& d, Extension e) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("copiar_textura_a_bufer");
    const auto& t = o.textura.nucleo();
    const VkBufferImageCopy r = region(o, d.disposicion, e);
    // Only the copied subresources leave their resting layout, and they come back right after.
    const VkImageMemoryBarrier2 ida =
        t->cambio(rango_de(o, e), t->reposo, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    nucleo::Dispositivo::barrera(c.cb, {&ida, 1});
    vkCmdCopyImageToBuffer(c.cb, t->vk, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, d.bufer.nucleo()->vk,
                           1, &r);
    const VkImageMemoryBarrier2 vuelta =
        t->cambio(rango_de(o, e), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, t->reposo);
    nucleo::Dispositivo::barrera(c.cb, {&vuelta, 1});
    // Both ends stay alive until the submission is done.
    c.guardar(t);
    c.guardar(d.bufer.nucleo());
}

void Codificador::copiar_bufer_a_textura(const LugarBufer& o, const LugarTextura& d, Extension e) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("copiar_bufer_a_textura");
    const auto& t = d.textura.nucleo();
    // The row rules of `region` hold for uploads too.
    const VkBufferImageCopy r = region(d, o.disposicion, e);
    const VkImageMemoryBarrier2 ida =
        t->cambio(rango_de(d, e), t->reposo, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    nucleo::Dispositivo::barrera(c.cb, {&ida, 1});
    vkCmdCopyBufferToImage(c.cb, o.bufer.nucleo()->vk, t->vk, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                           1, &r);
    const VkImageMemoryBarrier2 vuelta =
        t->cambio(rango_de(d, e), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, t->reposo);
    nucleo::Dispositivo::barrera(c.cb, {&vuelta, 1});
    c.guardar(t);
    c.guardar(o.bufer.nucleo());
}

void Codificador::copiar_textura(const LugarTextura& o, const LugarTextura& d, Extension e) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("copiar_textura");
    const auto& to = o.textura.nucleo();
    const auto& td = d.textura.nucleo();
    // Copies within one texture are refused, even between different mips or layers, since each
    // texture gets one pair of layout changes.
    if (to == td) fallo("copiar_textura: origen y destino son la misma textura");
    const VkImageMemoryBarrier2 ida[] = {
        to->cambio(rango_de(o, e), to->reposo, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL),
        td->cambio(rango_de(d, e), td->reposo, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL)};
    // Both textures move in one barrier: the source to transfer source and the destination to
    // transfer destination.
    nucleo::Dispositivo::barrera(c.cb, ida);
    VkImageCopy r{};
    r.srcSubresource = {to->aspecto, o.mip, o.capa, e.capas};
    r.srcOffset = {std::int32_t(o.x), std::int32_t(o.y), 0};
    r.dstSubresource = {td->aspecto, d.mip, d.capa, e.capas};
    r.dstOffset = {std::int32_t(d.x), std::int32_t(d.y), 0};
    r.extent = {e.ancho, e.alto, 1};
    vkCmdCopyImage(c.cb, to->vk, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, td->vk,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &r);
    const VkImageMemoryBarrier2 vuelta[] = {
        to->cambio(rango_de(o, e), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, to->reposo),
        td->cambio(rango_de(d, e), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, td->reposo)};
    nucleo::Dispositivo::barrera(c.cb, vuelta);
    c.guardar(to);
    c.guardar(td);
}

void Codificador::limpiar_bufer(const Bufer& b, std::uint64_t desde, std::uint64_t tamano) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("limpiar_bufer");
    nucleo::Dispositivo::barrera(c.cb, {});
    // HASTA_EL_FINAL clears to the end; Vulkan's fill needs the offset and size in multiples of 4.
    vkCmdFillBuffer(c.cb, b.nucleo()->vk, desde, tamano == HASTA_EL_FINAL ? VK_WHOLE_SIZE : tamano,
                    0);
    c.guardar(b.nucleo());
}

void Codificador::resolver_marcas(const Marcas& m, std::uint32_t primera, std::uint32_t cuantas,
                                  const Bufer& destino, std::uint64_t hasta) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("resolver_marcas");
    // The destination must have been made with Consultas.
    if (!destino.nucleo()->uso.tiene(UsoBufer::Consultas))
        fallo("resolver_marcas: el destino no tiene UsoBufer::Consultas");
    nucleo::Dispositivo::barrera(c.cb, {});
    // 8 bytes a query and 64-bit results. WAIT_BIT makes the copy wait for results not yet
    // available instead of leaving them unwritten.
    vkCmdCopyQueryPoolResults(c.cb, m.nucleo()->vk, primera, cuantas, destino.nucleo()->vk, hasta,
                              8, VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
    c.guardar(m.nucleo());
    c.guardar(destino.nucleo());
}

Comandos Codificador::terminar() {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("terminar");
    // Ending the command buffer here readies the encoder's core for `Cola::enviar`.
    comprobar(vkEndCommandBuffer(c.cb), "vkEndCommandBuffer");
    c.terminado = true;
    Comandos hechos(n_);
    // The encoder hands its core to the returned Comandos, so it cannot be used again.
    n_.reset();
    return hechos;
}

// --- passes
// ----------------------------------------------------------------------------------------

PaseRender::PaseRender(PaseRender&& o) noexcept : c_(o.c_) {
    // The moved-from pass no longer ends the pass in its destructor.
    o.c_ = nullptr;
}
PaseRender::~PaseRender() {
    // A pass still open when its handle goes away is ended then, with its end timestamp and layout
    // changes.
    if (c_) terminar();
}

void PaseRender::fijar_tubo(const TuboRender& t) {
    vkCmdBindPipeline(c_->cb, VK_PIPELINE_BIND_POINT_GRAPHICS, t.nucleo()->vk);
    // Binding the groups is left to the next draw, against this pipeline's layout.
    c_->cambiar_forma(t.nucleo()->forma);
    c_->guardar(t.nucleo());
}

void PaseRender::fijar_grupo(std::uint32_t i, const Grupo& g) {
    if (i >= c_->grupos.size()) fallo("fijar_grupo: índice de grupo demasiado alto");
    c_->grupos[i] = g.nucleo();
    // Only marked here; the bind itself happens at the next draw, once a pipeline layout is known.
    c_->grupos_sucios |= 1u << i;
    c_->guardar(g.nucleo());
}

void PaseRender::fijar_vertices(std::uint32_t ranura, const Bufer& b,
                                std::uint64_t desplazamiento) {
    // Binds one buffer at `ranura`, a binding number of the pipeline's vertex layout.
    const VkDeviceSize d = desplazamiento;
    vkCmdBindVertexBuffers(c_->cb, ranura, 1, &b.nucleo()->vk, &d);
    c_->guardar(b.nucleo());
}

void PaseRender::fijar_indices(const Bufer& b, FormatoIndice f, std::uint64_t desplazamiento) {
    vkCmdBindIndexBuffer(c_->cb, b.nucleo()->vk, desplazamiento,
                         f == FormatoIndice::Uint16 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
    c_->guardar(b.nucleo());
}

void PaseRender::fijar_vista(float x, float y, float ancho, float alto, float min_prof,
                             float max_prof) {
    // A negative height keeps y up in clip space, with the first row at the top.
    const VkViewport v{x, y + alto, ancho, -alto, min_prof, max_prof};
    // A 1920 × 1080 viewport becomes y = 1080 with height −1080.
    vkCmdSetViewport(c_->cb, 0, 1, &v);
}

void PaseRender::fijar_recorte(std::uint32_t x, std::uint32_t y, std::uint32_t ancho,
                               std::uint32_t alto) {
    const VkRect2D r{{std::int32_t(x), std::int32_t(y)}, {ancho, alto}};
    vkCmdSetScissor(c_->cb, 0, 1, &r);
}

void PaseRender::dibujar(std::uint32_t vertices, std::uint32_t instancias,
                         std::uint32_t primer_vertice, std::uint32_t primera_instancia) {
    // Dirty groups are bound just before each draw.
    c_->fijar_grupos(VK_PIPELINE_BIND_POINT_GRAPHICS);
    vkCmdDraw(c_->cb, vertices, instancias, primer_vertice, primera_instancia);
}

void PaseRender::dibujar_indexado(std::uint32_t indices, std::uint32_t instancias,
                                  std::uint32_t primer_indice, std::int32_t base_vertice,
                                  std::uint32_t primera_instancia) {
    c_->fijar_grupos(VK_PIPELINE_BIND_POINT_GRAPHICS);
    vkCmdDrawIndexed(c_->cb, indices, instancias, primer_indice, base_vertice, primera_instancia);
}

void PaseRender::dibujar_indirecto(const Bufer& b, std::uint64_t desplazamiento) {
    c_->fijar_grupos(VK_PIPELINE_BIND_POINT_GRAPHICS);
    // One draw read from the buffer, 16 bytes: vertex count, instance count, first vertex, first
    // instance.
    vkCmdDrawIndirect(c_->cb, b.nucleo()->vk, desplazamiento, 1, 16);
    c_->guardar(b.nucleo());
}

void PaseRender::dibujar_indexado_indirecto(const Bufer& b, std::uint64_t desplazamiento) {
    c_->fijar_grupos(VK_PIPELINE_BIND_POINT_GRAPHICS);
    // One indexed draw read from the buffer, 20 bytes: index count, instance count, first index,
    // vertex offset, first instance.
    vkCmdDrawIndexedIndirect(c_->cb, b.nucleo()->vk, desplazamiento, 1, 20);
    c_->guardar(b.nucleo());
}

void PaseRender::terminar() {
    // Ending twice does nothing, which the destructor relies on.
    if (!c_) return;
    c_->terminar_pase();
    c_ = nullptr;
}

PaseCalculo::PaseCalculo(PaseCalculo&& o) noexcept : c_(o.c_) {
    o.c_ = nullptr;
}
PaseCalculo::~PaseCalculo() {
    if (c_) terminar();
}

void PaseCalculo::fijar_tubo(const TuboCalculo& t) {
    vkCmdBindPipeline(c_->cb, VK_PIPELINE_BIND_POINT_COMPUTE, t.nucleo()->vk);
    c_->cambiar_forma(t.nucleo()->forma);
    c_->guardar(t.nucleo());
}

void PaseCalculo::fijar_grupo(std::uint32_t i, const Grupo& g) {
    if (i >= c_->grupos.size()) fallo("fijar_grupo: índice de grupo demasiado alto");
    c_->grupos[i] = g.nucleo();
    c_->grupos_sucios |= 1u << i;
    c_->guardar(g.nucleo());
}

void PaseCalculo::despachar(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    c_->fijar_grupos(VK_PIPELINE_BIND_POINT_COMPUTE);
    vkCmdDispatch(c_->cb, x, y, z);
    // Dispatches of one pass may depend on each other's writes, as in WebGPU.
    nucleo::Dispositivo::barrera(c_->cb, {});
}

void PaseCalculo::despachar_indirecto(const Bufer& b, std::uint64_t desplazamiento) {
    c_->fijar_grupos(VK_PIPELINE_BIND_POINT_COMPUTE);
    vkCmdDispatchIndirect(c_->cb, b.nucleo()->vk, desplazamiento);
    // The same barrier after indirect dispatches, so the next dispatch sees this one's writes.
    nucleo::Dispositivo::barrera(c_->cb, {});
    c_->guardar(b.nucleo());
}

void PaseCalculo::terminar() {
    if (!c_) return;
    c_->terminar_pase();
    c_ = nullptr;
}

// --- blocking read-backs
// ---------------------------------------------------------------------------

namespace {

// The reason follows a colon only when there is one, so an empty reason leaves the message as it
// is.
std::string con_motivo(const std::string& mensaje, const std::string& motivo) {
    return motivo.empty() ? mensaje : mensaje + ": " + motivo;
}

// Maps `b` for reading, waits for the device and returns the mapped bytes (the buffer stays
// mapped; the caller unmaps it).
std::span<const std::uint8_t> esperar_lectura(const Gpu& gpu, const Bufer& b,
                                              const MensajesLectura& m) {
    // Must be called after the copy into `b` was submitted, because the mapping waits only for
    // submissions made before it.
    bool hecho = false, ok = false;
    std::string motivo;
    b.pedir_lectura([&](bool bien, const std::string& e) {
        hecho = true;
        ok = bien;
        motivo = e;
    });
    const Sondeo s = gpu.dispositivo.sondear(true);
    // Three failures, in this order: the request was refused, the wait failed, or the wait
    // returned without the mapping done. Each throws with the caller's text.
    if (hecho && !ok) throw std::runtime_error(con_motivo(m.pedir, motivo));
    if (!s.error.empty()) throw std::runtime_error(con_motivo(m.esperar, s.error));
    if (!hecho) throw std::runtime_error(con_motivo(m.pedir, "el mapa no ha llegado"));
    const auto bytes = b.leido();
    if (!bytes) throw std::runtime_error(m.mapear);
    // The span stays valid while `b` is mapped, until the caller calls `desmapear`.
    return *bytes;
}

} // namespace

std::vector<std::uint8_t> leer_textura(const Gpu& gpu, const Textura& t, std::uint32_t mip,
                                       std::uint32_t capa, const MensajesLectura& m) {
    // The mip size with a floor of 1, as in views.
    const std::uint32_t ancho = std::max(t.ancho() >> mip, 1u);
    const std::uint32_t alto = std::max(t.alto() >> mip, 1u);
    // The tight row of the mip. The buffer rows are padded by `fila_alineada` because `region`
    // refuses rows that are not multiples of 256 bytes.
    const std::uint32_t fila = ancho * bytes_por_texel(t.formato());
    const std::uint32_t alineada = fila_alineada(fila);
    const Bufer b = gpu.dispositivo.crear_bufer({"leer_" + t.descripcion().etiqueta,
                                                 std::uint64_t{alineada} * alto,
                                                 UsoBufer::MapaLectura | UsoBufer::CopiaDestino});
    Codificador c = gpu.dispositivo.crear_codificador("leer_" + t.descripcion().etiqueta);
    // One mip of one layer, from the origin, into rows of the aligned width.
    c.copiar_textura_a_bufer({t, mip, 0, 0, capa}, {b, {0, alineada, alto}}, {ancho, alto, 1});
    // Submitted before the read is requested, so the mapping waits for this copy.
    gpu.cola.enviar(c.terminar());

    const std::span<const std::uint8_t> bytes = esperar_lectura(gpu, b, m);
    std::vector<std::uint8_t> salida(std::size_t{fila} * alto);
    // Drops the padding: each tight row is copied from the start of its aligned row.
    for (std::uint32_t y = 0; y < alto; ++y)
        std::memcpy(salida.data() + std::size_t{y} * fila, bytes.data() + std::size_t{y} * alineada,
                    fila);
    // The buffer goes back to Libre before it is destroyed along with `b`.
    b.desmapear();
    return salida;
}

std::vector<std::uint8_t> leer_bufer(const Gpu& gpu, const Bufer& origen,
                                     const MensajesLectura& m) {
    // The whole buffer is copied and returned, its rounding to 4 bytes included.
    const std::uint64_t tam = origen.tamano();
    const Bufer b = gpu.dispositivo.crear_bufer(
        {"leer_bufer", tam, UsoBufer::MapaLectura | UsoBufer::CopiaDestino});
    Codificador c = gpu.dispositivo.crear_codificador("leer_bufer");
    c.copiar_bufer(origen, 0, b, 0, tam);
    gpu.cola.enviar(c.terminar());
    const std::span<const std::uint8_t> bytes = esperar_lectura(gpu, b, m);
    std::vector<std::uint8_t> salida(bytes.begin(), bytes.end());
    b.desmapear();
    return salida;
}

} // namespace motor::gpu
