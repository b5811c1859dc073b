// The grass tufts of the visible tiles of one detail level, in three dispatches over the same
// candidates (one invocation per candidate tuft, workgroups of 64 numbered across the levels from
// the tile list's `primer_grupo`):
//   contar   - the survival test only; each workgroup writes how many of its 64 candidates
//              survive and which of those may show in the view (the others are wholly outside
//              it and would only cost the rasterizer's front end: they are counted, not listed);
//   sumar    - one workgroup: each workgroup's first place in the tuft list, from the listed
//              tufts of the workgroups before it, the survivors' total, and the indirect draw's
//              instance count (MATAS_INSTANCIA tufts an instance, the last one's spare places
//              filled with empty tufts the draw skips);
//   calcular - each listed tuft's record, at its workgroup's first place plus the listed tufts
//              before it in the workgroup.
// The list is thus in candidate order whatever the scheduling of the workgroups: the same view
// gives the same bytes, and the same records fit when the count passes the list's room.

#if defined(ENTRADA_calcular) || defined(ENTRADA_contar) || defined(ENTRADA_sumar)
const float LADO_TESELA = 4.0;  // tile side, m
const float RADIO_MATA = 0.09;  // radius of a near tuft, m
const float ANCHO_BRIZNA = 0.032; // blade width at its base, m
const uint CAPACIDAD = 262144u; // records the tuft list holds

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
    uint primer_grupo; // this level's first workgroup in `grupos`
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
    uint matas; // survivors, also those past the list's room
} argumentos;

// Per workgroup of every level: listed tufts among candidates 0-31 and 32-63 (bits), its first
// place in the tuft list, its survivors.
layout(set = 1, binding = 3, std430) buffer Grupos {
    uint cuantos; // workgroups of this frame, all levels
    uint _g0;
    uint _g1;
    uint _g2;
    uvec4 grupos[];
} registro;
#endif

#if defined(ENTRADA_calcular) || defined(ENTRADA_contar)
layout(local_size_x = 64) in;

// One candidate tuft: where it roots and how present it is (below 0.02 it is not drawn).
struct Candidata {
    ivec2 tesela;
    uint i;  // its number in the tile
    uint hm; // its hash
    vec2 raiz;
    float d; // distance from the eye, m
    float densidad;
    vec2 mascara;
    float borde;
    float presencia;
};

uint grupo_global() {
    return lista.primer_grupo + gl_WorkGroupID.x + gl_WorkGroupID.y * gl_NumWorkGroups.x;
}

bool en_rango() {
    uint indice = gl_GlobalInvocationID.x + gl_GlobalInvocationID.y * gl_NumWorkGroups.x * 64u;
    return indice < lista.teselas_cuantas * lista.matas;
}

Candidata candidata() {
    uint indice = gl_GlobalInvocationID.x + gl_GlobalInvocationID.y * gl_NumWorkGroups.x * 64u;
    Candidata c;
    c.tesela = lista.teselas[indice / lista.matas];
    c.i = indice % lista.matas;
    float total = marco.hierba.w;

    uint ht = mezclar((uint(c.tesela.x) * 73856093u) ^ mezclar(uint(c.tesela.y) + 19349663u));
    c.hm = mezclar(ht ^ (c.i * 2654435761u + 1u));
    // R2 low-discrepancy points shifted per tile: every prefix of the tufts covers the tile.
    vec2 r2 = fract(vec2(unidad(ht), unidad(mezclar(ht + 1u))) +
                    float(c.i) * vec2(0.7548776662, 0.5698402910));
    vec2 temblor = (vec2(unidad(c.hm), unidad(mezclar(c.hm + 1u))) - 0.5) * 0.8 / sqrt(total);
    c.raiz = (vec2(c.tesela) + r2 + temblor) * LADO_TESELA;

    c.d = distance(marco.ojo.xyz, vec3(c.raiz.x, 0.1, c.raiz.y));
    c.densidad = densidad_hierba(c.d);
    float rango = (float(c.i) + unidad(mezclar(c.hm + 2u))) / total;
    float alcance = marco.hierba.x;
    c.presencia = (1.0 - smoothstep(0.6, 1.0, rango / c.densidad)) *
                  (1.0 - smoothstep(0.85 * alcance, alcance, c.d));
    c.mascara = vec2(0.0);
    c.borde = 0.0;
    // The factors below are at most 1: a candidate already under the bar stays under it.
    if (c.presencia < 0.02) {
        return c;
    }
    c.mascara = mascara_en(c.raiz);
    c.borde = borde_camino(c.mascara.r, c.raiz);
    c.presencia *= 1.0 - smoothstep(0.44, 0.54, c.borde);
    c.presencia *= 1.0 - smoothstep(0.84, 0.9, c.mascara.g);
    return c;
}

// Whether a surviving tuft may reach into the view: a box round its root, from bounds on what
// `calcular` and the blades make of it (height, radius, blade width, lean with the strongest
// wind), tested against the frustum's side and near planes. A tuft outside one plane draws no
// sample; the box is grown by a centimetre and a percent against rounding.
bool a_la_vista(Candidata c) {
    float ensanche = clamp(1.0 / sqrt(c.densidad), 1.0, 3.0);
    float largo = 0.25 * 1.12 * 1.1 * c.presencia;
    float viento = 1.65 * length(marco.viento.yz) * 1.35 * abs(marco.viento.w);
    float r = RADIO_MATA * ensanche + (1.2 * 0.95 + viento) * largo + 0.625 * ANCHO_BRIZNA * ensanche;
    r = r * 1.01 + 0.01;
    vec3 bajo = vec3(c.raiz.x - r, -0.02, c.raiz.y - r);
    vec3 alto = vec3(c.raiz.x + r, largo * 1.01 + 0.01, c.raiz.y + r);
    mat4 m = marco.vista_proyeccion;
    vec4 r0 = vec4(m[0][0], m[1][0], m[2][0], m[3][0]);
    vec4 r1 = vec4(m[0][1], m[1][1], m[2][1], m[3][1]);
    vec4 r2 = vec4(m[0][2], m[1][2], m[2][2], m[3][2]);
    vec4 r3 = vec4(m[0][3], m[1][3], m[2][3], m[3][3]);
    vec4 planos[5] = vec4[5](r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 - r2);
    bool dentro = true;
    for (int i = 0; i < 5; ++i) {
        vec4 p = planos[i];
        vec3 lejos = mix(bajo, alto, greaterThanEqual(p.xyz, vec3(0.0)));
        dentro = dentro && dot(p.xyz, lejos) + p.w >= 0.0;
    }
    return dentro;
}
#endif

#ifdef ENTRADA_contar
shared uint vistas[2];
shared uint vivas;

void main() {
    uint yo = gl_LocalInvocationIndex;
    if (yo < 2u) {
        vistas[yo] = 0u;
    }
    if (yo == 0u) {
        vivas = 0u;
    }
    memoryBarrierShared();
    barrier();
    if (en_rango()) {
        Candidata c = candidata();
        if (c.presencia >= 0.02) {
            atomicAdd(vivas, 1u);
            if (a_la_vista(c)) {
                atomicOr(vistas[yo >> 5u], 1u << (yo & 31u));
            }
        }
    }
    memoryBarrierShared();
    barrier();
    if (yo == 0u) {
        uint g = grupo_global();
        registro.grupos[g].xy = uvec2(vistas[0], vistas[1]);
        registro.grupos[g].w = vivas;
    }
}
#endif

#ifdef ENTRADA_sumar
const uint HILOS = 256u;
layout(local_size_x = 256) in;

shared uint sumas[HILOS];
shared uint vivas[HILOS];
shared uint total;

// Each invocation walks one run of consecutive workgroups twice: to add its survivors up, then,
// after the runs' sums are turned into starts, to place each workgroup.
void main() {
    uint yo = gl_LocalInvocationIndex;
    uint n = registro.cuantos;
    uint tramo = (n + HILOS - 1u) / HILOS;
    uint desde = min(yo * tramo, n);
    uint hasta = min(desde + tramo, n);
    uint suma = 0u;
    uint sobreviven = 0u;
    for (uint g = desde; g < hasta; ++g) {
        suma += bitCount(registro.grupos[g].x) + bitCount(registro.grupos[g].y);
        sobreviven += registro.grupos[g].w;
    }
    sumas[yo] = suma;
    vivas[yo] = sobreviven;
    memoryBarrierShared();
    barrier();
    if (yo == 0u) {
        uint antes = 0u;
        uint todas = 0u;
        for (uint t = 0u; t < HILOS; ++t) {
            uint s = sumas[t];
            sumas[t] = antes;
            antes += s;
            todas += vivas[t];
        }
        total = antes;
        // Every survivor, also those outside the view and past the list's room.
        argumentos.matas = todas;
        argumentos.instancias = (min(antes, CAPACIDAD) + MATAS_INSTANCIA - 1u) / MATAS_INSTANCIA;
    }
    memoryBarrierShared();
    barrier();
    uint lugar = sumas[yo];
    for (uint g = desde; g < hasta; ++g) {
        registro.grupos[g].z = lugar;
        lugar += bitCount(registro.grupos[g].x) + bitCount(registro.grupos[g].y);
    }
    // The last instance's places past the survivors: a negative height marks a tuft not drawn.
    uint lleno = min(total, CAPACIDAD);
    uint fin = (lleno + MATAS_INSTANCIA - 1u) / MATAS_INSTANCIA * MATAS_INSTANCIA;
    for (uint k = lleno + yo; k < fin; k += HILOS) {
        salida.matas[k] = Mata(vec4(0.0, 0.0, -1.0, 0.0), vec4(0.0), vec4(0.0), vec4(0.0));
    }
}
#endif

#ifdef ENTRADA_calcular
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
    if (!en_rango()) {
        return;
    }
    uvec4 grupo = registro.grupos[grupo_global()];
    uint yo = gl_LocalInvocationIndex;
    uint bit = 1u << (yo & 31u);
    uint antes = yo < 32u ? bitCount(grupo.x & (bit - 1u))
                          : bitCount(grupo.x) + bitCount(grupo.y & (bit - 1u));
    // The listed tufts were decided by the count; only what fits is written.
    uint k = grupo.z + antes;
    if (((yo < 32u ? grupo.x : grupo.y) & bit) == 0u || k >= CAPACIDAD) {
        return;
    }
    Candidata c = candidata();
    vec2 raiz = c.raiz;
    float d = c.d;
    float densidad = c.densidad;
    float presencia = c.presencia;
    vec2 mascara = c.mascara;
    float borde = c.borde;
    uint hm = c.hm;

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

    salida.matas[k] = Mata(vec4(raiz, alto, radio), vec4(viento, ancho, float(hm >> 8u)),
                           vec4(base, sol), vec4(punta, 0.0));
}
#endif
