// The grass tufts of the visible tiles of one detail level: one invocation per candidate tuft,
// survivors appended to the tuft list with the atomic counter of the indirect draw's arguments.

#ifdef ENTRADA_calcular
const float LADO_TESELA = 4.0;  // tile side, m
const float RADIO_MATA = 0.09;  // radius of a near tuft, m
const float ANCHO_BRIZNA = 0.032; // blade width at its base, m
const uint CAPACIDAD = 262144u; // records the tuft list holds

layout(local_size_x = 64) in;

struct Mata {
    vec4 a; // root x, root z, height, radius
    vec4 b; // wind push x, z, blade width, seed (24 bits as a float)
    vec4 c; // base colour, sunlight
    vec4 d; // tip colour, 0
};

layout(set = 1, binding = 0, std430) readonly buffer Lista {
    uint matas;
    uint nivel;
    uint teselas_cuantas;
    uint _a;
    ivec2 teselas[];
} lista;

layout(set = 1, binding = 1, std430) buffer Matas {
    Mata matas[];
} salida;

layout(set = 1, binding = 2, std430) buffer Argumentos {
    uint indices;
    uint instancias;
    uint primero;
    int base;
    uint primera_instancia;
} argumentos;

// Sideways tip shift per metre of height at p, phase f: gust patches drifting downwind at 3 m/s,
// a travelling wave along the wind and a slow sideways sway.
vec2 empuje(vec2 p, float f) {
    float t = marco.viento.x;
    vec2 w = marco.viento.yz;
    float racha = manchas((p - w * t * 3.0) * 0.06);
    float fuerza = marco.viento.w * (0.25 + 1.1 * smoothstep(0.35, 0.85, racha));
    float pw = dot(p, w);
    float ola = sin(2.2 * t - 0.7 * pw + 0.8 * f) * 0.6 + sin(3.7 * t - 1.3 * pw + 2.0 * f) * 0.25;
    vec2 lado = vec2(-w.y, w.x) * sin(1.6 * t + dot(p, vec2(0.4, 0.3)) + f) * 0.2;
    return (w * (1.0 + 0.5 * ola) + lado) * fuerza;
}

void main() {
    uint indice = gl_GlobalInvocationID.x + gl_GlobalInvocationID.y * gl_NumWorkGroups.x * 64u;
    if (indice >= lista.teselas_cuantas * lista.matas) {
        return;
    }
    ivec2 tesela = lista.teselas[indice / lista.matas];
    uint i = indice % lista.matas;
    float total = marco.hierba.w;

    uint ht = mezclar((uint(tesela.x) * 73856093u) ^ mezclar(uint(tesela.y) + 19349663u));
    uint hm = mezclar(ht ^ (i * 2654435761u + 1u));
    // R2 low-discrepancy points shifted per tile: every prefix of the tufts covers the tile.
    vec2 r2 = fract(vec2(unidad(ht), unidad(mezclar(ht + 1u))) +
                    float(i) * vec2(0.7548776662, 0.5698402910));
    vec2 temblor = (vec2(unidad(hm), unidad(mezclar(hm + 1u))) - 0.5) * 0.8 / sqrt(total);
    vec2 raiz = (vec2(tesela) + r2 + temblor) * LADO_TESELA;

    float d = distance(marco.ojo.xyz, vec3(raiz.x, 0.1, raiz.y));
    float densidad = densidad_hierba(d);
    float rango = (float(i) + unidad(mezclar(hm + 2u))) / total;
    float alcance = marco.hierba.x;
    float presencia = (1.0 - smoothstep(0.6, 1.0, rango / densidad)) *
                      (1.0 - smoothstep(0.85 * alcance, alcance, d));
    vec2 mascara = mascara_en(raiz);
    float borde = borde_camino(mascara.r, raiz);
    presencia *= 1.0 - smoothstep(0.44, 0.54, borde);
    presencia *= 1.0 - smoothstep(0.84, 0.9, mascara.g);
    if (presencia < 0.02) {
        return;
    }

    float pisado = pisada(borde);
    float pie = smoothstep(0.2, 0.86, mascara.g);
    float alto = mix(0.1, 0.2, manchas(raiz * 0.3 + vec2(3.1, 7.7))) *
                 mix(0.85, 1.12, unidad(mezclar(hm + 3u))) * (1.0 - 0.65 * pisado) *
                 (1.0 - 0.5 * pie) * presencia;
    // Far tufts are fewer and wider, to cover the same ground.
    float ensanche = clamp(1.0 / sqrt(densidad), 1.0, 3.0);
    float radio = RADIO_MATA * ensanche * mix(0.75, 1.0, presencia);
    float ancho = ANCHO_BRIZNA * ensanche * mix(0.5, 1.0, presencia);
    vec2 viento = empuje(raiz, unidad(mezclar(hm + 4u)));

    vec3 propio = prado_en(marco.prado.rgb, raiz, max(pisado, pie * 0.4));
    if (encendido(EFECTO_OCLUSION)) {
        propio *= mix(1.0, 0.72, smoothstep(0.15, 0.9, mascara.g));
    }
    float lejos = fundir_hierba(d);
    propio *= mix(mix(0.82, 1.14, manchas(raiz * 1.7 + vec2(9.0, 2.0))), 1.0, lejos);
    float amarillo = smoothstep(0.3, 0.8, manchas(raiz * 0.4 + 11.0));
    vec3 base = mix(propio * 0.55, propio * 0.9, lejos);
    vec3 oro = mix(vec3(1.06, 1.03, 0.82), vec3(1.16, 1.06, 0.66), amarillo);
    vec3 punta = mix(propio * 1.25 * oro, propio * 0.9, lejos);
    float sol = sol_visible(vec3(raiz.x, 0.6 * alto, raiz.y), vec3(0.0, 1.0, 0.0));

    // The counter keeps counting past the list's room; only what fits is written.
    uint k = atomicAdd(argumentos.instancias, 1u);
    if (k < CAPACIDAD) {
        salida.matas[k] = Mata(vec4(raiz, alto, radio), vec4(viento, ancho, float(hm >> 8u)),
                               vec4(base, sol), vec4(punta, 0.0));
    }
}
#endif
