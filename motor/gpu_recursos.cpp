// Formats, device memory, buffers, textures, views, samplers, timestamp sets, the staging ring and
// queue writes.
#include "motor/gpu_nucleo.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace motor::gpu {

// --- formats -------------------------------------------------------------------------------------

namespace {

// datos() indexes this table by the numeric value of a Formato, so each row must sit at the index
// of its own enum value; `bytes` is the size of one texel, and `entero` marks the formats read as
// integers.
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

} // namespace

// A plain array index with no bounds check: the caller must pass a Formato that has a row in
// FORMATOS.
const DatosFormato& datos(Formato f) {
    return FORMATOS[static_cast<std::size_t>(f)];
}

std::string_view nombre(Formato f) {
    return datos(f).nombre;
}

bool es_profundidad(Formato f) {
    return f == Formato::Depth16Unorm || f == Formato::Depth32Float;
}

std::uint32_t bytes_por_texel(Formato f) {
    return datos(f).bytes;
}

// --- device memory -------------------------------------------------------------------------------

namespace nucleo {

namespace {

constexpr VkMemoryPropertyFlags HOST =
    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

// Rounds x up to a multiple of a; an `a` of 0 or 1 leaves x as it is. Example: alinear(13, 16) =
// (13 + 15) / 16 * 16 = 16, and alinear(32, 16) stays 32.
std::uint64_t alinear(std::uint64_t x, std::uint64_t a) {
    return a > 1 ? (x + a - 1) / a * a : x;
}

// Takes `tamano` bytes aligned to `alineacion` from the first free range of `b` that holds them.
std::optional<std::uint64_t> cortar(Bloque& b, std::uint64_t tamano, std::uint64_t alineacion) {
    // First fit over the free ranges in offset order; alignment waste at the front of a range
    // stays free as its own range. Example: libres {8: 100}, 20 bytes at 16: the range becomes {8:
    // 8} before and {36: 72} after, and 16 is returned.
    for (auto it = b.libres.begin(); it != b.libres.end(); ++it) {
        const auto [desde, largo] = *it;
        const std::uint64_t inicio = alinear(desde, alineacion);
        if (inicio + tamano > desde + largo) continue;
        b.libres.erase(it);
        if (inicio > desde) b.libres[desde] = inicio - desde;
        if (inicio + tamano < desde + largo)
            b.libres[inicio + tamano] = desde + largo - inicio - tamano;
        b.usado += tamano;
        return inicio;
    }
    return std::nullopt;
}

} // namespace

void Asignador::iniciar(VkDevice vk, const VkPhysicalDeviceMemoryProperties& propiedades) {
    vk_ = vk;
    propiedades_ = propiedades;
}

// Every call adds to the counters, and only liberar takes them away. The whole object is mapped
// once, when the caller asks for a pointer and the type is host-visible and coherent, and it stays
// mapped until vkFreeMemory.
VkDeviceMemory Asignador::asignar(std::uint64_t tamano, std::uint32_t tipo,
                                  const VkMemoryDedicatedAllocateInfo* dedicada,
                                  std::uint8_t** mapa) {
    VkMemoryAllocateInfo ai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    ai.pNext = dedicada;
    ai.allocationSize = tamano;
    ai.memoryTypeIndex = tipo;
    VkDeviceMemory m = VK_NULL_HANDLE;
    comprobar(vkAllocateMemory(vk_, &ai, nullptr, &m), "vkAllocateMemory");
    ++asignaciones;
    ++vivas;
    bytes += tamano;
    if (mapa && mapa_posible(tipo)) {
        void* p = nullptr;
        comprobar(vkMapMemory(vk_, m, 0, VK_WHOLE_SIZE, 0, &p), "vkMapMemory");
        *mapa = static_cast<std::uint8_t*>(p);
    }
    return m;
}

void Asignador::liberar(VkDeviceMemory m, std::uint64_t tamano) {
    vkFreeMemory(vk_, m, nullptr); // unmaps it too
    --vivas;
    bytes -= tamano;
}

// Both HOST bits are required; host-visible memory that is not coherent is never mapped, so
// callers find a null `mapa` there.
bool Asignador::mapa_posible(std::uint32_t tipo) const {
    return (propiedades_.memoryTypes[tipo].propertyFlags & HOST) == HOST;
}

// `a.tamano` keeps req.size, and soltar gives back exactly that many bytes. Images pass no map
// pointer, so texture memory is never mapped, even in a host-visible type.
Asignacion Asignador::tomar(const VkMemoryRequirements& req, std::uint32_t tipo, bool imagen,
                            bool propia, const VkMemoryDedicatedAllocateInfo* dedicada) {
    Asignacion a;
    a.tamano = req.size;
    // Blocks are an eighth of the heap at most, so that a small heap still holds several.
    const VkMemoryHeap& monton = propiedades_.memoryHeaps[propiedades_.memoryTypes[tipo].heapIndex];
    // Example: a 256 MiB heap gives blocks of 32 MiB, and then anything over min(16 MiB, 8 MiB) =
    // 8 MiB gets memory of its own. A heap below 8 bytes still yields a block size of at least 1.
    const std::uint64_t bloque = std::min(BLOQUE, std::max<std::uint64_t>(monton.size / 8, 1));
    if (propia || req.size > std::min(PROPIA, bloque / 4)) {
        a.memoria = asignar(req.size, tipo, dedicada, imagen ? nullptr : &a.mapa);
        return a;
    }
    // Even slots hold buffer blocks and odd slots hold image blocks of the same memory type, so
    // the two kinds never share a block.
    const std::uint32_t indice = tipo * 2 + (imagen ? 1 : 0);
    std::vector<std::unique_ptr<Bloque>>& bloques = reservas_[indice];
    std::optional<std::uint64_t> desde;
    Bloque* b = nullptr;
    for (const std::unique_ptr<Bloque>& candidato : bloques) {
        desde = cortar(*candidato, req.size, req.alignment);
        if (desde) {
            b = candidato.get();
            break;
        }
    }
    // A new block is free from offset 0 and the request is at most a quarter of it, so cortar
    // always succeeds here.
    if (!b) {
        auto nuevo = std::make_unique<Bloque>();
        nuevo->tamano = bloque;
        nuevo->memoria = asignar(bloque, tipo, nullptr, imagen ? nullptr : &nuevo->mapa);
        nuevo->libres[0] = bloque;
        nuevo->reserva = indice;
        desde = cortar(*nuevo, req.size, req.alignment);
        b = nuevo.get();
        bloques.push_back(std::move(nuevo));
    }
    a.memoria = b->memoria;
    a.desplazamiento = *desde;
    a.mapa = b->mapa ? b->mapa + *desde : nullptr;
    a.bloque = b;
    return a;
}

// Memory of its own is freed at once. A range goes back to its block and is merged with the free
// ranges that touch it on either side, which keeps `libres` merged. Example: with {0: 16, 48: 16}
// free, giving back [16, 48) joins the next range to make 48 bytes, then joins the one before,
// leaving {0: 64}.
void Asignador::soltar(const Asignacion& a) {
    if (!a.memoria) return;
    if (!a.bloque) {
        liberar(a.memoria, a.tamano);
        return;
    }
    Bloque& b = *a.bloque;
    std::uint64_t desde = a.desplazamiento, largo = a.tamano;
    auto siguiente = b.libres.lower_bound(desde);
    if (siguiente != b.libres.end() && siguiente->first == desde + largo) {
        largo += siguiente->second;
        siguiente = b.libres.erase(siguiente);
    }
    if (siguiente != b.libres.begin() &&
        std::prev(siguiente)->first + std::prev(siguiente)->second == desde) {
        std::prev(siguiente)->second += largo;
    } else {
        b.libres[desde] = largo;
    }
    b.usado -= a.tamano;
    if (b.usado > 0) return;
    // An empty block: keep one per type and kind for the next resource, free the others.
    std::vector<std::unique_ptr<Bloque>>& bloques = reservas_[b.reserva];
    // The count includes this block, so fewer than 2 means it is the only empty one, and it stays
    // for the next resource.
    const auto vacios =
        std::count_if(bloques.begin(), bloques.end(),
                      [](const std::unique_ptr<Bloque>& x) { return x->usado == 0; });
    if (vacios < 2) return;
    const auto este = std::find_if(bloques.begin(), bloques.end(),
                                   [&](const std::unique_ptr<Bloque>& x) { return x.get() == &b; });
    // The memory is freed before the erase, since the erase destroys the Bloque that `b` refers
    // to.
    liberar(b.memoria, b.tamano);
    bloques.erase(este);
}

// Frees every block whatever its `usado`; ranges still held by live resources would be left
// pointing at freed memory, so this runs only once all of them are gone.
void Asignador::cerrar() {
    for (std::vector<std::unique_ptr<Bloque>>& bloques : reservas_) {
        for (const std::unique_ptr<Bloque>& b : bloques) liberar(b->memoria, b->tamano);
        bloques.clear();
    }
}

// --- the staging ring ----------------------------------------------------------------------------

std::optional<std::uint64_t> Anillo::tomar(std::uint64_t tamano, std::uint64_t serie) {
    // Sizes are rounded up to a multiple of ALINEACION, with at least one unit, so every offset
    // handed out is 16-aligned. A ring with no uses restarts from 0.
    const std::uint64_t cap = capacidad();
    tamano = alinear(std::max<std::uint64_t>(tamano, 1), ALINEACION);
    if (usos.empty()) cabeza = cola = 0;
    std::uint64_t inicio = 0;
    if (usos.empty() || cabeza > cola) {
        // Used: [cola, cabeza). Free: after cabeza, then before cola.
        if (cabeza + tamano <= cap)
            inicio = cabeza;
        else if (tamano <= cola)
            inicio = 0;
        else
            return std::nullopt;
    } else if (cabeza < cola && cabeza + tamano <= cola) {
        // Used: from cola to the end and from the start to cabeza.
        inicio = cabeza;
    } else {
        // cabeza == cola with uses pending means the ring is full. Example: cap 64, cola 16,
        // cabeza 48: 20 bytes fit neither after 48 nor before 16 and are refused. 16 bytes wrap to
        // 0 and leave cabeza == cola, so the next request is refused as well.
        return std::nullopt;
    }
    // After a wrap, the bytes between the old cabeza and the end are skipped. They come back when
    // retirar moves cola past the use that ended there.
    cabeza = inicio + tamano;
    usos.push_back({serie, cabeza});
    return inicio;
}

// Uses are in submission order, so popping from the front while the serial is done moves cola
// forward over a single run.
void Anillo::retirar(std::uint64_t hecho) {
    while (!usos.empty() && usos.front().serie <= hecho) {
        cola = usos.front().fin;
        usos.pop_front();
    }
    if (usos.empty()) cabeza = cola = 0;
}

// Staging for work recorded into the preparation buffer, which goes out with the next submission;
// the ranges are tagged with that serial and freed by Anillo::retirar once it has finished.
Puente Dispositivo::puente(std::uint64_t tamano) {
    const std::uint64_t serie = enviado + 1; // the submission the preparation work goes into
    if (tamano <= Anillo::MAYOR_ESCRITURA) {
        std::optional<std::uint64_t> en;
        if (anillo.bufer) en = anillo.tomar(tamano, serie);
        // The ring grows only when a take fails and it is below MAXIMO. Example: a 4 MiB ring and
        // a 3 MiB write: 8 MiB is under 4 * 3 MiB, so the new ring is 16 MiB.
        if (!en && anillo.capacidad() < Anillo::MAXIMO) {
            // A larger ring. The old one lives on until the work that reads it has finished: the
            // next submission finishes after every earlier one.
            std::uint64_t cap = std::max(Anillo::INICIAL, anillo.capacidad() * 2);
            while (cap < 4 * tamano) cap *= 2;
            // Resetting `anillo` drops the old buffer's pending uses, so that buffer is kept alive
            // instead by the references of the coming submission.
            if (anillo.bufer) prep_refs.push_back(anillo.bufer);
            anillo = {};
            anillo.bufer = bufer_interno(shared_from_this(), std::min(cap, Anillo::MAXIMO),
                                         VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false);
            anillo.tamano = anillo.bufer->tamano;
            nombrar(VK_OBJECT_TYPE_BUFFER, anillo.bufer->vk, "anillo");
            // The new ring is empty and at least 4 × tamano (up to MAXIMO, which is 4 ×
            // MAYOR_ESCRITURA), so this take succeeds.
            en = anillo.tomar(tamano, serie);
        }
        if (en) return {anillo.bufer->vk, *en, anillo.bufer->mapa + *en};
    }
    // Too large for the ring, or the ring is full and as large as it gets.
    auto b =
        bufer_interno(shared_from_this(), tamano, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false);
    // A one-off buffer lives only as long as the submission's references; `puentes_sueltos` counts
    // how often this path is taken.
    prep_refs.push_back(b);
    ++puentes_sueltos;
    return {b->vk, 0, b->mapa};
}

// --- resource objects ----------------------------------------------------------------------------

Bufer::~Bufer() {
    // The buffer is destroyed before its range goes back to the allocator, so no live object stays
    // bound to memory that may be reused.
    if (vk) vkDestroyBuffer(d->vk, vk, nullptr);
    d->asignador.soltar(memoria);
}

Textura::~Textura() {
    // A swap chain image belongs to its Cadena and is not destroyed here. Its Asignacion is empty,
    // so the soltar call below does nothing for it.
    if (vk && !cadena) vkDestroyImage(d->vk, vk, nullptr);
    d->asignador.soltar(memoria);
}

// The barrier covers all stages: every earlier write against every later read or write, as well as
// the layout change over `rango`.
VkImageMemoryBarrier2 Textura::cambio(VkImageSubresourceRange rango, VkImageLayout de,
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

} // namespace nucleo

// --- buffers -------------------------------------------------------------------------------------

std::shared_ptr<nucleo::Bufer> bufer_interno(const std::shared_ptr<nucleo::Dispositivo>& d,
                                             std::uint64_t tamano, VkBufferUsageFlags uso,
                                             bool visible, bool lectura) {
    // The size is rounded up to a multiple of 4, for example 5 becomes 8. The Vulkan buffer is at
    // least 4 bytes, because Vulkan rejects a size of 0, while `tamano` keeps 0 for an empty
    // request.
    auto b = std::make_shared<nucleo::Bufer>();
    b->d = d;
    b->tamano = (tamano + 3) / 4 * 4;
    VkBufferCreateInfo ci{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    ci.size = std::max<std::uint64_t>(b->tamano, 4);
    ci.usage = uso;
    ci.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    comprobar(vkCreateBuffer(d->vk, &ci, nullptr, &b->vk), "vkCreateBuffer");
    VkBufferMemoryRequirementsInfo2 ri{VK_STRUCTURE_TYPE_BUFFER_MEMORY_REQUIREMENTS_INFO_2};
    ri.buffer = b->vk;
    VkMemoryDedicatedRequirements propia{VK_STRUCTURE_TYPE_MEMORY_DEDICATED_REQUIREMENTS};
    VkMemoryRequirements2 req{VK_STRUCTURE_TYPE_MEMORY_REQUIREMENTS_2};
    req.pNext = &propia;
    vkGetBufferMemoryRequirements2(d->vk, &ri, &req);
    const VkMemoryRequirements& r = req.memoryRequirements;
    // Visible buffers require host-visible coherent memory and prefer cached memory for
    // read-backs. Other buffers only prefer device-local memory, so they may still land in a
    // mapped type.
    const std::uint32_t tipo =
        visible ? d->tipo_memoria(r.memoryTypeBits, nucleo::HOST,
                                  lectura ? VK_MEMORY_PROPERTY_HOST_CACHED_BIT : 0)
                : d->tipo_memoria(r.memoryTypeBits, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    VkMemoryDedicatedAllocateInfo dedicada{VK_STRUCTURE_TYPE_MEMORY_DEDICATED_ALLOCATE_INFO};
    dedicada.buffer = b->vk;
    b->memoria = d->asignador.tomar(
        r, tipo, false, propia.prefersDedicatedAllocation || propia.requiresDedicatedAllocation,
        &dedicada);
    comprobar(vkBindBufferMemory(d->vk, b->vk, b->memoria.memoria, b->memoria.desplazamiento),
              "vkBindBufferMemory");
    // `mapa` is non-null only when the chosen type is host-visible and coherent. That can also
    // happen to a non-visible buffer on an adapter whose device-local memory is host-visible.
    b->mapa = b->memoria.mapa; // host-visible coherent memory is mapped
    return b;
}

namespace {

// MapaLectura is not translated here; it only steers crear_bufer toward host-visible, cached
// memory.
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

// Copies `bytes` into `destino` at `desplazamiento` through the staging ring and the preparation
// command buffer.
void escribir_por_preparacion(const std::shared_ptr<nucleo::Dispositivo>& d,
                              const std::shared_ptr<nucleo::Bufer>& destino,
                              std::uint64_t desplazamiento, std::span<const std::uint8_t> bytes) {
    // The preparation buffer is begun before the staging is taken. The leading barrier orders the
    // copy after earlier preparation work on the same buffer, such as its zero-fill or an earlier
    // write.
    if (bytes.empty()) return;
    VkCommandBuffer cb = d->preparacion();
    const nucleo::Puente p = d->puente(bytes.size());
    std::memcpy(p.mapa, bytes.data(), bytes.size());
    nucleo::Dispositivo::barrera(cb, {});
    const VkBufferCopy c{p.desplazamiento, desplazamiento, bytes.size()};
    vkCmdCopyBuffer(cb, p.vk, destino->vk, 1, &c);
    // The destination is referenced until the submission holding the copy has finished, so
    // dropping it sooner only defers its destruction.
    d->prep_refs.push_back(destino);
}

} // namespace

// The storage limit is checked only for storage buffers. MapaLectura asks for host-visible memory
// with cached memory preferred; any other buffer still gets mapped when its memory is host-visible
// and coherent.
Bufer Dispositivo::crear_bufer(const DescripcionBufer& desc) const {
    const auto& d = n_->d;
    const bool lectura = desc.uso.tiene(UsoBufer::MapaLectura);
    if (desc.tamano > d->limites.tamano_almacen && desc.uso.tiene(UsoBufer::Almacen))
        fallo("«" + desc.etiqueta + "» pasa del límite de almacenamiento");
    auto b = bufer_interno(d, desc.tamano, vk_uso(desc.uso), lectura, lectura);
    b->uso = desc.uso;
    d->nombrar(VK_OBJECT_TYPE_BUFFER, b->vk, desc.etiqueta);
    // New buffers read as zeros, unless asked otherwise.
    if (desc.ceros && b->mapa) {
        std::memset(b->mapa, 0, b->tamano);
    } else if (desc.ceros) {
        VkCommandBuffer cb = d->preparacion();
        nucleo::Dispositivo::barrera(cb, {});
        vkCmdFillBuffer(cb, b->vk, 0, VK_WHOLE_SIZE, 0);
        d->prep_refs.push_back(b);
    }
    return Bufer(std::move(b));
}

// Example: 6 bytes give an 8-byte buffer whose bytes 6 and 7 are written as zeros. An empty span
// asks for the zero-fill instead.
Bufer Dispositivo::crear_bufer_con(std::string etiqueta, Bits<UsoBufer> uso,
                                   std::span<const std::uint8_t> bytes) const {
    // Every byte is written below, the bytes and then zeros up to a multiple of 4: no fill first
    // (but for an empty buffer, which still holds 4 bytes).
    const Bufer b =
        crear_bufer({std::move(etiqueta), (bytes.size() + 3) / 4 * 4, uso, bytes.empty()});
    nucleo::Bufer& n = *b.nucleo();
    if (n.mapa) {
        // New: nothing on the GPU uses it yet.
        std::memcpy(n.mapa, bytes.data(), bytes.size());
        std::memset(n.mapa + bytes.size(), 0, n.tamano - bytes.size());
    } else {
        // The padding goes into a copy of the bytes, so that one copy of a multiple of 4 covers
        // the whole buffer.
        std::vector<std::uint8_t> relleno(bytes.begin(), bytes.end());
        relleno.resize((bytes.size() + 3) / 4 * 4, 0);
        escribir_por_preparacion(n_->d, b.nucleo(), 0, relleno);
    }
    return b;
}

// The checks run before anything is created, so a rejected description leaves no Vulkan objects
// behind. Samples may only be 1 or 4.
Textura Dispositivo::crear_textura(const DescripcionTextura& desc) const {
    const auto& d = n_->d;
    const Extension& e = desc.tamano;
    if (e.ancho == 0 || e.alto == 0 || e.capas == 0 || desc.mips == 0)
        fallo("«" + desc.etiqueta + "»: textura vacía");
    if (std::max(e.ancho, e.alto) > d->limites.textura_2d || e.capas > d->limites.capas_textura)
        fallo("«" + desc.etiqueta + "» pasa del límite de tamaño de las texturas");
    if (desc.muestras != 1 && desc.muestras != 4) fallo("«" + desc.etiqueta + "»: muestras 1 o 4");

    auto t = std::make_shared<nucleo::Textura>();
    t->d = d;
    t->desc = desc;
    const bool prof = es_profundidad(desc.formato);
    t->aspecto = prof ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;

    // Every texture can be a copy source and destination, which the zero-fill, queue writes and
    // copies rely on.
    VkImageUsageFlags uso = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    if (desc.uso.tiene(UsoTextura::Muestreo)) uso |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if (desc.uso.tiene(UsoTextura::Almacen)) uso |= VK_IMAGE_USAGE_STORAGE_BIT;
    if (desc.uso.tiene(UsoTextura::Dibujo))
        uso |= prof ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT
                    : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    // Storage wins over sampling, and sampling wins over attachment. A texture with none of these
    // usages keeps the GENERAL layout set by default.
    if (desc.uso.tiene(UsoTextura::Almacen))
        t->reposo = VK_IMAGE_LAYOUT_GENERAL;
    else if (desc.uso.tiene(UsoTextura::Muestreo))
        t->reposo = VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL;
    else if (desc.uso.tiene(UsoTextura::Dibujo))
        t->reposo = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;

    // A texture's own format is always first in the list. Extra view formats make the image
    // mutable-format and name the formats it may be viewed in; with a single format, neither is
    // set.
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
    ci.samples = desc.muestras == 4 ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
    ci.tiling = VK_IMAGE_TILING_OPTIMAL;
    ci.usage = uso;
    ci.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    ci.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    comprobar(vkCreateImage(d->vk, &ci, nullptr, &t->vk), "vkCreateImage");
    VkImageMemoryRequirementsInfo2 ri{VK_STRUCTURE_TYPE_IMAGE_MEMORY_REQUIREMENTS_INFO_2};
    ri.image = t->vk;
    VkMemoryDedicatedRequirements propia{VK_STRUCTURE_TYPE_MEMORY_DEDICATED_REQUIREMENTS};
    VkMemoryRequirements2 req{VK_STRUCTURE_TYPE_MEMORY_REQUIREMENTS_2};
    req.pNext = &propia;
    vkGetImageMemoryRequirements2(d->vk, &ri, &req);
    const VkMemoryRequirements& mr = req.memoryRequirements;
    VkMemoryDedicatedAllocateInfo dedicada{VK_STRUCTURE_TYPE_MEMORY_DEDICATED_ALLOCATE_INFO};
    dedicada.image = t->vk;
    t->memoria = d->asignador.tomar(
        mr, d->tipo_memoria(mr.memoryTypeBits, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT), true,
        propia.prefersDedicatedAllocation || propia.requiresDedicatedAllocation, &dedicada);
    comprobar(vkBindImageMemory(d->vk, t->vk, t->memoria.memoria, t->memoria.desplazamiento),
              "vkBindImageMemory");
    d->nombrar(VK_OBJECT_TYPE_IMAGE, t->vk, desc.etiqueta);

    // New textures read as zeros (unless the caller fills them), and rest in their layout from
    // the start.
    VkCommandBuffer cb = d->preparacion();
    // With `ceros`, the whole texture is cleared to zero in the transfer layout and then moved to
    // its resting layout. Without it, it goes from UNDEFINED straight to rest, and its contents
    // are undefined.
    if (desc.ceros) {
        const VkImageMemoryBarrier2 a_copia =
            t->cambio(t->todo(), VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        nucleo::Dispositivo::barrera(cb, {&a_copia, 1});
        const VkImageSubresourceRange r = t->todo();
        if (prof) {
            const VkClearDepthStencilValue cero{0.0f, 0};
            vkCmdClearDepthStencilImage(cb, t->vk, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &cero, 1,
                                        &r);
        } else {
            const VkClearColorValue cero{};
            vkCmdClearColorImage(cb, t->vk, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &cero, 1, &r);
        }
    }
    const VkImageMemoryBarrier2 a_reposo = t->cambio(
        t->todo(), desc.ceros ? VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL : VK_IMAGE_LAYOUT_UNDEFINED,
        t->reposo);
    nucleo::Dispositivo::barrera(cb, {&a_reposo, 1});
    // Referencing the texture from the preparation work keeps it alive until the clear and the
    // layout change have run on the GPU.
    d->prep_refs.push_back(t);
    return Textura(std::move(t));
}

const DescripcionTextura& Textura::descripcion() const {
    return n_->desc;
}

// Only the texture's own format or one listed in formatos_vista is accepted, because the image was
// made mutable for just those formats.
Vista Textura::crear_vista(const DescripcionVista& dv) const {
    const nucleo::Textura& t = *n_;
    auto v = std::make_shared<nucleo::Vista>();
    v->textura = n_;
    v->formato = dv.formato == Formato::Indefinido ? t.desc.formato : dv.formato;
    if (v->formato != t.desc.formato &&
        std::find(t.desc.formatos_vista.begin(), t.desc.formatos_vista.end(), v->formato) ==
            t.desc.formatos_vista.end())
        fallo("«" + t.desc.etiqueta + "» no admite vistas en " + std::string(nombre(v->formato)));
    // A count of 0 means every level or layer from the first one on. Example: 8 mips with
    // primer_mip 3 and mips 0 gives 5 levels, and a width of 100 gives 100 >> 3 = 12 at that
    // level.
    const std::uint32_t mips = dv.mips ? dv.mips : t.desc.mips - dv.primer_mip;
    const std::uint32_t capas = dv.capas ? dv.capas : t.desc.tamano.capas - dv.primera_capa;
    if (dv.primer_mip + mips > t.desc.mips || dv.primera_capa + capas > t.desc.tamano.capas)
        fallo("la vista «" + dv.etiqueta + "» se sale de su textura");
    v->rango = {t.aspecto, dv.primer_mip, mips, dv.primera_capa, capas};
    v->ancho = std::max(t.desc.tamano.ancho >> dv.primer_mip, 1u);
    v->alto = std::max(t.desc.tamano.alto >> dv.primer_mip, 1u);
    // Without an explicit dimension, a texture with more than one layer is viewed as a 2D array.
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
    // A view without a label of its own is named after its texture.
    t.d->nombrar(VK_OBJECT_TYPE_IMAGE_VIEW, v->vk,
                 dv.etiqueta.empty() ? t.desc.etiqueta : dv.etiqueta);
    return Vista(std::move(v));
}

Muestreador Dispositivo::crear_muestreador(const DescripcionMuestreador& dm) const {
    const auto& d = n_->d;
    // Any border mode that is neither Repetir nor Espejo clamps to the edge.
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
    // Anisotropy is turned on only when more than 1 is asked for, the adapter supports it, and the
    // adapter is not a CPU one. The value is capped at the adapter's maximum, so asking for 16
    // against a limit of 8 gives 8.
    if (dm.anisotropia > 1 && a.anisotropia && a.info.tipo != TipoAdaptador::Procesador) {
        ci.anisotropyEnable = VK_TRUE;
        ci.maxAnisotropy = std::min(float(dm.anisotropia), a.max_anisotropia);
    }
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

// The feature check comes first, so a device without timestamps throws before any query pool is
// made.
Marcas Dispositivo::crear_marcas(std::string etiqueta, std::uint32_t cuantas) const {
    const auto& d = n_->d;
    if (!d->caracteristicas.tiene(Caracteristica::MarcasDeTiempo))
        fallo("el dispositivo no tiene marcas de tiempo");
    VkQueryPoolCreateInfo ci{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
    ci.queryType = VK_QUERY_TYPE_TIMESTAMP;
    ci.queryCount = cuantas;
    auto m = std::make_shared<nucleo::Marcas>();
    m->d = d;
    m->cuantas = cuantas;
    comprobar(vkCreateQueryPool(d->vk, &ci, nullptr, &m->vk), "vkCreateQueryPool");
    d->nombrar(VK_OBJECT_TYPE_QUERY_POOL, m->vk, etiqueta);
    return Marcas(std::move(m));
}

std::uint64_t Bufer::tamano() const {
    return n_->tamano;
}
EstadoMapa Bufer::estado() const {
    return n_->estado;
}

// Both failures are reported through `fin` right away and leave the state unchanged. A successful
// request moves the buffer to Pedido.
void Bufer::pedir_lectura(std::function<void(bool, const std::string&)> fin) const {
    nucleo::Bufer& b = *n_;
    if (!b.uso.tiene(UsoBufer::MapaLectura) || !b.mapa) {
        if (fin) fin(false, "el búfer no se puede mapear para leer");
        return;
    }
    if (b.estado != EstadoMapa::Libre) {
        if (fin) fin(false, "el búfer ya tiene un mapa pedido o hecho");
        return;
    }
    nucleo::Dispositivo& d = *b.d;
    // Pending queue writes are sent first, so that the mapping waits for a submission that
    // includes them.
    if (d.prep) d.enviar({}, {}); // queue writes come before the mapping
    b.estado = EstadoMapa::Pedido;
    // The mapping waits for `enviado`, the latest submission, so every command recorded so far has
    // finished before the read.
    d.mapas.push_back({d.enviado, n_, std::move(fin)});
}

// The span covers the whole buffer, and it exists only in the Mapeado state.
std::optional<std::span<const std::uint8_t>> Bufer::leido() const {
    if (n_->estado != EstadoMapa::Mapeado) return std::nullopt;
    return std::span<const std::uint8_t>(n_->mapa, n_->tamano);
}

// This only has an effect on a Mapeado buffer. A request that is still Pedido is left as it is.
void Bufer::desmapear() const {
    if (n_->estado == EstadoMapa::Mapeado) n_->estado = EstadoMapa::Libre;
}

// --- queue writes --------------------------------------------------------------------------------

void Cola::escribir_bufer(const Bufer& b, std::uint64_t desplazamiento,
                          std::span<const std::uint8_t> bytes) const {
    // Offset and size must both be multiples of 4. A write that reaches past the end is refused
    // rather than cut short.
    if (desplazamiento % 4 || bytes.size() % 4) fallo("escribir_bufer: múltiplos de 4 bytes");
    if (desplazamiento + bytes.size() > b.tamano()) fallo("escribir_bufer: fuera del búfer");
    escribir_por_preparacion(n_->d, b.nucleo(), desplazamiento, bytes);
}

void Cola::escribir_textura(const LugarTextura& lugar, std::span<const std::uint8_t> bytes,
                            DisposicionDatos disp, Extension tam) const {
    const auto& d = n_->d;
    const auto& t = lugar.textura.nucleo();
    const std::uint32_t bpt = bytes_por_texel(t->desc.formato);
    // A row must be a whole number of texels and hold at least `tam.ancho` of them.
    if (disp.bytes_por_fila % bpt || disp.bytes_por_fila < tam.ancho * bpt)
        fallo("escribir_textura: bytes_por_fila no cuadra con el formato");
    const std::uint32_t filas = disp.filas_por_imagen ? disp.filas_por_imagen : tam.alto;
    // Only the bytes up to the end of the last texel are required. Example: bpt 4, a width of 10,
    // 3 rows, 2 layers and 48 bytes per row give 48*3*1 + 48*2 + 40 = 280.
    const std::uint64_t necesarios =
        disp.desplazamiento + std::uint64_t{disp.bytes_por_fila} * filas * (tam.capas - 1) +
        std::uint64_t{disp.bytes_por_fila} * (tam.alto - 1) + tam.ancho * bpt;
    if (bytes.size() < necesarios) fallo("escribir_textura: faltan bytes");

    VkCommandBuffer cb = d->preparacion();
    const nucleo::Puente puente = d->puente(necesarios);
    // The `disp.desplazamiento` leading bytes are staged as well; the copy skips them through
    // bufferOffset.
    std::memcpy(puente.mapa, bytes.data(), necesarios);
    const VkImageSubresourceRange r{t->aspecto, lugar.mip, 1, lugar.capa, tam.capas};
    // Only the written mip and the written layers leave their resting layout, and they come back
    // to it within the same preparation work.
    const VkImageMemoryBarrier2 ida = t->cambio(r, t->reposo, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    nucleo::Dispositivo::barrera(cb, {&ida, 1});
    VkBufferImageCopy c{};
    c.bufferOffset = puente.desplazamiento + disp.desplazamiento;
    // Vulkan takes the row length in texels: 48 bytes per row at 4 bytes per texel is 12.
    c.bufferRowLength = disp.bytes_por_fila / bpt;
    c.bufferImageHeight = filas;
    c.imageSubresource = {t->aspecto, lugar.mip, lugar.capa, tam.capas};
    c.imageOffset = {std::int32_t(lugar.x), std::int32_t(lugar.y), 0};
    c.imageExtent = {tam.ancho, tam.alto, 1};
    vkCmdCopyBufferToImage(cb, puente.vk, t->vk, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &c);
    const VkImageMemoryBarrier2 vuelta =
        t->cambio(r, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, t->reposo);
    nucleo::Dispositivo::barrera(cb, {&vuelta, 1});
    d->prep_refs.push_back(t);
}

} // namespace motor::gpu
