// Instance, adapters, the device and its queue: submissions on one timeline, retiring finished
// work, validation messages, and the process's GPU context.
#include "motor/cache_tubos.hpp"
#include "motor/gpu_nucleo.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace motor::gpu {

// Every failure raised through here carries the "gpu: " prefix, so messages from this layer can be
// told apart from other runtime_error text.
[[noreturn]] void fallo(const std::string& texto) {
    throw std::runtime_error("gpu: " + texto);
}

// Device loss gets its own exception type instead of the generic runtime_error, so callers can
// catch it separately from other failures. Any other non-success code, including positive status
// codes, becomes a runtime_error that names the call in que and the numeric result.
void comprobar(VkResult r, const char* que) {
    if (r == VK_ERROR_DEVICE_LOST) throw DispositivoPerdido();
    if (r != VK_SUCCESS) fallo(std::string(que) + " (VkResult " + std::to_string(r) + ")");
}

// Turns the result codes most likely at startup into readable Spanish text for Fallo messages. Any
// other code falls back to its number, e.g. "VkResult -13".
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

namespace {

// --- validation messages -------------------------------------------------------------------------

std::atomic<std::uint64_t>& contador_avisos() {
    // A function-local static, so one counter is shared by every instance and messenger in the
    // process and is zero-initialised before the first callback can run.
    static std::atomic<std::uint64_t> n{0};
    return n;
}

// The messenger reports warnings and errors of every message type. General (loader) messages below
// error severity are dropped here. Only validation and performance messages are counted, at either
// severity; a general message at error severity is printed but not counted.
VKAPI_ATTR VkBool32 VKAPI_CALL al_avisar(VkDebugUtilsMessageSeverityFlagBitsEXT gravedad,
                                         VkDebugUtilsMessageTypeFlagsEXT tipo,
                                         const VkDebugUtilsMessengerCallbackDataEXT* datos, void*) {
    const bool validacion = tipo & (VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                    VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT);
    // The loader's own notes (which layers the environment turned on) are warnings too.
    if (!validacion && gravedad < VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) return VK_FALSE;
    // Atomic because the callback may be invoked from any thread that makes Vulkan calls.
    if (validacion) contador_avisos().fetch_add(1);
    // datos or its text can be absent, so "?" is printed in that case rather than dereferencing
    // null.
    std::fprintf(stderr, "gpu: %s\n", datos && datos->pMessage ? datos->pMessage : "?");
    // Returning VK_FALSE lets the Vulkan call that triggered the message go on; returning VK_TRUE
    // would ask the layers to abort it.
    return VK_FALSE;
}

// The same create-info is used twice in Instancia::nueva: chained into the instance create-info so
// messages from instance creation and destruction are caught, and passed again to create the
// long-lived messenger.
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

} // namespace

// Total validation and performance messages seen by al_avisar since the process started, across
// all instances.
std::uint64_t avisos_de_validacion() {
    return contador_avisos().load();
}

// --- the device ----------------------------------------------------------------------------------

namespace nucleo {

// The messenger is an extension object, so its destroy function must be looked up through the
// instance, and it has to go before the instance it belongs to.
Instancia::~Instancia() {
    if (mensajero) {
        auto destruir = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(vk, "vkDestroyDebugUtilsMessengerEXT"));
        if (destruir) destruir(vk, mensajero, nullptr);
    }
    if (vk) vkDestroyInstance(vk, nullptr);
}

// Waits for the queue to drain first, because the pipeline cache data, the allocator's memory, the
// command pool and the semaphore may still be in use by submitted work. The device itself is
// destroyed last, after every object created from it.
Dispositivo::~Dispositivo() {
    if (!vk) return;
    vkDeviceWaitIdle(vk);
    if (cache_tubos) {
        guardar_cache_tubos();
        vkDestroyPipelineCache(vk, cache_tubos, nullptr);
    }
    asignador.cerrar();
    if (pool) vkDestroyCommandPool(vk, pool, nullptr);
    if (linea) vkDestroySemaphore(vk, linea, nullptr);
    vkDestroyDevice(vk, nullptr);
}

namespace {

// Builds the stamp that cache::envolver stores with the pipeline-cache bytes and that
// cache::desenvolver is given when the file is read back. It combines vendor, device, driver
// version and the driver's cache UUID.
cache::Huella huella_de(VkPhysicalDevice fisico) {
    VkPhysicalDeviceProperties p{};
    vkGetPhysicalDeviceProperties(fisico, &p);
    cache::Huella h;
    h.proveedor = p.vendorID;
    h.dispositivo = p.deviceID;
    h.version = p.driverVersion;
    std::memcpy(h.uuid.data(), p.pipelineCacheUUID, VK_UUID_SIZE);
    return h;
}

} // namespace

// Remembers the path even when it is empty, so guardar_cache_tubos can tell later that there is
// nowhere to save. An empty path skips the file read and hands desenvolver an empty vector.
void Dispositivo::abrir_cache_tubos(const std::filesystem::path& ruta) {
    ruta_cache = ruta;
    const std::vector<std::uint8_t> archivo =
        ruta.empty() ? std::vector<std::uint8_t>{} : cache::leer(ruta);
    const std::span<const std::uint8_t> datos =
        cache::desenvolver(archivo, huella_de(adaptador->vk));
    VkPipelineCacheCreateInfo ci{VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO};
    ci.initialDataSize = datos.size();
    ci.pInitialData = datos.data();
    // On success the bytes that were loaded are kept in cache_leida, so saving at shutdown can
    // skip a write when nothing changed.
    if (vkCreatePipelineCache(vk, &ci, nullptr, &cache_tubos) == VK_SUCCESS) {
        cache_leida.assign(datos.begin(), datos.end());
        return;
    }
    // Data the driver refuses after all: start empty.
    ci.initialDataSize = 0;
    ci.pInitialData = nullptr;
    // If even an empty cache cannot be created, the handle is left null. Both guardar_cache_tubos
    // and the destructor treat a null handle as "no cache".
    if (vkCreatePipelineCache(vk, &ci, nullptr, &cache_tubos) != VK_SUCCESS)
        cache_tubos = VK_NULL_HANDLE;
}

void Dispositivo::guardar_cache_tubos() const {
    // Nothing to do without a path or a cache; a zero-length result from the size query also ends
    // early.
    if (ruta_cache.empty() || !cache_tubos) return;
    std::size_t largo = 0;
    // Standard two-call pattern: the first call reports the size, the second fills the buffer.
    if (vkGetPipelineCacheData(vk, cache_tubos, &largo, nullptr) != VK_SUCCESS || largo == 0)
        return;
    std::vector<std::uint8_t> datos(largo);
    if (vkGetPipelineCacheData(vk, cache_tubos, &largo, datos.data()) != VK_SUCCESS) return;
    // The second call may report fewer bytes than the first, so the vector is trimmed to what was
    // written.
    datos.resize(largo);
    // Data identical to what was loaded at startup is not rewritten. The result of escribir is
    // discarded, so a failed save is not an error at shutdown.
    if (datos == cache_leida) return;
    (void)cache::escribir(ruta_cache, cache::envolver(datos, huella_de(adaptador->vk)));
}

void Dispositivo::empezar_etiqueta(VkCommandBuffer cb, const std::string& etiqueta) const {
    // The label functions are null when the debug-utils extension was not offered. An empty label
    // is skipped here and in terminar_etiqueta alike, so calls made with the same string stay
    // balanced.
    if (etiqueta.empty() || !adaptador->instancia->empezar_etiqueta) return;
    VkDebugUtilsLabelEXT l{VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT};
    l.pLabelName = etiqueta.c_str();
    adaptador->instancia->empezar_etiqueta(cb, &l);
}

void Dispositivo::terminar_etiqueta(VkCommandBuffer cb, const std::string& etiqueta) const {
    if (etiqueta.empty() || !adaptador->instancia->terminar_etiqueta) return;
    adaptador->instancia->terminar_etiqueta(cb);
}

// Picks a memory type allowed by the bits mask that has all required flags, preferring one that
// also has all preferred flags. Example: bits 0b0110, type 1 has only the required flags and type
// 2 has both sets, so the loop remembers 1 and then returns 2. If no type has the preferred flags,
// the first one with the required flags is used. If none qualifies, it throws.
std::uint32_t Dispositivo::tipo_memoria(std::uint32_t bits, VkMemoryPropertyFlags requeridas,
                                        VkMemoryPropertyFlags preferidas) const {
    int elegido = -1;
    for (std::uint32_t i = 0; i < memoria.memoryTypeCount; ++i) {
        if (!(bits & (1u << i))) continue;
        const VkMemoryPropertyFlags f = memoria.memoryTypes[i].propertyFlags;
        if ((f & requeridas) != requeridas) continue;
        if ((f & preferidas) == preferidas) return i;
        if (elegido < 0) elegido = static_cast<int>(i);
    }
    if (elegido < 0) fallo("no hay memoria del tipo pedido");
    return static_cast<std::uint32_t>(elegido);
}

// Command buffers are recycled through libres before new ones are allocated from the pool. Each
// buffer comes back already in the recording state.
VkCommandBuffer Dispositivo::tomar_cb() {
    VkCommandBuffer cb;
    if (!libres.empty()) {
        cb = libres.back();
        libres.pop_back();
    } else {
        VkCommandBufferAllocateInfo a{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        a.commandPool = pool;
        a.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        a.commandBufferCount = 1;
        // Failure here throws through comprobar instead of returning an error value.
        comprobar(vkAllocateCommandBuffers(vk, &a, &cb), "vkAllocateCommandBuffers");
    }
    VkCommandBufferBeginInfo b{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    // Each buffer is submitted once and then reset in devolver_cb before it is reused.
    b.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    comprobar(vkBeginCommandBuffer(cb, &b), "vkBeginCommandBuffer");
    return cb;
}

void Dispositivo::devolver_cb(VkCommandBuffer cb) {
    // A single buffer may be reset on its own because the pool is created with
    // VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT in pedir_dispositivo.
    vkResetCommandBuffer(cb, 0);
    libres.push_back(cb);
}

// Opens one shared buffer for setup work on first use. It stays open until the next enviar places
// it ahead of the caller's buffers, or until cerrar discards it.
VkCommandBuffer Dispositivo::preparacion() {
    if (!prep) prep = tomar_cb();
    return prep;
}

// The pending preparation buffer is closed and put first, so setup commands run before the
// caller's work in the same submit. Its references join this submission's refs, so they stay alive
// until the submission retires.
void Dispositivo::enviar(std::vector<VkCommandBuffer> cbs, Refs refs, VkSemaphore listo) {
    if (prep) {
        comprobar(vkEndCommandBuffer(prep), "vkEndCommandBuffer");
        cbs.insert(cbs.begin(), prep);
        prep = VK_NULL_HANDLE;
        refs.insert(refs.end(), prep_refs.begin(), prep_refs.end());
        prep_refs.clear();
    }
    // With no buffers and nothing prepared, nothing is submitted and the timeline does not
    // advance.
    if (cbs.empty()) return;
    std::vector<VkCommandBufferSubmitInfo> infos;
    for (VkCommandBuffer cb : cbs) {
        VkCommandBufferSubmitInfo i{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
        i.commandBuffer = cb;
        infos.push_back(i);
    }
    VkSemaphoreSubmitInfo senales[2] = {{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO},
                                        {VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO}};
    senales[0].semaphore = linea;
    // Each submit signals the timeline one step past the last. Example: with enviado at 4 this
    // submit signals 5, enviado becomes 5, and the en_vuelo entry records serie 5.
    senales[0].value = enviado + 1;
    senales[0].stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    senales[1].semaphore = listo;
    senales[1].stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    VkSubmitInfo2 s{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
    s.commandBufferInfoCount = static_cast<std::uint32_t>(infos.size());
    s.pCommandBufferInfos = infos.data();
    // The optional binary semaphore listo sits in the second slot, so when it is null only the
    // timeline signal is passed.
    s.signalSemaphoreInfoCount = listo ? 2 : 1;
    s.pSignalSemaphoreInfos = senales;
    comprobar(vkQueueSubmit2(cola, 1, &s, VK_NULL_HANDLE), "vkQueueSubmit2");
    ++enviado;
    en_vuelo.push_back({enviado, std::move(cbs), std::move(refs)});
    // Every submit also reclaims whatever has already finished, without running map callbacks.
    retirar(false);
}

// Reads how far the timeline has got and frees everything at or below that value. en_vuelo is kept
// in submission order, so the loop can stop at the first entry that is still pending. Example:
// hecho 5 retires series 3, 4 and 5 and leaves 6 in place.
void Dispositivo::retirar(bool avisar) {
    std::uint64_t hecho = 0;
    if (vkGetSemaphoreCounterValue(vk, linea, &hecho) != VK_SUCCESS) return;
    while (!en_vuelo.empty() && en_vuelo.front().serie <= hecho) {
        for (VkCommandBuffer cb : en_vuelo.front().cbs) devolver_cb(cb);
        en_vuelo.pop_front();
    }
    // The ring allocator is told the completed value as well, so it can reuse space that finished
    // submissions were using.
    anillo.retirar(hecho);
    if (!avisar) return;
    // Finished maps are first moved out of mapas and only then reported. This way a callback that
    // queues a new map does not disturb the loop over mapas.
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
        // The buffer is marked mapped before its callback runs, so the callback sees the final
        // state.
        m.bufer->estado = EstadoMapa::Mapeado;
        if (m.fin) m.fin(true, {});
    }
}

// With esperar, pending preparation work is submitted first; otherwise it would never be waited
// on. The wait then blocks until the timeline reaches the last submitted value.
Sondeo Dispositivo::sondear(bool esperar) {
    Sondeo s;
    if (esperar) {
        if (prep) enviar({}, {});
        VkSemaphoreWaitInfo w{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
        w.semaphoreCount = 1;
        w.pSemaphores = &linea;
        w.pValues = &enviado;
        const VkResult r = vkWaitSemaphores(vk, &w, UINT64_MAX);
        // A failed wait, such as a lost device, is reported as text in the Sondeo instead of being
        // thrown.
        if (r != VK_SUCCESS) s.error = texto_resultado(r);
    }
    retirar(true);
    // terminado is true only when nothing is left in flight and the wait did not fail.
    s.terminado = en_vuelo.empty() && s.error.empty();
    return s;
}

// Unsubmitted preparation work is ended and discarded, not submitted. After the wait for idle,
// every in-flight buffer can be returned to libres, and pending maps are dropped without their
// callbacks running.
void Dispositivo::cerrar() {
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
    mapas.clear();
    // The ring's buffer refers to the device: letting it go here breaks the cycle.
    anillo = {};
}

// A deliberately broad barrier: every earlier write at any stage becomes visible to every later
// read or write. The caller's image barriers, for example layout transitions, ride along in the
// same call.
void Dispositivo::barrera(VkCommandBuffer cb, std::span<const VkImageMemoryBarrier2> imagenes) {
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

} // namespace nucleo

// --- instance and adapter ------------------------------------------------------------------------

Resultado<Instancia> Instancia::nueva(const DescripcionInstancia& d) {
    // The extensions the loader offers are listed first, so debug utils is enabled only when
    // present; an unavailable extension would make vkCreateInstance fail.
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
    // These pointers refer to the strings in d, which outlives the vkCreateInstance call.
    for (const std::string& e : d.extensiones) extensiones.push_back(e.c_str());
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
    // mi stays on the stack until creation returns, so it is valid while chained through pNext.
    if (depuracion) ci.pNext = &mi;

    auto inst = std::make_shared<nucleo::Instancia>();
    // Whether windows are possible is taken from the caller's extension list. examinar later uses
    // this flag to decide whether an adapter may enable swapchains.
    inst->superficies = std::find(d.extensiones.begin(), d.extensiones.end(),
                                  VK_KHR_SURFACE_EXTENSION_NAME) != d.extensiones.end();
    const VkResult r = vkCreateInstance(&ci, nullptr, &inst->vk);
    if (r != VK_SUCCESS)
        return Fallo{"no se ha podido crear la instancia Vulkan: " + texto_resultado(r)};
    if (depuracion) {
        auto crear = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(inst->vk, "vkCreateDebugUtilsMessengerEXT"));
        // Messenger and label functions are looked up only with debug utils enabled. Otherwise
        // they stay unset, and the label helpers and the destructor skip them.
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
    // Ranks adapter kinds for a power preference. With Alta a discrete GPU scores 0 and an
    // integrated one 1; with any other preference those two swap. Virtual, other and CPU adapters
    // follow in that order. An enum value outside the switch scores 5.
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

// Any physical-device type not listed, including "other", maps to Otra.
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
    // The driver-properties struct is chained in only to build the controller text further down.
    VkPhysicalDeviceProperties2 props{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    VkPhysicalDeviceDriverProperties driver{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES};
    props.pNext = &driver;
    vkGetPhysicalDeviceProperties2(fisico, &props);
    const VkPhysicalDeviceProperties& p = props.properties;
    const std::string nombre = p.deviceName;
    // Every requirement below is checked in turn, and the first that fails becomes the reason
    // returned, prefixed with the device name.
    if (p.apiVersion < VK_API_VERSION_1_3) return Fallo{nombre + " no tiene Vulkan 1.3"};

    VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    VkPhysicalDeviceVulkan12Features f12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
    f12.pNext = &f13;
    VkPhysicalDeviceFeatures2 f{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    f.pNext = &f12;
    vkGetPhysicalDeviceFeatures2(fisico, &f);
    // These three features are required because the device is always created with them enabled in
    // pedir_dispositivo.
    if (!f13.dynamicRendering || !f13.synchronization2 || !f12.timelineSemaphore)
        return Fallo{nombre + " no tiene renderizado dinámico, synchronization2 o semáforos de "
                              "línea de tiempo"};

    std::uint32_t n = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(fisico, &n, nullptr);
    std::vector<VkQueueFamilyProperties> familias(n);
    vkGetPhysicalDeviceQueueFamilyProperties(fisico, &n, familias.data());
    int familia = -1;
    // Takes the first family that supports both graphics and compute and, when a surface is given,
    // can also present to it. The one queue created later comes from this family.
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
    // Swapchains are possible only when the instance enabled surface support and the device offers
    // the swapchain extension. Without a surface, an adapter lacking them is still accepted for
    // offscreen use.
    const bool cadena = inst->superficies &&
                        std::any_of(ext.begin(), ext.end(), [](const VkExtensionProperties& e) {
                            return !std::strcmp(e.extensionName, VK_KHR_SWAPCHAIN_EXTENSION_NAME);
                        });
    if (superficie && !cadena) return Fallo{nombre + " no puede presentar en una ventana"};
    // The mutable-format swapchain extension is only considered when swapchains themselves are
    // available.
    const bool cadena_mutable =
        cadena && std::any_of(ext.begin(), ext.end(), [](const VkExtensionProperties& e) {
            return !std::strcmp(e.extensionName, VK_KHR_SWAPCHAIN_MUTABLE_FORMAT_EXTENSION_NAME);
        });

    auto a = std::make_shared<nucleo::Adaptador>();
    a->instancia = inst;
    a->vk = fisico;
    a->familia = static_cast<std::uint32_t>(familia);
    a->info.nombre = nombre;
    a->info.tipo = tipo_de(p.deviceType);
    a->info.controlador = std::string(driver.driverName) + " " + driver.driverInfo;
    a->cadena = cadena;
    a->cadena_mutable = cadena_mutable;
    a->maintenance4 = f13.maintenance4;
    a->anisotropia = f.features.samplerAnisotropy;
    a->max_anisotropia = p.limits.maxSamplerAnisotropy;
    a->mezcla_independiente = f.features.independentBlend;
    a->primera_instancia_indirecta = f.features.drawIndirectFirstInstance;
    a->periodo = p.limits.timestampPeriod;
    // Timestamps are advertised only if the chosen family's queries return valid bits and the
    // period is positive, since a zero period would make ticks impossible to convert to time.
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
    // The smallest of the three dispatch-count limits becomes a single bound that is valid for
    // every axis. Example: 65535, 65535 and 1024 give 1024.
    lim.grupos_de_trabajo_por_dimension =
        std::min({l.maxComputeWorkGroupCount[0], l.maxComputeWorkGroupCount[1],
                  l.maxComputeWorkGroupCount[2]});
    lim.invocaciones_por_grupo = l.maxComputeWorkGroupInvocations;
    return a;
}

} // namespace

// Every physical device is examined, and the reasons for rejecting each are joined with "; " for
// the error message. Among the accepted ones, the lowest rank wins; the comparison is strict, so
// on a tie the device listed first is kept.
Resultado<Adaptador> Instancia::pedir_adaptador(const OpcionesAdaptador& o) const {
    std::uint32_t n = 0;
    vkEnumeratePhysicalDevices(n_->vk, &n, nullptr);
    std::vector<VkPhysicalDevice> fisicos(n);
    vkEnumeratePhysicalDevices(n_->vk, &n, fisicos.data());
    if (fisicos.empty()) return Fallo{"Vulkan no ve ningún adaptador"};

    const nucleo::Superficie* sup = o.superficie ? o.superficie->nucleo().get() : nullptr;
    std::shared_ptr<nucleo::Adaptador> mejor;
    std::string motivos;
    for (VkPhysicalDevice f : fisicos) {
        auto a = examinar(n_, f, sup);
        if (!a) {
            motivos += (motivos.empty() ? "" : "; ") + a.error();
            continue;
        }
        std::shared_ptr<nucleo::Adaptador> este = a.valor();
        // With forzar_respaldo, only CPU adapters are kept; usable GPUs are skipped silently and
        // add no reason.
        if (o.forzar_respaldo && este->info.tipo != TipoAdaptador::Procesador) continue;
        if (!mejor || rango(este->info.tipo, o.potencia) < rango(mejor->info.tipo, o.potencia))
            mejor = este;
    }
    // An empty reason list with no result means adapters were usable but none was a CPU adapter,
    // which only happens under forzar_respaldo.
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
    // Fails if any requested feature bit is missing from what the adapter offers.
    if ((d.caracteristicas.v & ~a.caracteristicas.v) != 0)
        return Fallo{"el adaptador no ofrece todas las características pedidas"};
    const Limites& l = d.limites;
    const Limites& m = a.limites;
    // Every requested limit must fit within what the adapter reported; one limit over is enough to
    // refuse.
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
    f.features.samplerAnisotropy = a.anisotropia;
    f.features.independentBlend = a.mezcla_independiente;
    f.features.drawIndirectFirstInstance = a.primera_instancia_indirecta;

    std::vector<const char*> extensiones;
    // The swapchain extensions are enabled exactly when examinar found them usable.
    if (a.cadena) extensiones.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    if (a.cadena_mutable) extensiones.push_back(VK_KHR_SWAPCHAIN_MUTABLE_FORMAT_EXTENSION_NAME);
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
    vkGetDeviceQueue(dev->vk, a.familia, 0, &dev->cola);
    vkGetPhysicalDeviceMemoryProperties(a.vk, &dev->memoria);
    dev->asignador.iniciar(dev->vk, dev->memoria);
    // The device keeps the limits and features that were requested, not the adapter's maximums;
    // Dispositivo::limites and tiene report these.
    dev->limites = d.limites;
    dev->caracteristicas = d.caracteristicas;

    VkSemaphoreTypeCreateInfo tipo{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
    tipo.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    VkSemaphoreCreateInfo si{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    si.pNext = &tipo;
    // From here on, failures throw through comprobar instead of returning Fallo.
    comprobar(vkCreateSemaphore(dev->vk, &si, nullptr, &dev->linea), "vkCreateSemaphore");
    VkCommandPoolCreateInfo pi{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    pi.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pi.queueFamilyIndex = a.familia;
    comprobar(vkCreateCommandPool(dev->vk, &pi, nullptr, &dev->pool), "vkCreateCommandPool");
    // Loads the pipeline cache from the requested path; an empty path gives an empty cache that is
    // never saved.
    dev->abrir_cache_tubos(d.cache_tubos);
    dev->nombrar(VK_OBJECT_TYPE_DEVICE, dev->vk, d.etiqueta);
    dev->nombrar(VK_OBJECT_TYPE_QUEUE, dev->cola, d.etiqueta);

    // Dispositivo and Cola share one owner, so the underlying device stays alive for as long as
    // either of them is held.
    auto propietario = std::make_shared<nucleo::Propietario>();
    propietario->d = std::move(dev);
    return std::pair{Dispositivo(propietario), Cola(propietario)};
}

// --- the GPU context -----------------------------------------------------------------------------

Resultado<Gpu> Gpu::con_instancia(Instancia instancia, std::optional<Superficie> superficie) {
    // Asks for the most capable adapter, with a discrete GPU preferred, that can present to the
    // given surface if there is one.
    OpcionesAdaptador o;
    o.potencia = Potencia::Alta;
    o.forzar_respaldo = false;
    o.superficie = std::move(superficie);
    Resultado<Adaptador> adaptador = instancia.pedir_adaptador(o);
    if (!adaptador) return Fallo{"no hay ninguna GPU que sirva: " + adaptador.error()};

    const Adaptador& a = adaptador.valor();
    DescripcionDispositivo d;
    d.etiqueta = "tarvel";
    // Timestamps are requested only when the adapter offers them, so the feature check in
    // pedir_dispositivo cannot fail on them.
    if (a.caracteristicas().tiene(Caracteristica::MarcasDeTiempo))
        d.caracteristicas = Caracteristica::MarcasDeTiempo;
    // The default limits, except that textures may be as large as the adapter allows (captures
    // larger than 8192 pixels a side).
    d.limites = Limites::por_defecto();
    // Only the texture sizes are raised to the adapter's maximum. Every other limit keeps its
    // default and is still checked against the adapter.
    d.limites.textura_1d = a.limites().textura_1d;
    d.limites.textura_2d = a.limites().textura_2d;
    d.limites.textura_3d = a.limites().textura_3d;
    d.cache_tubos = cache::ruta_por_defecto();
    auto dispositivo = a.pedir_dispositivo(d);
    if (!dispositivo) return Fallo{"la GPU no ha abierto el dispositivo: " + dispositivo.error()};

    auto [disp, cola] = std::move(dispositivo).valor();
    return Gpu{std::move(instancia), a, std::move(disp), std::move(cola)};
}

// Creates an instance from the default description and picks an adapter with no surface, so
// presentation support is not required.
Resultado<Gpu> Gpu::sin_ventana() {
    Resultado<Instancia> instancia = Instancia::nueva();
    if (!instancia) return Fallo{"no hay ninguna GPU que sirva: " + instancia.error()};
    return con_instancia(std::move(instancia).valor());
}

std::string Gpu::descripcion() const {
    return adaptador.info().nombre + " (" + adaptador.info().motor + ")";
}

// --- device queries ------------------------------------------------------------------------------

Sondeo Dispositivo::sondear(bool esperar) const {
    // Forwards to the shared device; with esperar it blocks until all submitted work finishes.
    return n_->d->sondear(esperar);
}
bool Dispositivo::tiene(Caracteristica c) const {
    return n_->d->caracteristicas.tiene(c);
}
const Limites& Dispositivo::limites() const {
    return n_->d->limites;
}

// A point-in-time snapshot of allocator and descriptor counts and the ring's capacity, copied into
// plain values.
Contadores Dispositivo::contadores() const {
    const nucleo::Dispositivo& d = *n_->d;
    Contadores c;
    c.asignaciones = d.asignador.asignaciones;
    c.memorias = d.asignador.vivas;
    c.bytes = d.asignador.bytes;
    c.reservas_grupos = d.reservas_grupos;
    c.conjuntos = d.conjuntos;
    c.anillo = d.anillo.capacidad();
    c.puentes_sueltos = d.puentes_sueltos;
    return c;
}

// The adapter's timestamp period: the number of nanoseconds each timestamp tick represents.
float Cola::periodo_marcas() const {
    return n_->d->adaptador->periodo;
}

} // namespace motor::gpu
