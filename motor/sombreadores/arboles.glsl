// Trees: bark and canopy-core meshes and the leaf cards, swayed in the wind here from per-tree
// and per-card values (`arbol`: foot x, z, height, sway phase). One sway function of the tree and
// the point's height serves bark, core and cards, so they never come apart and the shadow follows.
// The leaf atlas is group 1 (the bark's detail variant moves it to group 2).

const float COPA_ENVOLVER = 0.55;
const float COPA_OCLUSION = 0.35;
const float COPA_OCLUSION_SOL = 0.5;
const float COPA_SOL_FUERZA = 1.05;
const float COPA_SOL_GRIS = 0.85;
const float COPA_CIELO = 0.6;
const float COPA_CIELO_GRIS = 0.8;
const vec3 COPA_SOMBRA_TIBIA = vec3(1.1, 1.0, 0.8);
const float COPA_TRASLUZ = 1.5;
const float COPA_TRASLUZ_DENTRO = 0.1;
const float COPA_SOMBRA_FUERA = 0.4;  // m
const float COPA_SOMBRA_PALMO = 0.22; // m
const vec3 HOJA_TEXTURA = vec3(0.854, 0.854, 0.854); // the atlas's lightness, sRGB
const float HOJA_GIRO = 0.9;                         // rad
const float HOJA_ABAJO = 0.6;
const float VIENTO_LOBULO = 0.006; // lobe sway, fraction of the tree's height
const float HOJA_TIEMBLA = 0.06;   // rad
const vec3 CORTEZA_SOMBRA_TIBIA = vec3(1.1, 1.0, 0.82);
const float COPA_AO = 0.3;

// --- wind ------------------------------------------------------------------------------------------

// The gust patches that cross the meadow, read at the tree's foot.
float fuerza_viento(vec4 a) {
    float t = marco.viento.x;
    vec2 w = marco.viento.yz;
    float racha = manchas((a.xy - w * t * 3.0) * 0.06);
    return marco.viento.w * (0.35 + 1.1 * smoothstep(0.35, 0.85, racha));
}

// The offset of a point `y` metres above the foot: a rod bending with the square of the height,
// sinking a little to keep roughly its length. Nothing moves at or below the foot.
vec3 mecer(vec4 a, float y) {
    float t = marco.viento.x;
    vec2 w = marco.viento.yz;
    float f = a.w;
    float fuerza = fuerza_viento(a);
    float vaiven = sin(1.3 * t + f) * 0.6 + sin(2.3 * t + 2.3 * f) * 0.25;
    float lado = sin(0.9 * t + 1.7 * f) * 0.3;
    vec2 empuje = (w * (0.7 + 0.5 * vaiven) + vec2(-w.y, w.x) * lado) * fuerza;
    float h = clamp(y / max(a.z, 1e-4), 0.0, 1.3);
    vec2 d = empuje * h * h * a.z * 0.1;
    return vec3(d.x, -dot(d, d) / max(y, 0.3), d.y);
}

// A lobe moving as a block, on top of the tree's sway.
vec3 mecer_lobulo(float g, vec4 a) {
    float t = marco.viento.x;
    vec2 w = marco.viento.yz;
    float p = sin(1.9 * t + g) * 0.6 + sin(3.1 * t + 1.7 * g) * 0.4;
    float q = sin(1.4 * t + 2.3 * g) * 0.5;
    float k = fuerza_viento(a) * VIENTO_LOBULO * a.z;
    vec2 d = (w * p + vec2(-w.y, w.x) * q) * k;
    return vec3(d.x, 0.3 * p * k, d.y);
}

// --- light -----------------------------------------------------------------------------------------

vec3 gris(vec3 c) {
    return vec3(dot(c, vec3(0.2126, 0.7152, 0.0722)));
}

// A soft egg-shaped lobe's light at m (lobe normal n, sunlight v, covered o): direct and sky parts.
void luz_copa(vec3 m, vec3 n, float v, float o, vec3 albedo, out vec3 directa, out vec3 cielo) {
    vec3 l = marco.sol_direccion.xyz;
    float lit = clamp((dot(n, l) + COPA_ENVOLVER) / (1.0 + COPA_ENVOLVER), 0.0, 1.0) * v *
                (1.0 - COPA_OCLUSION_SOL * o);
    vec3 base = albedo * (1.0 - COPA_OCLUSION * o);
    float arriba = mix(0.5 * n.y + 0.5, 1.0, COPA_CIELO);
    vec3 ambiente = mix(mix(marco.suelo.rgb, gris(marco.suelo.rgb), COPA_CIELO_GRIS),
                        mix(marco.cielo.rgb, gris(marco.cielo.rgb), COPA_CIELO_GRIS), arriba);
    vec3 sol = mix(marco.sol_color.rgb, gris(marco.sol_color.rgb), COPA_SOL_GRIS);
    vec3 vista = normalize(m - marco.ojo.xyz);
    float borde = 1.0 - abs(dot(n, vista));
    float contra = max(dot(vista, l), 0.0);
    float traspasa = contra * contra * contra * mix(COPA_TRASLUZ_DENTRO, 1.0, borde * borde) *
                     mix(0.4, 1.0, v) * (1.0 - 0.6 * o) * COPA_TRASLUZ;
    directa = base * lit * sol * COPA_SOL_FUERZA + albedo * marco.sol_color.rgb * traspasa;
    cielo = base * ambiente * mix(COPA_SOMBRA_TIBIA, vec3(1.0), lit);
}

vec3 luz_con_oclusion(vec3 directa, vec3 cielo, float ao) {
    float a = mix(1.0, ao, COPA_AO);
    return directa * mix(1.0, a, 0.4) + cielo * a;
}

// A lobe's shadow on another lobe, not leaf by leaf.
float sol_de_copa(vec3 p, vec3 n) {
    return sombra_en(p + COPA_SOMBRA_FUERA * n, n, 0.0, COPA_SOMBRA_PALMO * 0.7, true);
}

vec3 luz_corteza(vec3 albedo, vec3 luz_n, vec3 n, vec3 mundo, vec2 pixel) {
    float ao = oclusion_en(pixel, distance(marco.ojo.xyz, mundo));
    float visible = sol_visible(mundo, n);
    vec3 tibia =
        mix(CORTEZA_SOMBRA_TIBIA, vec3(1.0), max(dot(luz_n, marco.sol_direccion.xyz), 0.0) * visible);
    return brumar(iluminar_con_sol(albedo * tibia, luz_n, visible, ao), mundo);
}

// --- bark and core ---------------------------------------------------------------------------------

#ifdef ENTRADA_vs_corteza
layout(location = 0) in vec3 posicion;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 color;
layout(location = 3) in vec4 arbol;
layout(location = 0) out vec3 v_normal;
layout(location = 1) out vec3 v_color;
layout(location = 2) out vec3 v_mundo;
layout(location = 3) out vec3 v_reposo;

void main() {
    vec3 mundo = posicion + mecer(arbol, posicion.y);
    gl_Position = marco.vista_proyeccion * vec4(mundo, 1.0);
    v_normal = normal;
    v_color = color;
    v_mundo = mundo;
    v_reposo = posicion; // the relief stays on the bark in the wind
}
#endif

#if defined(ENTRADA_fs_corteza) || defined(ENTRADA_fs_corteza_detalle)
layout(location = 0) in vec3 f_normal;
layout(location = 1) in vec3 f_color;
layout(location = 2) in vec3 f_mundo;
layout(location = 3) in vec3 f_reposo;
layout(location = 0) out vec4 salida;
#endif

#ifdef ENTRADA_fs_corteza
void main() {
    vec3 n = normalize(f_normal);
    salida = vec4(luz_corteza(f_color, n, n, f_mundo, gl_FragCoord.xy), 1.0);
}
#endif

#ifdef ENTRADA_vs_nucleo
layout(location = 0) in vec4 posicion;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 color;
layout(location = 3) in vec4 arbol;
layout(location = 0) out vec3 v_normal;
layout(location = 1) out vec3 v_color;
layout(location = 2) out vec3 v_mundo;
layout(location = 3) out float v_cubierto;

void main() {
    vec3 mundo = posicion.xyz + mecer(arbol, posicion.y);
    gl_Position = marco.vista_proyeccion * vec4(mundo, 1.0);
    v_normal = normal;
    v_color = color;
    v_mundo = mundo;
    v_cubierto = posicion.w;
}
#endif

#if defined(ENTRADA_fs_nucleo) || defined(ENTRADA_fs_nucleo_previo)
layout(location = 0) in vec3 f_normal;
layout(location = 1) in vec3 f_color;
layout(location = 2) in vec3 f_mundo;
layout(location = 3) in float f_cubierto;
layout(location = 0) out vec4 salida;
#endif

#ifdef ENTRADA_fs_nucleo
void main() {
    vec3 n = normalize(f_normal);
    vec3 directa;
    vec3 cielo;
    luz_copa(f_mundo, n, sol_de_copa(f_mundo, n), f_cubierto, f_color, directa, cielo);
    float ao = oclusion_en(gl_FragCoord.xy, distance(marco.ojo.xyz, f_mundo));
    salida = vec4(brumar(luz_con_oclusion(directa, cielo, ao), f_mundo), 1.0);
}
#endif

#ifdef ENTRADA_fs_nucleo_previo
void main() {
    salida = vec4(normalize(f_normal) * 0.5 + 0.5, 1.0);
}
#endif

// --- leaf cards ------------------------------------------------------------------------------------

#if defined(ENTRADA_vs_hoja) || defined(ENTRADA_vs_hoja_sombra) || defined(ENTRADA_vs_hoja_previo)
layout(location = 0) in vec4 centro;
layout(location = 1) in vec4 lobulo;
layout(location = 2) in vec3 medio_fase_piel;
layout(location = 3) in vec3 normal;
layout(location = 4) in vec3 color;
layout(location = 5) in vec4 arbol;
layout(location = 0) out vec2 v_uv;

vec3 girar(vec3 x, vec3 e, float a) {
    return x * cos(a) + cross(e, x) * sin(a);
}

vec3 centro_mecido() {
    return centro.xyz + mecer(arbol, centro.y) + mecer_lobulo(medio_fase_piel.y, arbol);
}

// Corner i (0 … 3) of the card at its swayed centre c, its plane facing `hacia`; the atlas
// coordinate in v_uv. Only the plane depends on the facing: in the scene and in the shadow map a
// card stands at the same place and moves the same way.
vec3 esquina_hoja(vec3 c, uint i, vec3 hacia) {
    vec2 e = vec2(float((i + 1u) & 2u), float(i & 2u)) * 0.5;
    uint h = mezclar(floatBitsToUint(centro.x) ^
                     mezclar(floatBitsToUint(centro.z) ^ floatBitsToUint(centro.y)));
    vec3 cara = normalize(hacia);
    vec3 afuera = centro.xyz - lobulo.xyz;
    float largo = length(afuera);
    vec3 punta = (largo > 0.0 ? afuera / largo : vec3(0.0)) - vec3(0.0, HOJA_ABAJO, 0.0);
    punta -= cara * dot(punta, cara);
    if (dot(punta, punta) < 0.000001) {
        punta = cross(cara, vec3(1.0, 0.0, 0.0));
        if (dot(punta, punta) < 0.000001) {
            punta = cross(cara, vec3(0.0, 0.0, 1.0));
        }
    }
    float tiembla = sin(marco.viento.x * (5.0 + 3.0 * unidad(mezclar(h + 3u))) + 40.0 * unidad(h)) *
                    HOJA_TIEMBLA * medio_fase_piel.z * (0.3 + fuerza_viento(arbol));
    vec3 abajo =
        girar(normalize(punta), cara, (unidad(mezclar(h + 5u)) - 0.5) * 2.0 * HOJA_GIRO + tiembla);
    vec3 v = -abajo;
    vec3 u = cross(cara, v);
    uint celda = uint(clamp(centro.w, 0.0, 3.0));
    v_uv = vec2(float(celda & 1u), float(celda >> 1u)) * 0.5 + vec2(e.x, 1.0 - e.y) * 0.5;
    return c + (u * (2.0 * e.x - 1.0) + v * (2.0 * e.y - 1.0)) * medio_fase_piel.x;
}
#endif

#ifdef ENTRADA_vs_hoja
layout(location = 1) out vec3 v_directa;
layout(location = 2) out vec3 v_cielo;
layout(location = 3) out vec3 v_niebla;
layout(location = 4) out float v_distancia;

// Light, shadow and fog once per card at its swayed centre.
void main() {
    vec3 c = centro_mecido();
    vec3 p = esquina_hoja(c, uint(gl_VertexIndex), marco.ojo.xyz - c);
    gl_Position = marco.vista_proyeccion * vec4(p, 1.0);
    vec3 n = normalize(normal);
    vec3 directa;
    vec3 cielo;
    luz_copa(c, n, sol_de_copa(c, n), lobulo.w, color, directa, cielo);
    vec3 niebla = brumar(vec3(0.0), c);
    vec3 pasa = brumar(vec3(1.0), c) - niebla;
    v_directa = directa * pasa;
    v_cielo = cielo * pasa;
    v_niebla = niebla;
    v_distancia = distance(marco.ojo.xyz, p);
}
#endif

#ifdef ENTRADA_vs_hoja_previo
layout(location = 1) out vec3 v_normal;

void main() {
    vec3 c = centro_mecido();
    gl_Position = marco.vista_proyeccion * vec4(esquina_hoja(c, uint(gl_VertexIndex), marco.ojo.xyz - c), 1.0);
    v_normal = normal;
}
#endif

#ifdef ENTRADA_vs_hoja_sombra
void main() {
    vec3 c = centro_mecido();
    gl_Position = marco.vista_proyeccion *
                  vec4(esquina_hoja(c, uint(gl_VertexIndex), marco.sol_direccion.xyz), 1.0);
}
#endif

#if defined(ENTRADA_fs_hoja) || defined(ENTRADA_fs_hoja_previo) || defined(ENTRADA_fs_hoja_sombra)
layout(set = 1, binding = 0) uniform texture2D hojas_mapa;
layout(set = 1, binding = 1) uniform sampler hojas_muestreo;
layout(location = 0) in vec2 f_uv;

vec4 hoja() {
    return texture(sampler2D(hojas_mapa, hojas_muestreo), f_uv);
}
#endif

#ifdef ENTRADA_fs_hoja
layout(location = 1) in vec3 f_directa;
layout(location = 2) in vec3 f_cielo;
layout(location = 3) in vec3 f_niebla;
layout(location = 4) in float f_distancia;
layout(location = 0) out vec4 salida;

// A soft edge about two pixels wide spread over the 4 samples as a sample mask.
void main() {
    vec4 t = hoja();
    float cubre = clamp((t.a - 0.5) / max(2.0 * fwidth(t.a), 0.35) + 0.5, 0.0, 1.0);
    int n = int(roundEven(cubre * 4.0));
    if (n == 0) {
        discard;
    }
    float ao = oclusion_en(gl_FragCoord.xy, f_distancia);
    vec3 luz = luz_con_oclusion(f_directa, f_cielo, ao);
    salida = vec4(luz * t.rgb / pow(HOJA_TEXTURA, vec3(2.2)) + f_niebla, 1.0);
    gl_SampleMask[0] = (1 << n) - 1;
}
#endif

#ifdef ENTRADA_fs_hoja_previo
layout(location = 1) in vec3 f_normal;
layout(location = 0) out vec4 salida;

void main() {
    if (hoja().a < 0.5) {
        discard;
    }
    salida = vec4(normalize(f_normal) * 0.5 + 0.5, 1.0);
}
#endif

#ifdef ENTRADA_fs_hoja_sombra
void main() {
    if (hoja().a < 0.5) {
        discard;
    }
}
#endif
