// How the shared records are read as vertex buffers: a mesh vertex (`motor::malla::Vertice`,
// locations 0-2) and a placed piece (`motor::piezas::Instancia`, locations 3-6, one per instance).
// Every pipeline that draws meshes or kit pieces takes its vertex layout from here.
#pragma once

#include "motor/gpu.hpp"
#include "motor/malla.hpp"
#include "motor/piezas.hpp"

#include <cstddef>

namespace motor::gpu {

// posicion, normal, color: three float triples.
inline DisposicionVertices disposicion_vertice() {
    using malla::Vertice;
    return {sizeof(Vertice),
            PasoVertices::Vertice,
            {{0, FormatoVertice::Float32x3, offsetof(Vertice, posicion)},
             {1, FormatoVertice::Float32x3, offsetof(Vertice, normal)},
             {2, FormatoVertice::Float32x3, offsetof(Vertice, color)}}};
}

// posicion, escala, rotacion (x, y, z, w), color, stepped per instance.
inline DisposicionVertices disposicion_instancia() {
    using piezas::Instancia;
    return {sizeof(Instancia),
            PasoVertices::Instancia,
            {{3, FormatoVertice::Float32x3, offsetof(Instancia, posicion)},
             {4, FormatoVertice::Float32x3, offsetof(Instancia, escala)},
             {5, FormatoVertice::Float32x4, offsetof(Instancia, rotacion)},
             {6, FormatoVertice::Float32x3, offsetof(Instancia, color)}}};
}

} // namespace motor::gpu
