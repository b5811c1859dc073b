// Shared scene code: lighting, shadows, sky, fog, the meadow and the ground mask. Every scene module
// has it after the frame block. Colours are linear; fragments write HDR colour with alpha 1.

layout(set = 0, binding = 1) uniform texture2DArray mapa_sombra;
layout(set = 0, binding = 2) uniform samplerShadow comparar_sombra;
layout(set = 0, binding = 3) uniform texture2D mapa_suelo;
layout(set = 0, binding = 4) uniform sampler muestreo_suelo;
layout(set = 0, binding = 5) uniform texture2D mapa_oclusion;
// Per shadow layer, per tile of TESELA_SOMBRA × TESELA_SOMBRA texels (row by row, the constant
// comes before this text): the least and greatest depth its last reduction found.
layout(set = 0, binding = 6, std430) readonly buffer TeselasSombra {
    vec2 teselas_sombra[];
};

const uint EFECTO_GRADACION = 1u;
const uint EFECTO_CIELO = 2u;
const uint EFECTO_OCLUSION = 4u;
const uint EFECTO_REBOTE = 8u;
const uint EFECTO_BRUMA = 16u;

bool encendido(uint bit) {
    return (marco.efectos.x & bit) != 0u;
}

// Pictures that look for holes (the renderer's caras_traseras switch) compile the opaque scene
// fragments with CARAS_TRASERAS and draw them culling nothing: a back face then writes magenta
// with the marker alpha ALFA_CARA_TRASERA, which the tone map of that variant turns into pure
// magenta. Without the define the macro is empty.
const float ALFA_CARA_TRASERA = 4.0;
#ifdef CARAS_TRASERAS
#define MARCAR_CARA_TRASERA(destino)                                                              \
    if (!gl_FrontFacing) {                                                                         \
        destino = vec4(1.0, 0.0, 1.0, ALFA_CARA_TRASERA);                                          \
        return;                                                                                    \
    }
#else
#define MARCAR_CARA_TRASERA(destino)
#endif

const int CASCADAS = 5;
const float SOMBRA_FUERA = 1.5;  // normal offset, texels
const float SOMBRA_SESGO = 1.5;  // depth bias, texels
const float SOMBRA_PASO = 0.011; // filter spacing, metres
const float SOMBRA_FUNDIR = 0.8; // fraction of a band after which it blends into the next
// Depth margin of the tiles' answer, two steps of a 16-bit depth: the tiles and the comparison
// read a texel along two paths, and no rounding of either may flip a test.
const float SOMBRA_HOLGURA = 3.0e-5;

const float BRUMA_DESDE = 15.0;
const float BRUMA_LINEAL = 1000.0;
const float BRUMA_CUADRATICA = 550.0;
const float BRUMA_AZUL = 0.4;

const float HIERBA_FUNDIR_DESDE = 0.008;
const float HIERBA_FUNDIR_HASTA = 0.032;
const float HIERBA_MEDIA = 0.9;
const float HIERBA_SUELO = 0.55;

// --- sky and fog -----------------------------------------------------------------------------------

// The sky seen along the unit direction `dir` (also the colour the fog turns to).
vec3 cielo_en(vec3 dir) {
    if (!encendido(EFECTO_CIELO)) {
        return mix(marco.cielo_horizonte.rgb, marco.cielo_arriba.rgb, smoothstep(0.0, 0.8, dir.y));
    }
    float alto = max(dir.y, 0.0);
    vec3 c = mix(marco.cielo_horizonte.rgb, marco.cielo_arriba.rgb, 1.0 - exp(-14.0 * alto));
    float s = max(dot(dir, marco.sol_direccion.xyz), 0.0);
    float halo = pow(s, 6.0) * 0.07 + pow(s, 48.0) * 0.18;
    return c + marco.sol_color.rgb * halo * mix(1.0, 0.5, alto);
}

// Distance fog that turns blue before it fades to the horizon.
vec3 brumar(vec3 color, vec3 mundo) {
    if (!encendido(EFECTO_BRUMA)) {
        return color;
    }
    vec3 v = mundo - marco.ojo.xyz;
    float x = max(length(v) - BRUMA_DESDE, 0.0);
    float f = 1.0 - exp(-x / BRUMA_LINEAL - (x * x) / (BRUMA_CUADRATICA * BRUMA_CUADRATICA));
    vec3 llano = vec3(v.x, 0.0, v.z);
    float largo = length(llano);
    vec3 lejos = cielo_en(largo > 0.0 ? llano / largo : vec3(1.0, 0.0, 0.0));
    vec3 aire = mix(lejos, marco.cielo_arriba.rgb, BRUMA_AZUL);
    return mix(color, mix(aire, lejos, f * f), f);
}

// --- noise and hashes ------------------------------------------------------------------------------

float azar2(vec2 p) {
    vec2 q = fract(p * vec2(127.1, 311.7));
    return fract((q.x + q.y + dot(q, q + 19.19)) * 43758.5453 * (q.x + 0.1));
}

// Value noise in 0 … 1.
float ruido(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = azar2(i);
    float b = azar2(i + vec2(1.0, 0.0));
    float c = azar2(i + vec2(0.0, 1.0));
    float d = azar2(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// Large patches with a broken edge.
float manchas(vec2 p) {
    return ruido(p) * 0.68 + ruido(p * 2.3 + vec2(5.2, 1.3)) * 0.32;
}

// The 32-bit PCG hash (wrapping arithmetic).
uint mezclar(uint x) {
    uint s = x * 747796405u + 2891336453u;
    uint w = ((s >> ((s >> 28u) + 4u)) ^ s) * 277803737u;
    return (w >> 22u) ^ w;
}

float unidad(uint h) {
    return float(h >> 8u) * (1.0 / 16777216.0);
}

// --- ground mask and meadow ------------------------------------------------------------------------

// r: path coverage, g: occupied (1 at a wall foot). Level 0, usable in every stage.
vec2 mascara_en(vec2 xz) {
    vec2 uv = (xz - marco.suelo_area.xy) / marco.suelo_area.z;
    return textureLod(sampler2D(mapa_suelo, muestreo_suelo), uv, 0.0).rg;
}

float borde_camino(float camino, vec2 xz) {
    return camino + (manchas(xz * 1.6) - 0.5) * 0.38;
}

float pisada(float borde) {
    return smoothstep(0.12, 0.46, borde);
}

vec3 prado_en(vec3 base, vec2 xz, float pisado) {
    float m = manchas(xz * 0.05 + 7.0) * 0.45 + manchas(xz * 0.16) * 0.55;
    float claro = smoothstep(0.25, 0.75, m);
    vec3 prado = base * mix(0.72, 1.16, claro) *
                 mix(vec3(0.9, 1.0, 1.06), vec3(1.08, 1.02, 0.8), claro);
    return mix(prado, prado * vec3(0.98, 0.92, 0.72), pisado * 0.6);
}

float densidad_hierba(float d) {
    return pow(marco.hierba.y / max(d, marco.hierba.y), marco.hierba.z);
}

float fundir_hierba(float d) {
    return smoothstep(HIERBA_FUNDIR_DESDE, HIERBA_FUNDIR_HASTA, d * marco.sombra.y);
}

// --- shadows ---------------------------------------------------------------------------------------

float comparar_en(vec2 uv, int capa, float z) {
    return textureGrad(sampler2DArrayShadow(mapa_sombra, comparar_sombra), vec4(uv, float(capa), z),
                       vec2(0.0), vec2(0.0));
}

// The texels the filter may read around uv, [desde, hasta] inclusive in (x, y, x, y): samples up
// to s away, each a bilinear pair, a texel more each side for rounding, clamped to the layer's
// edge as the sampler does.
vec4 huella_sombra(vec2 uv, float s, float lado) {
    vec2 desde = clamp(floor((uv - s) * lado - 0.5) - 1.0, 0.0, lado - 1.0);
    vec2 hasta = clamp(floor((uv + s) * lado - 0.5) + 2.0, 0.0, lado - 1.0);
    return vec4(desde, hasta);
}

// Whether the footprint h lies in the texels layer i's last drawing cleared, marco.recuadros[i].
// That rectangle holds every caster widened by the widest footprint: a lookup that leaves it can
// see no caster, and is lit, exactly what the texels it would read held when the whole layer was
// cleared to 1.
bool en_recuadro(int i, vec4 h) {
    vec4 r = marco.recuadros[i];
    return all(greaterThanEqual(h.xy, r.xy)) && all(lessThan(h.zw, r.zw));
}

// What the comparison of every texel of layer i's footprint h (inside its rectangle) with the
// reference depth z answers, told from the depth range of the tiles the footprint covers: 1 when
// all pass, 0 when all fail, -1 when they may differ or the footprint spans more than 2 × 2
// tiles. The tiles hold a superset of the footprint's texels, all of the layer's last drawing.
float sombra_teselas(int i, vec4 h, float z, float lado) {
    int n = (int(lado) + TESELA_SOMBRA - 1) / TESELA_SOMBRA;
    ivec4 t = clamp(ivec4(h) / TESELA_SOMBRA, 0, n - 1);
    int base = clamp(i, 0, CASCADAS - 1) * n * n;
    vec2 a = teselas_sombra[base + t.y * n + t.x];
    vec2 b = teselas_sombra[base + t.y * n + t.z];
    vec2 c = teselas_sombra[base + t.w * n + t.x];
    vec2 d = teselas_sombra[base + t.w * n + t.z];
    float menor = min(min(a.x, b.x), min(c.x, d.x));
    float mayor = max(max(a.y, b.y), max(c.y, d.y));
    // The comparison (less or equal) clamps the reference to the format's range.
    float ref = clamp(z, 0.0, 1.0);
    bool cabe = t.z - t.x <= 1 && t.w - t.y <= 1;
    float todas = ref + SOMBRA_HOLGURA <= menor ? 1.0 : (ref - SOMBRA_HOLGURA > mayor ? 0.0 : -1.0);
    return cabe ? todas : -1.0;
}

// Sun visibility from cascade i: 5 samples in a cross or 3 × 3, each a filtered comparison,
// summed in that order. Where the tiles tell the answer (or the point lies outside the layer or
// its rectangle, lit) the samples are not needed: they are the turns of a loop that a group of
// pixels leaves after the first unless one of them lies in a penumbra (see sombra_en).
float sombra_cascada(int i, vec3 punto, vec3 n, float fuera, float paso, bool cruz) {
    vec4 c = marco.cascadas[i];
    vec4 p = marco.luz[i] * vec4(punto + n * c.x * fuera, 1.0);
    vec2 uv = p.xy * vec2(0.5, -0.5) + 0.5;
    float lado = float(textureSize(mapa_sombra, 0).x);
    float texel = 1.0 / lado;
    float s = max(paso / c.x, 1.0) * texel;
    vec4 h = huella_sombra(uv, s, lado);
    float z = p.z - SOMBRA_SESGO * c.x / c.y;
    bool capa = !(uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0 || p.z > 1.0);
    float sabido = capa && en_recuadro(i, h) ? sombra_teselas(i, h, z, lado) : 1.0;
    bool filtrar = sabido < 0.0;
    int muestras = cruz ? 5 : 9;
    float suma = 0.0;
    int k = 0;
    while (true) {
        int e = k - 1;
        vec2 d = cruz ? (k == 0 ? vec2(0.0)
                                : vec2((e & 1) == 0 ? -1.0 : 1.0, (e & 2) == 0 ? -1.0 : 1.0))
                      : vec2(float(k % 3 - 1), float(k / 3 - 1));
        suma += comparar_en(uv + d * s, i, z);
        ++k;
        if (!filtrar || k == muestras) {
            break;
        }
    }
    float filtrada = cruz ? suma / 5.0 : suma / 9.0;
    return filtrar ? filtrada : sabido;
}

// The cascade of the point's eye distance, blended into the next near its far end.
//
// A processor adapter runs a shader for a group of pixels at once and every branch of it for all
// of them: a lookup under an `if` is paid whether taken or not. Only a loop ends early, once none
// of the group's pixels goes on. So the band is found first, and the lookups are the turns of a
// loop that stops after the first unless a pixel of the group lies where two bands blend.
float sombra_en(vec3 punto, vec3 n, float fuera, float paso, bool cruz) {
    float d = distance(marco.ojo.xyz, punto);
    int i = CASCADAS;
    for (int k = CASCADAS - 1; k >= 0; --k) {
        if (d < marco.cascadas[k].z) {
            i = k;
        }
    }
    if (i == CASCADAS) {
        return 1.0;
    }
    float lejos = marco.cascadas[i].z;
    float t = smoothstep(SOMBRA_FUNDIR * lejos, lejos, d);
    bool fundir = t > 0.0 && i < CASCADAS - 1;
    float v = 1.0;
    float w = 1.0;
    int k = i;
    while (true) {
        float s = sombra_cascada(k, punto, n, fuera, paso, cruz);
        if (k == i) {
            v = s;
        } else {
            w = s;
        }
        if (!fundir || k > i) {
            break;
        }
        ++k;
    }
    return fundir ? mix(v, w, t) : v;
}

float sol_visible(vec3 punto, vec3 n) {
    return sombra_en(punto, n, SOMBRA_FUERA, SOMBRA_PASO, false);
}

// --- ambient occlusion -----------------------------------------------------------------------------

// The screen-space occlusion at a full-resolution pixel whose point lies `d` metres from the eye;
// at depth edges only half-resolution texels of about the same distance count.
float oclusion_en(vec2 pixel, float d) {
    if (!encendido(EFECTO_OCLUSION)) {
        return 1.0;
    }
    ivec2 lado = textureSize(mapa_oclusion, 0);
    vec2 tam = vec2(lado);
    vec2 m = textureLod(sampler2D(mapa_oclusion, muestreo_suelo), pixel / (2.0 * tam), 0.0).rg;
    if (abs(m.g - d) <= 0.01 * d) {
        return m.r;
    }
    vec2 p = clamp(pixel * 0.5 - 0.5, vec2(0.0), tam - 1.0);
    ivec2 p0 = ivec2(floor(p));
    ivec2 p1 = min(p0 + 1, lado - 1);
    vec2 f = p - vec2(p0);
    float suma = 0.0;
    float pesos = 0.0;
    for (int k = 0; k < 4; ++k) {
        ivec2 q = ivec2((k & 1) == 0 ? p0.x : p1.x, (k & 2) == 0 ? p0.y : p1.y);
        float bil = ((k & 1) == 0 ? 1.0 - f.x : f.x) * ((k & 2) == 0 ? 1.0 - f.y : f.y);
        vec2 t = texelFetch(mapa_oclusion, q, 0).rg;
        float w = (bil + 0.001) * (max(1.0 - abs(t.g - d) / (0.02 * d), 0.0) + 0.0001);
        suma += w * t.r;
        pesos += w;
    }
    return suma / max(pesos, 1e-6);
}

float oclusion_suave(vec2 pixel) {
    if (!encendido(EFECTO_OCLUSION)) {
        return 1.0;
    }
    vec2 tam = vec2(textureSize(mapa_oclusion, 0));
    return textureLod(sampler2D(mapa_oclusion, muestreo_suelo), pixel / (2.0 * tam), 0.0).r;
}

// Multi-bounce occlusion: light surfaces darken less in joints and take their own colour.
vec3 varios_rebotes(float ao, vec3 albedo) {
    if (!encendido(EFECTO_REBOTE)) {
        return vec3(ao);
    }
    vec3 r = 0.6 * albedo;
    vec3 a = 2.0404 * r - 0.3324;
    vec3 b = -4.7951 * r + 0.6417;
    vec3 c = 2.7552 * r + 0.6903;
    return max(vec3(ao), ((ao * a + b) * ao + c) * ao);
}

// --- lighting --------------------------------------------------------------------------------------

vec3 iluminar_con_sol(vec3 albedo, vec3 n, float visible, float ao) {
    float directa = max(dot(n, marco.sol_direccion.xyz), 0.0);
    vec3 sol = directa * visible * mix(1.0, ao, 0.25) * marco.sol_color.rgb;
    vec3 ambiente =
        mix(marco.suelo.rgb, marco.cielo.rgb, n.y * 0.5 + 0.5) * varios_rebotes(ao, albedo);
    return albedo * (sol + ambiente);
}

vec3 iluminar(vec3 albedo, vec3 normal, vec3 mundo, vec2 pixel) {
    vec3 n = normalize(normal);
    float ao = oclusion_en(pixel, distance(marco.ojo.xyz, mundo));
    return iluminar_con_sol(albedo, n, sol_visible(mundo, n), ao);
}

#if defined(ENTRADA_fs) || defined(ENTRADA_fs_normal)
layout(location = 0) in vec3 f_normal;
layout(location = 1) in vec3 f_color;
layout(location = 2) in vec3 f_mundo;
layout(location = 0) out vec4 salida;
#endif

#ifdef ENTRADA_fs
void main() {
    MARCAR_CARA_TRASERA(salida)
    salida = vec4(brumar(iluminar(f_color, f_normal, f_mundo, gl_FragCoord.xy), f_mundo), 1.0);
}
#endif

#ifdef ENTRADA_fs_normal
void main() {
    salida = vec4(normalize(f_normal) * 0.5 + 0.5, 1.0);
}
#endif
