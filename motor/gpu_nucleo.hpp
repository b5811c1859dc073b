// The GPU layer's internals over Vulkan 1.3: the objects behind the public handles of gpu.hpp and
// what the layer's files share. Nothing outside the gpu_*.cpp files includes this header.
//
//   gpu_dispositivo.cpp   instance, adapters, the device and its queue: submissions, the
//                         timeline, retiring finished work, validation messages, the context
//   gpu_recursos.cpp      formats, device memory (`Asignador`), buffers, textures, views,
//                         samplers, timestamp sets, the staging ring (`Anillo`) and queue writes
//   gpu_tubos.cpp         shaderc, modules, bind group layouts and their descriptor pools, bind
//                         groups, pipeline layouts and pipelines
//   gpu_comandos.cpp      command encoders, passes, copies, submission of recorded commands
//   gpu_superficie.cpp    window surfaces, their swap chains, presentation
//   lectura.cpp           blocking read-backs, above the layer (public API only)
//
// Lifetimes. Every public handle shares a `nucleo::` object that owns its Vulkan handle and keeps
// its parents alive. Whatever a command buffer uses (buffers, views, groups, pipelines, staging
// memory) is referenced from it until the GPU has finished it, so dropping the last handle of an
// object in use only defers its destruction; the memory range, descriptor set or staging bytes it
// held go back to their pools only then. The device proper (`nucleo::Dispositivo`) is owned by
// every object made from it; the public Dispositivo and Cola share a `Propietario` whose end waits
// for the GPU and lets go of everything still in flight. One thread uses a device at a time.
//
// Memory. Buffers and textures take ranges of 64 MiB blocks, one set of blocks per memory type
// and per kind of resource (buffers, textures: the two never share a block, so the buffer-image
// granularity never matters). Large resources and those the driver wants alone get memory of
// their own. Host-visible coherent blocks stay mapped for their whole life.
//
// Ordering. Submissions signal one timeline semaphore with increasing serials. Queue writes and
// the zero-fill of new resources are recorded into a preparation command buffer that goes in
// front of the next submission; their bytes wait in the staging ring until that submission has
// finished. Every copy, clear or pass starts with a full memory barrier from everything before
// it, so no caller ever orders work by hand; on a CPU adapter the cost of those barriers is nil.
//
// Layouts. Each texture rests in one layout chosen from its usage (sampled: read-only, storage:
// general, attachment only: attachment) and every command that needs another layout moves it
// there and back within the command. Bind groups can therefore refer to images in their resting
// layout, and command buffers recorded in any order need no fix-ups at submission.
#pragma once

#include "motor/gpu.hpp"

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <vulkan/vulkan.h>

namespace motor::gpu {

// --- errors --------------------------------------------------------------------------------------

// Throws std::runtime_error("gpu: " + texto).
[[noreturn]] void fallo(const std::string& texto);
// fallo() naming the call and its VkResult, unless r is VK_SUCCESS.
void comprobar(VkResult r, const char* que);
// A VkResult in words, for the messages of Resultado failures.
std::string texto_resultado(VkResult r);

// --- formats -------------------------------------------------------------------------------------

struct DatosFormato {
    Formato formato;
    VkFormat vk;
    std::uint32_t bytes;
    std::string_view nombre;
    bool entero;
};
const DatosFormato& datos(Formato f);
inline VkFormat vk_formato(Formato f) {
    return datos(f).vk;
}
inline VkCompareOp vk_comparacion(Comparacion c) {
    return static_cast<VkCompareOp>(c); // the same order as VkCompareOp
}

// Objects kept alive for a piece of work.
using Refs = std::vector<std::shared_ptr<const void>>;

namespace nucleo {

// --- instance and adapter ------------------------------------------------------------------------

struct Instancia {
    VkInstance vk = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT mensajero = VK_NULL_HANDLE;
    PFN_vkSetDebugUtilsObjectNameEXT nombrar = nullptr;
    PFN_vkCmdBeginDebugUtilsLabelEXT empezar_etiqueta = nullptr;
    PFN_vkCmdEndDebugUtilsLabelEXT terminar_etiqueta = nullptr;
    bool superficies = false; // VK_KHR_surface is on: devices may present

    ~Instancia();
};

// The native surface of a window, owned apart so that a swap chain can keep it alive.
struct SuperficieVk {
    std::shared_ptr<Instancia> instancia;
    VkSurfaceKHR vk = VK_NULL_HANDLE;
    ~SuperficieVk() {
        if (vk) vkDestroySurfaceKHR(instancia->vk, vk, nullptr);
    }
};

struct Dispositivo;
struct Textura;

// A swap chain and what presenting from it takes (gpu_superficie.cpp): a fence the acquisition
// is waited on with, and one semaphore per image that the frame's last submission signals and
// the presentation waits for. Its textures keep it alive; it waits for the GPU before it goes.
struct Cadena {
    std::shared_ptr<Dispositivo> d;
    std::shared_ptr<SuperficieVk> superficie;
    VkSwapchainKHR vk = VK_NULL_HANDLE;
    std::vector<VkImage> imagenes;
    std::vector<VkSemaphore> listos;
    VkFence adquirida = VK_NULL_HANDLE;
    DescripcionTextura desc; // of every image

    ~Cadena();
};

struct Superficie {
    std::shared_ptr<SuperficieVk> propia;
    VkSurfaceKHR vk = VK_NULL_HANDLE; // propia->vk
    // Set by configurar.
    std::shared_ptr<Dispositivo> d;
    std::shared_ptr<Cadena> cadena; // none while the surface has no area
    ConfiguracionSuperficie configuracion;
    // The texture handed out by textura_actual, until presented.
    std::shared_ptr<Textura> actual;
    std::uint32_t indice = 0;
};

struct Adaptador {
    std::shared_ptr<Instancia> instancia;
    VkPhysicalDevice vk = VK_NULL_HANDLE;
    std::uint32_t familia = 0;
    InfoAdaptador info;
    Limites limites;
    Bits<Caracteristica> caracteristicas;
    float periodo = 1.0f;
    float max_anisotropia = 1.0f;
    bool maintenance4 = false;
    bool anisotropia = false;
    bool mezcla_independiente = false;
    bool primera_instancia_indirecta = false;
    bool cadena = false;         // can present (VK_KHR_swapchain)
    bool cadena_mutable = false; // VK_KHR_swapchain_mutable_format, enabled with the swap chain
};

// --- device memory (gpu_recursos.cpp) ------------------------------------------------------------

struct Bloque;

// A range of device memory bound to one buffer or texture.
struct Asignacion {
    VkDeviceMemory memoria = VK_NULL_HANDLE;
    std::uint64_t desplazamiento = 0;
    std::uint64_t tamano = 0;
    std::uint8_t* mapa = nullptr; // the range's first byte, when the memory is mapped
    Bloque* bloque = nullptr;     // none: memory of its own
};

// One vkAllocateMemory, carved into ranges. `libres` maps the offset of each free range to its
// size; neighbouring free ranges are always merged.
struct Bloque {
    VkDeviceMemory memoria = VK_NULL_HANDLE;
    std::uint64_t tamano = 0;
    std::uint8_t* mapa = nullptr;
    std::map<std::uint64_t, std::uint64_t> libres;
    std::uint64_t usado = 0;
    std::uint32_t reserva = 0; // the index of its memory type and resource kind
};

// Sub-allocates device memory: first fit in the blocks of the resource's memory type and kind, a
// new block when none has room, memory of its own for large resources. Freed ranges return to
// their block at once (the caller frees only when the GPU is done); of the blocks left empty, one
// per type and kind is kept for the next resource.
class Asignador {
public:
    static constexpr std::uint64_t BLOQUE = 64ull << 20;
    // Larger resources get memory of their own.
    static constexpr std::uint64_t PROPIA = BLOQUE / 4;

    void iniciar(VkDevice vk, const VkPhysicalDeviceMemoryProperties& propiedades);
    // Memory for a resource of these requirements in memory type `tipo`; `imagen` for optimal
    // tiling images, `propia` when the driver prefers a dedicated allocation (then `dedicada`
    // names the buffer or image).
    Asignacion tomar(const VkMemoryRequirements& req, std::uint32_t tipo, bool imagen, bool propia,
                     const VkMemoryDedicatedAllocateInfo* dedicada);
    void soltar(const Asignacion& a);
    // Frees every block; the device is idle and every resource gone.
    void cerrar();

    std::uint64_t asignaciones = 0; // vkAllocateMemory calls so far
    std::uint64_t vivas = 0;        // device memory objects alive
    std::uint64_t bytes = 0;        // their bytes

private:
    // One vkAllocateMemory; host-visible coherent memory is mapped into *mapa when it is given.
    VkDeviceMemory asignar(std::uint64_t tamano, std::uint32_t tipo,
                           const VkMemoryDedicatedAllocateInfo* dedicada, std::uint8_t** mapa);
    void liberar(VkDeviceMemory m, std::uint64_t tamano);
    bool mapa_posible(std::uint32_t tipo) const;

    VkDevice vk_ = VK_NULL_HANDLE;
    VkPhysicalDeviceMemoryProperties propiedades_{};
    std::array<std::vector<std::unique_ptr<Bloque>>, 2 * VK_MAX_MEMORY_TYPES> reservas_;
};

struct Bufer;

// --- the staging ring (gpu_recursos.cpp) ---------------------------------------------------------

// Where the bytes of one queue write wait for their copy.
struct Puente {
    VkBuffer vk = VK_NULL_HANDLE;
    std::uint64_t desplazamiento = 0;
    std::uint8_t* mapa = nullptr;
};

// A host-visible buffer used as a ring: each write takes the bytes after the last one and gives
// them back once the submission that copies them has finished. Ranges are taken and given back
// in submission order, so the used part is always one run from `cola` to `cabeza` (wrapping).
struct Anillo {
    static constexpr std::uint64_t INICIAL = 4ull << 20;
    static constexpr std::uint64_t MAXIMO = 64ull << 20;
    // Writes larger than this get a staging buffer of their own.
    static constexpr std::uint64_t MAYOR_ESCRITURA = MAXIMO / 4;
    static constexpr std::uint64_t ALINEACION = 16; // every texel size divides it

    std::shared_ptr<Bufer> bufer;
    std::uint64_t tamano = 0; // the buffer's bytes
    std::uint64_t cabeza = 0, cola = 0;
    struct Uso {
        std::uint64_t serie; // the submission that copies the bytes
        std::uint64_t fin;   // `cabeza` after them
    };
    std::deque<Uso> usos;

    std::uint64_t capacidad() const { return tamano; }
    // The offset of `tamano` free bytes for submission `serie`, if they fit.
    std::optional<std::uint64_t> tomar(std::uint64_t tamano, std::uint64_t serie);
    // Gives back the ranges of the submissions up to `hecho`.
    void retirar(std::uint64_t hecho);
};

// --- the device (gpu_dispositivo.cpp) ------------------------------------------------------------

struct Dispositivo : std::enable_shared_from_this<Dispositivo> {
    std::shared_ptr<Adaptador> adaptador;
    VkDevice vk = VK_NULL_HANDLE;
    VkQueue cola = VK_NULL_HANDLE;
    VkSemaphore linea = VK_NULL_HANDLE; // timeline: the serial of the last finished submission
    std::uint64_t enviado = 0;          // serial of the last submission
    VkCommandPool pool = VK_NULL_HANDLE;
    std::vector<VkCommandBuffer> libres;
    // Every pipeline is made through it; its file (empty: none) and the driver's bytes read from
    // that file, so that an unchanged cache is not written again.
    VkPipelineCache cache_tubos = VK_NULL_HANDLE;
    std::filesystem::path ruta_cache;
    std::vector<std::uint8_t> cache_leida;
    Limites limites;
    Bits<Caracteristica> caracteristicas;
    VkPhysicalDeviceMemoryProperties memoria{};
    Asignador asignador;
    Anillo anillo;
    std::uint64_t puentes_sueltos = 0;
    std::uint64_t reservas_grupos = 0;
    std::uint64_t conjuntos = 0;

    struct EnVuelo {
        std::uint64_t serie;
        std::vector<VkCommandBuffer> cbs;
        Refs refs;
    };
    std::deque<EnVuelo> en_vuelo;

    // Queue writes and zero-fills waiting for the next submission.
    VkCommandBuffer prep = VK_NULL_HANDLE;
    Refs prep_refs;

    struct MapaPendiente {
        std::uint64_t serie;
        std::shared_ptr<Bufer> bufer;
        std::function<void(bool, const std::string&)> fin;
    };
    std::vector<MapaPendiente> mapas;

    ~Dispositivo();

    // Makes `cache_tubos`, from the file at `ruta` where it holds data for this adapter and
    // driver; writes it back there, through a temporary file, when it holds anything new.
    void abrir_cache_tubos(const std::filesystem::path& ruta);
    void guardar_cache_tubos() const;

    template <typename H>
    void nombrar(VkObjectType tipo, H objeto, const std::string& etiqueta) const {
        if (etiqueta.empty() || !adaptador->instancia->nombrar) return;
        VkDebugUtilsObjectNameInfoEXT n{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT};
        n.objectType = tipo;
        n.objectHandle = reinterpret_cast<std::uint64_t>(objeto);
        n.pObjectName = etiqueta.c_str();
        adaptador->instancia->nombrar(vk, &n);
    }
    void empezar_etiqueta(VkCommandBuffer cb, const std::string& etiqueta) const;
    void terminar_etiqueta(VkCommandBuffer cb, const std::string& etiqueta) const;

    std::uint32_t tipo_memoria(std::uint32_t bits, VkMemoryPropertyFlags requeridas,
                               VkMemoryPropertyFlags preferidas) const;

    VkCommandBuffer tomar_cb();
    void devolver_cb(VkCommandBuffer cb);
    // The preparation command buffer, begun if needed.
    VkCommandBuffer preparacion();
    // `tamano` bytes of staging memory for a write recorded into the preparation command buffer
    // (gpu_recursos.cpp).
    Puente puente(std::uint64_t tamano);

    // Sends the command buffers (after any preparation work) as one submission; it also signals
    // the binary semaphore `listo` when one is given (a presentation waits for it).
    void enviar(std::vector<VkCommandBuffer> cbs, Refs refs, VkSemaphore listo = VK_NULL_HANDLE);
    // Lets go of finished work; with `avisar`, runs the completions of finished mappings.
    void retirar(bool avisar);
    Sondeo sondear(bool esperar);
    // Waits for everything and drops what was kept for work in flight.
    void cerrar();

    // A full barrier (everything written before, against everything after) with the given image
    // layout changes.
    static void barrera(VkCommandBuffer cb, std::span<const VkImageMemoryBarrier2> imagenes);
};

struct Propietario {
    std::shared_ptr<Dispositivo> d;
    ~Propietario() {
        if (d) d->cerrar();
    }
};

// --- resources (gpu_recursos.cpp) ----------------------------------------------------------------

struct Bufer {
    std::shared_ptr<Dispositivo> d;
    VkBuffer vk = VK_NULL_HANDLE;
    Asignacion memoria;
    std::uint64_t tamano = 0;
    Bits<UsoBufer> uso;
    std::uint8_t* mapa = nullptr; // host-visible memory stays mapped
    EstadoMapa estado = EstadoMapa::Libre;

    ~Bufer();
};

struct Textura {
    std::shared_ptr<Dispositivo> d;
    VkImage vk = VK_NULL_HANDLE;
    Asignacion memoria;
    DescripcionTextura desc;
    VkImageLayout reposo = VK_IMAGE_LAYOUT_GENERAL;
    VkImageAspectFlags aspecto = VK_IMAGE_ASPECT_COLOR_BIT;
    std::shared_ptr<Cadena> cadena; // a swap chain's image: it owns the image and its memory

    ~Textura();

    VkImageSubresourceRange todo() const { return {aspecto, 0, desc.mips, 0, desc.tamano.capas}; }
    VkImageMemoryBarrier2 cambio(VkImageSubresourceRange rango, VkImageLayout de,
                                 VkImageLayout a) const;
};

struct Vista {
    std::shared_ptr<Textura> textura;
    VkImageView vk = VK_NULL_HANDLE;
    Formato formato = Formato::Indefinido;
    VkImageSubresourceRange rango{};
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

struct Marcas {
    std::shared_ptr<Dispositivo> d;
    VkQueryPool vk = VK_NULL_HANDLE;
    std::uint32_t cuantas = 0;
    ~Marcas() {
        if (vk) vkDestroyQueryPool(d->vk, vk, nullptr);
    }
};

// --- bind groups and pipelines (gpu_tubos.cpp) ---------------------------------------------------

// A bind group layout and the descriptor sets of its groups: pools of growing size, each made for
// this layout alone, and the sets of dead groups, reused as they are.
struct FormaGrupo {
    std::shared_ptr<Dispositivo> d;
    VkDescriptorSetLayout vk = VK_NULL_HANDLE;
    std::vector<EntradaForma> entradas;
    std::vector<VkDescriptorPoolSize> por_conjunto; // the descriptors of one set
    std::vector<VkDescriptorPool> reservas;
    std::uint32_t quedan = 0; // sets still free in the last pool
    std::vector<VkDescriptorSet> libres;

    static constexpr std::uint32_t PRIMERA_RESERVA = 16;
    static constexpr std::uint32_t MAYOR_RESERVA = 1024;

    VkDescriptorSet tomar_conjunto();
    ~FormaGrupo();
};

struct Grupo {
    std::shared_ptr<FormaGrupo> forma;
    VkDescriptorSet vk = VK_NULL_HANDLE;
    Refs refs;
    ~Grupo() {
        if (vk) forma->libres.push_back(vk); // the GPU is done with it
    }
};

struct FormaTubo {
    std::shared_ptr<Dispositivo> d;
    VkPipelineLayout vk = VK_NULL_HANDLE;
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

} // namespace nucleo

// A buffer of the layer's own (staging, read-back), host-visible when `visible`, and preferring
// cached memory when `lectura` (gpu_recursos.cpp).
std::shared_ptr<nucleo::Bufer> bufer_interno(const std::shared_ptr<nucleo::Dispositivo>& d,
                                             std::uint64_t tamano, VkBufferUsageFlags uso,
                                             bool visible, bool lectura);

} // namespace motor::gpu
