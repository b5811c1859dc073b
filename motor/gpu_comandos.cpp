// Command encoders, render and compute passes, copies, and the submission of recorded commands.
#include "motor/gpu_nucleo.hpp"

#include <algorithm>
#include <stdexcept>

namespace motor::gpu {

namespace nucleo {

// Internal state of one command encoder: the command buffer it records into, every object the
// recorded commands use (kept alive until submission), and the state of the pass being recorded,
// which PaseRender and PaseCalculo reach through a raw pointer.
struct Codificador {
    std::shared_ptr<Dispositivo> d;
    VkCommandBuffer cb = VK_NULL_HANDLE;
    std::string etiqueta;
    // Shared pointers to every buffer, texture, view, pipeline, group and query set the commands
    // use; Cola::enviar moves them to the device together with the command buffer.
    Refs refs;
    // Set only by Codificador::terminar after vkEndCommandBuffer succeeds; Cola::enviar refuses
    // encoders where it is still false.
    bool terminado = false;

    // The pass being recorded.
    enum class Pase { Ninguno, Render, Calculo } pase = Pase::Ninguno;
    // Label opened with empezar_etiqueta when the pass begins and closed in terminar_pase.
    std::string etiqueta_pase;
    // Barriers recorded when the pass ends, each moving an attachment from ATTACHMENT_OPTIMAL back
    // to its texture's reposo layout; the texture pointer is stored next to its barrier.
    std::vector<std::pair<std::shared_ptr<Textura>, VkImageMemoryBarrier2>> al_terminar;
    // Query set and index of the timestamp written at the end of the pass; null when the pass
    // asked for no end mark.
    std::shared_ptr<Marcas> marcas_fin;
    std::uint32_t marca_fin = 0;
    std::shared_ptr<FormaTubo> forma; // of the pipeline last set
    // One descriptor set per group index, up to 8; a slot stays null until fijar_grupo fills it.
    std::array<std::shared_ptr<Grupo>, 8> grupos{};
    // Bit i set means group i must be bound again before the next draw or dispatch; 0xFF covers
    // all 8 slots.
    std::uint32_t grupos_sucios = 0;

    // Once Cola::enviar has taken the command buffer, cb is null and nothing is returned here;
    // otherwise an unsubmitted buffer is ended if needed and handed back to the device.
    ~Codificador() {
        if (cb) {
            if (!terminado) vkEndCommandBuffer(cb);
            d->devolver_cb(cb);
        }
    }

    void guardar(std::shared_ptr<const void> r) { refs.push_back(std::move(r)); }

    // Precondition of every encoder-level command: not yet finished and no render or compute pass
    // left open.
    void fuera_de_pase(const char* que) const {
        if (terminado) fallo(std::string(que) + ": el codificador ya está terminado");
        if (pase != Pase::Ninguno) fallo(std::string(que) + ": hay un pase sin terminar");
    }

    // Resets a single query so it can be written again; indices at or past the set's size are
    // rejected before any command is recorded.
    void marcar(const std::shared_ptr<Marcas>& m, std::uint32_t i) {
        if (i >= m->cuantas) fallo("marca fuera del conjunto");
        vkCmdResetQueryPool(cb, m->vk, i, 1);
    }

    // Binds only the dirty groups, and only as many as the current layout declares. Example: with
    // grupos_sucios = 0b101 and a layout of two groups, set 0 is bound and bit 2 stays set. A
    // dirty slot with no group is skipped and keeps its bit.
    void fijar_grupos(VkPipelineBindPoint punto) {
        if (!forma || !grupos_sucios) return;
        for (std::uint32_t i = 0; i < forma->grupos.size() && i < grupos.size(); ++i) {
            if (!(grupos_sucios & (1u << i)) || !grupos[i]) continue;
            vkCmdBindDescriptorSets(cb, punto, forma->vk, i, 1, &grupos[i]->vk, 0, nullptr);
            grupos_sucios &= ~(1u << i);
        }
    }

    // A different pipeline layout marks all 8 slots dirty so every group is bound again against
    // it; setting the same layout keeps the pending bits as they are.
    void cambiar_forma(const std::shared_ptr<FormaTubo>& nueva) {
        if (forma != nueva) grupos_sucios = 0xFF;
        forma = nueva;
    }

    // Order matters: rendering is ended first, then the end timestamp and the label, and only
    // after that the layout transitions back to reposo, so no barrier falls inside the rendering
    // instance. The binding state is cleared so the next pass starts with no layout or groups.
    void terminar_pase() {
        if (pase == Pase::Render) vkCmdEndRendering(cb);
        if (marcas_fin) {
            vkCmdWriteTimestamp2(cb, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, marcas_fin->vk,
                                 marca_fin);
            marcas_fin.reset();
        }
        d->terminar_etiqueta(cb, etiqueta_pase);
        std::vector<VkImageMemoryBarrier2> cambios;
        for (auto& [t, b] : al_terminar) cambios.push_back(b);
        if (!cambios.empty()) {
            VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
            dep.imageMemoryBarrierCount = static_cast<std::uint32_t>(cambios.size());
            dep.pImageMemoryBarriers = cambios.data();
            vkCmdPipelineBarrier2(cb, &dep);
        }
        al_terminar.clear();
        pase = Pase::Ninguno;
        forma.reset();
        grupos = {};
        grupos_sucios = 0;
    }

    // Queries are reset here, before any barrier or vkCmdBeginRendering, because Vulkan only
    // allows vkCmdResetQueryPool outside a render pass instance. The end index is stored for
    // terminar_pase to write.
    void empezar_marcas(const std::optional<EscriturasMarcas>& m) {
        if (!m || !m->marcas.nucleo()) return;
        const auto& q = m->marcas.nucleo();
        guardar(q);
        if (m->inicio) marcar(q, *m->inicio);
        if (m->fin) {
            marcar(q, *m->fin);
            marcas_fin = q;
            marca_fin = *m->fin;
        }
    }
    // Writes the start timestamp; callers do it after the pass's opening barrier, so the mark
    // measures only the pass itself.
    void escribir_marca_inicio(const std::optional<EscriturasMarcas>& m) {
        if (m && m->marcas.nucleo() && m->inicio)
            vkCmdWriteTimestamp2(cb, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, m->marcas.nucleo()->vk,
                                 *m->inicio);
    }
};

} // namespace nucleo

// Each encoder takes its own command buffer from the device and names it with the label, so
// debugging tools show the label.
Codificador Dispositivo::crear_codificador(std::string etiqueta) const {
    auto c = std::make_shared<nucleo::Codificador>();
    c->d = n_->d;
    c->cb = c->d->tomar_cb();
    c->etiqueta = std::move(etiqueta);
    c->d->nombrar(VK_OBJECT_TYPE_COMMAND_BUFFER, c->cb, c->etiqueta);
    return Codificador(std::move(c));
}

// --- submission ----------------------------------------------------------------------------------

void Cola::enviar(std::vector<Comandos> comandos) const {
    // Every command list is checked before submission, and its command buffer and references are
    // moved into one batch for the device.
    nucleo::Dispositivo& d = *n_->d;
    std::vector<VkCommandBuffer> cbs;
    Refs refs;
    for (Comandos& c : comandos) {
        nucleo::Codificador& n = *c.nucleo();
        // A null cb means these commands were already submitted once, so a second submission fails
        // here.
        if (!n.terminado || !n.cb)
            fallo("«" + n.etiqueta + "»: comandos sin terminar o ya enviados");
        cbs.push_back(n.cb);
        n.cb = VK_NULL_HANDLE; // the device takes it back when the GPU is done with it
        refs.insert(refs.end(), std::make_move_iterator(n.refs.begin()),
                    std::make_move_iterator(n.refs.end()));
        n.refs.clear();
    }
    d.enviar(std::move(cbs), std::move(refs));
}

// Wraps a single command list in a vector and forwards it.
void Cola::enviar(Comandos comandos) const {
    std::vector<Comandos> v;
    v.push_back(std::move(comandos));
    enviar(std::move(v));
}

// --- encoding ------------------------------------------------------------------------------------

PaseRender Codificador::empezar_pase_render(const DescripcionPaseRender& dp) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("empezar_pase_render");
    c.empezar_marcas(dp.marcas);

    // All layout transitions into ATTACHMENT_OPTIMAL are collected here and recorded as one
    // barrier before rendering begins.
    std::vector<VkImageMemoryBarrier2> ida;
    // Render size taken from the attached views; with no attachments it stays 0 by 0.
    std::uint32_t ancho = 0, alto = 0;
    // Attachments that are cleared or resolved into lose their old contents in the move.
    const auto adjuntar = [&](const Vista& v, bool conservar) {
        // Each attachment must allow UsoTextura::Dibujo. Only the view's base mip level is
        // transitioned, across all its layers, and the matching return barrier is queued for the
        // end of the pass.
        const auto& vn = v.nucleo();
        const auto& t = vn->textura;
        if (!t->desc.uso.tiene(UsoTextura::Dibujo))
            fallo("«" + t->desc.etiqueta + "» no se puede dibujar (falta UsoTextura::Dibujo)");
        ancho = vn->ancho;
        alto = vn->alto;
        const VkImageSubresourceRange r{vn->rango.aspectMask, vn->rango.baseMipLevel, 1,
                                        vn->rango.baseArrayLayer, vn->rango.layerCount};
        // An UNDEFINED old layout lets the driver discard the contents, which is why only loaded
        // attachments keep reposo as the source layout.
        ida.push_back(t->cambio(r, conservar ? t->reposo : VK_IMAGE_LAYOUT_UNDEFINED,
                                VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL));
        c.al_terminar.push_back({t, t->cambio(r, VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL, t->reposo)});
        c.guardar(vn);
    };

    std::vector<VkRenderingAttachmentInfo> colores;
    for (const AdjuntoColor& a : dp.colores) {
        adjuntar(a.vista, a.carga == Carga::Cargar);
        VkRenderingAttachmentInfo i{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
        i.imageView = a.vista.nucleo()->vk;
        i.imageLayout = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
        i.loadOp =
            a.carga == Carga::Limpiar ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
        i.storeOp = a.guarda == Guarda::Guardar ? VK_ATTACHMENT_STORE_OP_STORE
                                                : VK_ATTACHMENT_STORE_OP_DONT_CARE;
        const Formato f = a.vista.nucleo()->formato;
        // Integer formats take their clear colour as uint32 values, so the clear components are
        // converted to integers here instead of being passed as floats.
        if (datos(f).entero) {
            i.clearValue.color.uint32[0] = std::uint32_t(a.limpiar.r);
            i.clearValue.color.uint32[1] = std::uint32_t(a.limpiar.g);
            i.clearValue.color.uint32[2] = std::uint32_t(a.limpiar.b);
            i.clearValue.color.uint32[3] = std::uint32_t(a.limpiar.a);
        } else {
            i.clearValue.color = {
                {float(a.limpiar.r), float(a.limpiar.g), float(a.limpiar.b), float(a.limpiar.a)}};
        }
        // A resolve target is attached like any other attachment, but the saved width and height
        // are put back afterwards so the render area follows the multisampled view.
        if (a.resolver) {
            const std::uint32_t w = ancho, h = alto;
            adjuntar(a.resolver, false);
            ancho = w;
            alto = h;
            // Integer samples cannot be averaged, so integer formats resolve by taking sample
            // zero.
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
        // The stencil part of the depth clear value is always 0.
        prof.clearValue.depthStencil = {a.limpiar, 0};
    }

    // The transitions come before the start timestamp and the label, so neither covers the layout
    // changes.
    nucleo::Dispositivo::barrera(c.cb, ida);
    c.escribir_marca_inicio(dp.marcas);
    c.etiqueta_pase = dp.etiqueta;
    c.d->empezar_etiqueta(c.cb, dp.etiqueta);

    // An optional area is clamped into the attachments. Example: 1920 wide with area x = 2000 and
    // width 100 gives x = 1919 and width clamp(100, 1, 1) = 1. With no attachments the area
    // becomes 0, 0, 1, 1.
    Rectangulo area{0, 0, ancho, alto};
    if (dp.area) {
        area.x = std::min(dp.area->x, ancho > 0 ? ancho - 1 : 0);
        area.y = std::min(dp.area->y, alto > 0 ? alto - 1 : 0);
        area.ancho = std::clamp(dp.area->ancho, 1u, std::max(ancho - area.x, 1u));
        area.alto = std::clamp(dp.area->alto, 1u, std::max(alto - area.y, 1u));
    }
    VkRenderingInfo ri{VK_STRUCTURE_TYPE_RENDERING_INFO};
    ri.renderArea = {{std::int32_t(area.x), std::int32_t(area.y)}, {area.ancho, area.alto}};
    ri.layerCount = 1;
    ri.colorAttachmentCount = static_cast<std::uint32_t>(colores.size());
    ri.pColorAttachments = colores.data();
    if (dp.profundidad) ri.pDepthAttachment = &prof;
    vkCmdBeginRendering(c.cb, &ri);
    c.pase = nucleo::Codificador::Pase::Render;

    // The pass points at the encoder's core; the viewport covers the whole attachment while the
    // scissor is limited to the render area.
    PaseRender pase(n_.get());
    pase.fijar_vista(0.0f, 0.0f, float(ancho), float(alto));
    pase.fijar_recorte(area.x, area.y, area.ancho, area.alto);
    return pase;
}

// A compute pass has no attachments; it only resets its marks, records a barrier with no image
// transitions, writes the start mark, opens the label and sets the pass state.
PaseCalculo Codificador::empezar_pase_calculo(const DescripcionPaseCalculo& dp) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("empezar_pase_calculo");
    c.empezar_marcas(dp.marcas);
    nucleo::Dispositivo::barrera(c.cb, {});
    c.escribir_marca_inicio(dp.marcas);
    c.etiqueta_pase = dp.etiqueta;
    c.d->empezar_etiqueta(c.cb, dp.etiqueta);
    c.pase = nucleo::Codificador::Pase::Calculo;
    return PaseCalculo(n_.get());
}

// Rejects any range that runs past the end of either buffer before recording the copy; both
// buffers are kept alive until submission.
void Codificador::copiar_bufer(const Bufer& origen, std::uint64_t desde, const Bufer& destino,
                               std::uint64_t hasta, std::uint64_t tamano) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("copiar_bufer");
    if (desde + tamano > origen.tamano() || hasta + tamano > destino.tamano())
        fallo("copiar_bufer: fuera de los búferes");
    nucleo::Dispositivo::barrera(c.cb, {});
    const VkBufferCopy r{desde, hasta, tamano};
    vkCmdCopyBuffer(c.cb, origen.nucleo()->vk, destino.nucleo()->vk, 1, &r);
    c.guardar(origen.nucleo());
    c.guardar(destino.nucleo());
}

namespace {

// Buffer rows must be a multiple of 256 bytes and hold at least one row of texels. Example: 100
// texels at 4 bytes each need 400 bytes, so 512 is the smallest valid value, and bufferRowLength
// becomes 512 / 4 = 128 texels.
VkBufferImageCopy region(const LugarTextura& t, const DisposicionDatos& d, Extension e) {
    const auto& n = t.textura.nucleo();
    const std::uint32_t bpt = bytes_por_texel(n->desc.formato);
    if (d.bytes_por_fila % 256 || d.bytes_por_fila < e.ancho * bpt)
        fallo("las copias entre texturas y búferes van en filas de múltiplos de 256 bytes");
    VkBufferImageCopy c{};
    c.bufferOffset = d.desplazamiento;
    c.bufferRowLength = d.bytes_por_fila / bpt;
    // Zero rows per image means the image rows are packed directly one after another, using the
    // copied height.
    c.bufferImageHeight = d.filas_por_imagen ? d.filas_por_imagen : e.alto;
    c.imageSubresource = {n->aspecto, t.mip, t.capa, e.capas};
    c.imageOffset = {std::int32_t(t.x), std::int32_t(t.y), 0};
    c.imageExtent = {e.ancho, e.alto, 1};
    return c;
}

// One mip level and the copied layers, starting at the place's layer.
VkImageSubresourceRange rango_de(const LugarTextura& t, Extension e) {
    return {t.textura.nucleo()->aspecto, t.mip, 1, t.capa, e.capas};
}

} // namespace

// The copied range moves from reposo to TRANSFER_SRC, is copied, and goes back to reposo, so
// outside the copy the texture is always left in its resting layout.
void Codificador::copiar_textura_a_bufer(const LugarTextura& o, const LugarBufer& d, Extension e) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("copiar_textura_a_bufer");
    const auto& t = o.textura.nucleo();
    const VkBufferImageCopy r = region(o, d.disposicion, e);
    const VkImageMemoryBarrier2 ida =
        t->cambio(rango_de(o, e), t->reposo, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    nucleo::Dispositivo::barrera(c.cb, {&ida, 1});
    vkCmdCopyImageToBuffer(c.cb, t->vk, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, d.bufer.nucleo()->vk,
                           1, &r);
    const VkImageMemoryBarrier2 vuelta =
        t->cambio(rango_de(o, e), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, t->reposo);
    nucleo::Dispositivo::barrera(c.cb, {&vuelta, 1});
    c.guardar(t);
    c.guardar(d.bufer.nucleo());
}

// Same sequence as the copy to a buffer, with the texture in TRANSFER_DST during the write.
void Codificador::copiar_bufer_a_textura(const LugarBufer& o, const LugarTextura& d, Extension e) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("copiar_bufer_a_textura");
    const auto& t = d.textura.nucleo();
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
    // Both transitions and the copy would apply to the same image, so a copy within one texture is
    // refused.
    if (to == td) fallo("copiar_textura: origen y destino son la misma textura");
    const VkImageMemoryBarrier2 ida[] = {
        to->cambio(rango_de(o, e), to->reposo, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL),
        td->cambio(rango_de(d, e), td->reposo, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL)};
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
    // Fills with zeros; HASTA_EL_FINAL maps to VK_WHOLE_SIZE, which clears from desde to the end
    // of the buffer.
    vkCmdFillBuffer(c.cb, b.nucleo()->vk, desde, tamano == HASTA_EL_FINAL ? VK_WHOLE_SIZE : tamano,
                    0);
    c.guardar(b.nucleo());
}

void Codificador::resolver_marcas(const Marcas& m, std::uint32_t primera, std::uint32_t cuantas,
                                  const Bufer& destino, std::uint64_t hasta) {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("resolver_marcas");
    // The destination must have been created with UsoBufer::Consultas.
    if (!destino.nucleo()->uso.tiene(UsoBufer::Consultas))
        fallo("resolver_marcas: el destino no tiene UsoBufer::Consultas");
    nucleo::Dispositivo::barrera(c.cb, {});
    // Each result is written as a 64-bit value with an 8-byte stride, and WAIT makes the GPU wait
    // until every query in the range is available.
    vkCmdCopyQueryPoolResults(c.cb, m.nucleo()->vk, primera, cuantas, destino.nucleo()->vk, hasta,
                              8, VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
    c.guardar(m.nucleo());
    c.guardar(destino.nucleo());
}

// Fails if a pass is still open. After ending the buffer, the core moves into the returned
// Comandos and this encoder is left with no core.
Comandos Codificador::terminar() {
    nucleo::Codificador& c = *n_;
    c.fuera_de_pase("terminar");
    comprobar(vkEndCommandBuffer(c.cb), "vkEndCommandBuffer");
    c.terminado = true;
    Comandos hechos(n_);
    n_.reset();
    return hechos;
}

// --- passes --------------------------------------------------------------------------------------

PaseRender::PaseRender(PaseRender&& o) noexcept : c_(o.c_) {
    o.c_ = nullptr;
}
// A pass not ended explicitly is ended when it goes out of scope.
PaseRender::~PaseRender() {
    if (c_) terminar();
}

// The pipeline's layout is recorded so that groups are bound against it and, if it changed, all of
// them are marked dirty.
void PaseRender::fijar_tubo(const TuboRender& t) {
    vkCmdBindPipeline(c_->cb, VK_PIPELINE_BIND_POINT_GRAPHICS, t.nucleo()->vk);
    c_->cambiar_forma(t.nucleo()->forma);
    c_->guardar(t.nucleo());
}

// Only indices 0 to 7 fit the group table; binding waits for the next draw, so groups may be set
// before or after the pipeline.
void PaseRender::fijar_grupo(std::uint32_t i, const Grupo& g) {
    if (i >= c_->grupos.size()) fallo("fijar_grupo: índice de grupo demasiado alto");
    c_->grupos[i] = g.nucleo();
    c_->grupos_sucios |= 1u << i;
    c_->guardar(g.nucleo());
}

void PaseRender::fijar_vertices(std::uint32_t ranura, const Bufer& b,
                                std::uint64_t desplazamiento) {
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
    vkCmdSetViewport(c_->cb, 0, 1, &v);
}

void PaseRender::fijar_recorte(std::uint32_t x, std::uint32_t y, std::uint32_t ancho,
                               std::uint32_t alto) {
    const VkRect2D r{{std::int32_t(x), std::int32_t(y)}, {ancho, alto}};
    vkCmdSetScissor(c_->cb, 0, 1, &r);
}

void PaseRender::dibujar(std::uint32_t vertices, std::uint32_t instancias,
                         std::uint32_t primer_vertice, std::uint32_t primera_instancia) {
    c_->fijar_grupos(VK_PIPELINE_BIND_POINT_GRAPHICS);
    vkCmdDraw(c_->cb, vertices, instancias, primer_vertice, primera_instancia);
}

void PaseRender::dibujar_indexado(std::uint32_t indices, std::uint32_t instancias,
                                  std::uint32_t primer_indice, std::int32_t base_vertice,
                                  std::uint32_t primera_instancia) {
    c_->fijar_grupos(VK_PIPELINE_BIND_POINT_GRAPHICS);
    vkCmdDrawIndexed(c_->cb, indices, instancias, primer_indice, base_vertice, primera_instancia);
}

// One draw read from the buffer; 16 bytes is the stride of four 32-bit fields of
// VkDrawIndirectCommand.
void PaseRender::dibujar_indirecto(const Bufer& b, std::uint64_t desplazamiento) {
    c_->fijar_grupos(VK_PIPELINE_BIND_POINT_GRAPHICS);
    vkCmdDrawIndirect(c_->cb, b.nucleo()->vk, desplazamiento, 1, 16);
    c_->guardar(b.nucleo());
}

// One indexed draw; 20 bytes is the stride of the five 32-bit fields of
// VkDrawIndexedIndirectCommand.
void PaseRender::dibujar_indexado_indirecto(const Bufer& b, std::uint64_t desplazamiento) {
    c_->fijar_grupos(VK_PIPELINE_BIND_POINT_GRAPHICS);
    vkCmdDrawIndexedIndirect(c_->cb, b.nucleo()->vk, desplazamiento, 1, 20);
    c_->guardar(b.nucleo());
}

// Calling it again, or after a move, does nothing because the core pointer is already null.
void PaseRender::terminar() {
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

// Same deferred binding as in the render pass, against the compute bind point at the next
// dispatch.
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

// Binds pending groups, dispatches with the sizes read from the buffer, then records the same
// barrier as a direct dispatch.
void PaseCalculo::despachar_indirecto(const Bufer& b, std::uint64_t desplazamiento) {
    c_->fijar_grupos(VK_PIPELINE_BIND_POINT_COMPUTE);
    vkCmdDispatchIndirect(c_->cb, b.nucleo()->vk, desplazamiento);
    nucleo::Dispositivo::barrera(c_->cb, {});
    c_->guardar(b.nucleo());
}

// Ends the label and the timestamps through terminar_pase; a compute pass has no attachments to
// transition back.
void PaseCalculo::terminar() {
    if (!c_) return;
    c_->terminar_pase();
    c_ = nullptr;
}

} // namespace motor::gpu
