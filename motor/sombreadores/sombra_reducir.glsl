// The depth range of the tiles of one shadow-map layer that its last drawing touched: one
// invocation per tile of TESELA_SOMBRA × TESELA_SOMBRA texels (the constant comes before this
// text), workgroups of 8 × 8 tiles counted from the rectangle's first tile. Each tile gets the
// least and greatest depth of its texels inside the rectangle, read as the scene's comparison
// reads them; its texels outside the rectangle are not read (they may never have been written).

layout(set = 0, binding = 0, std140) uniform BloqueReducir {
    uvec4 recuadro; // texels [x0, x1) × [y0, y1) drawn, within the layer
    uvec4 capa;     // x: layer, y: tiles per side of a layer
} reducir;
layout(set = 0, binding = 1) uniform texture2DArray mapa_sombra;
layout(set = 0, binding = 2, std430) writeonly buffer TeselasSombra {
    vec2 teselas[]; // per layer, per tile row by row: least and greatest depth
};

#ifdef ENTRADA_reducir
layout(local_size_x = 8, local_size_y = 8) in;
void main() {
    uvec4 r = reducir.recuadro;
    uvec2 t = r.xy / uint(TESELA_SOMBRA) + gl_GlobalInvocationID.xy;
    uvec2 ultima = (r.zw - 1u) / uint(TESELA_SOMBRA);
    if (r.x >= r.z || r.y >= r.w || t.x > ultima.x || t.y > ultima.y) {
        return;
    }
    uvec2 desde = max(t * uint(TESELA_SOMBRA), r.xy);
    uvec2 hasta = min((t + 1u) * uint(TESELA_SOMBRA), r.zw);
    int capa = int(reducir.capa.x);
    float menor = 1.0;
    float mayor = 0.0;
    for (uint y = desde.y; y < hasta.y; ++y) {
        for (uint x = desde.x; x < hasta.x; ++x) {
            float d = texelFetch(mapa_sombra, ivec3(ivec2(x, y), capa), 0).r;
            menor = min(menor, d);
            mayor = max(mayor, d);
        }
    }
    uint n = reducir.capa.y;
    teselas[(reducir.capa.x * n + t.y) * n + t.x] = vec2(menor, mayor);
}
#endif
