// Window surfaces and their swap chains: the configuration, handing out the next texture, and
// presenting it after the frame's work.
//
// The acquisition is waited on with a fence, so the texture handed out is free at once and the
// frame's submissions need wait for nothing; the frame's last submission (the one presentar
// makes, which moves the image into the present layout) signals the semaphore of its image, and
// the presentation waits for that.
#include "motor/gpu_nucleo.hpp"

#include <algorithm>
#include <limits>

namespace motor::gpu {

Formato gemelo_lineal(Formato f) {
    switch (f) {
    case Formato::Rgba8UnormSrgb:
        return Formato::Rgba8Unorm;
    case Formato::Bgra8UnormSrgb:
        return Formato::Bgra8Unorm;
    default:
        return f;
    }
}

Formato gemelo_srgb(Formato f) {
    switch (f) {
    case Formato::Rgba8Unorm:
        return Formato::Rgba8UnormSrgb;
    case Formato::Bgra8Unorm:
        return Formato::Bgra8UnormSrgb;
    default:
        return f;
    }
}

namespace nucleo {

// A chain whose creation stopped before d was set returns here without any Vulkan call.
Cadena::~Cadena() {
    if (!d) return;
    // The presentation engine and the frames in flight may still read the images.
    vkDeviceWaitIdle(d->vk);
    for (VkSemaphore s : listos) vkDestroySemaphore(d->vk, s, nullptr);
    if (adquirida) vkDestroyFence(d->vk, adquirida, nullptr);
    // Each handle is checked first, so one left null is skipped.
    if (vk) vkDestroySwapchainKHR(d->vk, vk, nullptr);
}

} // namespace nucleo

// The callback gets the VkInstance as a void pointer and returns the surface handle as a 64-bit
// integer, which keeps window-system code out of this file; its error is passed on as it is, and a
// zero handle is treated as failure too.
Resultado<Superficie> Instancia::crear_superficie(
    const std::function<Resultado<std::uint64_t>(void* instancia)>& crear) const {
    Resultado<std::uint64_t> r = crear(static_cast<void*>(n_->vk));
    if (!r) return Fallo{r.error()};
    auto vk = std::make_shared<nucleo::SuperficieVk>();
    vk->instancia = n_;
    vk->vk = reinterpret_cast<VkSurfaceKHR>(r.valor());
    if (!vk->vk) return Fallo{"la ventana no ha dado ninguna superficie"};
    auto s = std::make_shared<nucleo::Superficie>();
    s->vk = vk->vk;
    // The chains made later share propia (see configurar), so the surface object outlives the
    // Superficie for as long as any chain still holds it.
    s->propia = std::move(vk);
    return Superficie(std::move(s));
}

namespace {

VkSurfaceCapabilitiesKHR capacidades(const nucleo::Adaptador& a, VkSurfaceKHR s) {
    VkSurfaceCapabilitiesKHR c{};
    comprobar(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(a.vk, s, &c),
              "vkGetPhysicalDeviceSurfaceCapabilitiesKHR");
    return c;
}

// A zero side in the maximum extent, as a minimized window reports, means no swapchain can be made
// for the surface.
bool sin_area(const VkSurfaceCapabilitiesKHR& c) {
    return c.maxImageExtent.width == 0 || c.maxImageExtent.height == 0;
}

} // namespace

// Returns nullopt when the adapter has no swapchain support, its queue family cannot present to
// this surface, or neither 8-bit sRGB format is offered in the sRGB nonlinear color space; BGRA is
// preferred over RGBA.
std::optional<ConfiguracionSuperficie>
Superficie::configuracion_por_defecto(const Gpu& gpu, std::uint32_t ancho,
                                      std::uint32_t alto) const {
    const nucleo::Adaptador& a = *gpu.adaptador.nucleo();
    if (!a.cadena) return std::nullopt;
    VkBool32 presenta = VK_FALSE;
    vkGetPhysicalDeviceSurfaceSupportKHR(a.vk, a.familia, n_->vk, &presenta);
    if (!presenta) return std::nullopt;
    // Two-call enumeration: the first call gives the count, the second fills the vector.
    std::uint32_t n = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(a.vk, n_->vk, &n, nullptr);
    std::vector<VkSurfaceFormatKHR> hay(n);
    vkGetPhysicalDeviceSurfaceFormatsKHR(a.vk, n_->vk, &n, hay.data());
    const auto ofrece = [&](Formato f) {
        return std::any_of(hay.begin(), hay.end(), [&](const VkSurfaceFormatKHR& x) {
            return x.format == vk_formato(f) && x.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
        });
    };
    ConfiguracionSuperficie c;
    if (ofrece(Formato::Bgra8UnormSrgb))
        c.formato = Formato::Bgra8UnormSrgb;
    else if (ofrece(Formato::Rgba8UnormSrgb))
        c.formato = Formato::Rgba8UnormSrgb;
    else
        return std::nullopt;
    // With mutable-format support the linear twin is offered as a view format, for example
    // Bgra8UnormSrgb gets Bgra8Unorm.
    if (a.cadena_mutable) c.formatos_vista = {gemelo_lineal(c.formato)};
    // A zero side is raised to 1, so 0 by 600 becomes 1 by 600.
    c.ancho = std::max(ancho, 1u);
    c.alto = std::max(alto, 1u);
    return c;
}

// Binds the surface to the device, stores the configuration and drops any texture handed out. The
// old chain is moved into vieja: with no area the function succeeds and leaves no chain, otherwise
// vieja becomes oldSwapchain. Either way it is released only when the function returns.
Resultado<void> Superficie::configurar(const Gpu& gpu, const ConfiguracionSuperficie& c) const {
    nucleo::Superficie& s = *n_;
    const std::shared_ptr<nucleo::Dispositivo>& d = gpu.dispositivo.nucleo()->d;
    const nucleo::Adaptador& a = *d->adaptador;
    if (!a.cadena) return Fallo{"el dispositivo no puede presentar en ventanas"};
    s.d = d;
    s.configuracion = c;
    s.actual.reset();

    const VkSurfaceCapabilitiesKHR cap = capacidades(a, s.vk);
    // Leaving s.cadena empty here is what textura_actual reads as "configure again once the window
    // has an area".
    std::shared_ptr<nucleo::Cadena> vieja = std::move(s.cadena);
    if (sin_area(cap)) return {}; // nothing to draw on until the window has an area again

    // formatos[0] is always the main format, and view formats equal to it are dropped, so the
    // chain is mutable only when a different format is asked for.
    std::vector<VkFormat> formatos{vk_formato(c.formato)};
    for (Formato f : c.formatos_vista)
        if (f != c.formato) formatos.push_back(vk_formato(f));
    const bool mutable_ = formatos.size() > 1;
    if (mutable_ && !a.cadena_mutable)
        return Fallo{"el dispositivo no admite vistas en otro formato de una ventana"};
    VkImageFormatListCreateInfo lista{VK_STRUCTURE_TYPE_IMAGE_FORMAT_LIST_CREATE_INFO};
    lista.viewFormatCount = static_cast<std::uint32_t>(formatos.size());
    lista.pViewFormats = formatos.data();

    VkSwapchainCreateInfoKHR ci{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    if (mutable_) {
        ci.flags = VK_SWAPCHAIN_CREATE_MUTABLE_FORMAT_BIT_KHR;
        ci.pNext = &lista;
    }
    ci.surface = s.vk;
    // One image above the minimum, capped by the maximum when that is nonzero (zero means no
    // limit): min 2 and max 3 gives 3, min 3 and max 3 also gives 3.
    ci.minImageCount = cap.minImageCount + 1;
    if (cap.maxImageCount > 0) ci.minImageCount = std::min(ci.minImageCount, cap.maxImageCount);
    ci.imageFormat = formatos[0];
    ci.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    // Clamps v into lo..hi and then raises the result to at least 1; for example 5000 in the range
    // 1..4096 gives 4096.
    const auto entre = [](std::uint32_t v, std::uint32_t lo, std::uint32_t hi) {
        return std::max(std::min(std::max(v, lo), hi), 1u);
    };
    ci.imageExtent = {entre(c.ancho, cap.minImageExtent.width, cap.maxImageExtent.width),
                      entre(c.alto, cap.minImageExtent.height, cap.maxImageExtent.height)};
    ci.imageArrayLayers = 1;
    // Copies into and out of the texture work as they do on any other texture when the surface
    // allows them.
    const VkImageUsageFlags copias =
        VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    // Color attachment is always requested; of the transfer bits, only those the surface supports
    // are added.
    ci.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | (cap.supportedUsageFlags & copias);
    ci.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    // The identity transform is preferred, and the surface's current transform is used when
    // identity is not supported.
    ci.preTransform = (cap.supportedTransforms & VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR)
                          ? VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR
                          : cap.currentTransform;
    ci.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    // The first supported mode in this order wins; opaque stays if none of them is supported.
    for (VkCompositeAlphaFlagBitsKHR b :
         {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
          VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR, VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR})
        if (cap.supportedCompositeAlpha & b) {
            ci.compositeAlpha = b;
            break;
        }
    ci.presentMode = VK_PRESENT_MODE_FIFO_KHR; // always offered
    ci.clipped = VK_TRUE;
    // vieja keeps the old chain alive while the new one is created from it.
    ci.oldSwapchain = vieja ? vieja->vk : VK_NULL_HANDLE;

    auto cadena = std::make_shared<nucleo::Cadena>();
    VkResult r = vkCreateSwapchainKHR(d->vk, &ci, nullptr, &cadena->vk);
    // Device loss is thrown; any other failure is returned as a Fallo with the result's text.
    if (r == VK_ERROR_DEVICE_LOST) throw DispositivoPerdido();
    if (r != VK_SUCCESS)
        return Fallo{"no se ha podido crear la cadena de imágenes: " + texto_resultado(r)};
    cadena->d = d;
    cadena->superficie = s.propia;
    std::uint32_t n = 0;
    vkGetSwapchainImagesKHR(d->vk, cadena->vk, &n, nullptr);
    cadena->imagenes.resize(n);
    vkGetSwapchainImagesKHR(d->vk, cadena->vk, &n, cadena->imagenes.data());
    const VkSemaphoreCreateInfo si{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    // One semaphore per image, picked by image index in presentar.
    cadena->listos.resize(n, VK_NULL_HANDLE);
    for (VkSemaphore& x : cadena->listos)
        comprobar(vkCreateSemaphore(d->vk, &si, nullptr, &x), "vkCreateSemaphore");
    const VkFenceCreateInfo fi{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    // The fence starts unsignaled because the acquisition is what signals it.
    comprobar(vkCreateFence(d->vk, &fi, nullptr, &cadena->adquirida), "vkCreateFence");

    // desc is the template copied into every texture handed out; its size comes from the clamped
    // extent, so it can differ from c.ancho and c.alto, and its copy flags follow the transfer
    // bits actually granted.
    DescripcionTextura& t = cadena->desc;
    t.etiqueta = "superficie";
    t.tamano = {ci.imageExtent.width, ci.imageExtent.height, 1};
    t.formato = c.formato;
    t.uso = UsoTextura::Dibujo;
    if (ci.imageUsage & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) t.uso = t.uso | UsoTextura::CopiaOrigen;
    if (ci.imageUsage & VK_IMAGE_USAGE_TRANSFER_DST_BIT) t.uso = t.uso | UsoTextura::CopiaDestino;
    for (Formato f : c.formatos_vista)
        if (f != c.formato) t.formatos_vista.push_back(f);
    s.cadena = std::move(cadena);
    return {};
}

Extension Superficie::tamano() const {
    // Without a chain, either unconfigured or configured with no area, the size reads as zero by
    // zero.
    if (!n_->cadena) return {0, 0, 1};
    return n_->cadena->desc.tamano;
}

// Never configured gives the default state with no texture. Configured without an area gives
// Caducada once the window has an area again, and the default state while it still has none.
TexturaSuperficie Superficie::textura_actual() const {
    nucleo::Superficie& s = *n_;
    TexturaSuperficie t;
    if (!s.d) return t; // never configured
    if (!s.cadena) {
        // No area when configured: an area again asks for a new configuration.
        if (!sin_area(capacidades(*s.d->adaptador, s.vk))) t.estado = EstadoSuperficie::Caducada;
        return t;
    }
    nucleo::Cadena& c = *s.cadena;
    nucleo::Dispositivo& d = *s.d;
    std::uint32_t i = 0;
    const VkResult r =
        vkAcquireNextImageKHR(d.vk, c.vk, 1'000'000'000ull, VK_NULL_HANDLE, c.adquirida, &i);
    switch (r) {
    case VK_SUCCESS:
    case VK_SUBOPTIMAL_KHR:
        break;
    case VK_ERROR_OUT_OF_DATE_KHR:
        t.estado = EstadoSuperficie::Caducada;
        return t;
    case VK_ERROR_SURFACE_LOST_KHR:
        t.estado = EstadoSuperficie::Perdida;
        return t;
    case VK_ERROR_DEVICE_LOST:
        throw DispositivoPerdido();
    default:
        return t; // a timeout or not ready: skip this frame
    }
    comprobar(
        vkWaitForFences(d.vk, 1, &c.adquirida, VK_TRUE, std::numeric_limits<std::uint64_t>::max()),
        "vkWaitForFences");
    // Reset right after the wait so the next acquisition can signal the same fence again.
    comprobar(vkResetFences(d.vk, 1, &c.adquirida), "vkResetFences");

    auto tex = std::make_shared<nucleo::Textura>();
    tex->d = s.d;
    tex->vk = c.imagenes[i];
    tex->desc = c.desc;
    tex->reposo = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
    // The texture holds its own chain, so presentar uses the chain that owns the image even if
    // configurar has replaced s.cadena in between.
    tex->cadena = s.cadena;
    // Whatever the image held is of no use: it rests as a render target from here on.
    VkCommandBuffer cb = d.preparacion();
    const VkImageMemoryBarrier2 b =
        tex->cambio(tex->todo(), VK_IMAGE_LAYOUT_UNDEFINED, tex->reposo);
    // The transition from UNDEFINED is recorded into the preparation buffer, and prep_refs keeps
    // the texture alive until that work is used.
    nucleo::Dispositivo::barrera(cb, {&b, 1});
    d.prep_refs.push_back(tex);
    d.nombrar(VK_OBJECT_TYPE_IMAGE, tex->vk, c.desc.etiqueta);

    // presentar consumes these two fields; another textura_actual before presentar overwrites
    // them.
    s.actual = tex;
    s.indice = i;
    t.textura = Textura(std::move(tex));
    // A suboptimal acquisition still hands out a usable texture, but tells the caller that
    // reconfiguring would help.
    t.estado = r == VK_SUBOPTIMAL_KHR ? EstadoSuperficie::Suboptima : EstadoSuperficie::Buena;
    return t;
}

EstadoSuperficie Superficie::presentar() const {
    nucleo::Superficie& s = *n_;
    // Without a texture acquired since the last presentation there is nothing to present, and Otra
    // is returned.
    if (!s.actual) return EstadoSuperficie::Otra;
    // Moving actual out means a second presentar for the same frame returns Otra.
    std::shared_ptr<nucleo::Textura> tex = std::move(s.actual);
    std::shared_ptr<nucleo::Cadena> cadena = tex->cadena;
    nucleo::Dispositivo& d = *s.d;

    VkCommandBuffer cb = d.tomar_cb();
    VkImageMemoryBarrier2 b =
        tex->cambio(tex->todo(), tex->reposo, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
    // Nothing later in this queue waits on the transition, so its destination is cleared; the
    // semaphore is what orders it before the presentation.
    b.dstStageMask = VK_PIPELINE_STAGE_2_NONE;
    b.dstAccessMask = VK_ACCESS_2_NONE;
    nucleo::Dispositivo::barrera(cb, {&b, 1});
    comprobar(vkEndCommandBuffer(cb), "vkEndCommandBuffer");
    const VkSemaphore listo = cadena->listos[s.indice];
    d.enviar({cb}, {tex}, listo);

    VkPresentInfoKHR pi{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    pi.waitSemaphoreCount = 1;
    pi.pWaitSemaphores = &listo;
    pi.swapchainCount = 1;
    pi.pSwapchains = &cadena->vk;
    // The index saved by the last acquisition selects both the image and, above, its semaphore.
    pi.pImageIndices = &s.indice;
    const VkResult r = vkQueuePresentKHR(d.cola, &pi);
    switch (r) {
    case VK_SUCCESS:
        return EstadoSuperficie::Buena;
    case VK_SUBOPTIMAL_KHR:
        return EstadoSuperficie::Suboptima;
    case VK_ERROR_OUT_OF_DATE_KHR:
        return EstadoSuperficie::Caducada;
    case VK_ERROR_SURFACE_LOST_KHR:
        return EstadoSuperficie::Perdida;
    case VK_ERROR_DEVICE_LOST:
        throw DispositivoPerdido();
    // Any other result of the presentation is reported as Otra.
    default:
        return EstadoSuperficie::Otra;
    }
}

} // namespace motor::gpu
