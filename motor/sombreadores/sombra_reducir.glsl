// The depth range of the tiles of one shadow-map layer that its last drawing touched: one
// invocation per tile of TESELA_SOMBRA × TESELA_SOMBRA texels (the constant comes before this
// text), workgroups of 8 × 8 tiles counted from the rectangle's first tile. Each tile gets the
// least and greatest depth of all its texels, read as the scene's comparison reads them, four at a
// time. Texels outside the rectangle hold an earlier drawing or nothing yet; either way they are
// depths, and counting them only widens the range.

layout(set = 0, binding = 0, std140) uniform BloqueReducir {
    uvec4 recuadro; // texels [x0, x1) × [y0, y1) drawn, within the layer
    uvec4 capa;     // x: layer, y: tiles per side of a layer
} reducir;
layout(set = 0, binding = 1) uniform texture2DArray mapa_sombra;
layout(set = 0, binding = 2, std430) writeonly buffer TeselasSombra {
    vec2 teselas[]; // per layer, per tile row by row: least and greatest depth
};
layout(set = 0, binding = 3) uniform sampler cercano; // nearest, clamped to the edge

#ifdef ENTRADA_reducir
layout(local_size_x = 8, local_size_y = 8) in;
void main() {
    uvec4 r = reducir.recuadro;
    uvec2 t = r.xy / uint(TESELA_SOMBRA) + gl_GlobalInvocationID.xy;
    uvec2 ultima = (r.zw - 1u) / uint(TESELA_SOMBRA);
    if (r.x >= r.z || r.y >= r.w || t.x > ultima.x || t.y > ultima.y) {
        return;
    }
    // Each gather reads the 2 × 2 texels around the shared corner at its coordinates; past the
    // layer's edge (a side not a multiple of the tile) it reads edge texels again.
    vec2 texel = 1.0 / vec2(textureSize(mapa_sombra, 0).xy);
    vec2 esquina = vec2(t * uint(TESELA_SOMBRA)) + 1.0;
    float capa = float(reducir.capa.x);
    float menor = 1.0;
    float mayor = 0.0;
    for (int y = 0; y < TESELA_SOMBRA; y += 2) {
        for (int x = 0; x < TESELA_SOMBRA; x += 2) {
            vec2 uv = (esquina + vec2(x, y)) * texel;
            vec4 d = textureGather(sampler2DArray(mapa_sombra, cercano), vec3(uv, capa));
            menor = min(menor, min(min(d.x, d.y), min(d.z, d.w)));
            mayor = max(mayor, max(max(d.x, d.y), max(d.z, d.w)));
        }
    }
    uint n = reducir.capa.y;
    teselas[(reducir.capa.x * n + t.y) * n + t.x] = vec2(menor, mayor);
}
#endif
